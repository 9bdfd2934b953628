// The oblique mode against the fake library, in the main window on the
// offscreen platform: the mode switch, the mouse on the reference tile, the
// oblique panel, the oblique tile and which volumes offer the mode.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/viewer/app/SilentDialogs.h"
#include "tests/viewer/support/BindingTestSupport.h"
#include "viewer/app/ObliquePanel.h"
#include "viewer/app/TDlgVsView.h"
#include "viewer/controls/TKelvoTrackBar.h"
#include "viewer/view/ObliqueLineOverlay.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVSMode.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace quadrel::testing {
namespace {

// The 2 x 1 layout: tiles of 400 x 600 with images of 384 pixels.
constexpr int32_t kImageSize = 384;
constexpr QPoint kImageOrigin{(400 - kImageSize) / 2, (600 - kImageSize) / 2};
constexpr int32_t kOffsetStep = ObliquePanel::kOffsetStep;

std::vector<uint32_t> Messages(const std::vector<FakeSweepcastCall>& calls)
{
    std::vector<uint32_t> messages;
    for (const FakeSweepcastCall& call : calls) {
        messages.push_back(call.Msg);
    }
    return messages;
}

// The calls of the oblique family (0x14...) with their words.
std::vector<Words> ObliqueWords(const std::vector<FakeSweepcastCall>& calls)
{
    std::vector<Words> words;
    for (const FakeSweepcastCall& call : calls) {
        if ((call.Msg & 0xFF000000u) == (ICM_OBLIQUE_INIT & 0xFF000000u)) {
            words.push_back(WordsOf(call));
        }
    }
    return words;
}

int IndexOf(const std::vector<uint32_t>& messages, uint32_t message)
{
    const auto found = std::ranges::find(messages, message);
    return found == messages.end() ? -1 : static_cast<int>(found - messages.begin());
}

// The share of the tile's image square whose pixels are not grey.
double ColoredShare(const QImage& canvas)
{
    int colored = 0;
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            const QRgb pixel = canvas.pixel(kImageOrigin + QPoint(x, y));
            colored += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel) ? 1 : 0;
        }
    }
    return static_cast<double>(colored) / (kImageSize * kImageSize);
}

// Message and command of each call; the other words may be leftovers of
// earlier messages.
std::vector<std::pair<uint32_t, int32_t>> Commands(const std::vector<Words>& words)
{
    std::vector<std::pair<uint32_t, int32_t>> commands;
    for (const Words& word : words) {
        commands.emplace_back(word.msg, word.cmd);
    }
    return commands;
}

bool IsBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0) {
                return false;
            }
        }
    }
    return true;
}

class ObliqueModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = DefaultScript();
        script_.DataCode = 50.0;
        script_.GridFlag = 1.0;
        script_.Geometry = 1.0;
        fake_.Reset(script_);
        window_ = std::make_unique<TDlgVsView>(std::make_unique<NoFiles>(),
                                               std::make_unique<NoMessages>());
        window_->show();
    }

    TVSMode& View() { return window_->View(); }
    TVsModeObliqueManager& Manager() { return View().Oblique(); }
    TVSMImage& ReferenceTile() { return View().Tile(TVsModeObliqueManager::kReferenceTile); }
    TVSMImage& ObliqueTile() { return View().Tile(TVsModeObliqueManager::kObliqueTile); }

    // Loads a volume of the script's kind and forgets the calls.
    void Load()
    {
        fake_.Reset(script_);
        ASSERT_TRUE(View().LoadFile("volume.qdr"));
        window_->ShowViewState();
        fake_.Reset(script_);
    }

    void LoadAndEnter()
    {
        Load();
        ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
        fake_.Reset(script_);
    }

    // A drag on the reference tile between two tile positions.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&ReferenceTile(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&ReferenceTile(), to);
        QTest::mouseRelease(&ReferenceTile(), Qt::LeftButton, {}, to);
    }

    ScopedEnvironment library_{"BRISCA_SWEEPCAST", std::string(BRISCA_FAKE_SWEEPCAST)};
    FakeLibraryControl fake_;
    FakeSweepcastScript script_{};
    std::unique_ptr<TDlgVsView> window_;
};

