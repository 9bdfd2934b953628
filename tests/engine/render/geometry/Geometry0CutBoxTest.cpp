// Cut planes along a cut line and the box export of the geometry-0 classes, on
// constant and per-frame fixture volumes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"

namespace quadrel::geometry_test {
namespace {

// Renders cut planes and exports boxes from small synthetic volumes, then compares the bytes with
// values worked out by hand or with plane C drawn at the same depth. A cut test sizes the planes,
// sets a transform, passes a list of points to RenderCutPlane and copies the cut images out before
// the next render replaces them. The box tests set a transform and a render box, then export into
// guarded buffers. The three renderer classes differ in how many channels they write and in the
// value that stands for empty: 0 for grey and colour, 128 for the signed channel.
constexpr int32_t kW = 16;
constexpr int32_t kH = 16;

// Cut plane A: X = x - 8, Y = j / 4 - 2, Z = y + 20 (all inside for points in the
// image). Cut plane C: X = x - 8, Y = b / 4 - 2, Z = j + 20.
ViewMatrix CutTransformA()
{
    return MakeTransform({1, 0, 0}, {0, 0.25, 0}, {0, 0, 1}, {-8, -2, 20});
}
// The matrix equals plane A's; the planes differ in where a point's y goes. With j = 5 and y = 2,
// plane A samples Y = 5 / 4 - 2 = -0.75 and Z = 22. Plane C first turns y into b = 15 - 2 = 13 and
// samples Y = 13 / 4 - 2 = 1.25 and Z = 25.
ViewMatrix CutTransformC()
{
    return MakeTransform({1, 0, 0}, {0, 0.25, 0}, {0, 0, 1}, {-8, -2, 20});
}

// A renderer with cut planes A to C sized alike and the plane A transform set. A test that needs
// another transform or size sets it after construction.
template <typename R>
struct CutRig {
    RendererRig rig;
    // Declared after the rig, so it is destroyed before the frames it was built on.
    std::unique_ptr<Exposed<R>> renderer;

    CutRig(int32_t dataCode, Channels channels, int32_t width = kW, int32_t height = kH)
    {
        // The channels go into the rig before Prepare, which receives the rig and so sees the
        // test's data.
        rig.channels = std::move(channels);
        renderer = std::make_unique<Exposed<R>>(rig.frames);
        // EXPECT rather than ASSERT: a fatal gtest assertion returns from its function and does
        // not compile in a constructor, so a failed setup is reported but the test body still
        // runs.
        EXPECT_TRUE(Prepare(*renderer, rig, dataCode));
        for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
            EXPECT_TRUE(SizeView(*renderer, id, width, height));
        }
        EXPECT_EQ(renderer->SetTransform(CutTransformA()), ERR_OK);
    }

