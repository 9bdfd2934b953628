// The main window on the offscreen platform, with its dialogs answered by
// the test: the load button's messages, the screenshot file and the mode
// selector.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/viewer/app/RecordingDialogs.h"
#include "tests/viewer/support/BindingTestSupport.h"
#include "viewer/app/TDlgVsView.h"
#include "viewer/controls/TKelvoTrackBar.h"
#include "viewer/view/TVSMode.h"

namespace quadrel::testing {
namespace {

// An existing file of the same name is overwritten. The process id keeps test processes that run
// side by side from sharing files, and the stream closes at the end of its statement, so the
// content is on disk before the path is returned.
std::string MakeFile(const std::string& name, const std::string& content = "x")
{
    const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path) << content;
    return path;
}

// A file that cannot be opened gives an empty vector, so check the size before indexing.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Puts four bytes together with the lowest first, as BMP headers store them: 36 00 00 00 in hex
// gives 54. The value is built unsigned so that a byte shifted into the top bit stays well
// defined, and at() throws if the offset runs past the end.
int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t index = 0; index < 4; ++index) {
        value |= static_cast<uint32_t>(bytes.at(offset + index)) << (8 * index);
    }
    return static_cast<int32_t>(value);
}

// Declared ahead because ChooseFailing takes one, while its definition follows the fixture.
struct LoadCase;

// Runs a real main window over the fake library. A test changes script_, hands it over with
// fake_.Reset, which also empties the list of recorded calls, then acts on the window and reads
// fake_.Calls() and the notifier.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = DefaultScript();
        script_.DataCode = 50.0;
        fake_.Reset(script_);
        auto chooser = std::make_unique<ScriptedChooser>();
        auto notifier = std::make_unique<RecordingNotifier>();
        // The raw pointers are taken before the moves below. The window owns both dialogs, so the
        // pointers hold only as long as window_ does.
        chooser_ = chooser.get();
        notifier_ = notifier.get();
        window_ = std::make_unique<TDlgVsView>(std::move(chooser), std::move(notifier));
    }

    // The load button with the chooser answering the case's file and the
    // fake failing as the case says.
    void ChooseFailing(const LoadCase& each);

    // Declared before window_, so it is in place before SetUp builds the window and is destroyed
    // after it.
    ScopedEnvironment library_{"BRISCA_SWEEPCAST", std::string(BRISCA_FAKE_SWEEPCAST)};
    FakeLibraryControl fake_;
    FakeSweepcastScript script_{};
    ScriptedChooser* chooser_ = nullptr;
    RecordingNotifier* notifier_ = nullptr;
    std::unique_ptr<TDlgVsView> window_;
};

// One refused choice and what it must show. No choice stands for a cancelled dialog; a failMessage
// of 0 lets the fake answer normally, as in the cases that are refused before the library is
// asked.
struct LoadCase {
    const char* name;
    std::optional<std::string> choice;
    uint32_t failMessage;  // the fake answers failResult to it
    int32_t failResult;
    std::vector<Notice> shown;
    bool libraryAsked;  // the file reached ICM_FILE_LOAD
};

// The refusals of the load button; with shown set, each is tried while a
// volume is shown.
std::vector<LoadCase> RefusalCases()
{
    // The folder carries a volume's extension, so it is refused for being a folder and not for its
    // name. A second call finds it already there, which create_directories accepts.
    const std::string folder = ::testing::TempDir() + "/" + std::to_string(getpid()) + "-d.qdr";
    std::filesystem::create_directories(folder);
    const std::string empty = MakeFile("empty.qdr", "");
    const std::string text = MakeFile("volume.bmp");
    // This file and flat.qdr hold the same single byte. What sets their cases apart is the message
    // the fake is told to fail, not their content.
    const std::string damaged = MakeFile("damaged.V00");
    const std::string flat = MakeFile("flat.qdr");
    // Sets the text alone and leaves the icon at the default of Notice; the cancelled case names
    // its icon itself.
    const auto warning = [](std::string message) { return std::vector<Notice>{{message}}; };
    return {
        {"cancelled", std::nullopt, 0, 0, {{"File Open Canceled!", NoticeIcon::Information}}, false},
        {"missing", std::string("/no/such/file.qdr"), 0, 0,
         warning("File Open Error! /no/such/file.qdr does not exist."), false},
        {"folder", folder, 0, 0, warning("File Open Error! " + folder + " is not a regular file."),
         false},
        {"empty", empty, 0, 0, warning("File Open Error! " + empty + " is empty."), false},
        {"other extension", text, 0, 0,
         warning("File format is invalid! " + text + " is not a volume file."), false},
        {"library refuses the file", damaged, ICM_FILE_LOAD, 1103,
         warning("File Open Error! The engine refused " + damaged +
                 ": the volume file failed to load (code 1103)."),
         true},
        {"library cannot prepare its views", flat, ICM_INIT_MSV, 1105,
         warning("File Open Error! " + flat +
                 " loads but cannot be displayed: the volume's grid is of no known kind (code "
                 "1105)."),
         true},
    };
}