TEST_F(ObliqueModeTest, EnteringSetsTheDisplaySizeBeforeTheEditorStarts)
{
    Load();
    ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    const std::vector<uint32_t> expected{
        // Multi-slice leaves.
        ICM_OH_EXIT, ICM_EXIT_MSV,
        // The 2 x 1 layout, then the oblique set-up.
        ICM_SET_DISPLAY_SIZE, ICM_SET_REF_SIZE_MM, ICM_GET_PLANE_SIZE, ICM_GET_PLANE_SIZE,
        ICM_GET_PLANE_SIZE, ICM_SET_VSCAN_MODE, ICM_OBLIQUE_INIT,
        // The render: the reference section only, as there is no line yet,
        // and the pixel size of the oblique images, which the library gives
        // for the view it rendered last, before the image is drawn.
        ICM_SLICE_CONTROL, ICM_EXECUTE, ICM_GET_MM_PER_PIXEL, ICM_GET_IMAGE};
    EXPECT_EQ(Messages(calls), expected);
    const std::vector<uint32_t> messages = Messages(calls);
    const FakeSweepcastCall& display =
        calls.at(static_cast<size_t>(IndexOf(messages, ICM_SET_DISPLAY_SIZE)));
    EXPECT_EQ(display.Param0, kImageSize);
    EXPECT_EQ(display.Param1, kImageSize);
    EXPECT_EQ(calls.at(static_cast<size_t>(IndexOf(messages, ICM_SET_VSCAN_MODE))).Param0, 2);
    const FakeSweepcastCall& slice =
        calls.at(static_cast<size_t>(IndexOf(messages, ICM_SLICE_CONTROL)));
    EXPECT_EQ(slice.Param0, View().Paging().Current());
    EXPECT_EQ(View().Layout().Columns(), 2);
    EXPECT_EQ(View().Layout().Rows(), 1);
    EXPECT_EQ(window_->ModeSelector().currentIndex(), static_cast<int>(ViewMode::Oblique));
    EXPECT_TRUE(window_->Oblique().isEnabled());
    EXPECT_FALSE(window_->LayoutSelector().isEnabled());
    // The orientation picture belongs to the multi-slice page.
    EXPECT_FALSE(window_->OrientationSwitch().isEnabled());

    // A finished line: the cut comes after the editor's start.
    fake_.Reset(script_);
    ASSERT_TRUE(Manager().SetLine({10, 20}, {300, 200}));
    const std::vector<Words> words = ObliqueWords(fake_.Calls());
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].msg, ICM_SET_OBLIQUE_LINE_CONTROL_XY);
    EXPECT_EQ(words[0].param0, 10);
    EXPECT_EQ(words[0].param1, 20);
    EXPECT_EQ(words[0].param2, 300);
    EXPECT_EQ(words[0].param3, 200);
    EXPECT_EQ(Commands(words), (std::vector<std::pair<uint32_t, int32_t>>{
                                   {ICM_SET_OBLIQUE_LINE_CONTROL_XY, words[0].cmd},
                                   {ICM_OBLIQUE_EXECUTE, ICC_OBLIQUE_EXECUTE_1},
                                   {ICM_GET_OBLIQUE_IMAGE, ICC_OBLIQUE_IMAGE_1}}));
}

