// The main window on the offscreen platform, with its dialogs answered by
// the test: the load button's messages, the screenshot file and the mode
// selector.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/support/BindingTestSupport.h"
#include "viewer/app/TDlgVsView.h"
#include "viewer/controls/TKelvoTrackBar.h"
#include "viewer/view/TVSMode.h"

namespace quadrel::testing {
namespace {

class ScriptedChooser final : public IFileChooser {
public:
    std::optional<std::string> ChooseVolumeFile() override { return volume; }
    std::optional<std::string> ChooseScreenshotFile() override { return screenshot; }

    std::optional<std::string> volume;
    std::optional<std::string> screenshot;
};

class RecordingNotifier final : public INotifier {
public:
    void Show(std::string_view text) override { shown.emplace_back(text); }

    std::vector<std::string> shown;
};

std::string MakeFile(const std::string& name, const std::string& content = "x")
{
    const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path) << content;
    return path;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t index = 0; index < 4; ++index) {
        value |= static_cast<uint32_t>(bytes.at(offset + index)) << (8 * index);
    }
    return static_cast<int32_t>(value);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = DefaultScript();
        script_.DataCode = 50.0;
        fake_.Reset(script_);
        auto chooser = std::make_unique<ScriptedChooser>();
        auto notifier = std::make_unique<RecordingNotifier>();
        chooser_ = chooser.get();
        notifier_ = notifier.get();
        window_ = std::make_unique<TDlgVsView>(std::move(chooser), std::move(notifier));
    }

    ScopedEnvironment library_{"BRISCA_SWEEPCAST", std::string(BRISCA_FAKE_SWEEPCAST)};
    FakeLibraryControl fake_;
    FakeSweepcastScript script_{};
    ScriptedChooser* chooser_ = nullptr;
    RecordingNotifier* notifier_ = nullptr;
    std::unique_ptr<TDlgVsView> window_;
};

TEST_F(MainWindowTest, LoadButtonShowsTheMessageOfEachRefusal)
{
    const struct {
        const char* name;
        std::optional<std::string> choice;
        uint32_t failMessage;
        std::vector<std::string> shown;
        bool loaded;
    } cases[] = {
        {"cancelled", std::nullopt, 0, {"File Open Canceled!"}, false},
        {"missing", std::string("/no/such/file.qdr"), 0, {"File Open Error!"}, false},
        {"other extension", MakeFile("volume.bmp"), 0, {"File format is invalid!"}, false},
        {"library refuses the file",
         MakeFile("bad.V00"),
         ICM_FILE_LOAD,
         {"File Open Error!"},
         false},
        {"good file", MakeFile("good.Qdr"), 0, {}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        script_.FailMessage = each.failMessage;
        script_.FailResult = 1102;
        fake_.Reset(script_);
        chooser_->volume = each.choice;
        notifier_->shown.clear();
        QTest::mouseClick(&window_->LoadButton(), Qt::LeftButton);
        EXPECT_EQ(notifier_->shown, each.shown);
        EXPECT_EQ(window_->View().HasVolume(), each.loaded);
        const bool sentLoad = std::ranges::any_of(
            fake_.Calls(), [](const FakeSweepcastCall& call) { return call.Msg == ICM_FILE_LOAD; });
        EXPECT_EQ(sentLoad, each.failMessage != 0 || each.loaded);
    }
}

TEST_F(MainWindowTest, ScreenshotHasTheWindowSizeAndReplacesAFileWhole)
{
    window_->show();
    ASSERT_TRUE(window_->View().LoadFile(MakeFile("shown.qdr")));
    const std::string path = MakeFile("shot.bmp", std::string(5'000'000, 'z'));
    chooser_->screenshot = path;
    window_->SaveScreenshotFromChooser();
    EXPECT_TRUE(notifier_->shown.empty());

    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    const int32_t width = ReadInt32(bytes, 18);
    const int32_t height = ReadInt32(bytes, 22);
    EXPECT_EQ(width, window_->width());
    EXPECT_EQ(height, window_->height());
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    EXPECT_EQ(bytes.size(), 54 + rowBytes * static_cast<size_t>(height));
    EXPECT_EQ(static_cast<size_t>(ReadInt32(bytes, 2)), bytes.size());
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The centre of the first tile's image shows the fake's pattern, not black.
    const TLayoutSetting& layout = window_->View().Layout();
    const int32_t x = TDlgVsView::kViewOffset.x() + layout.LeftMargin() + layout.CellWidth() / 2;
    const int32_t y = TDlgVsView::kViewOffset.y() + layout.Top() + 200;
    bool nonBlack = false;
    for (int32_t dx = 0; dx < 16; ++dx) {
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
    auto* model = qobject_cast<QStandardItemModel*>(window_->ModeSelector().model());
    ASSERT_NE(model, nullptr);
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
    window_->ZoomTrackBar().SetPosition(180);
    window_->ZoomTrackBar().SetPosition(220);
    EXPECT_TRUE(fake_.Calls().empty());
    // The deferral's timer runs 100 ms; a slow (sanitizer) build may take longer.
    for (int wait = 0; wait < 100 && fake_.Calls().empty(); ++wait) {
        QTest::qWait(50);
    }
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Msg, ICM_SET_MAGNIFICATION);
    EXPECT_EQ(calls[0].Param0, 220);
    EXPECT_EQ(window_->View().Zoom(), 220);
    EXPECT_EQ(
        std::ranges::count_if(
            calls, [](const FakeSweepcastCall& call) { return call.Msg == ICM_SET_MAGNIFICATION; }),
        1);
}

TEST_F(MainWindowTest, LayoutChoiceReachesTheView)
{
    ASSERT_TRUE(window_->View().LoadFile(MakeFile("layout.qdr")));
    QComboBox& layouts = window_->LayoutSelector();
    ASSERT_EQ(layouts.count(), 5);
    const int32_t expected[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {6, 4}};
    for (int index = 0; index < layouts.count(); ++index) {
        SCOPED_TRACE(index);
        layouts.activated(index);
        EXPECT_EQ(window_->View().Layout().Columns(), expected[index][0]);
        EXPECT_EQ(window_->View().Layout().Rows(), expected[index][1]);
        EXPECT_EQ(window_->View().Paging().PageSize(), expected[index][0] * expected[index][1]);
    }
}

}  // namespace
}  // namespace quadrel::testing
