// The Cartesian grey renderer on hand-derived cases (a ray straight down the z
// axis through voxel corners, so every sample is a voxel value), the edge cases of
// its modes, and hostile inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/render/RenderTestSupport.h"
#include "tests/reference/ReferenceTables.h"

namespace quadrel {
namespace {

using render_test::ExposedCartesianRenderer;
using Image = std::vector<uint8_t>;
using Curve = std::array<uint8_t, 256>;

constexpr uint8_t kCanary = 0xA5;

Curve CurveOf(double g, double px, double py)
{
    return reference::GammaCurve(g, px, py);
}

// A (width + 1) x (height + 1) x depth volume viewed along z: pixel (c, r) of a width x
// height image casts its ray down voxel column (c, r), one voxel per step, sampling exact
// voxel values (all weights 0). Steps 0 .. depth - 2 lie inside.
class CartesianRenderer50Test : public ::testing::Test {
protected:
    void SetUpColumn(int32_t depth, int32_t width = 1, int32_t height = 1)
    {
        nx_ = width + 1;
        const int32_t ny = height + 1;
        const auto voxels = static_cast<size_t>(nx_ * ny * depth);
        grey_.assign(voxels, 0);
        extra_.assign(voxels, 0);
        header_ = render_test::MakeCartesianHeader(nx_ * ny, depth);
        renderer_ = std::make_unique<ExposedCartesianRenderer>(frames_);
        ASSERT_EQ(renderer_->InitGeometry(header_.data(), nullptr, 0, nullptr, 0, nx_, ny, depth),
                  ERR_OK);
        ASSERT_EQ(renderer_->SetInputsGrey(grey_.data(), extra_.data()), ERR_OK);
        // Scale 1, no rotation: view (c, r, k) reaches voxel (c, r, k) exactly.
        const ViewMatrix straight = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(renderer_->SetTransform(straight), ERR_OK);
        ASSERT_EQ(renderer_->SetPlaneImageSize(PLANE_3D, width, height, width, height), ERR_OK);
        renderer_->SetRenderBox(0, 0, 0, width - 1, height - 1, depth - 1);
        // Opacity 0 for values below 1, then the ramp trunc((1 + j) / 255 x 1024 + 0.5).
        map_.Build(1, 255, 0.0, 1.0, 1.0);
        ASSERT_EQ(renderer_->SetOpacityCurve(&map_, 0.0, 1.0), ERR_OK);
        opacity_ = map_.Entries();
    }

    [[nodiscard]] size_t Voxel(int32_t x, int32_t y, int32_t z) const
    {
        return static_cast<size_t>(x + y * nx_ + z * renderer_->FrameStride());
    }

    // The column of pixel (0, 0), from step 0 on.
    void SetColumn(std::vector<uint8_t>& volume, const std::vector<uint8_t>& values)
    {
        for (size_t z = 0; z < values.size(); ++z) {
            volume[Voxel(0, 0, static_cast<int32_t>(z))] = values[z];
        }
    }

    uint32_t Render(int16_t mode, uint32_t flags)
    {
        EXPECT_EQ(renderer_->SetRenderMode(mode), ERR_OK);
        const size_t pixels = static_cast<size_t>(renderer_->PixelCount(3));
        std::fill_n(renderer_->Primary(), pixels, kCanary);
        std::fill_n(renderer_->Companion(), pixels, kCanary);
        return renderer_->RenderView(flags);
    }

    [[nodiscard]] uint8_t Primary(size_t pixel = 0) const { return renderer_->Primary()[pixel]; }
    [[nodiscard]] uint8_t Companion(size_t pixel = 0) const
    {
        return renderer_->Companion()[pixel];
    }

