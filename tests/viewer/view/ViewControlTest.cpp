// The view control's roads as message traces, against the fake library:
// loading, setting the views up, the render pass, paging, layout changes, the
// orientation picture and mode switches.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/support/BindingTestSupport.h"
#include "tests/viewer/support/WholeTiles.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVSMode.h"

namespace quadrel::testing {
namespace {

// DefaultScript: the reference size as the library answers it, millimetres
// x 1000, and the millimetres between two slices that it stands for.
constexpr double kReferenceMicrometres = 87.25;
constexpr double kSliceMm = 0.08725;
constexpr int32_t kPlaneSizeA = 300;  // plane Cmd is added: B 301, C 302

std::vector<uint32_t> Messages(const std::vector<FakeSweepcastCall>& calls)
{
    std::vector<uint32_t> messages;
    for (const FakeSweepcastCall& call : calls) {
        messages.push_back(call.Msg);
    }
    return messages;
}

// Index of the first call of message at or after start; -1 if none.
int FirstIndex(const std::vector<FakeSweepcastCall>& calls, uint32_t message, size_t start = 0)
{
    for (size_t index = start; index < calls.size(); ++index) {
        if (calls[index].Msg == message) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

size_t CountOf(const std::vector<FakeSweepcastCall>& calls, uint32_t message)
{
    return static_cast<size_t>(std::ranges::count(Messages(calls), message));
}

// The calls from the first ICM_SET_LAYOUT_SIZE on: the render pass.
std::vector<Words> PassWords(const std::vector<FakeSweepcastCall>& calls)
{
    std::vector<Words> words;
    const int start = FirstIndex(calls, ICM_SET_LAYOUT_SIZE);
    if (start < 0) {
        return words;
    }
    for (size_t index = static_cast<size_t>(start); index < calls.size(); ++index) {
        words.push_back(WordsOf(calls[index]));
    }
    return words;
}

// A mode manager that only records what the view asks of it.
class RecordingManager final : public ViewModeManager {
public:
    explicit RecordingManager(std::vector<std::string>& log) : log_(log) {}
    void Leave() override { log_.push_back("leave"); }
    void Enter() override { log_.push_back("enter"); }
    void Render() override { log_.push_back("render"); }

private:
    std::vector<std::string>& log_;
};

class ViewControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = DefaultScript();
        script_.DataCode = 50.0;
        fake_.Reset(script_);
        view_ = std::make_unique<TVSMode>();
    }

    void Script(double dataCode, uint32_t failMessage = 0, int32_t failResult = 0)
    {
        script_.DataCode = dataCode;
        script_.FailMessage = failMessage;
        script_.FailResult = failResult;
        fake_.Reset(script_);
    }

    // Loads and forgets the calls so far.
    void LoadAndClear(double dataCode = 50.0)
    {
        Script(dataCode);
        ASSERT_TRUE(view_->LoadFile("volume.qdr"));
        fake_.Reset(script_);
    }

    // The pass the view must send for its page: layout size, then per tile
    // slice control, execute and image (colour image unless data code 50),
    // with the orientation messages on the current tile while OH is on; then
    // the pixel size.
    std::vector<Words> ExpectedPass(int32_t planeType, bool color, bool oh)
    {
        TImageIndexManager& paging = view_->Paging();
        const int32_t count = paging.PageSize();
        std::vector<Words> words{{ICM_SET_LAYOUT_SIZE, 0, count}};
        for (int32_t index = 0; index < count; ++index) {
            words.push_back({ICM_SLICE_CONTROL, 0, paging.First() + index});
            if (oh && index == paging.Position()) {
                words.push_back({ICM_OH_EXECUTE});
                words.push_back({ICM_GET_OH_IMAGE});
                continue;
            }
            words.push_back({ICM_EXECUTE, ICC_PLANE_A + 0x10 * planeType});
            words.push_back({ICM_GET_IMAGE, ICC_IMAGE_A + 0x10 * planeType});
            if (color) {
                words.push_back({ICM_GET_IMAGE, ICC_COLOR_IMAGE_A + 0x10 * planeType});
            }
        }
        words.push_back({ICM_GET_MM_PER_PIXEL});
        return words;
    }

    // Every tile of the page carries the texts of its own slice: the number
    // counted from 1 at the lowest index, the plane's count and the depth in
    // millimetres.
    void ExpectPageTexts()
    {
        TImageIndexManager& paging = view_->Paging();
        const int32_t count = paging.Count();
        const int32_t lowest = count / 2 - count + 1;
        for (int32_t index = 0; index < paging.PageSize(); ++index) {
            SCOPED_TRACE("tile " + std::to_string(index));
            const TVSMImage& tile = view_->Tile(index);
            const int32_t number = paging.First() + index - lowest + 1;
            EXPECT_EQ(tile.IndexOfImage(), number);
            EXPECT_EQ(tile.NumberOfTotalImage(), count);
            EXPECT_DOUBLE_EQ(tile.DepthIndex(), number * kSliceMm);
        }
    }

    // Compares the message, the command of the plane messages and the
    // Param0 of slice control and layout size; other words are sticky
    // leftovers of earlier messages.
    static void ExpectSameWords(const std::vector<Words>& actual,
                                const std::vector<Words>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t index = 0; index < actual.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(actual[index].msg, expected[index].msg);
            if (expected[index].msg == ICM_EXECUTE || expected[index].msg == ICM_GET_IMAGE) {
                EXPECT_EQ(actual[index].cmd, expected[index].cmd);
            }
            if (expected[index].msg == ICM_SLICE_CONTROL ||
                expected[index].msg == ICM_SET_LAYOUT_SIZE) {
                EXPECT_EQ(actual[index].param0, expected[index].param0);
            }
        }
    }