    // Returns a copy, so a result stays valid for comparison after the next render. The default
    // size fits a 16 x 16 plane; a test with smaller planes must pass width times height, or the
    // copy reads past its image.
    [[nodiscard]] std::vector<uint8_t> Grey(size_t bytes = kW * kH) const
    {
        return {renderer->Cut(0), renderer->Cut(0) + bytes};
    }
    [[nodiscard]] std::vector<uint8_t> Second(size_t bytes = kW * kH) const
    {
        return {renderer->Cut(1), renderer->Cut(1) + bytes};
    }
};

// The view holds a bare pointer to the points, so the vector must outlive it and must not be
// resized while the view is in use. Both offsets start at 0.
CutLineView Line(const std::vector<CutLinePoint>& points, int32_t startRow, int32_t step = 1)
{
    return {points.data(), points.size(), startRow, step, 0, 0};
}

std::vector<CutLinePoint> Column(int32_t x, int32_t count, uint8_t flag = 0)
{
    std::vector<CutLinePoint> points;
    for (int32_t i = 0; i < count; ++i) {
        // The first point stays unflagged whatever the flag argument is, since it has no row
        // before it to average with.
        points.push_back({x, i, i == 0 ? uint8_t{0} : flag});
    }
    return points;
}

// Rows (buffer rows) whose every byte equals value; the others must be all 0.
std::vector<int32_t> RowsOf(const std::vector<uint8_t>& image, int32_t width, uint8_t value)
{
    std::vector<int32_t> rows;
    for (int32_t r = 0; r * width < static_cast<int32_t>(image.size()); ++r) {
        const auto begin = image.begin() + r * width;
        if (std::all_of(begin, begin + width, [value](uint8_t v) { return v == value; })) {
            rows.push_back(r);
        } else {
            EXPECT_TRUE(std::all_of(begin, begin + width, [](uint8_t v) { return v == 0; })) << r;
        }
    }
    return rows;
}

TEST(Geometry0CutPlaneTest, RowsRiseFromTheStartRowOnePerPointInside)
{
    CutRig<Geometry0Renderer50> c(DATA_CODE_GREY, ConstantChannels(StandardVolume(), 77, 0, 0));
    const auto points = Column(8, 5);
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, Line(points, 3)), ERR_OK);
    // Written row k lands in buffer row H - 1 - startRow - k. With start row 3, the first point
    // goes to 16 - 1 - 3 = 12 and the fifth to 8; RowsOf scans upwards, hence the ascending list.
    EXPECT_EQ(RowsOf(c.Grey(), kW, 77), (std::vector<int32_t>{8, 9, 10, 11, 12}));
}

TEST(Geometry0CutPlaneTest, AnEmptyListClearsByClassAndTheGreyClassKeepsTheSecondImage)
{
    CutRig<Geometry0Renderer50> grey(DATA_CODE_GREY, ConstantChannels(StandardVolume(), 77, 0, 0));
    CutRig<Geometry0Renderer51> color(DATA_CODE_GREY_COLOR, ConstantChannels(StandardVolume(), 77, 9, 0));
    CutRig<Geometry0Renderer52> signedColor(DATA_CODE_GREY_SIGNED,
                                            ConstantChannels(StandardVolume(), 77, 9, 200));
    for (uint8_t* image : {grey.renderer->Cut(0), grey.renderer->Cut(1), color.renderer->Cut(0),
                           color.renderer->Cut(1), signedColor.renderer->Cut(0),
                           signedColor.renderer->Cut(1)}) {
        // The marker differs from both clear values, 0 and 128, so an image that was cleared can
        // be told from one that was left alone.
        std::memset(image, 0xE1, kW * kH);
    }
    const std::vector<CutLinePoint> none;
    EXPECT_EQ(grey.renderer->RenderCutPlane(PLANE_A, Line(none, 0)), ERR_OK);
    EXPECT_EQ(color.renderer->RenderCutPlane(PLANE_A, Line(none, 0)), ERR_OK);
    EXPECT_EQ(signedColor.renderer->RenderCutPlane(PLANE_A, Line(none, 0)), ERR_OK);
    EXPECT_EQ(grey.Grey(), std::vector<uint8_t>(kW * kH, 0));
    // The grey class has a second cut image here but leaves it as it was, while the other two
    // classes clear theirs to their own empty value.
    EXPECT_EQ(grey.Second(), std::vector<uint8_t>(kW * kH, 0xE1));
    EXPECT_EQ(color.Second(), std::vector<uint8_t>(kW * kH, 0));
    EXPECT_EQ(signedColor.Second(), std::vector<uint8_t>(kW * kH, 128));
}

TEST(Geometry0CutPlaneTest, TheSlotsHoldNoLineYetAndClear)
{
    CutRig<Geometry0Renderer52> c(DATA_CODE_GREY_SIGNED, ConstantChannels(StandardVolume(), 77, 9, 200));
    std::memset(c.renderer->Cut(0), 0xE1, kW * kH);
    EXPECT_EQ(c.renderer->RenderCutPlaneA(0), ERR_OK);
    EXPECT_EQ(c.renderer->RenderCutPlaneB(0), ERR_OK);
    EXPECT_EQ(c.renderer->RenderCutPlaneC(0), ERR_OK);
    EXPECT_EQ(c.Grey(), std::vector<uint8_t>(kW * kH, 0));
    EXPECT_EQ(c.Second(), std::vector<uint8_t>(kW * kH, 128));
}

