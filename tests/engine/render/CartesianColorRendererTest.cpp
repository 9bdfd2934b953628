// The two-channel renderers' 3D view on small named fixtures whose expected
// bytes follow from the formulas: traits rows, refused modes and flags, missing
// inputs, the preview of an opaque volume, the statistics of modes 21 and 22,
// box and miss rules, the signed rules (gate, neutral threshold, sides, clamp),
// the plane thresholds and the grey channel of colour selector 60.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "tests/engine/render/ColorRenderTestSupport.h"
#include "tests/reference/ReferenceTables.h"

namespace quadrel {
namespace {

constexpr uint8_t kCanary = 0xA5;
constexpr int16_t kColorModes[] = {20, 21, 22, 25, 26, 27, 28, 29};

std::array<uint8_t, 256> Curve(double g, double kneeX, double kneeY)
{
    return reference::GammaCurve(g, kneeX, kneeY);
}

// A volume of nx x ny x nz voxels (slice size nx x ny) whose channels a test fills,
// seen through the identity transform: view (c, r, k) samples voxel (c, r, k)
// exactly. The 3D image is width x height; the box the whole image and steps 0..nz.
template <typename Renderer>
class Fixture {
public:
    Fixture(int32_t nx, int32_t ny, int32_t nz, int32_t width, int32_t height,
            int32_t dataCode = Renderer::kDataCode, bool colorInputs = true)
        : nx_(nx),
          ny_(ny),
          nz_(nz),
          width_(width),
          height_(height),
          bytes_(static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz)),
          grey(bytes_, 0),
          extra(bytes_, 0),
          color(bytes_, 0),
          signedColor(bytes_, 128)
    {
        const auto header = render_test::MakeColorHeader(nx * ny, nz, dataCode);
        EXPECT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, nx, ny, nz), ERR_OK);
        if (colorInputs) {
            EXPECT_EQ(renderer.SetInputsSignedColor(grey.data(), extra.data(), color.data(),
                                                    signedColor.data()),
                      ERR_OK);
        } else {
            EXPECT_EQ(renderer.SetInputsGrey(grey.data(), nullptr), ERR_OK);
        }
        ViewMatrix identity{};
        identity[0] = identity[5] = identity[10] = 1.0;
        EXPECT_EQ(renderer.SetTransform(identity), ERR_OK);
        renderer.SetRenderBox(0, 0, 0, width - 1, height - 1, nz);
        EXPECT_EQ(renderer.SetPlaneImageSize(PLANE_3D, width, height, width, height), ERR_OK);
        renderer.SetThresholds(0, 255);
        opacity.Build(0, 255, 0.0, 1.0, 2.5);
        EXPECT_EQ(renderer.SetOpacityCurve(&opacity, 0.0, 1.0), ERR_OK);
        EXPECT_EQ(renderer.SetColorOpacityRange(0, 255), ERR_OK);
        EXPECT_EQ(renderer.SetColorExponent(2.5), ERR_OK);
    }

    uint8_t& At(std::vector<uint8_t>& channel, int32_t x, int32_t y, int32_t z)
    {
        return channel[static_cast<size_t>(x + y * nx_ + z * nx_ * ny_)];
    }

    // Voxel column (x, y) along the steps.
    void Column(std::vector<uint8_t>& channel, int32_t x, int32_t y,
                const std::vector<uint8_t>& values)
    {
        for (size_t z = 0; z < values.size(); ++z) {
            At(channel, x, y, static_cast<int32_t>(z)) = values[z];
        }
    }

    [[nodiscard]] size_t Pixels() const
    {
        return static_cast<size_t>(width_) * static_cast<size_t>(height_);
    }

    // The byte of view pixel (c, r) of an image (row r on line height - 1 - r).
    [[nodiscard]] uint8_t Pixel(const uint8_t* image, int32_t c, int32_t r) const
    {
        return image[static_cast<size_t>(height_ - 1 - r) * static_cast<size_t>(width_) +
                     static_cast<size_t>(c)];
    }

    [[nodiscard]] std::array<uint8_t*, 4> Images() const
    {
        return {renderer.Primary(), renderer.Companion(), renderer.ColorPrimary(),
                renderer.ColorCompanion()};
    }

    void FillCanary()
    {
        for (uint8_t* image : Images()) {
            if (image != nullptr) {
                std::fill_n(image, Pixels(), kCanary);
            }
        }
    }

    [[nodiscard]] bool Untouched() const
    {
        for (const uint8_t* image : Images()) {
            if (image != nullptr &&
                std::any_of(image, image + Pixels(), [](uint8_t b) { return b != kCanary; })) {
                return false;
            }
        }
        return true;
    }

    uint32_t Render(int16_t mode, uint32_t flags = 1)
    {
        EXPECT_EQ(renderer.SetRenderMode(mode), ERR_OK);
        return renderer.RenderView(flags);
    }

    int32_t nx_;
    int32_t ny_;
    int32_t nz_;
    int32_t width_;
    int32_t height_;
    size_t bytes_;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> extra;
    std::vector<uint8_t> color;
    std::vector<uint8_t> signedColor;
    GrayMap opacity;
    FrameBlendState frames;
    Renderer renderer{frames};
};