    ScopedEnvironment library_{"BRISCA_SWEEPCAST", std::string(BRISCA_FAKE_SWEEPCAST)};
    FakeLibraryControl fake_;
    FakeSweepcastScript script_{};
    std::unique_ptr<TVSMode> view_;
};

TEST_F(ViewControlTest, FirstLoadReadsTheBlocksAndSetsTheViewUpInOrder)
{
    fake_.Reset(script_);
    ASSERT_TRUE(view_->LoadFile("first.qdr"));
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_GE(calls.size(), 6u);
    const std::vector<Words> prefix{WordsOf(calls[0]), WordsOf(calls[1]), WordsOf(calls[2]),
                                    WordsOf(calls[3]), WordsOf(calls[4]), WordsOf(calls[5])};
    EXPECT_EQ(prefix[0].msg, ICM_CREATE_VIRTUALSCAN);
    EXPECT_EQ(prefix[1].msg, ICM_INIT_VIRTUALSCAN);
    EXPECT_EQ(prefix[2].msg, ICM_FILE_LOAD);
    EXPECT_STREQ(calls[2].Text, "first.qdr");
    EXPECT_EQ(prefix[3].msg, ICM_GET_INFO);
    EXPECT_EQ(prefix[3].cmd, ICC_SCAN_INFO);
    EXPECT_EQ(prefix[4].msg, ICM_GET_INFO);
    EXPECT_EQ(prefix[4].cmd, ICC_USER_INFO);
    EXPECT_EQ(prefix[5].msg, ICM_GET_INFO);
    EXPECT_EQ(prefix[5].cmd, ICC_USER2_INFO);
    EXPECT_EQ(CountOf(calls, ICM_SET_USER2_INFO), 0u);

    const int displaySize = FirstIndex(calls, ICM_SET_DISPLAY_SIZE);
    const int sliceControl = FirstIndex(calls, ICM_SLICE_CONTROL);
    ASSERT_GE(displaySize, 0);
    ASSERT_GE(sliceControl, 0);
    EXPECT_LT(displaySize, sliceControl);
    EXPECT_EQ(calls[static_cast<size_t>(displaySize)].Param0, 576);  // the 1 x 1 layout
    EXPECT_EQ(calls[static_cast<size_t>(displaySize)].Param1, 576);
    const int setReference = FirstIndex(calls, ICM_SET_REF_SIZE_MM);
    const int planeSize = FirstIndex(calls, ICM_GET_PLANE_SIZE);
    ASSERT_GE(setReference, 0);
    EXPECT_LT(FirstIndex(calls, ICM_GET_REF_SIZE_MM), setReference);
    EXPECT_LT(setReference, planeSize);
    EXPECT_DOUBLE_EQ(calls[static_cast<size_t>(setReference)].Number, kReferenceMicrometres);
    EXPECT_LT(FirstIndex(calls, ICM_INIT_MSV), displaySize);
    // The whole post-processing state is sent again, starting from none.
    const int postNone = FirstIndex(calls, ICM_SET_POST_PROCESSING);
    ASSERT_GE(postNone, 0);
    EXPECT_EQ(calls[static_cast<size_t>(postNone)].Cmd, MI_POST_NONE);
    EXPECT_EQ(CountOf(calls, ICM_SET_POST_PROCESSING), 9u);
    EXPECT_EQ(view_->Paging().Count(), kPlaneSizeA);
    EXPECT_TRUE(view_->RenderedOnce());
}

TEST_F(ViewControlTest, SecondLoadTriesTheFileThenResetsTheLibrary)
{
    LoadAndClear();
    ASSERT_TRUE(view_->LoadFile("second.qdr"));
    const std::vector<uint32_t> messages = Messages(fake_.Calls());
    // The running library's load keeps its volume when it refuses the file;
    // a file that loads is loaded again into a library started afresh.
    const std::vector<uint32_t> prefix{ICM_FILE_LOAD,          ICM_EXIT_VIRTUALSCAN,
                                       ICM_INIT_VIRTUALSCAN,   ICM_RELEASE_VIRTUALSCAN,
                                       ICM_CREATE_VIRTUALSCAN, ICM_INIT_VIRTUALSCAN,
                                       ICM_FILE_LOAD};
    ASSERT_GE(messages.size(), prefix.size());
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), messages.begin()));
    // The view shown before is left before it is set up again.
    EXPECT_LT(FirstIndex(fake_.Calls(), ICM_EXIT_MSV), FirstIndex(fake_.Calls(), ICM_INIT_MSV));
    EXPECT_EQ(std::string(fake_.Calls()[0].Text), "second.qdr");
    EXPECT_EQ(std::string(fake_.Calls()[6].Text), "second.qdr");
}