TEST(Geometry0CutPlaneTest, VisitsOnlyIndexesBelowTheHeightSkipsShiftedPointsAndSteps)
{
    CutRig<Geometry0Renderer50> c(DATA_CODE_GREY, ConstantChannels(StandardVolume(), 77, 0, 0), kW, 8);
    // Indexes 0-3 lie left of the image, 4-7 inside, 8-11 inside but beyond H - 1.
    std::vector<CutLinePoint> points;
    for (int32_t i = 0; i < 12; ++i) {
        // The y values wrap to 0..3 for indexes 8 to 11, so those points lie inside the image.
        // What excludes them is the index limit of H = 8 and not their position.
        points.push_back({i < 4 ? -1 : 8, i % 8, 0});
    }
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, Line(points, 0)), ERR_OK);
    // Skipped points use up no row: point 4 is the first one written and goes to buffer row 7,
    // point 7 to row 4. Rows counted by index would have been 3 down to 0 instead.
    EXPECT_EQ(RowsOf(c.Grey(kW * 8), kW, 77), (std::vector<int32_t>{4, 5, 6, 7}));
    // Shifted by -9 the points at x = 8 leave the image: nothing is written.
    CutLineView shifted = Line(points, 0);
    shifted.offsetX = -9;
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, shifted), ERR_OK);
    // The empty result also shows that each call clears the image first, because the call before
    // it had filled rows 4 to 7.
    EXPECT_TRUE(RowsOf(c.Grey(kW * 8), kW, 77).empty());
    // Step 2 visits indexes 4 and 6 of those inside; step 0 (a line being drawn) none.
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, Line(points, 0, 2)), ERR_OK);
    // Step 2 visits indexes 0, 2, 4 and 6; the first two are left of the image, so points 4 and 6
    // fill rows 7 and 6.
    EXPECT_EQ(RowsOf(c.Grey(kW * 8), kW, 77), (std::vector<int32_t>{6, 7}));
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, Line(points, 0, 0)), ERR_OK);
    EXPECT_TRUE(RowsOf(c.Grey(kW * 8), kW, 77).empty());
}

// Grey rising by frame, so points at different y of cut plane C (b drives Y) differ.
Channels FrameRamp()
{
    const Geometry0Volume volume = StandardVolume();
    // 12 * f fits a byte up to frame 21 (252) and would wrap to 8 at frame 22. The plane C flip
    // test needs a larger frame to give a larger grey, so a volume with more frames needs a
    // smaller factor.
    auto ramp = VoxelsPerFrame(volume, [](int32_t f) { return static_cast<uint8_t>(12 * f); });
    return {ramp, ConstantVoxels(volume, 0), ConstantVoxels(volume, 128)};
}