    FrameBlendState frames_;
    std::unique_ptr<ExposedCartesianRenderer> renderer_;
    render_test::Header header_;
    std::vector<uint8_t> grey_;
    std::vector<uint8_t> extra_;
    GrayMap map_;
    std::array<int32_t, 256> opacity_{};
    int32_t nx_ = 0;
};

TEST_F(CartesianRenderer50Test, EmptyRaysGiveZero)
{
    SetUpColumn(12);
    ASSERT_EQ(Render(0, 1), ERR_OK);
    EXPECT_EQ(Primary(), 0);
    EXPECT_EQ(Companion(), 0);
    // Mode 2 without a positive sample: minimum curve[0] = 0.
    ASSERT_EQ(Render(2, 1), ERR_OK);
    EXPECT_EQ(Companion(), 0);
}

// Mode 0's march, step by step: transmittance compositing of the listed steps' values,
// both volumes alike (extra = grey here).
int32_t CompositeSum(const std::array<int32_t, 256>& opacity, const std::vector<uint8_t>& column,
                     const std::vector<int32_t>& steps)
{
    int32_t t = 1024;
    int32_t sum = 0;
    for (const int32_t k : steps) {
        const int32_t v = column[static_cast<size_t>(k)];
        const int32_t a = opacity[static_cast<size_t>(v)];
        if (a != 0) {
            sum += a * v * t;
            t = ((1024 - a) * t) >> 10;
        }
    }
    return sum;
}

TEST_F(CartesianRenderer50Test, CompositeCoarseAndFinePhases)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> column;
        // The steps that are composited.
        std::vector<int32_t> steps;
    };
    const uint8_t v = 120;
    // Depth 11: steps 0-9 lie inside; the coarse samples are 0, 4 and 8.
    const Case cases[] = {
        // The first coarse sample (k = 0) is non-empty: k = 0 is sampled again, then on.
        {"from the first step", {v, v, v, v, v, v, v, v, v, v, v}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Coarse samples 0 and 4 empty, 8 not: the fine phase starts at 5, so steps 6 and
        // 7 count.
        {"back three steps", {0, 0, 0, 0, 0, 0, v, v, v, v, v}, {5, 6, 7, 8, 9}},
        // Non-empty only after the last coarse sample (8): not found.
        {"after the last coarse sample", {0, 0, 0, 0, 0, 0, 0, 0, 0, v, v}, {}},
        // A thin layer between coarse samples is skipped.
        {"between coarse samples", {0, 0, v, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpColumn(11);
        SetColumn(grey_, c.column);
        SetColumn(extra_, c.column);
        ASSERT_EQ(Render(0, 1), ERR_OK);
        const int32_t sum = CompositeSum(opacity_, c.column, c.steps);
        EXPECT_EQ(Primary(), CurveOf(1.2, 30, 30)[(sum >> 20) & 255]);
        EXPECT_EQ(Companion(), CurveOf(1.2, 30, 30)[(sum >> 20) & 255]);
    }
    // Opacity 1000 twice from T = 1024 leaves T = 24, then 0: the later bright voxels add
    // nothing.
    ASSERT_EQ(opacity_[249], 1000);
    SetUpColumn(11);
    const std::vector<uint8_t> column = {249, 249, 249, 255, 255, 255, 255, 255, 255, 255, 255};
    SetColumn(grey_, column);
    SetColumn(extra_, column);
    ASSERT_EQ(Render(0, 1), ERR_OK);
    const int32_t sum = 1000 * 249 * 1024 + 1000 * 249 * 24;
    EXPECT_EQ(Primary(), CurveOf(1.2, 30, 30)[(sum >> 20) & 255]);
}

TEST_F(CartesianRenderer50Test, OpacityCompositingAndStatistics)
{
    // Depth 7: the six values are the six inside steps.
    SetUpColumn(7);
    const std::vector<uint8_t> column = {0, 30, 200, 0, 90, 10};
    SetColumn(grey_, column);
    SetColumn(extra_, {50, 50, 50, 50, 50, 50});
    // K4 over the grey samples with threshold 0: c = ((1024 - acc) a) >> 10 per sample.
    int32_t acc = 0;
    int32_t sum = 0;
    for (const uint8_t value : column) {
        const int32_t a = opacity_[value];
        if (a > 0) {
            const int32_t contribution = ((1024 - acc) * a) >> 10;
            acc += contribution;
            sum += contribution * value;
        }
    }
    const uint8_t composite = CurveOf(1.2, 30, 30)[(sum >> 10) & 255];
    const Curve maximum = CurveOf(-0.96, 49, 35);
    const Curve minimum = CurveOf(1.8, 0, 0);
    int32_t extraAcc = 0;
    int32_t extraSum = 0;
    for (int i = 0; i < 6; ++i) {
        const int32_t contribution = ((1024 - extraAcc) * opacity_[50]) >> 10;
        extraAcc += contribution;
        extraSum += contribution * 50;
    }
    const uint8_t extraComposite = CurveOf(1.2, 30, 30)[(extraSum >> 10) & 255];
    struct Case {
        int16_t mode;
        uint8_t primary;
        uint8_t companion;
    };
    const Case cases[] = {
        {1, composite, maximum[200]},      {2, composite, minimum[10]},
        {5, maximum[200], extraComposite}, {6, maximum[200], minimum[10]},
        {8, minimum[10], extraComposite},  {9, maximum[200], minimum[10]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(Render(c.mode, 1), ERR_OK);
        EXPECT_EQ(Primary(), c.primary);
        EXPECT_EQ(Companion(), c.companion);
    }
}

TEST_F(CartesianRenderer50Test, SumNormalisation)
{
    // Two pixels, four inside steps: ray sums 1000 (4 x 250) and 400 (4 x 100).
    SetUpColumn(5, 2, 1);
    for (int32_t z = 0; z < 4; ++z) {
        grey_[Voxel(0, 0, z)] = 250;
        grey_[Voxel(1, 0, z)] = 100;
    }
    const Curve sumCurve = CurveOf(1.0, 35, 45);
    struct Case {
        int16_t mode;
        bool sumIsPrimary;
        uint8_t largest;
        uint8_t other;
    };
    const Case cases[] = {
        // 255 / 1000 x 400 + 0.5 = 102.5, truncated 102; modes 11 and 16 drop the 0.5.
        {3, false, sumCurve[255], sumCurve[102]},
        {7, false, sumCurve[255], sumCurve[102]},
        {12, false, sumCurve[255], sumCurve[102]},
        // Modes 10 and 13 scale to 153: 153 / 1000 x 400 + 0.5 = 61.7.
        {10, false, sumCurve[153], sumCurve[61]},
        {13, false, sumCurve[153], sumCurve[61]},
        {11, true, sumCurve[255], sumCurve[102]},
        {16, true, sumCurve[255], sumCurve[102]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(Render(c.mode, 1), ERR_OK);
        const uint8_t* image = c.sumIsPrimary ? renderer_->Primary() : renderer_->Companion();
        EXPECT_EQ(image[0], c.largest);
        EXPECT_EQ(image[1], c.other);
    }
    // The truncation shows where the scaled sum has a fraction of one half or more:
    // 255 / 1000 x 250 = 63.75 (rounded 64, truncated 63).
    for (int32_t z = 0; z < 4; ++z) {
        grey_[Voxel(1, 0, z)] = z == 0 ? 64 : 62;
    }
    ASSERT_EQ(Render(3, 1), ERR_OK);
    EXPECT_EQ(Companion(1), sumCurve[64]);
    ASSERT_EQ(Render(11, 1), ERR_OK);
    EXPECT_EQ(Primary(1), sumCurve[63]);
    // Every ray sum 0: sum curve[0] everywhere.
    std::fill(grey_.begin(), grey_.end(), 0);
    for (const int16_t mode : {3, 7, 10, 11, 12, 13, 16}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Render(mode, 1), ERR_OK);
        const uint8_t* image =
            (mode == 11 || mode == 16) ? renderer_->Primary() : renderer_->Companion();
        EXPECT_EQ(image[0], sumCurve[0]);
        EXPECT_EQ(image[1], sumCurve[0]);
    }
}

TEST_F(CartesianRenderer50Test, DepthAttenuationStaysInsideItsTable)
{
    // 40 inside steps (box 0..39) through a 2 x 2 cross-section: n = trunc(sqrt(4 + 4 +
    // 39^2)) = 39 and the start entry (39 - 38) >> 1 = 0, so the index would reach 39, past
    // the table; it stays at entry 38.
    SetUpColumn(42);
    renderer_->SetRenderBox(0, 0, 0, 0, 0, 39);
    SetColumn(grey_, std::vector<uint8_t>(42, 1));
    SetColumn(extra_, std::vector<uint8_t>(42, 2));
    const std::vector<int32_t> table = reference::DepthAttenuation(39, false);
    // Opacity of value 1 is 8: every step contributes ((1024 - acc) x 8) >> 10.
    int32_t acc = 0;
    int32_t sum = 0;
    int32_t att = 0;
    for (int32_t j = 0; j < 40; ++j) {
        const int32_t contribution = ((1024 - acc) * opacity_[1]) >> 10;
        acc += contribution;
        sum += contribution;
        att += table[static_cast<size_t>(std::min(j, 38))] * contribution;
    }
    const Curve attenuation = CurveOf(1.4, 40, 40);
    ASSERT_EQ(Render(4, 1), ERR_OK);
    EXPECT_EQ(Primary(), CurveOf(1.2, 30, 30)[(sum >> 10) & 255]);
    EXPECT_EQ(Companion(), attenuation[(att >> 10) & 255]);
    // Mode 17: the extra volume composited, the grey one feeding the attenuated image.
    int32_t extraAcc = 0;
    int32_t extraSum = 0;
    for (int32_t j = 0; j < 40; ++j) {
        const int32_t contribution = ((1024 - extraAcc) * opacity_[2]) >> 10;
        extraAcc += contribution;
        extraSum += contribution * 2;
    }
    ASSERT_EQ(Render(17, 1), ERR_OK);
    EXPECT_EQ(Primary(), CurveOf(1.2, 30, 30)[(extraSum >> 10) & 255]);
    EXPECT_EQ(Companion(), attenuation[(att >> 10) & 255]);
}

TEST_F(CartesianRenderer50Test, ModeFourCompositesUpToTheOpaqueStep)
{
    // Opacity 1024 (value 255) at step 1 makes acc reach the cap: the ray ends there and
    // the voxel of step 3 is not composited.
    SetUpColumn(6);
    ASSERT_EQ(opacity_[255], 1024);
    SetColumn(grey_, {0, 255, 0, 254, 0});
    ASSERT_EQ(Render(4, 1), ERR_OK);
    const int32_t sum = 1024 * 255;
    EXPECT_EQ(Primary(), CurveOf(1.2, 30, 30)[(sum >> 10) & 255]);
    // Mode 1 marches on for its maximum.
    ASSERT_EQ(Render(1, 1), ERR_OK);
    EXPECT_EQ(Companion(), CurveOf(-0.96, 49, 35)[255]);
}

TEST_F(CartesianRenderer50Test, BoxesAndLineOrder)
{
    // A 2 x 2 view of a volume bright only in column (0, 0): view row 0 is the image's
    // last line.
    SetUpColumn(6, 2, 2);
    SetColumn(grey_, std::vector<uint8_t>(6, 200));
    ASSERT_EQ(Render(6, 1), ERR_OK);
    const uint8_t bright = CurveOf(-0.96, 49, 35)[200];
    EXPECT_EQ(Primary(2), bright);
    EXPECT_EQ(Primary(0), 0);
    EXPECT_EQ(Primary(3), 0);

    struct Case {
        const char* name;
        RenderBox box;
    };
    // Inverted column or row ranges give 0 at every pixel; an inverted step range casts
    // rays that take no step.
    const Case cases[] = {
        {"inverted columns", {1, 0, 0, 0, 1, 5}},
        {"inverted rows", {0, 1, 0, 1, 0, 5}},
        {"inverted steps", {0, 0, 5, 1, 1, 0}},
        {"off the image", {5, 5, 0, 9, 9, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_->SetRenderBox(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1);
        for (const int16_t mode : {0, 1, 6, 7}) {
            ASSERT_EQ(Render(mode, 1), ERR_OK);
            for (size_t pixel = 0; pixel < 4; ++pixel) {
                EXPECT_EQ(Primary(pixel), 0) << mode;
                EXPECT_EQ(Companion(pixel), 0) << mode;
            }
        }
    }
}

TEST_F(CartesianRenderer50Test, GradientVolumeGivesEachPixelItsOwnColumn)
{
    // Voxel value 40 x + 10 y + 10, the same at every depth: the ray of pixel (c, r) meets
    // only the value of column (c, r), so both statistics of modes 6 and 9 are that value,
    // and view row r lands on image line 1 - r.
    constexpr int32_t kWidth = 4;
    constexpr int32_t kHeight = 2;
    constexpr int32_t kDepth = 5;
    SetUpColumn(kDepth, kWidth, kHeight);
    for (int32_t z = 0; z < kDepth; ++z) {
        for (int32_t y = 0; y <= kHeight; ++y) {
            for (int32_t x = 0; x <= kWidth; ++x) {
                grey_[Voxel(x, y, z)] = static_cast<uint8_t>(40 * x + 10 * y + 10);
            }
        }
    }
    const Curve maximum = CurveOf(-0.96, 49, 35);
    const Curve minimum = CurveOf(1.8, 0, 0);
    for (const int16_t mode : {6, 9}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Render(mode, 1), ERR_OK);
        for (int32_t r = 0; r < kHeight; ++r) {
            for (int32_t c = 0; c < kWidth; ++c) {
                const auto pixel = static_cast<size_t>((kHeight - 1 - r) * kWidth + c);
                const auto value = static_cast<size_t>(40 * c + 10 * r + 10);
                EXPECT_EQ(Primary(pixel), maximum[value]) << c << ", " << r;
                EXPECT_EQ(Companion(pixel), minimum[value]) << c << ", " << r;
            }
        }
    }
}

TEST_F(CartesianRenderer50Test, QualityFlagsAndModesOutsideTheTable)
{
    SetUpColumn(6, 3, 3);
    struct Case {
        int16_t mode;
        uint32_t flags;
        uint32_t expected;
        double scale;
        int32_t previewCode;
    };
    const Case cases[] = {
        {0, 0x10000u, ERR_OK, 0.96, 50},     {0, 0x10001u, ERR_OK, 1.0, 0},
        {1, 0u, ERR_OK, 0.96, 50},           {0, 2u, ERR_BAD_INDEX, 1.0, 0},
        {0, 0xFFFFu, ERR_BAD_INDEX, 1.0, 0}, {23, 1u, ERR_BAD_INDEX, 1.0, 0},
        {24, 0u, ERR_BAD_INDEX, 0.96, 50},   {-1, 1u, ERR_BAD_INDEX, 1.0, 0},
        {18, 1u, ERR_BAD_INDEX, 1.0, 0},     {20, 1u, ERR_BAD_INDEX, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.flags));
        EXPECT_EQ(Render(c.mode, c.flags), c.expected);
        // Scale and code are written before the mode is looked at.
        EXPECT_EQ(renderer_->RenderScale(), c.scale);
        EXPECT_EQ(renderer_->PreviewCode(), c.previewCode);
        if (c.expected != ERR_OK) {
            for (size_t pixel = 0; pixel < 9; ++pixel) {
                EXPECT_EQ(Primary(pixel), kCanary);
                EXPECT_EQ(Companion(pixel), kCanary);
            }
        }
    }
}

TEST_F(CartesianRenderer50Test, HostileInputsAreRefusedBeforeAnythingIsWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        ViewMatrix transform;
        RenderBox box;
        uint32_t expected;
    };
    const ViewMatrix straight = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ViewMatrix notANumber = straight;
    notANumber[10] = nan;
    ViewMatrix infinite = straight;
    infinite[3] = std::numeric_limits<double>::infinity();
    ViewMatrix tooLarge = straight;
    tooLarge[5] = 3e6;
    ViewMatrix farShift = straight;
    farShift[1] = 1.0e5;
    farShift[3] = 2.0e6;
    ViewMatrix steep = straight;
    steep[2] = 40.0;
    const Case cases[] = {
        {"NaN entry", notANumber, {0, 0, 0, 2, 2, 5}, ERR_OUT_OF_RANGE},
        {"infinite entry", infinite, {0, 0, 0, 2, 2, 5}, ERR_OUT_OF_RANGE},
        {"entry beyond int32", tooLarge, {0, 0, 0, 2, 2, 5}, ERR_OUT_OF_RANGE},
        {"huge step range", straight, {0, 0, 0, 2, 2, 70000}, ERR_OUT_OF_RANGE},
        {"far step bound", straight, {0, 0, 2000000, 2, 2, 2000005}, ERR_OUT_OF_RANGE},
        {"positions overflow", farShift, {0, 0, 0, 2, 2, 5}, ERR_OUT_OF_RANGE},
        {"steps overflow", steep, {0, 0, 0, 2, 2, 60000}, ERR_OUT_OF_RANGE},
        // The same transforms are fine where no ray is cast or no step taken.
        {"huge range, no ray", straight, {5, 5, 0, 9, 9, 70000}, ERR_OK},
        {"far shift, inverted steps", farShift, {0, 0, 5, 2, 2, 0}, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpColumn(6, 3, 3);
        ASSERT_EQ(renderer_->SetTransform(c.transform), ERR_OK);
        renderer_->SetRenderBox(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1);
        for (const int16_t mode : {0, 4, 7}) {
            for (const uint32_t flags : {0u, 1u}) {
                EXPECT_EQ(Render(mode, flags), c.expected) << mode;
                if (c.expected != ERR_OK) {
                    for (size_t pixel = 0; pixel < 9; ++pixel) {
                        ASSERT_EQ(Primary(pixel), kCanary);
                        ASSERT_EQ(Companion(pixel), kCanary);
                    }
                }
            }
        }
    }
}

TEST_F(CartesianRenderer50Test, MissingInputs)
{
    // No grey volume, or images never sized: 1108, nothing written.
    FrameBlendState frames;
    ExposedCartesianRenderer bare(frames);
    const auto header = render_test::MakeCartesianHeader(4, 2.0);
    ASSERT_EQ(bare.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 2, 2, 2), ERR_OK);
    EXPECT_EQ(bare.RenderView(1), ERR_NULL_OBJECT);
    uint8_t voxels[8] = {};
    ASSERT_EQ(bare.SetInputsGrey(voxels, nullptr), ERR_OK);
    EXPECT_EQ(bare.RenderView(1), ERR_NULL_OBJECT);
    // A 3D image of width 0: nothing to write, 1.
    ASSERT_EQ(bare.SetPlaneImageSize(PLANE_3D, 0, 5, 0, 5), ERR_OK);
    EXPECT_EQ(bare.RenderView(1), ERR_OK);
    EXPECT_EQ(bare.RenderView(0), ERR_OK);
    // A slice size below nx x ny is refused by the set-up and by the render.
    ASSERT_EQ(bare.SetPlaneImageSize(PLANE_3D, 2, 2, 2, 2), ERR_OK);
    const auto overlapping = render_test::MakeCartesianHeader(3, 2.0);
    EXPECT_EQ(bare.InitGeometry(overlapping.data(), nullptr, 0, nullptr, 0, 2, 2, 2), ERR_BAD_SIZE);
    std::fill_n(bare.Primary(), 4, kCanary);
    EXPECT_EQ(bare.RenderView(1), ERR_BAD_SIZE);
    EXPECT_EQ(bare.Primary()[3], kCanary);
}

TEST_F(CartesianRenderer50Test, MissingExtraVolumeRendersAsGrey)
{
    SetUpColumn(12, 2, 2);
    for (size_t i = 0; i < grey_.size(); ++i) {
        grey_[i] = static_cast<uint8_t>((i * 37) % 251);
    }
    extra_ = grey_;
    for (const int16_t mode : {0, 5, 8, 11, 14, 15, 16, 17}) {
        for (const uint32_t flags : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(flags));
            ASSERT_EQ(renderer_->SetInputsGrey(grey_.data(), extra_.data()), ERR_OK);
            ASSERT_EQ(Render(mode, flags), ERR_OK);
            const Image withExtra(renderer_->Primary(), renderer_->Primary() + 4);
            const Image withExtraCompanion(renderer_->Companion(), renderer_->Companion() + 4);
            ASSERT_EQ(renderer_->SetInputsGrey(grey_.data(), nullptr), ERR_OK);
            ASSERT_EQ(Render(mode, flags), ERR_OK);
            EXPECT_EQ(Image(renderer_->Primary(), renderer_->Primary() + 4), withExtra);
            EXPECT_EQ(Image(renderer_->Companion(), renderer_->Companion() + 4),
                      withExtraCompanion);
        }
    }
}

TEST_F(CartesianRenderer50Test, PreviewFillsTheSkippedPixels)
{
    // A constant volume under a 5 x 4 preview: rendered pixels are computed, the rest
    // averaged, the right-most column and the first line 0.
    SetUpColumn(6, 5, 4);
    std::fill(grey_.begin(), grey_.end(), 100);
    const ViewMatrix shrink = {0.25, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(renderer_->SetTransform(shrink), ERR_OK);
    renderer_->SetRenderBox(0, 0, 0, 4, 3, 5);
    ASSERT_EQ(Render(6, 0), ERR_OK);
    const uint8_t value = CurveOf(-0.96, 49, 35)[100];
    // View rows 0 and 2 are lines 3 and 1: columns 0, 2 rendered, 1 and 3 averaged, 4 = 0.
    const Image expected = {0,     0,     0,     0,     0,  //
                            value, value, value, value, 0,  //
                            value, value, value, value, 0,  //
                            value, value, value, value, 0};
    EXPECT_EQ(Image(renderer_->Primary(), renderer_->Primary() + 20), expected);
}

}  // namespace
}  // namespace quadrel