TEST_F(ObliqueModeTest, LeavingAndSettingTheViewUpAgainExitTheEditor)
{
    LoadAndEnter();
    ASSERT_TRUE(View().SetViewMode(ViewMode::MultiSlice));
    std::vector<uint32_t> messages = Messages(fake_.Calls());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), ICM_OBLIQUE_EXIT);
    EXPECT_EQ(std::ranges::count(messages, ICM_OBLIQUE_EXIT), 1);
    EXPECT_FALSE(window_->Oblique().isEnabled());
    EXPECT_TRUE(window_->OrientationSwitch().isEnabled());

    // InitializeView in oblique mode: the editor exits after ICM_EXIT_MSV and
    // before the new set-up, and the page comes back in its layout.
    View().SetLayout(3, 2);
    ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
    fake_.Reset(script_);
    View().InitializeView();
    messages = Messages(fake_.Calls());
    const int exitMsv = IndexOf(messages, ICM_EXIT_MSV);
    const int exitOblique = IndexOf(messages, ICM_OBLIQUE_EXIT);
    const int initMsv = IndexOf(messages, ICM_INIT_MSV);
    EXPECT_EQ(exitMsv, 0);
    EXPECT_GT(exitOblique, exitMsv);
    EXPECT_LT(exitOblique, initMsv);
    EXPECT_EQ(View().Mode(), ViewMode::MultiSlice);
    EXPECT_EQ(View().Layout().Columns(), 3);
    EXPECT_EQ(View().Layout().Rows(), 2);
}

TEST_F(ObliqueModeTest, DragOnTheReferenceTileSendsImagePoints)
{
    LoadAndEnter();
    ASSERT_EQ(ReferenceTile().ImageOrigin(), kImageOrigin);
    const QPoint start = kImageOrigin + QPoint(10, 20);
    QTest::mousePress(&ReferenceTile(), Qt::LeftButton, {}, start);
    QTest::mouseMove(&ReferenceTile(), kImageOrigin + QPoint(30, 40));
    // Beyond the image's left and bottom edges: clamped into 0..383.
    const QPoint outside = kImageOrigin + QPoint(-50, kImageSize + 100);
    QTest::mouseMove(&ReferenceTile(), outside);
    QTest::mouseRelease(&ReferenceTile(), Qt::LeftButton, {}, outside);

    const std::vector<Words> words = ObliqueWords(fake_.Calls());
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[0].msg, ICM_OBLIQUE_MOUSE_DOWN);
    EXPECT_EQ(words[0].cmd, ICC_OBLIQUE_STYLE_1);
    EXPECT_EQ(words[0].param0, 10);
    EXPECT_EQ(words[0].param1, 20);
    EXPECT_EQ(words[1].msg, ICM_OBLIQUE_MOUSE_MOVE);
    EXPECT_EQ(words[1].param0, 30);
    EXPECT_EQ(words[1].param1, 40);
    EXPECT_EQ(words[2].msg, ICM_OBLIQUE_MOUSE_MOVE);
    EXPECT_EQ(words[2].param0, 0);
    EXPECT_EQ(words[2].param1, kImageSize - 1);
    EXPECT_EQ(words[3].msg, ICM_OBLIQUE_MOUSE_UP);
    EXPECT_EQ(words[3].param0, 0);
    EXPECT_EQ(words[3].param1, kImageSize - 1);
    // Then the render: the cut of plane A and its grey image (data code 50).
    EXPECT_EQ(words[4].msg, ICM_OBLIQUE_EXECUTE);
    EXPECT_EQ(words[4].cmd, ICC_OBLIQUE_EXECUTE_1);
    EXPECT_EQ(words[5].msg, ICM_GET_OBLIQUE_IMAGE);
    EXPECT_EQ(words[5].cmd, ICC_OBLIQUE_IMAGE_1);
    const std::vector<uint32_t> messages = Messages(fake_.Calls());
    // The reference section is rendered before the cut reuses its buffers.
    EXPECT_LT(IndexOf(messages, ICM_GET_IMAGE), IndexOf(messages, ICM_OBLIQUE_EXECUTE));

    EXPECT_TRUE(Manager().HasLine());
    EXPECT_EQ(Manager().Overlay().Points(),
              (std::vector<PixelPoint>{{10, 20}, {0, kImageSize - 1}}));
    EXPECT_FALSE(IsBlack(ObliqueTile().Canvas()));
}