TEST_F(ViewControlTest, RefusalsOfTheLoadEndWithTheirStageAndCode)
{
    const struct {
        const char* name;
        bool shownBefore;
        uint32_t failMessage;
        LoadStage stage;
        bool kept;
        size_t sentCount;  // messages the load sends up to its refusal
    } cases[] = {
        {"refused, nothing shown", false, ICM_FILE_LOAD, LoadStage::Refused, false, 3},
        {"refused while shown", true, ICM_FILE_LOAD, LoadStage::Refused, true, 1},
        {"not displayable", false, ICM_INIT_MSV, LoadStage::NotDisplayable, false, 0},
        {"not displayable while shown", true, ICM_INIT_MSV, LoadStage::NotDisplayable, false, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        view_ = std::make_unique<TVSMode>();
        if (each.shownBefore) {
            LoadAndClear();
        }
        Script(50.0, each.failMessage, 1105);
        const LoadOutcome outcome = view_->LoadFile("file.qdr");
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.stage, each.stage);
        EXPECT_EQ(outcome.code, 1105);
        EXPECT_EQ(outcome.previousKept, each.kept);
        EXPECT_EQ(view_->HasVolume(), each.kept);
        if (each.sentCount > 0) {
            EXPECT_EQ(fake_.Calls().size(), each.sentCount);
        }
        // Nothing renders without a volume; a kept one keeps rendering.
        fake_.Reset(script_);
        view_->NextPage();
        EXPECT_EQ(CountOf(fake_.Calls(), ICM_EXECUTE) > 0, each.kept);
    }
}

TEST_F(ViewControlTest, RefusedFileRendersNothingUntilAGoodLoad)
{
    Script(50.0, ICM_FILE_LOAD, 1102);
    EXPECT_FALSE(view_->LoadFile("broken.qdr"));
    EXPECT_FALSE(view_->HasVolume());
    const std::vector<uint32_t> messages = Messages(fake_.Calls());
    EXPECT_EQ(messages,
              (std::vector<uint32_t>{ICM_CREATE_VIRTUALSCAN, ICM_INIT_VIRTUALSCAN, ICM_FILE_LOAD}));

    fake_.Reset(script_);
    view_->RenderPage();
    view_->NextPage();
    view_->SetLayout(3, 2);
    EXPECT_TRUE(fake_.Calls().empty());

    Script(50.0);
    EXPECT_TRUE(view_->LoadFile("good.qdr"));
    EXPECT_EQ(Messages(fake_.Calls()).front(), ICM_EXIT_VIRTUALSCAN);
    EXPECT_TRUE(view_->HasVolume());
}