// Searches the calls recorded since the last fake_.Reset, whatever their order or parameters.
bool Sent(const std::vector<FakeSweepcastCall>& calls, uint32_t message)
{
    return std::ranges::any_of(calls,
                               [message](const FakeSweepcastCall& call) { return call.Msg == message; });
}

// Searches the window's children at every depth and returns the first whose text matches exactly,
// or null. The tests find controls by caption, so a changed caption must be changed here as well.
template <typename Widget>
Widget* WidgetNamed(QWidget& window, const QString& text)
{
    for (Widget* widget : window.findChildren<Widget*>()) {
        if (widget->text() == text) {
            return widget;
        }
    }
    return nullptr;
}

QPushButton* ButtonNamed(QWidget& window, const QString& text)
{
    return WidgetNamed<QPushButton>(window, text);
}

// The reset comes before the click, so afterwards fake_.Calls() holds only what this attempt sent.
// The failure stays in script_ when this returns: set FailMessage back to 0 and reset before a
// load that must succeed.
void MainWindowTest::ChooseFailing(const LoadCase& each)
{
    script_.FailMessage = each.failMessage;
    script_.FailResult = each.failResult;
    fake_.Reset(script_);
    chooser_->volume = each.choice;
    notifier_->shown.clear();
    QTest::mouseClick(&window_->LoadButton(), Qt::LeftButton);
}

TEST_F(MainWindowTest, LoadButtonShowsTheMessageOfEachRefusal)
{
    // All the cases run on one window without a volume, so state left behind by one refusal would
    // show in the next.
    for (const LoadCase& each : RefusalCases()) {
        SCOPED_TRACE(each.name);
        ChooseFailing(each);
        EXPECT_EQ(notifier_->shown, each.shown);
        EXPECT_FALSE(window_->View().HasVolume());
        // A file refused by the window's own checks must not reach the library at all, while the
        // last two cases must get that far.
        EXPECT_EQ(Sent(fake_.Calls(), ICM_FILE_LOAD), each.libraryAsked);
        // Nothing to page through: the controls that need a volume are off.
        EXPECT_FALSE(ButtonNamed(*window_, QStringLiteral("Page >>"))->isEnabled());
        EXPECT_FALSE(ButtonNamed(*window_, QStringLiteral("Initialize"))->isEnabled());
    }
    // With the failure lifted, the same window must accept a file without a notice and open its
    // controls. The mixed case in the name shows that the extension is matched without regard to
    // case.
    script_.FailMessage = 0;
    fake_.Reset(script_);
    chooser_->volume = MakeFile("good.Qdr");
    notifier_->shown.clear();
    QTest::mouseClick(&window_->LoadButton(), Qt::LeftButton);
    EXPECT_TRUE(notifier_->shown.empty());
    EXPECT_TRUE(window_->View().HasVolume());
    EXPECT_TRUE(ButtonNamed(*window_, QStringLiteral("Page >>"))->isEnabled());
    EXPECT_TRUE(ButtonNamed(*window_, QStringLiteral("Initialize"))->isEnabled());
}

TEST_F(MainWindowTest, RefusedFilesLeaveTheShownVolumeWhereTheyCan)
{
    for (const LoadCase& each : RefusalCases()) {
        SCOPED_TRACE(each.name);
        // Each case begins with a load that succeeds, because the case before it may have cost the
        // window its volume.
        script_.FailMessage = 0;
        fake_.Reset(script_);
        ASSERT_TRUE(window_->LoadVolume(MakeFile("shown.qdr")) == std::nullopt);
        ChooseFailing(each);

        // Only a file that loads costs the shown volume: the library's load
        // keeps its volume when it refuses a file.
        const bool kept = each.failMessage != ICM_INIT_MSV;
        std::vector<Notice> shown = each.shown;
        // Only a refusal by the library adds this sentence. The cases refused earlier keep the
        // volume too, but show their text unchanged.
        if (each.failMessage == ICM_FILE_LOAD) {
            shown.back().text += " The volume on screen is kept.";
        }
        EXPECT_EQ(notifier_->shown, shown);
        EXPECT_EQ(window_->View().HasVolume(), kept);
        EXPECT_EQ(ButtonNamed(*window_, QStringLiteral("Page >>"))->isEnabled(), kept);
        // The release must be sent when the volume is lost and must be absent when it is kept.
        EXPECT_EQ(Sent(fake_.Calls(), ICM_RELEASE_VIRTUALSCAN), !kept);
        if (kept) {
            // The shown volume keeps rendering.
            fake_.Reset(script_);
            // The calls were just cleared, so an ICM_EXECUTE found now comes from this step and
            // not from the earlier load.
            window_->View().NextPage();
            EXPECT_TRUE(Sent(fake_.Calls(), ICM_EXECUTE));
        }
    }
}