TEST_F(ObliqueModeTest, PressInTheMarginSendsNothing)
{
    LoadAndEnter();
    const std::vector<QPoint> margins{kImageOrigin + QPoint(-1, 10), kImageOrigin + QPoint(10, -1),
                                      kImageOrigin + QPoint(kImageSize, 10),
                                      kImageOrigin + QPoint(10, kImageSize)};
    for (const QPoint& margin : margins) {
        Drag(margin, kImageOrigin + QPoint(100, 100));
    }
    EXPECT_TRUE(fake_.Calls().empty());
    EXPECT_FALSE(Manager().HasLine());
    // The corners of the image are inside.
    Drag(kImageOrigin + QPoint(kImageSize - 1, kImageSize - 1), kImageOrigin);
    const std::vector<Words> words = ObliqueWords(fake_.Calls());
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0].msg, ICM_OBLIQUE_MOUSE_DOWN);
    EXPECT_EQ(words[0].param0, kImageSize - 1);
    EXPECT_EQ(words[0].param1, kImageSize - 1);
}

TEST_F(ObliqueModeTest, ContourStyleSendsItsCommandAndKeepsEveryPoint)
{
    LoadAndEnter();
    emit window_->Oblique().StyleSelector().activated(1);
    EXPECT_EQ(Manager().Style(), TVsModeObliqueManager::LineStyle::Contour);
    const std::vector<QPoint> path{kImageOrigin + QPoint(5, 5), kImageOrigin + QPoint(6, 8),
                                   kImageOrigin + QPoint(9, 12)};
    QTest::mousePress(&ReferenceTile(), Qt::LeftButton, {}, path[0]);
    QTest::mouseMove(&ReferenceTile(), path[1]);
    QTest::mouseRelease(&ReferenceTile(), Qt::LeftButton, {}, path[2]);
    const std::vector<Words> words = ObliqueWords(fake_.Calls());
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words[0].cmd, ICC_OBLIQUE_STYLE_2);
    EXPECT_EQ(words[2].msg, ICM_OBLIQUE_MOUSE_UP);
    EXPECT_EQ(Manager().Overlay().Points(), (std::vector<PixelPoint>{{5, 5}, {6, 8}, {9, 12}}));
}