TEST_F(ViewControlTest, WithoutTheLibraryTheLoadFailsAndNothingIsCalled)
{
    const ScopedEnvironment missing("BRISCA_SWEEPCAST",
                                    std::string("/nonexistent/libsweepcast.so"));
    TVSMode orphan;
    fake_.Reset(script_);
    EXPECT_FALSE(orphan.LoadFile("volume.qdr"));
    orphan.RenderPage();
    EXPECT_TRUE(fake_.Calls().empty());
}

struct PassCase {
    const char* name;
    double dataCode;
    int32_t plane;
};

TEST_F(ViewControlTest, RenderPassFollowsThePageOfTheActivePlane)
{
    const PassCase cases[] = {
        {"grey, plane A", 50.0, 0},
        {"colour, plane A", 51.0, 0},
        {"signed colour, plane B (odd count)", 52.0, 1},
        {"grey, plane C", 50.0, 2},
    };
    for (const PassCase& each : cases) {
        SCOPED_TRACE(each.name);
        LoadAndClear(each.dataCode);
        view_->SetLayout(3, 2);
        view_->SetReferencePlane(each.plane);
        view_->NextImage();
        fake_.Reset(script_);
        view_->RenderPage();

        const bool color = each.dataCode != 50.0;
        ExpectSameWords(PassWords(fake_.Calls()), ExpectedPass(each.plane, color, false));
        TImageIndexManager& paging = view_->Paging();
        const int32_t count = kPlaneSizeA + each.plane;
        ASSERT_EQ(paging.Count(), count);
        // Slice numbers count from 1 at the lowest index of the range.
        const int32_t lowest = count / 2 - count + 1;
        for (int32_t index = 0; index < paging.PageSize(); ++index) {
            const TVSMImage& tile = view_->Tile(index);
            const int32_t number = paging.First() + index - lowest + 1;
            EXPECT_EQ(tile.IndexOfImage(), number);
            EXPECT_EQ(tile.NumberOfTotalImage(), count);
            // The depth is in millimetres: slice number x millimetres per slice.
            EXPECT_DOUBLE_EQ(tile.DepthIndex(), number * kSliceMm);
            EXPECT_DOUBLE_EQ(view_->ReferenceMm(), kSliceMm);
            EXPECT_DOUBLE_EQ(tile.PixelSizeMm(), 0.3125);  // 312.5 / 1000
        }
    }
}

TEST_F(ViewControlTest, OrientationViewTakesTheCurrentTile)
{
    LoadAndClear();
    view_->SetLayout(3, 2);
    view_->SelectTile(2);
    ASSERT_EQ(view_->Paging().Position(), 2);

    fake_.Reset(script_);
    view_->SetOrientationView(true);
    std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(WordsOf(calls[0]).msg, ICM_OH_RENDER_INIT);
    EXPECT_EQ(calls[0].Param0, 256);
    EXPECT_EQ(calls[0].Param1, 256);
    ExpectSameWords(PassWords(calls), ExpectedPass(0, false, true));

    fake_.Reset(script_);
    view_->SetOrientationView(false);
    calls = fake_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Msg, ICM_OH_EXIT);
    ExpectSameWords(PassWords(calls), ExpectedPass(0, false, false));
}

// The orientation picture stands for the current slice: its tile shows that
// slice's number and depth after every page, zoom and layout change.
TEST_F(ViewControlTest, OrientationTileCarriesTheTextsOfItsSlice)
{
    LoadAndClear();
    view_->SetLayout(3, 2);
    view_->SelectTile(2);
    view_->SetOrientationView(true);
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"switched on", [] {}},
        {"next page", [this] { view_->NextPage(); }},
        {"zoom", [this] { view_->SetZoom(200); }},
        {"4 x 3 layout", [this] { view_->SetLayout(4, 3); }},
        {"next image", [this] { view_->NextImage(); }},
        {"previous page", [this] { view_->PreviousPage(); }},
        {"6 x 4 layout", [this] { view_->SetLayout(6, 4); }},
    };
    for (const auto& each : steps) {
        SCOPED_TRACE(each.name);
        each.step();
        ASSERT_TRUE(view_->OrientationViewOn());
        ExpectPageTexts();
    }
}