struct Grey51 : render_test::Exposed51 {
    using Base = render_test::Exposed51;
    using Base::Base;
    static constexpr int32_t kDataCode = DATA_CODE_GREY_COLOR;
};
struct Signed52 : render_test::Exposed52 {
    using Base = render_test::Exposed52;
    using Base::Base;
    static constexpr int32_t kDataCode = DATA_CODE_GREY_SIGNED;
};

TEST(CartesianColorTraitsTest, EveryModeOfEachFamilyHasExactlyOneRow)
{
    for (const ColorFamily family : {ColorFamily::GreyColor, ColorFamily::SignedColor}) {
        for (int16_t mode = 15; mode <= 32; ++mode) {
            const auto& rows = CartesianColorRows(family);
            const auto count = std::count_if(rows.begin(), rows.end(),
                                             [mode](const auto& row) { return row.mode == mode; });
            const bool listed = std::find(std::begin(kColorModes), std::end(kColorModes), mode) !=
                                std::end(kColorModes);
            EXPECT_EQ(count, listed ? 1 : 0) << "mode " << mode;
        }
    }
    // The loop of each mode.
    const ColorLoop loops[] = {ColorLoop::Composite, ColorLoop::Maximum,   ColorLoop::Mean,
                               ColorLoop::GreyColor, ColorLoop::GreyColor, ColorLoop::GreyColor,
                               ColorLoop::Dual,      ColorLoop::Dual};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(color_traits::kGreyColorRows[i].loop, loops[i]);
        EXPECT_EQ(color_traits::kSignedColorRows[i].loop, loops[i]);
    }
}

template <typename Renderer>
void CheckRefusedModesAndFlags()
{
    Fixture<Renderer> f(4, 4, 4, 3, 3);
    for (const int16_t mode : {23, 24, 19, 30, 0, 17, -1}) {
        f.FillCanary();
        EXPECT_EQ(f.Render(mode), ERR_BAD_INDEX) << "mode " << mode;
        EXPECT_TRUE(f.Untouched()) << "mode " << mode;
    }
    for (const uint32_t flags : {2u, 0x10002u, 0xFFFFu}) {
        for (const int16_t mode : {20, 25}) {
            f.FillCanary();
            EXPECT_EQ(f.Render(mode, flags), ERR_BAD_INDEX) << "flags " << flags;
            EXPECT_TRUE(f.Untouched()) << "flags " << flags;
        }
    }
    // A high word beside 0 or 1 is fine.
    EXPECT_EQ(f.Render(20, 0x30001u), ERR_OK);
}

TEST(CartesianColorRendererTest, ModesWithoutALoopAndBadFlagsWriteNothing)
{
    CheckRefusedModesAndFlags<Grey51>();
    CheckRefusedModesAndFlags<Signed52>();
}