TEST(Geometry0CutPlaneTest, FlaggedRowsAverageWithThePreviousWrittenRowWithinTheWidthBound)
{
    // The height stays 16 in both runs, so a difference between them comes from the width. At
    // width 16, written rows 1 to 3 average; at width 4 the bound k < 3 leaves row 3 plain.
    for (const int32_t width : {kW, 4}) {
        CutRig<Geometry0Renderer50> c(DATA_CODE_GREY, FrameRamp(), width, kH);
        ASSERT_EQ(c.renderer->SetTransform(CutTransformC()), ERR_OK);
        // Point 1 is shifted out of the image and writes nothing.
        std::vector<CutLinePoint> points{{2, 2, 0}, {-5, 3, 1}, {2, 5, 0}, {2, 8, 0}, {2, 11, 0}};
        ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_C, Line(points, 0)), ERR_OK);
        // The plain run comes first because the loop below sets the flags in the same vector.
        // Point 1 is flagged already, but it lies outside and writes no row.
        const std::vector<uint8_t> plain = c.Grey(static_cast<size_t>(width) * kH);
        for (auto& p : points) {
            p.flag = 1;
        }
        ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_C, Line(points, 0)), ERR_OK);
        const std::vector<uint8_t> averaged = c.Grey(static_cast<size_t>(width) * kH);
        // Written rows k = 0..3 on buffer rows 15, 14, 13, 12.
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t row = kH - 1 - k;
            const bool averages = k > 0 && k < width - 1;
            for (int32_t j = 0; j < width; ++j) {
                const size_t i = static_cast<size_t>(row * width + j);
                // The row one width further on is the previous written row, taken after its own
                // averaging, so the effect accumulates. Plain greys 100, 60, 20 would give 100,
                // then (100 + 60) >> 1 = 80, then (80 + 20) >> 1 = 50, where averaging plain rows
                // would give 40.
                const int32_t expected =
                    averages ? (averaged[i + static_cast<size_t>(width)] + plain[i]) >> 1 : plain[i];
                EXPECT_EQ(averaged[i], expected) << width << " k " << k << " j " << j;
            }
            if (k > 0) {
                // Guards the test itself: if neighbouring plain rows were equal, averaging could
                // leave them unchanged and the check above would prove nothing.
                EXPECT_NE(plain[static_cast<size_t>(row * width)],
                          plain[static_cast<size_t>((row + 1) * width)]);
            }
        }
    }
}

TEST(Geometry0CutPlaneTest, PlaneCFlipsYAndPlaneAUsesItUnchanged)
{
    CutRig<Geometry0Renderer50> c(DATA_CODE_GREY, FrameRamp());
    ASSERT_EQ(c.renderer->SetTransform(CutTransformC()), ERR_OK);
    const std::vector<CutLinePoint> top{{8, 0, 0}};
    const std::vector<CutLinePoint> bottom{{8, kH - 1, 0}};
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_C, Line(top, 0)), ERR_OK);
    // One point with start row 0 fills the last buffer row; column 3 samples Z = 23. The top point
    // has Y = 15 / 4 - 2 = 1.75 and the bottom one Y = -2, with X and Z equal, so just the frame
    // differs.
    const uint8_t fromTop = c.Grey()[(kH - 1) * kW + 3];
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_C, Line(bottom, 0)), ERR_OK);
    const uint8_t fromBottom = c.Grey()[(kH - 1) * kW + 3];
    // y = 0 is b = H - 1, the largest Y, so the larger frame.
    EXPECT_GT(fromTop, fromBottom);
}

TEST(Geometry0CutPlaneTest, InversionGreyOnlyEmptyStaysZero)
{
    CutRig<Geometry0Renderer51> c(DATA_CODE_GREY_COLOR, ConstantChannels(StandardVolume(), 0, 40, 0));
    c.renderer->SetPlaneInvert(1);
    // The transform puts columns j >= 8 behind the probe (Z < 0).
    ASSERT_EQ(c.renderer->SetTransform(MakeTransform({1, 0, 0}, {0, 0, -4}, {0, 0, 1}, {-8, 0, 40})),
              ERR_OK);
    const std::vector<CutLinePoint> one{{8, 2, 0}};
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, Line(one, 0)), ERR_OK);
    const std::vector<uint8_t> grey = c.Grey();
    const std::vector<uint8_t> second = c.Second();
    const size_t row = (kH - 1) * kW;
    for (int32_t j = 0; j < kW; ++j) {
        const bool inside = 40 + 2 - 4 * j >= 10;
        // Grey 0 inverts to 255 inside the volume, while an empty sample keeps 0 and is not turned
        // into 255. The second channel stays at 40, so inversion does not reach it.
        EXPECT_EQ(grey[row + static_cast<size_t>(j)], inside ? 255 : 0) << j;
        EXPECT_EQ(second[row + static_cast<size_t>(j)], inside ? 40 : 0) << j;
    }
}