// In each of the five layouts every tile lies in the view with its image,
// texts and scale bar, also when the scale bar spans the whole image and its
// label would fall below it.
TEST_F(ViewControlTest, EveryTileOfEveryLayoutIsWhole)
{
    const struct {
        int32_t columns;
        int32_t rows;
        int32_t size;
    } layouts[] = {{1, 1, 576}, {2, 1, 384}, {3, 2, 256}, {4, 3, 192}, {6, 4, 128}};
    for (const auto& layout : layouts) {
        // 0.3125 mm per pixel; and 5.1 mm over half the image, which gives a
        // bar of one 10 mm interval over 98 % of the image's height.
        for (const double micrometresPerPixel : {312.5, 10200.0 / layout.size}) {
            SCOPED_TRACE(std::to_string(layout.columns) + " x " + std::to_string(layout.rows) +
                         ", " + std::to_string(micrometresPerPixel) + " um per pixel");
            script_.MmPerPixel = micrometresPerPixel;
            LoadAndClear();
            view_->SetLayout(layout.columns, layout.rows);
            ASSERT_EQ(view_->Layout().TileSize(), layout.size);
            ExpectPageTexts();
            ExpectWholeTiles(*view_);
        }
    }
}

// Of all grids of 1..6 columns by 1..4 rows the program offers exactly those
// whose tiles show whole at every pixel size: each accepted grid keeps every
// tile, image, text and scale bar inside, and each refused one loses a part
// at some pixel size, at the latest when the bar reaches the row below the
// image (its length rounds to the whole image side).
TEST_F(ViewControlTest, OfferedLayoutsAreExactlyThoseWhoseTilesShowWhole)
{
    for (int32_t columns = 1; columns <= TLayoutSetting::kMaxColumns; ++columns) {
        for (int32_t rows = 1; rows <= TLayoutSetting::kMaxRows; ++rows) {
            const int32_t size = TLayoutSetting::TileSizeFor(columns, rows);
            std::vector<std::string> faults;
            // 0.3125 mm per pixel; a 10 mm bar over 98 % of the image; a
            // 10 mm bar whose length rounds to the image side.
            for (const double micrometresPerPixel :
                 {312.5, 10200.0 / size, 10000.0 / (size - 0.25)}) {
                SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows) + ", " +
                             std::to_string(micrometresPerPixel) + " um per pixel");
                script_.MmPerPixel = micrometresPerPixel;
                LoadAndClear();
                view_->SetLayout(columns, rows);
                ASSERT_EQ(view_->Layout().TileSize(), size);
                const std::vector<std::string> found = WholeTileFaults(*view_);
                faults.insert(faults.end(), found.begin(), found.end());
            }
            SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
            if (TLayoutSetting::Fits(columns, rows)) {
                EXPECT_TRUE(faults.empty()) << faults.front();
            } else {
                EXPECT_FALSE(faults.empty()) << "refused, yet whole";
            }
        }
    }
}

TEST_F(ViewControlTest, LayoutChangeFollowsTheLayoutRoad)
{
    struct LayoutCase {
        bool oh;
        std::vector<uint32_t> before;
    };
    const LayoutCase cases[] = {
        {false,
         {ICM_SET_DISPLAY_SIZE, ICM_SET_REF_SIZE_MM, ICM_GET_PLANE_SIZE, ICM_GET_PLANE_SIZE,
          ICM_GET_PLANE_SIZE}},
        {true,
         {ICM_SET_DISPLAY_SIZE, ICM_OH_RENDER_INIT, ICM_SET_REF_SIZE_MM, ICM_GET_PLANE_SIZE,
          ICM_GET_PLANE_SIZE, ICM_GET_PLANE_SIZE}},
    };
    for (const LayoutCase& each : cases) {
        SCOPED_TRACE(each.oh ? "OH on" : "OH off");
        LoadAndClear();
        view_->SetOrientationView(each.oh);
        fake_.Reset(script_);
        view_->SetLayout(4, 3);
        const std::vector<FakeSweepcastCall> calls = fake_.Calls();
        ASSERT_GT(calls.size(), each.before.size());
        const std::vector<uint32_t> messages = Messages(calls);
        EXPECT_TRUE(std::equal(each.before.begin(), each.before.end(), messages.begin()));
        EXPECT_EQ(calls[0].Param0, 192);
        EXPECT_EQ(calls[0].Param1, 192);
        if (each.oh) {
            EXPECT_EQ(calls[1].Param0, 192);
            EXPECT_EQ(calls[1].Param1, 192);
        }
        EXPECT_DOUBLE_EQ(calls[each.oh ? 2 : 1].Number, kReferenceMicrometres);
        EXPECT_EQ(view_->Paging().PageSize(), 12);
        ExpectSameWords(PassWords(calls), ExpectedPass(0, false, each.oh));
        view_->SetOrientationView(false);
        view_->SetLayout(1, 1);
    }
}