template <typename Renderer>
void CheckMissingInputs()
{
    // A header of data code 50 sizes no colour pair: modes 25-29 cannot write it.
    Fixture<Renderer> f(4, 4, 4, 3, 3, DATA_CODE_GREY);
    for (const int16_t mode : {25, 28}) {
        f.FillCanary();
        EXPECT_EQ(f.Render(mode), ERR_NULL_OBJECT);
        EXPECT_TRUE(f.Untouched());
    }
    EXPECT_EQ(f.Render(20), ERR_OK);
    // Grey inputs only: no colour channel.
    Fixture<Renderer> greyOnly(4, 4, 4, 3, 3, Renderer::kDataCode, false);
    for (const int16_t mode : {20, 22, 27}) {
        greyOnly.FillCanary();
        EXPECT_EQ(greyOnly.Render(mode), ERR_NULL_OBJECT);
        EXPECT_TRUE(greyOnly.Untouched());
    }
    // A transform beyond the fixed-point range.
    Fixture<Renderer> g(4, 4, 4, 3, 3);
    ViewMatrix hostile{};
    hostile[0] = hostile[5] = hostile[10] = 1.0;
    hostile[3] = std::nan("");
    ASSERT_EQ(g.renderer.SetTransform(hostile), ERR_OK);
    g.FillCanary();
    EXPECT_EQ(g.Render(25), ERR_OUT_OF_RANGE);
    hostile[3] = 0.0;
    hostile[2] = 3.0e6;
    ASSERT_EQ(g.renderer.SetTransform(hostile), ERR_OK);
    EXPECT_EQ(g.Render(20), ERR_OUT_OF_RANGE);
    EXPECT_TRUE(g.Untouched());
}

TEST(CartesianColorRendererTest, MissingImagesChannelsAndHostileTransformsAreRefused)
{
    CheckMissingInputs<Grey51>();
    CheckMissingInputs<Signed52>();
}

TEST(CartesianColorRendererTest, PreviewOfAnOpaqueVolumeEndsEveryRayAtItsFirstStep)
{
    Fixture<Grey51> f(9, 9, 5, 8, 8);
    std::fill(f.color.begin(), f.color.end(), 255);
    ASSERT_EQ(f.opacity.Entries()[255], 1024);
    f.FillCanary();
    ASSERT_EQ(f.Render(20, 0), ERR_OK);
    EXPECT_DOUBLE_EQ(f.renderer.RenderScale(), 0.96);
    const auto curve = Curve(1.2, 30, 30);
    const int32_t index = (983 * 1024 * 255) >> 20;
    ASSERT_EQ(index, 244);
    for (int32_t r = 0; r < 8; r += 2) {
        for (int32_t c = 0; c < 8; c += 2) {
            EXPECT_EQ(f.Pixel(f.renderer.Primary(), c, r), curve[244]) << c << "," << r;
        }
    }
    // The fill completes the rest: no canary is left.
    EXPECT_EQ(std::count(f.renderer.Primary(), f.renderer.Primary() + f.Pixels(), kCanary), 0);
    EXPECT_EQ(std::count(f.renderer.Companion(), f.renderer.Companion() + f.Pixels(), kCanary), 0);
}