TEST(Geometry0CutPlaneTest, SignedChannelGateAndThreshold)
{
    struct Case {
        uint8_t gate;
        uint8_t value;
        int32_t threshold;
        uint8_t expected;
    };
    // A signed value is kept when its gate exceeds 2 and its distance from 128 exceeds the
    // threshold; otherwise the pixel gets 128. With threshold 10, value 138 is at distance 10 and
    // dropped, and 139 at distance 11 is kept. That last case has gate 9, below the threshold, so
    // the gate is not compared with the threshold.
    for (const Case& k : {Case{2, 200, 2, 128}, Case{3, 200, 2, 200}, Case{9, 128, 0, 128},
                          Case{9, 138, 10, 128}, Case{9, 139, 10, 139}}) {
        CutRig<Geometry0Renderer52> c(DATA_CODE_GREY_SIGNED,
                                      ConstantChannels(StandardVolume(), 77, k.gate, k.value));
        c.renderer->SetThresholds(k.threshold, 255);
        const std::vector<CutLinePoint> one{{8, 2, 0}};
        ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, Line(one, 0)), ERR_OK);
        const std::vector<uint8_t> second = c.Second();
        // Looks at the last buffer row, the one a single point with start row 0 writes.
        EXPECT_TRUE(std::all_of(second.begin() + (kH - 1) * kW, second.end(),
                                [&k](uint8_t v) { return v == k.expected; }))
            << int{k.gate} << " " << int{k.value};
    }
}

TEST(Geometry0CutPlaneTest, WidthSixFillsItsRowOnly)
{
    CutRig<Geometry0Renderer50> c(DATA_CODE_GREY, ConstantChannels(StandardVolume(), 77, 0, 0), 6, 4);
    const std::vector<CutLinePoint> one{{3, 1, 0}};
    ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_A, Line(one, 1)), ERR_OK);
    // Start row 1 of a 4-row plane is buffer row 4 - 1 - 1 = 2, bytes 12 to 17. Rows are packed 6
    // bytes apart, so a write rounded up to 8 bytes would spill into row 3 and fail the zero check
    // in RowsOf.
    EXPECT_EQ(RowsOf(c.Grey(24), 6, 77), (std::vector<int32_t>{2}));
}

TEST(Geometry0CutPlaneTest, APlaneSmallerThanTheLineWritesNothingOutsideItsImage)
{
    CutRig<Geometry0Renderer51> c(DATA_CODE_GREY_COLOR, ConstantChannels(StandardVolume(), 77, 40, 0));
    // Shrinks plane B alone; A and C keep 16 x 16, so using another plane's size would show.
    ASSERT_TRUE(SizeView(*c.renderer, PLANE_B, 6, 3));
    ASSERT_EQ(c.renderer->SetTransform(MakeTransform({0, 0.25, 0}, {1, 0, 0}, {0, 0, 1}, {-2, -2, 20})),
              ERR_OK);
    // A start row set for the 16-pixel plane A, more rows than plane B holds.
    const auto points = Column(2, 3);
    for (const int32_t startRow : {0, 1, 7}) {
        ASSERT_EQ(c.renderer->RenderCutPlane(PLANE_B, Line(points, startRow)), ERR_OK);
        // Exactly 6 x 3 bytes: a copy made with a larger plane's size would damage the guards.
        GuardedBuffer grey(18);
        GuardedBuffer second(18);
        ASSERT_EQ(c.renderer->GetPlaneImage(IMAGE_CUT, 0, grey.Data()), ERR_OK);
        ASSERT_EQ(c.renderer->GetPlaneImage(IMAGE_CUT2, 0, second.Data()), ERR_OK);
        EXPECT_TRUE(grey.GuardsIntact());
        EXPECT_TRUE(second.GuardsIntact());
        const std::vector<uint8_t> image(grey.Data(), grey.Data() + 18);
        // Rows that fall below buffer row 0 are dropped and not wrapped or clamped. Start row 0
        // gives rows 2, 1, 0; start row 1 gives 1, 0 and a dropped -1; start row 7 begins at 3 - 1
        // - 7 = -5, so nothing is written.
        const std::vector<int32_t> expected =
            startRow == 0 ? std::vector<int32_t>{0, 1, 2}
                          : (startRow == 1 ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{});
        EXPECT_EQ(RowsOf(image, 6, 77), expected) << startRow;
    }
}