TEST_F(MainWindowTest, PostProcessingResetSwitchesTheSpeckleFilterOff)
{
    ASSERT_TRUE(window_->LoadVolume(MakeFile("speckle.qdr")) == std::nullopt);
    // The filter must be on first, or switching it off would prove nothing. The reset after this
    // line drops the call that switched it on.
    window_->View().PostProcess().SetSpeckle(true);
    fake_.Reset(script_);
    QTest::mouseClick(ButtonNamed(*window_, QStringLiteral("Reset")), Qt::LeftButton);
    // Asks for a new picture, so that there is a rendering to compare with the last speckle
    // setting.
    window_->View().NextPage();
    // Stays -1 if no speckle call is found, so a button that sends nothing fails the check for 0
    // as well.
    int32_t lastSpeckle = -1;
    bool renderedAfter = false;
    for (const FakeSweepcastCall& call : fake_.Calls()) {
        if (call.Msg == ICM_SET_POST_PROCESSING && call.Cmd == MI_POST_SPECKREST) {
            lastSpeckle = call.Param0;
            // A new speckle setting makes earlier renderings count for nothing. The order speckle
            // 0, execute ends with true; execute, speckle 0 ends with false.
            renderedAfter = false;
        }
        renderedAfter = renderedAfter || call.Msg == ICM_EXECUTE;
    }
    EXPECT_EQ(lastSpeckle, 0) << "the library's speckle filter is off";
    EXPECT_TRUE(renderedAfter);
    EXPECT_FALSE(window_->View().PostProcess().Speckle());
}

TEST_F(MainWindowTest, ScreenshotHasTheWindowSizeAndReplacesAFileWhole)
{
    window_->show();
    ASSERT_TRUE(window_->View().LoadFile(MakeFile("shown.qdr")));
    // The old content is long on purpose: any of it left behind the new picture would break the
    // file-size check below.
    const std::string path = MakeFile("shot.bmp", std::string(5'000'000, 'z'));
    chooser_->screenshot = path;
    window_->SaveScreenshotFromChooser();
    EXPECT_TRUE(notifier_->shown.empty());

    const std::vector<uint8_t> bytes = ReadBytes(path);
    // The file header of 14 bytes and the info header of 40 come before the pixels. The size is
    // asserted because the lines below index into them.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    const int32_t width = ReadInt32(bytes, 18);
    // A positive height means that the rows are stored from the bottom up, which the pixel offset
    // below relies on.
    const int32_t height = ReadInt32(bytes, 22);
    EXPECT_EQ(width, window_->width());
    EXPECT_EQ(height, window_->height());
    // Three bytes a pixel, rounded up to a multiple of four: a width of 5 gives 15 + 3 = 18, which
    // the mask cuts to 16.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    EXPECT_EQ(bytes.size(), 54 + rowBytes * static_cast<size_t>(height));
    EXPECT_EQ(static_cast<size_t>(ReadInt32(bytes, 2)), bytes.size());
    // No temporary file of this name may stay beside the finished screenshot.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The centre of the first tile's image shows the fake's pattern, not black.
    const TLayoutSetting& layout = window_->View().Layout();
    // The layout counts from the view's corner but the screenshot from the window's, so the view's
    // offset is added.
    const int32_t x = TDlgVsView::kViewOffset.x() + layout.LeftMargin() + layout.CellWidth() / 2;
    const int32_t y = TDlgVsView::kViewOffset.y() + layout.Top() + 200;
    bool nonBlack = false;
    // Sixteen neighbouring pixels are tried, so that one black pixel in the pattern does not
    // decide the result.
    for (int32_t dx = 0; dx < 16; ++dx) {
        // Turns a row counted from the top into one counted from the bottom: in a picture 600
        // high, y = 100 is stored row 499.
        const size_t at =
            54 + rowBytes * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x + dx) * 3;
        nonBlack = nonBlack || bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 0;
    }
    EXPECT_TRUE(nonBlack);
    std::filesystem::remove(path);
}