TEST(CartesianColorRendererTest, MaximumMarchesOnAndMeanWithoutColourShowsOne)
{
    Fixture<Grey51> f(3, 3, 6, 2, 2);
    // Column (0, 0): an opaque 110 before a brighter 200.
    f.Column(f.color, 0, 0, {110, 200, 0, 0, 0, 0});
    const auto& opacity = f.opacity.Entries();
    ASSERT_EQ(opacity[110], 1024);
    ASSERT_EQ(f.Render(21), ERR_OK);
    const auto composite = Curve(1.2, 30, 30);
    EXPECT_EQ(f.Pixel(f.renderer.Primary(), 0, 0), composite[(1024 * 1024 * 110) >> 20]);
    EXPECT_EQ(f.Pixel(f.renderer.Companion(), 0, 0), Curve(-0.96, 49, 35)[200]);
    // Mode 22 over the same column: the mean of 110 and 200.
    ASSERT_EQ(f.Render(22), ERR_OK);
    EXPECT_EQ(f.Pixel(f.renderer.Companion(), 0, 0), Curve(1.0, 35, 45)[155]);
    // Column (1, 1) holds no colour above the threshold: companion 1, primary curve[0].
    f.renderer.SetThresholds(2, 255);
    f.Column(f.color, 1, 1, {1, 2, 2, 0, 0, 0});
    ASSERT_EQ(f.Render(22), ERR_OK);
    EXPECT_EQ(f.Pixel(f.renderer.Companion(), 1, 1), 1);
    EXPECT_EQ(f.Pixel(f.renderer.Primary(), 1, 1), composite[0]);
    EXPECT_EQ(composite[0], 0);
}