TEST_F(ViewControlTest, ReloadWithOrientationViewPreparesItAgain)
{
    LoadAndClear();
    view_->SetLayout(2, 1);
    view_->SetOrientationView(true);
    fake_.Reset(script_);
    ASSERT_TRUE(view_->LoadFile("again.qdr"));
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    const int init =
        FirstIndex(calls, ICM_OH_RENDER_INIT, static_cast<size_t>(FirstIndex(calls, ICM_INIT_MSV)));
    ASSERT_GE(init, 0);
    EXPECT_EQ(calls[static_cast<size_t>(init)].Param0, 384);
    EXPECT_LT(init, FirstIndex(calls, ICM_SLICE_CONTROL));
    EXPECT_EQ(CountOf(calls, ICM_OH_EXECUTE), 1u);
}

TEST_F(ViewControlTest, CurrentModeAndModesWithoutManagerSendNothing)
{
    LoadAndClear();
    EXPECT_FALSE(view_->SetViewMode(ViewMode::MultiSlice));
    EXPECT_FALSE(view_->HasModeManager(ViewMode::Vct));
    EXPECT_FALSE(view_->SetViewMode(ViewMode::Vct));
    EXPECT_FALSE(view_->SetViewMode(ViewMode::Oblique));
    EXPECT_TRUE(fake_.Calls().empty());
    EXPECT_EQ(view_->Mode(), ViewMode::MultiSlice);
}

TEST_F(ViewControlTest, ModeSwitchLeavesAndEntersMultiSlice)
{
    std::vector<std::string> log;
    view_->RegisterModeManager(ViewMode::Vct, std::make_unique<RecordingManager>(log));
    LoadAndClear();
    view_->SetLayout(3, 2);
    view_->SetOrientationView(true);
    view_->NextPage();
    const int32_t first = view_->Paging().First();
    const int32_t position = view_->Paging().Position();
    fake_.Reset(script_);

    ASSERT_TRUE(view_->SetViewMode(ViewMode::Vct));
    EXPECT_EQ(Messages(fake_.Calls()), (std::vector<uint32_t>{ICM_OH_EXIT, ICM_EXIT_MSV}));
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "render"}));
    EXPECT_FALSE(view_->OrientationViewOn());
    fake_.Reset(script_);
    view_->SetOrientationView(true);
    EXPECT_TRUE(fake_.Calls().empty());
    EXPECT_FALSE(view_->OrientationViewOn());

    fake_.Reset(script_);
    log.clear();
    ASSERT_TRUE(view_->SetViewMode(ViewMode::MultiSlice));
    EXPECT_EQ(log, (std::vector<std::string>{"leave"}));
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    const std::vector<uint32_t> entry{
        ICM_SET_VSCAN_MODE,   ICM_SET_DISPLAY_SIZE, ICM_SET_REF_SIZE_MM,   ICM_GET_PLANE_SIZE,
        ICM_GET_PLANE_SIZE,   ICM_GET_PLANE_SIZE,   ICM_SET_MAGNIFICATION, ICM_SLICE_ORIENTATION,
        ICM_SET_SELECT_PLANE, ICM_SLICE_ROTATION,   ICM_SLICE_ROTATION,    ICM_SLICE_ROTATION,
        ICM_SLICE_ROTATION,   ICM_OH_RENDER_INIT,   ICM_SET_LAYOUT_SIZE};
    const std::vector<uint32_t> messages = Messages(calls);
    ASSERT_GE(messages.size(), entry.size());
    EXPECT_TRUE(std::equal(entry.begin(), entry.end(), messages.begin()));
    EXPECT_EQ(calls[0].Param0, 0);     // multi-slice scan mode
    EXPECT_EQ(calls[1].Param0, 256);   // the 3 x 2 layout restored
    EXPECT_EQ(calls[13].Param0, 256);  // the orientation renderer at the tile size
    EXPECT_EQ(view_->Paging().First(), first);
    EXPECT_EQ(view_->Paging().Position(), position);
    // The flag went off on leaving: the page shows slices only.
    ExpectSameWords(PassWords(calls), ExpectedPass(0, false, false));
}