TEST(Geometry0CutPlaneTest, WithoutCutImagesNothingIsWritten)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 0, 0);
    // No SizeView call follows, so the renderer has no cut images. Rendering then counts as a
    // success with nothing to do, while a plane that has no cut is still refused.
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    const auto points = Column(2, 3);
    EXPECT_EQ(renderer.RenderCutPlane(PLANE_A, Line(points, 0)), ERR_OK);
    EXPECT_EQ(renderer.RenderCutPlaneA(0), ERR_OK);
    EXPECT_EQ(renderer.RenderCutPlane(PLANE_3D, Line(points, 0)), ERR_BAD_INDEX);
}

TEST(Geometry0CutPlaneTest, EachRowIsTheDepthProfileThatPlaneCShowsUnderItsPoint)
{
    // Cut plane A takes (x, j, y); plane C at depth y takes pixel (x, row j) at the
    // same view point, and with dyadic entries both walks meet the same model points.
    RendererRig rig;
    rig.channels = {RandomVoxels(rig.volume, 41), RandomVoxels(rig.volume, 42),
                    RandomVoxels(rig.volume, 43)};
    for (auto& v : rig.channels.color) {
        // Gates become 0 to 4, of which 3 and 4 pass, so the comparison covers both kept and
        // neutral second-channel pixels.
        v = static_cast<uint8_t>(v % 5);
    }
    Exposed<Geometry0Renderer52> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_SIGNED));
    constexpr int32_t kSize = 18;
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ASSERT_TRUE(SizeView(renderer, id, kSize, kSize));
    }
    renderer.SetThresholds(6, 255);
    ASSERT_EQ(renderer.SetTransform(
                  MakeTransform({0.75, 0, 0}, {0, 0.375, 0}, {0, 0, 1.5}, {-7, -3.5, 16})),
              ERR_OK);
    // Includes points on the image's edges: x = 17, x = 0 and y = 17 in an 18-pixel plane.
    const std::vector<CutLinePoint> points{{3, 0, 0}, {5, 4, 0}, {9, 7, 0}, {17, 12, 0}, {0, 17, 0}};
    ASSERT_EQ(renderer.RenderCutPlane(PLANE_A, Line(points, 2)), ERR_OK);
    const std::vector<uint8_t> grey(renderer.Cut(0), renderer.Cut(0) + kSize * kSize);
    const std::vector<uint8_t> second(renderer.Cut(1), renderer.Cut(1) + kSize * kSize);
    size_t inside = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        ASSERT_EQ(renderer.RenderPlaneC(0, static_cast<float>(points[k].y)), ERR_OK);
        // Start row 2 puts point k in buffer row 15 - k, so the five points use rows 15 to 11.
        const size_t row = static_cast<size_t>(kSize - 1 - 2 - static_cast<int32_t>(k));
        for (int32_t j = 0; j < kSize; ++j) {
            // Column j of the cut row corresponds to row j of plane C, so this index walks down
            // plane C at a fixed x.
            const size_t pixel = static_cast<size_t>(j * kSize + points[k].x);
            EXPECT_EQ(grey[row * kSize + static_cast<size_t>(j)], renderer.PlaneGrey(PLANE_C)[pixel]) << k << " " << j;
            EXPECT_EQ(second[row * kSize + static_cast<size_t>(j)], renderer.PlaneSecond(PLANE_C)[pixel]) << k << " " << j;
            inside += renderer.PlaneGrey(PLANE_C)[pixel] != 0 ? 1 : 0;
        }
    }
    // Two empty images would also match, so more than 45 of the 90 compared pixels must have a
    // non-zero grey.
    EXPECT_GT(inside, points.size() * kSize / 2);
}