TEST(CartesianColorRendererTest, ColourThresholdAndGateLimitsOnThePlanes)
{
    struct Case {
        bool isSigned;
        uint8_t gate;
        uint8_t value;
        int32_t threshold;
        uint8_t expected;
    };
    const Case cases[] = {
        // Colour: at the threshold 0, one above shown.
        {false, 0, 20, 20, 0},
        {false, 0, 21, 20, 21},
        // Signed: |s - 128| at the threshold neutral, one above shown, on both sides.
        {true, 3, 128 + 20, 20, 128},
        {true, 3, 128 + 21, 20, 128 + 21},
        {true, 3, 128 - 20, 20, 128},
        {true, 3, 128 - 21, 20, 128 - 21},
        // Gate: 2 is uncoloured, 3 coloured.
        {true, 2, 200, 0, 128},
        {true, 3, 200, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("signed " + std::to_string(c.isSigned) + " gate " + std::to_string(c.gate) +
                     " value " + std::to_string(c.value));
        const auto check = [&c](auto& f) {
            std::fill(f.color.begin(), f.color.end(), c.isSigned ? c.gate : c.value);
            std::fill(f.signedColor.begin(), f.signedColor.end(), c.value);
            f.renderer.SetThresholds(c.threshold, 255);
            ASSERT_EQ(f.renderer.SetPlaneImageSize(PLANE_A, 2, 2, 2, 2), ERR_OK);
            ASSERT_EQ(f.renderer.RenderPlaneA(0, 0.0f), ERR_OK);
            EXPECT_EQ(f.renderer.PlaneSecond(PLANE_A)[0], c.expected);
        };
        if (c.isSigned) {
            Fixture<Signed52> f(4, 4, 4, 2, 2);
            check(f);
        } else {
            Fixture<Grey51> f(4, 4, 4, 2, 2);
            check(f);
        }
    }
}

template <typename Renderer>
void CheckOutsideAndMissRules(uint8_t colorMiss, uint8_t colorOutside)
{
    // ny = 2: only view row 0 meets the volume.
    Fixture<Renderer> f(5, 2, 4, 4, 3);
    std::fill(f.grey.begin(), f.grey.end(), 90);
    f.renderer.SetRenderBox(1, 0, 0, 3, 2, 4);
    for (const int16_t mode : {25, 26, 27, 28, 29}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        f.FillCanary();
        ASSERT_EQ(f.Render(mode), ERR_OK);
        const auto images = f.Images();
        for (size_t i = 0; i < 4; ++i) {
            const uint8_t outside = i < 2 ? 0 : colorOutside;
            const uint8_t miss = i < 2 ? 0 : colorMiss;
            // Column 0 is outside the box; rows 1 and 2 miss the volume.
            EXPECT_EQ(f.Pixel(images[i], 0, 0), outside);
            EXPECT_EQ(f.Pixel(images[i], 0, 2), outside);
            EXPECT_EQ(f.Pixel(images[i], 2, 1), miss);
            EXPECT_EQ(f.Pixel(images[i], 3, 2), miss);
        }
    }
}

TEST(CartesianColorRendererTest, TwoPassModesClearOutsideTheBoxAndLeaveMissesEmpty)
{
    CheckOutsideAndMissRules<Grey51>(0, 0);
    // Signed: a ray without colour takes the low side with magnitude 1.
    CheckOutsideAndMissRules<Signed52>(126, 128);
}

TEST(CartesianColorRendererTest, DualModeWithAnOpaqueFirstColourSampleShowsOnlyThatSample)
{
    Fixture<Grey51> f(3, 3, 5, 2, 2);
    std::fill(f.grey.begin(), f.grey.end(), 250);
    f.Column(f.color, 0, 0, {200, 30, 30, 30, 30});
    ASSERT_EQ(f.Render(28), ERR_OK);
    EXPECT_EQ(f.Pixel(f.renderer.Primary(), 0, 0), Curve(-0.96, 49, 35)[0]);
    EXPECT_EQ(f.Pixel(f.renderer.Companion(), 0, 0), Curve(-0.96, 49, 35)[0]);
    const auto composite = Curve(1.2, 30, 30);
    EXPECT_EQ(f.Pixel(f.renderer.ColorPrimary(), 0, 0), composite[200]);
    EXPECT_EQ(f.Pixel(f.renderer.ColorCompanion(), 0, 0), composite[200]);
}

TEST(CartesianColorRendererTest, SignedRaysWithoutColourShowTheLowSideAtMagnitudeOne)
{
    Fixture<Signed52> f(4, 4, 4, 3, 3);
    std::fill(f.signedColor.begin(), f.signedColor.end(), 250);
    f.renderer.SetRenderBox(1, 0, 0, 2, 1, 4);
    for (const int16_t mode : {20, 21, 22}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        f.FillCanary();
        ASSERT_EQ(f.Render(mode), ERR_OK);
        // The gate is 0 everywhere: both images 126 inside the box, 128 outside.
        EXPECT_EQ(f.Pixel(f.renderer.Primary(), 1, 1), 126);
        EXPECT_EQ(f.Pixel(f.renderer.Companion(), 2, 0), 126);
        EXPECT_EQ(f.Pixel(f.renderer.Primary(), 0, 0), 128);
        EXPECT_EQ(f.Pixel(f.renderer.Companion(), 1, 2), 128);
        EXPECT_EQ(f.Pixel(f.renderer.ColorPrimary(), 1, 1), kCanary);
    }
}

TEST(CartesianColorRendererTest, SignedMaximumAndMeanTakeTheSideOfTheSums)
{
    Fixture<Signed52> f(3, 3, 5, 2, 2);
    std::fill(f.color.begin(), f.color.end(), 255);
    // Column (0, 0): an opaque 200 (high side, magnitude 72) at the first step.
    f.Column(f.signedColor, 0, 0, {200, 250, 250, 250, 250});
    ASSERT_EQ(f.Render(21), ERR_OK);
    EXPECT_EQ(f.Pixel(f.renderer.Primary(), 0, 0), 200);
    EXPECT_EQ(f.Pixel(f.renderer.Companion(), 0, 0), 200);
    // Column (1, 1): magnitudes 10 and 21 on the low side under a soft ramp.
    ASSERT_EQ(f.renderer.SetColorExponent(0.2), ERR_OK);
    f.Column(f.signedColor, 1, 1, {127 - 10, 127 - 21, 128, 128, 128});
    f.Column(f.color, 1, 1, {255, 255, 0, 0, 0});
    ASSERT_EQ(f.Render(22), ERR_OK);
    EXPECT_EQ(f.Pixel(f.renderer.Companion(), 1, 1), 127 - 15);
    EXPECT_LT(f.Pixel(f.renderer.Primary(), 1, 1), 127);
}

TEST(CartesianColorRendererTest, SignedDepthCompanionIsClampedOnItsOwnSide)
{
    // A 2 x 2 cross-section against six steps: n = trunc(sqrt(4 + 4 + 36)) = 6 and the
    // ray starts at entry (6 - 5) >> 1 = 0, the half-scale top 128.
    struct Case {
        uint8_t value;
        uint8_t expected;
    };
    for (const Case c : {Case{255, 255}, Case{0, 0}}) {
        SCOPED_TRACE("signed byte " + std::to_string(c.value));
        Fixture<Signed52> f(2, 2, 7, 1, 1);
        std::fill(f.color.begin(), f.color.end(), 255);
        std::fill(f.signedColor.begin(), f.signedColor.end(), c.value);
        f.renderer.SetRenderBox(0, 0, 0, 0, 0, 6);
        ASSERT_EQ(f.Render(20), ERR_OK);
        // Magnitude 127 at full opacity: primary (1024 x 1024 x 127) >> 20 = 127; the
        // companion's 128 x 2^20 >> 20 = 128 is held at 127 on the same side.
        EXPECT_EQ(f.renderer.Primary()[0], c.expected);
        EXPECT_EQ(f.renderer.Companion()[0], c.expected);
    }
}

TEST(CartesianColorRendererTest, SelectorSixtyRendersTheGreyChannelAsTheGreyRenderer)
{
    Fixture<Grey51> f(6, 6, 6, 5, 5);
    render_test::SeededSource source(11);
    for (auto& voxel : f.grey) {
        voxel = source.Byte();
    }
    FrameBlendState frames;
    render_test::ExposedCartesianRenderer grey(frames);
    const auto header = render_test::MakeCartesianHeader(36, 6);
    ASSERT_EQ(grey.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 6, 6, 6), ERR_OK);
    ASSERT_EQ(grey.SetInputsGrey(f.grey.data(), f.extra.data()), ERR_OK);
    ASSERT_EQ(grey.SetTransform(f.renderer.Transform()), ERR_OK);
    grey.SetRenderBox(0, 0, 0, 4, 4, 6);
    ASSERT_EQ(grey.SetPlaneImageSize(PLANE_3D, 5, 5, 5, 5), ERR_OK);
    ASSERT_EQ(grey.SetOpacityCurve(&f.opacity, 0.0, 1.0), ERR_OK);
    VolumeRendererBase& base = f.renderer;
    auto* channel = dynamic_cast<GreyChannelRenderer*>(&base);
    ASSERT_NE(channel, nullptr);
    for (const int16_t mode : {0, 1, 4}) {
        ASSERT_EQ(grey.SetRenderMode(mode), ERR_OK);
        ASSERT_EQ(f.renderer.SetRenderMode(mode), ERR_OK);
        ASSERT_EQ(grey.RenderView(1), ERR_OK);
        ASSERT_EQ(channel->RenderGreyChannel(1), ERR_OK);
        EXPECT_EQ(std::vector<uint8_t>(f.renderer.Primary(), f.renderer.Primary() + 25),
                  std::vector<uint8_t>(grey.Primary(), grey.Primary() + 25));
        EXPECT_EQ(std::vector<uint8_t>(f.renderer.Companion(), f.renderer.Companion() + 25),
                  std::vector<uint8_t>(grey.Companion(), grey.Companion() + 25));
    }
    // The grey preview sets the grey renderer's preview code; the colour passes set
    // only RenderScale and leave the code as it is.
    ASSERT_EQ(channel->RenderGreyChannel(0), ERR_OK);
    EXPECT_EQ(f.renderer.PreviewCode(), 50);
    EXPECT_EQ(f.Render(25, 1), ERR_OK);
    EXPECT_EQ(f.renderer.PreviewCode(), 50);
    EXPECT_DOUBLE_EQ(f.renderer.RenderScale(), 1.0);
    // The colour modes are not grey modes.
    ASSERT_EQ(f.renderer.SetRenderMode(25), ERR_OK);
    EXPECT_EQ(channel->RenderGreyChannel(1), ERR_BAD_INDEX);
}

}  // namespace
}  // namespace quadrel