TEST_F(MainWindowTest, OnlyModesWithAManagerCanBeChosen)
{
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Zeb Viewer"));
    // Single entries are disabled through the items of this model type. With another model the
    // cast gives null and the test ends here.
    auto* model = qobject_cast<QStandardItemModel*>(window_->ModeSelector().model());
    ASSERT_NE(model, nullptr);
    // Asserted because item() gives null for a row that does not exist.
    ASSERT_EQ(model->rowCount(), kViewModeCount);
    EXPECT_TRUE(model->item(0)->isEnabled());
    for (int mode = 1; mode < kViewModeCount; ++mode) {
        EXPECT_FALSE(model->item(mode)->isEnabled()) << mode;
    }
}

TEST_F(MainWindowTest, ZoomTrackBarReachesTheViewAfterTheDeferral)
{
    ASSERT_TRUE(window_->View().LoadFile(MakeFile("zoom.qdr")));
    fake_.Reset(script_);
    // Two positions in quick succession must reach the library as one call with the later value,
    // 220.
    window_->ZoomTrackBar().SetPosition(180);
    window_->ZoomTrackBar().SetPosition(220);
    // No events are processed between the two positions and this check, so the deferral's timer
    // cannot have fired yet.
    EXPECT_TRUE(fake_.Calls().empty());
    // The deferral's timer runs 100 ms; a slow (sanitizer) build may take longer.
    for (int wait = 0; wait < 100 && fake_.Calls().empty(); ++wait) {
        // qWait runs the event loop, without which the timer would not fire. The loop gives up
        // after 100 waits of 50 ms, about 5 s.
        QTest::qWait(50);
    }
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Msg, ICM_SET_MAGNIFICATION);
    EXPECT_EQ(calls[0].Param0, 220);
    EXPECT_EQ(window_->View().Zoom(), 220);
    // The first position, 180, must have been dropped and not merely sent later.
    EXPECT_EQ(
        std::ranges::count_if(
            calls, [](const FakeSweepcastCall& call) { return call.Msg == ICM_SET_MAGNIFICATION; }),
        1);
}

TEST_F(MainWindowTest, LayoutChoiceReachesTheView)
{
    ASSERT_TRUE(window_->View().LoadFile(MakeFile("layout.qdr")));
    QComboBox& layouts = window_->LayoutSelector();
    // Every grid whose tiles show whole.
    ASSERT_EQ(layouts.count(), 7);
    // In the order of the box's entries, since the index links the two: index 3 is 3 x 2, with 6
    // slices to a page. PagingButtonsCloseAtTheEnds uses that index too.
    const int32_t expected[][2] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 3}, {6, 3}, {6, 4}};
    for (int index = 0; index < layouts.count(); ++index) {
        SCOPED_TRACE(index);
        // Emits the signal that Qt sends for a user's choice. This does not move the box's own
        // current index, so the checks read the view.
        layouts.activated(index);
        EXPECT_EQ(window_->View().Layout().Columns(), expected[index][0]);
        EXPECT_EQ(window_->View().Layout().Rows(), expected[index][1]);
        EXPECT_EQ(window_->View().Paging().PageSize(), expected[index][0] * expected[index][1]);
    }
}

// A layout set on the view, as the scripted run sets it, shows in the box;
// a grid the box does not offer leaves it without a choice.
TEST_F(MainWindowTest, LayoutBoxShowsTheViewsLayout)
{
    ASSERT_TRUE(window_->LoadVolume(MakeFile("shown-layout.qdr")) == std::nullopt);
    const struct {
        int32_t columns;
        int32_t rows;
        QString shown;
    } cases[] = {{6, 3, QStringLiteral("6 x 3")},
                 {3, 1, QStringLiteral("3 x 1")},
                 {1, 2, QString()},
                 {4, 3, QStringLiteral("4 x 3")}};
    // The grid that is not offered comes before one that is, so the last case also shows that the
    // box finds its choice again.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.shown.toStdString());
        window_->View().SetLayout(each.columns, each.rows);
        // SetLayout changes the view alone here; this call brings the window's controls into line
        // with it.
        window_->ShowViewState();
        EXPECT_EQ(window_->LayoutSelector().currentText(), each.shown);
        EXPECT_EQ(window_->LayoutSelector().currentIndex() >= 0, !each.shown.isEmpty());
    }
}