// ---- Box export -------------------------------------------------------------------

// Dyadic entries, so the box's runs and plane C's runs meet the same model points.
ViewMatrix BoxTransform()
{
    return MakeTransform({0.5, 0, 0}, {0, 0.25, 0}, {0, 0, 0.5}, {-3, -1.5, 18});
}

TEST(Geometry0BoxExportTest, LayoutMatchesPlaneCAtEachDepth)
{
    RendererRig rig;
    rig.channels = {RandomVoxels(rig.volume, 3), RandomVoxels(rig.volume, 4), RandomVoxels(rig.volume, 5)};
    Exposed<Geometry0Renderer51> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_COLOR));
    renderer.SetThresholds(30, 255);
    // Inversion is on for the export and switched off before plane C is drawn. The match below
    // therefore shows that the export ignores the setting.
    renderer.SetPlaneInvert(1);
    constexpr int32_t kSize = 12;
    ASSERT_TRUE(SizeView(renderer, PLANE_C, kSize, kSize));
    ASSERT_EQ(renderer.SetTransform(BoxTransform()), ERR_OK);
    const int32_t x0 = 2, x1 = 6, y0 = 1, y1 = 3, z0 = 4, z1 = 6;
    // Box corners are inclusive, so each side is last - first + 1: 5 x 3 x 3 = 45 bytes per
    // channel.
    const size_t dx = 5, dy = 3, dz = 3;
    renderer.SetRenderBox(x0, y0, z0, x1, y1, z1);
    GuardedBuffer first(dx * dy * dz);
    GuardedBuffer second(dx * dy * dz);
    ASSERT_EQ(renderer.ExtractBoxToBuffers(first.Data(), second.Data(), nullptr), ERR_OK);
    EXPECT_TRUE(first.GuardsIntact());
    EXPECT_TRUE(second.GuardsIntact());
    renderer.SetPlaneInvert(0);
    for (int32_t z = z0; z <= z1; ++z) {
        ASSERT_EQ(renderer.RenderPlaneC(0, static_cast<float>(z)), ERR_OK);
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                // x runs fastest, then z, then y. Voxel (3, 2, 5) has offsets 1, 1, 1 and lands at
                // (1 * 3 + 1) * 5 + 1 = 21, to be compared with plane C pixel 2 * 12 + 3 = 27 at
                // depth 5.
                const size_t index = (static_cast<size_t>(y - y0) * dz + static_cast<size_t>(z - z0)) * dx +
                                     static_cast<size_t>(x - x0);
                const size_t pixel = static_cast<size_t>(y * kSize + x);
                EXPECT_EQ(first.Data()[index], renderer.PlaneGrey(PLANE_C)[pixel]) << x << y << z;
                EXPECT_EQ(second.Data()[index], renderer.PlaneSecond(PLANE_C)[pixel]) << x << y << z;
            }
        }
    }
}