TEST_F(ObliqueModeTest, PanelShiftsAndTurnsTheLineInLineStyleOnly)
{
    // The panel is disabled until the mode is entered.
    EXPECT_FALSE(window_->Oblique().isEnabled());
    LoadAndEnter();
    ASSERT_TRUE(Manager().SetLine({100, 100}, {200, 150}));
    struct Case {
        size_t button;  // up, down, left, right
        int32_t command;
        int32_t step;
    };
    const Case cases[] = {{0, ICC_OBLIQUE_OFFSET_2, -kOffsetStep},
                          {1, ICC_OBLIQUE_OFFSET_2, kOffsetStep},
                          {2, ICC_OBLIQUE_OFFSET_1, -kOffsetStep},
                          {3, ICC_OBLIQUE_OFFSET_1, kOffsetStep}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        fake_.Reset(script_);
        QTest::mouseClick(&window_->Oblique().ShiftButton(c.button), Qt::LeftButton);
        const std::vector<Words> words = ObliqueWords(fake_.Calls());
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(words[0].msg, ICM_SET_OBLIQUE_OFFSET);
        EXPECT_EQ(words[0].cmd, c.command);
        EXPECT_EQ(words[0].param0, c.step);
        EXPECT_EQ(words[1].msg, ICM_OBLIQUE_EXECUTE);
        // The overlay follows the library's end points (1, 2) - (3, 4).
        EXPECT_EQ(Manager().Overlay().Points(), (std::vector<PixelPoint>{{1, 2}, {3, 4}}));
    }

    // The rotation bar goes through the deferral, then turns the line.
    fake_.Reset(script_);
    window_->ObliqueRotationBar().SetPosition(-35);
    EXPECT_TRUE(fake_.Calls().empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !fake_.Calls().empty(); }, 2000));
    std::vector<Words> words = ObliqueWords(fake_.Calls());
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].msg, ICM_OBLIQUE_LINE_ROTATION);
    EXPECT_EQ(words[0].param0, -35);
    EXPECT_EQ(words[1].msg, ICM_OBLIQUE_EXECUTE);
    EXPECT_EQ(Manager().Rotation(), -35);

    // A new line puts the bar back to 0.
    Drag(kImageOrigin + QPoint(1, 1), kImageOrigin + QPoint(50, 60));
    EXPECT_EQ(Manager().Rotation(), 0);
    EXPECT_EQ(window_->ObliqueRotationBar().Position(), 0);

    // Contour style disables shifts and rotation; the manager sends nothing.
    emit window_->Oblique().StyleSelector().activated(1);
    for (size_t button = 0; button < 4; ++button) {
        EXPECT_FALSE(window_->Oblique().ShiftButton(button).isEnabled());
    }
    EXPECT_FALSE(window_->ObliqueRotationBar().isEnabled());
    fake_.Reset(script_);
    Manager().ShiftLine(TVsModeObliqueManager::Shift::Vertical, kOffsetStep);
    Manager().RotateLine(10);
    EXPECT_TRUE(fake_.Calls().empty());
}

// The scale bars of the oblique view measure its own images: the library's
// millimetres per pixel after the set-up, and again after a zoom, not the
// last multi-slice page's.
TEST_F(ObliqueModeTest, ScaleBarsTakeThePixelSizeOfTheObliqueImages)
{
    script_.MmPerPixel = 250.0;
    Load();
    ASSERT_DOUBLE_EQ(ReferenceTile().PixelSizeMm(), 0.25);
    script_.MmPerPixel = 375.0;
    fake_.Reset(script_);
    ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
    ASSERT_TRUE(Manager().SetLine({10, 20}, {300, 200}));
    EXPECT_DOUBLE_EQ(ReferenceTile().PixelSizeMm(), 0.375);
    EXPECT_DOUBLE_EQ(ObliqueTile().PixelSizeMm(), 0.375);

    script_.MmPerPixel = 187.5;
    fake_.Reset(script_);
    View().SetZoom(200);
    const std::vector<uint32_t> messages = Messages(fake_.Calls());
    EXPECT_LT(IndexOf(messages, ICM_SET_MAGNIFICATION), IndexOf(messages, ICM_GET_MM_PER_PIXEL));
    EXPECT_LT(IndexOf(messages, ICM_GET_MM_PER_PIXEL), IndexOf(messages, ICM_OBLIQUE_EXECUTE));
    EXPECT_DOUBLE_EQ(ReferenceTile().PixelSizeMm(), 0.1875);
    EXPECT_DOUBLE_EQ(ObliqueTile().PixelSizeMm(), 0.1875);
}

TEST_F(ObliqueModeTest, RefusedCutClearsTheObliqueTile)
{
    LoadAndEnter();
    ASSERT_TRUE(Manager().SetLine({10, 10}, {200, 200}));
    ASSERT_FALSE(IsBlack(ObliqueTile().Canvas()));

    script_.FailMessage = ICM_OBLIQUE_EXECUTE;
    script_.FailResult = static_cast<int32_t>(ERR_ALREADY_EXISTS);
    fake_.Reset(script_);
    Manager().Render();
    EXPECT_EQ(std::ranges::count(Messages(fake_.Calls()), ICM_GET_OBLIQUE_IMAGE), 0);
    EXPECT_TRUE(IsBlack(ObliqueTile().Canvas()));
    // The reference tile still shows its section.
    EXPECT_FALSE(IsBlack(ReferenceTile().Canvas()));

    // A refused image clears it as well.
    script_.FailMessage = ICM_GET_OBLIQUE_IMAGE;
    fake_.Reset(script_);
    Manager().Render();
    EXPECT_TRUE(IsBlack(ObliqueTile().Canvas()));
}