TEST_F(ViewControlTest, ModeSwitchIsRefusedDuringARenderPass)
{
    std::vector<std::string> log;
    view_->RegisterModeManager(ViewMode::Vct, std::make_unique<RecordingManager>(log));
    LoadAndClear();
    std::vector<bool> answers;
    view_->OnTileDrawn = [&answers](TVSMode& sender, int32_t) {
        answers.push_back(sender.SetViewMode(ViewMode::Vct));
    };
    view_->RenderPage();
    view_->OnTileDrawn = nullptr;
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(std::ranges::none_of(answers, [](bool accepted) { return accepted; }));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view_->Mode(), ViewMode::MultiSlice);
}

TEST_F(ViewControlTest, SpeckleSliceFollowsTheCurrentSlice)
{
    LoadAndClear();
    view_->SetLayout(3, 2);
    view_->PostProcess().SetSpeckle(true);
    const struct {
        const char* name;
        void (TVSMode::*step)();
    } steps[] = {
        {"next image", &TVSMode::NextImage},
        {"next page", &TVSMode::NextPage},
        {"previous image", &TVSMode::PreviousImage},
    };
    for (const auto& each : steps) {
        SCOPED_TRACE(each.name);
        fake_.Reset(script_);
        (view_.get()->*each.step)();
        const int32_t current = view_->Paging().Current();
        EXPECT_EQ(view_->PostProcess().SpeckleSlice(), current);
        const std::vector<FakeSweepcastCall> calls = fake_.Calls();
        const int speckle = FirstIndex(calls, ICM_SET_POST_PROCESSING);
        ASSERT_GE(speckle, 0);
        EXPECT_EQ(calls[static_cast<size_t>(speckle)].Cmd, MI_POST_SPECKREST);
        EXPECT_EQ(calls[static_cast<size_t>(speckle)].Param0, 1);
        EXPECT_EQ(calls[static_cast<size_t>(speckle)].Param1, current);
    }
}

TEST_F(ViewControlTest, ClickOnATileMakesItsSliceCurrent)
{
    LoadAndClear();
    view_->SetLayout(3, 2);
    view_->show();
    const int32_t first = view_->Paging().First();
    fake_.Reset(script_);
    QTest::mouseClick(&view_->Tile(4), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(view_->Paging().Current(), first + 4);
    EXPECT_EQ(view_->Paging().Position(), 4);
    EXPECT_TRUE(view_->Tile(4).BorderVisible());
    EXPECT_FALSE(view_->Tile(0).BorderVisible());
    ExpectSameWords(PassWords(fake_.Calls()), ExpectedPass(0, false, false));
}

TEST_F(ViewControlTest, TrackBarSettingsSendTheirMessageThenRender)
{
    LoadAndClear();
    view_->SetZoom(250);
    std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Msg, ICM_SET_MAGNIFICATION);
    EXPECT_EQ(calls[0].Param0, 250);
    EXPECT_EQ(calls[1].Msg, ICM_SET_LAYOUT_SIZE);

    fake_.Reset(script_);
    view_->SetRotation(2, -190);
    calls = fake_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Msg, ICM_SLICE_ROTATION);
    EXPECT_EQ(calls[0].Cmd, ICC_AXIS_Z);
    EXPECT_EQ(calls[0].Param0, -180);
    EXPECT_EQ(calls[1].Msg, ICM_SET_LAYOUT_SIZE);
}

}  // namespace
}  // namespace quadrel::testing