// Invert acts on the planes of acquisition grids only: the engine takes a
// grid flag of exactly 1.0 as one; any other flag is a Cartesian volume,
// whose planes ignore it. Without a volume the setting stays open for the
// next one.
TEST_F(MainWindowTest, InvertIsOpenOnlyWhereThePlanesTakeIt)
{
    // Looked up once, before any load: the same check box must follow every volume that comes
    // after.
    QCheckBox* invert = WidgetNamed<QCheckBox>(*window_, QStringLiteral("Invert"));
    ASSERT_NE(invert, nullptr);
    EXPECT_TRUE(invert->isEnabled());
    // The flag 1.0 comes after refusing values both times, so the box must open again and not only
    // close.
    const struct {
        double gridFlag;
        bool enabled;
    } cases[] = {{0.0, false}, {1.0, true}, {0.6, false}, {2.0, false}, {1.0, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.gridFlag);
        script_.GridFlag = each.gridFlag;
        // The new flag must reach the fake before the load.
        fake_.Reset(script_);
        ASSERT_TRUE(window_->LoadVolume(MakeFile("invert.qdr")) == std::nullopt);
        EXPECT_EQ(invert->isEnabled(), each.enabled);
    }
}

// The paging buttons are open exactly where a step changes something: the
// backward ones while the current slice lies above the lowest, the forward
// ones while it lies below the highest. Paging to either end closes that
// end's buttons; a step back from it, by button or by a click on a tile,
// opens them again.
TEST_F(MainWindowTest, PagingButtonsCloseAtTheEnds)
{
    ASSERT_TRUE(window_->LoadVolume(MakeFile("paging.qdr")) == std::nullopt);
    window_->LayoutSelector().activated(3);  // 3 x 2
    // A reference, so each check below reads the paging state as it is at that moment.
    TImageIndexManager& paging = window_->View().Paging();
    QPushButton* previousImage = ButtonNamed(*window_, QStringLiteral("< Image"));
    QPushButton* nextImage = ButtonNamed(*window_, QStringLiteral("Image >"));
    QPushButton* previousPage = ButtonNamed(*window_, QStringLiteral("<< Page"));
    QPushButton* nextPage = ButtonNamed(*window_, QStringLiteral("Page >>"));
    const auto expectOpen = [&](bool backward, bool forward) {
        EXPECT_EQ(previousImage->isEnabled(), backward);
        EXPECT_EQ(previousPage->isEnabled(), backward);
        EXPECT_EQ(nextImage->isEnabled(), forward);
        EXPECT_EQ(nextPage->isEnabled(), forward);
    };
    // The number of presses is limited by the number of slices, so a button that never closes
    // fails the next check instead of hanging the test.
    const auto pressUntilClosed = [&](QPushButton* button) {
        for (int press = 0; press < paging.Count() && button->isEnabled(); ++press) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    {
        // The braces end each trace with its step, but the steps build on one another: each starts
        // from the slice where the last one stopped.
        SCOPED_TRACE("after the load, in the middle");
        expectOpen(true, true);
    }
    {
        SCOPED_TRACE("first page");
        pressUntilClosed(previousPage);
        // The lowest slice, counted down from the highest: with 10 slices and a highest of 9 it is
        // 9 - 10 + 1 = 0.
        EXPECT_EQ(paging.Current(), paging.Highest() - paging.Count() + 1);
        EXPECT_EQ(paging.First(), paging.Current());
        expectOpen(false, true);
    }
    {
        SCOPED_TRACE("one image on");
        QTest::mouseClick(nextImage, Qt::LeftButton);
        expectOpen(true, true);
        // Stepping back returns to the lowest slice, so the backward buttons must close a second
        // time.
        QTest::mouseClick(previousImage, Qt::LeftButton);
        expectOpen(false, true);
    }
    {
        SCOPED_TRACE("last page");
        pressUntilClosed(nextPage);
        EXPECT_EQ(paging.Current(), paging.Highest());
        expectOpen(true, false);
    }
    {
        SCOPED_TRACE("a tile before the current one");
        // The last page ends with the current slice on the highest, so choosing the page's first
        // tile moves it down and leaves room in both directions.
        window_->View().SelectTile(0);
        EXPECT_LT(paging.Current(), paging.Highest());
        expectOpen(true, true);
    }
}

}  // namespace
}  // namespace quadrel::testing