TEST_F(ObliqueModeTest, ColourVolumeGetsTheSecondImageAsOverlay)
{
    script_.DataCode = 51.0;
    LoadAndEnter();
    ASSERT_TRUE(Manager().SetLine({10, 10}, {200, 200}));
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    std::vector<FakeSweepcastCall> images;
    std::ranges::copy_if(calls, std::back_inserter(images), [](const FakeSweepcastCall& call) {
        return call.Msg == ICM_GET_OBLIQUE_IMAGE;
    });
    ASSERT_EQ(images.size(), 2u);
    TImages& buffers = *View().Binding().Images();
    EXPECT_EQ(images[0].Cmd, ICC_OBLIQUE_IMAGE_1);
    EXPECT_EQ(images[0].ReplyPtr, buffers.Slot(1)->Data());
    EXPECT_EQ(images[1].Cmd, ICC_OBLIQUE_IMAGE_2);
    EXPECT_EQ(images[1].ReplyPtr, buffers.Slot(2)->Data());
    // The reference section had its colour image too.
    EXPECT_TRUE(std::ranges::any_of(calls, [](const FakeSweepcastCall& call) {
        return call.Msg == ICM_GET_IMAGE && call.Cmd == ICC_COLOR_IMAGE_A;
    }));
    // The fake's colour bytes are mostly not 0, so most pixels show colour.
    EXPECT_GT(ColoredShare(ObliqueTile().Canvas()), 0.5);
}

TEST_F(ObliqueModeTest, GreyVolumeShowsNoOverlay)
{
    LoadAndEnter();
    ASSERT_TRUE(Manager().SetLine({10, 10}, {200, 200}));
    EXPECT_EQ(std::ranges::count(Messages(fake_.Calls()), ICM_GET_OBLIQUE_IMAGE), 1);
    // Only the scale bar may carry colour.
    EXPECT_LT(ColoredShare(ObliqueTile().Canvas()), 0.05);
}

TEST_F(ObliqueModeTest, OnlyVolumesWithCutPlanesOfferTheMode)
{
    struct Case {
        double gridFlag;
        double geometry;
        bool offered;
    };
    const Case cases[] = {{1.0, 0.0, true},  {1.0, 1.0, true},  {1.0, 4.0, true},
                          {1.0, 1.7, true},  {1.0, 2.0, false}, {1.0, 3.0, false},
                          {0.0, 0.0, false}, {0.0, 1.0, false}, {1.5, 1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gridFlag << " " << c.geometry);
        script_.GridFlag = c.gridFlag;
        script_.Geometry = c.geometry;
        Load();
        auto* model = qobject_cast<QStandardItemModel*>(window_->ModeSelector().model());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->item(static_cast<int>(ViewMode::Oblique))->isEnabled(), c.offered);
        EXPECT_EQ(View().SetViewMode(ViewMode::Oblique), c.offered);
        if (!c.offered) {
            EXPECT_TRUE(fake_.Calls().empty());
        }
        ASSERT_TRUE(View().SetViewMode(ViewMode::MultiSlice) || !c.offered);
    }
}

TEST_F(ObliqueModeTest, NoModeBeforeAVolumeIsLoaded)
{
    fake_.Reset(script_);
    EXPECT_FALSE(View().SetViewMode(ViewMode::Oblique));
    EXPECT_FALSE(Manager().SetLine({1, 1}, {2, 2}));
    EXPECT_TRUE(fake_.Calls().empty());
}

}  // namespace
}  // namespace quadrel::testing