TEST(Geometry0BoxExportTest, BuffersByClassOneVoxelAndInvertedBoxes)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 3, 200);
    Exposed<Geometry0Renderer52> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_SIGNED));
    ASSERT_EQ(renderer.SetTransform(BoxTransform()), ERR_OK);
    GuardedBuffer a(1);
    GuardedBuffer b(1);
    GuardedBuffer c(1);
    renderer.SetRenderBox(4, 4, 4, 4, 4, 4);
    // The signed class needs three buffers. Buffers are checked before anything is written, so the
    // two valid ones still hold their 0xA5 fill.
    EXPECT_EQ(renderer.ExtractBoxToBuffers(a.Data(), b.Data(), nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(a.CountValue(0xA5), 1u);
    EXPECT_EQ(b.CountValue(0xA5), 1u);
    ASSERT_EQ(renderer.ExtractBoxToBuffers(a.Data(), b.Data(), c.Data()), ERR_OK);
    EXPECT_EQ(a.Data()[0], 77);
    // The gate channel is exported as a channel of its own, next to the signed values it gates.
    EXPECT_EQ(b.Data()[0], 3);
    EXPECT_EQ(c.Data()[0], 200);
    EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && c.GuardsIntact());
    // Behind the probe: the empty values.
    ASSERT_EQ(renderer.SetTransform(AxisTransform(0.0, 0.0, -40.0)), ERR_OK);
    ASSERT_EQ(renderer.ExtractBoxToBuffers(a.Data(), b.Data(), c.Data()), ERR_OK);
    EXPECT_EQ(a.Data()[0], 0);
    EXPECT_EQ(b.Data()[0], 0);
    EXPECT_EQ(c.Data()[0], 128);
    GuardedBuffer untouched(8);
    // z0 = 5 lies after z1 = 4: a box without voxels is a success that writes nothing, not an
    // error.
    renderer.SetRenderBox(4, 4, 5, 4, 4, 4);
    EXPECT_EQ(renderer.ExtractBoxToBuffers(untouched.Data(), untouched.Data(), untouched.Data()), ERR_OK);
    EXPECT_EQ(untouched.CountValue(0xA5), 8u);
}

TEST(Geometry0BoxExportTest, TheGreyClassNeedsOneBufferTheColourClassTwo)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 40, 0);
    Exposed<Geometry0Renderer50> grey(rig.frames);
    ASSERT_TRUE(Prepare(grey, rig, DATA_CODE_GREY));
    ASSERT_EQ(grey.SetTransform(BoxTransform()), ERR_OK);
    grey.SetRenderBox(0, 0, 0, 4, 0, 0);
    GuardedBuffer row(5);
    EXPECT_EQ(grey.ExtractBoxToBuffers(row.Data(), nullptr, nullptr), ERR_OK);
    EXPECT_EQ(row.CountValue(77), 5u);
    EXPECT_TRUE(row.GuardsIntact());
    // The one buffer the grey class needs is the first; buffers in the other two places do not
    // replace it.
    EXPECT_EQ(grey.ExtractBoxToBuffers(nullptr, row.Data(), row.Data()), ERR_NULL_OBJECT);
    Exposed<Geometry0Renderer51> color(rig.frames);
    ASSERT_TRUE(Prepare(color, rig, DATA_CODE_GREY_COLOR));
    EXPECT_EQ(color.ExtractBoxToBuffers(row.Data(), nullptr, nullptr), ERR_NULL_OBJECT);
}

TEST(Geometry0BoxExportTest, BoxesBeyondTheLimitsAreRefused)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 40, 0);
    Exposed<Geometry0Renderer50> grey(rig.frames);
    ASSERT_TRUE(Prepare(grey, rig, DATA_CODE_GREY));
    GuardedBuffer one(1);
    // The side would be 2^31 voxels, one more than int32_t can hold, so the size has to be
    // computed in a wider type.
    grey.SetRenderBox(0, 0, 0, INT32_MAX, 0, 0);
    EXPECT_EQ(grey.ExtractBoxToBuffers(one.Data(), nullptr, nullptr), ERR_OUT_OF_RANGE);
    // Each side is a modest 2048, but the product is 2^33 voxels, more than 32 bits can count.
    // This covers a limit on the total and not just on one side.
    grey.SetRenderBox(0, 0, 0, 2047, 2047, 2047);
    EXPECT_EQ(grey.ExtractBoxToBuffers(one.Data(), nullptr, nullptr), ERR_OUT_OF_RANGE);
    // The refusal must come before the first write, since the buffer has room for a single byte.
    EXPECT_EQ(one.CountValue(0xA5), 1u);
}

}  // namespace
}  // namespace quadrel::geometry_test
