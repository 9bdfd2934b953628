// The grey 3D view of the geometry-0 classes: modes 0-17 in full quality and
// preview on constant fixture volumes, against values derived from the
// compositing rules, and the edge cases of the pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/reference/geometry/Geometry0RayReference.h"

namespace quadrel::geometry_test {
namespace {

// Checks the two images of the grey ray pass, Primary and Companion, from two sides. On constant
// volumes RayRig sets up a renderer and Expect works out, in integer arithmetic, the curve indices
// a ray must reach; on random volumes ReferenceRayView supplies whole images. Volume, view size,
// opacity curve, transform and box are put in place first, then the mode, then RenderView, whose
// flags choose the quality. Images are often filled with a marker before a pass, which separates
// pixels written as zero from pixels never touched.
constexpr int32_t kSide = 16;
constexpr int32_t kSteps = 32;
// Quality values for the low 16 bits of RenderView's flags: 1 renders at scale 1.0, 0 at scale
// 0.96.
constexpr uint32_t kFull = 1;
constexpr uint32_t kPreview = 0;

// Rays along Z through the fan: X = x - 8, Y = y / 4 - 2, Z = z + 15; every ray of
// the whole box meets 32 inside samples.
ViewMatrix RayTransform()
{
    // Over the box 0..15, 0..15, 0..31 this spans X = -8..7, Y = -2..1.75 and Z = 15..46.
    return MakeTransform({1, 0, 0}, {0, 0.25, 0}, {0, 0, 1}, {-8, -2, 15});
}

std::array<uint8_t, 256> Curve(double g, double a, double b)
{
    return reference::GammaCurve(g, a, b);
}

// A grey renderer on a constant volume, ready for a mode and a render. The renderer is given the
// address of map, so map is declared before it and is destroyed after it.
struct RayRig {
    RendererRig rig;
    GrayMap map;
    // The expectations' own copy of the opacity ramp the renderer is given.
    reference::OpacityRamp ramp;
    std::unique_ptr<Exposed<Geometry0Renderer50>> renderer;

    // GrayRamp and map.Build must receive the same low, high and factor, otherwise the
    // expectations describe another curve. The weight is the opacity threshold as a fraction of
    // 1024 and defaults to 0, so any opacity above zero is composited.
    RayRig(uint8_t value, int32_t low, double factor, double weight = 0.0)
        : ramp(reference::GrayRamp(low, 255, factor))
    {
        rig.channels = ConstantChannels(rig.volume, value, 0, 0);
        renderer = std::make_unique<Exposed<Geometry0Renderer50>>(rig.frames);
        EXPECT_TRUE(Prepare(*renderer, rig, DATA_CODE_GREY));
        EXPECT_TRUE(SizeView(*renderer, PLANE_3D, kSide, kSide));
        map.Build(low, 255, 0.0, 1.0, factor);
        EXPECT_EQ(renderer->SetOpacityCurve(&map, weight, 1.0), ERR_OK);
        EXPECT_EQ(renderer->SetTransform(RayTransform()), ERR_OK);
        renderer->SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kSteps - 1);
    }

    // Fills both images with 0xE1 before the pass and returns its status, so after a refusal a
    // test can see that nothing was written. SetRenderMode is expected to succeed even for modes
    // the class cannot draw; the refusal comes from RenderView.
    uint32_t Render(int16_t mode, uint32_t flags)
    {
        EXPECT_EQ(renderer->SetRenderMode(mode), ERR_OK);
        std::memset(renderer->Primary(), 0xE1, kSide * kSide);
        std::memset(renderer->Companion(), 0xE1, kSide * kSide);
        return renderer->RenderView(flags);
    }

    [[nodiscard]] uint8_t Primary(int32_t x, int32_t y) const { return renderer->Primary()[y * kSide + x]; }
    [[nodiscard]] uint8_t Companion(int32_t x, int32_t y) const
    {
        return renderer->Companion()[y * kSide + x];
    }
};

// The quantities of a ray of `count` samples of value v and opacity a.
struct ExpectedRay {
    // These three are positions in 256-entry curves, already masked to 0..255, and not pixel
    // values.
    int32_t transmissionIndex = 0;
    int32_t compositeIndex = 0;
    int32_t attenuatedIndex = 0;
};

// Works in fixed point with 1024 as full opacity. The first loop ignores the threshold and has no
// early stop; the second has both. limit is the starting transmission of the first loop and the
// stopping level of the second, so a preview's lower limit changes the two in different ways.
ExpectedRay Expect(int32_t v, int32_t a, int32_t count, int32_t threshold, int32_t limit,
                   const std::vector<int32_t>& attenuation, int32_t firstEntry)
{
    ExpectedRay out;
    int64_t t = limit;
    int64_t s = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (a != 0) {
            s += int64_t{a} * v * t;
            // What is left after a sample is scaled by (1024 - a) / 1024 and cut down. With a =
            // 512 and a start of 1024 it goes 512, 256, 128.
            t = ((1024 - a) * t) >> 10;
        }
    }
    // Opacity and transmission each carry a factor of 1024, hence the shift by 20; the composite
    // sum below carries one and shifts by 10.
    out.transmissionIndex = static_cast<int32_t>((s >> 20) & 255);
    int64_t accumulated = 0;
    int64_t sum = 0;
    int64_t attenuated = 0;
    bool stopped = false;
    int32_t k = firstEntry;
    for (int32_t i = 0; i < count; ++i) {
        // The comparison is strict, so an opacity equal to the threshold adds nothing.
        if (!stopped && a > threshold) {
            const int64_t c = ((1024 - accumulated) * a) >> 10;
            accumulated += c;
            sum += c * v;
            if (!attenuation.empty()) {
                attenuated += attenuation[static_cast<size_t>(std::min<int32_t>(k, static_cast<int32_t>(attenuation.size()) - 1))] * c;
            }
            // Set after the sample has been added, so the one that crosses the limit still counts.
            // With a = 512 the total runs 512, 768, 896, 960, 992: a limit of 983 stops after the
            // fifth sample, while 1024 is never reached because the shares shrink to 0 at 1023.
            stopped = accumulated >= limit;
        }
        // Advances for skipped samples as well, so the attenuation entry follows the step along
        // the ray and not the number of samples composited.
        ++k;
    }
    out.compositeIndex = static_cast<int32_t>((sum >> 10) & 255);
    out.attenuatedIndex = static_cast<int32_t>((attenuated >> 10) & 255);
    return out;
}

std::vector<int32_t> AttenuationTable(int32_t n)
{
    // A box of one step has n = 0; raising it to 1 keeps one entry for the clamped lookup in
    // Expect.
    return reference::DepthAttenuation(std::max(n, 1), false);
}

// The Extra forms use the same index as their plain counterparts but read it through the
// companion's curve. Primary images can show them too, as mode 17 does.
enum class Shown { Transmission, TransmissionExtra, Composite, CompositeExtra, Max, Min, Sum, Attenuated };

struct ModeCase {
    int16_t mode;
    Shown primary;
    Shown companion;
    // Whether full quality draws the view's last row and column; if not, they are 0. A preview
    // leaves them 0 in all modes.
    bool lastRowAndColumn;
};

// What each image of each grey mode shows.
constexpr ModeCase kModes[] = {
    {0, Shown::Transmission, Shown::TransmissionExtra, false},
    {1, Shown::Composite, Shown::Max, true},
    {2, Shown::Composite, Shown::Min, false},
    {3, Shown::Composite, Shown::Sum, true},
    {4, Shown::Composite, Shown::Attenuated, false},
    {5, Shown::Max, Shown::CompositeExtra, false},
    {6, Shown::Max, Shown::Min, false},
    {7, Shown::Max, Shown::Sum, true},
    {8, Shown::Min, Shown::CompositeExtra, false},
    {9, Shown::Max, Shown::Min, false},
    {10, Shown::Min, Shown::Sum, true},
    {11, Shown::Sum, Shown::CompositeExtra, true},
    {12, Shown::Max, Shown::Sum, true},
    {13, Shown::Min, Shown::Sum, true},
    {14, Shown::Max, Shown::CompositeExtra, false},
    {15, Shown::Min, Shown::CompositeExtra, false},
    {16, Shown::Sum, Shown::CompositeExtra, true},
    {17, Shown::CompositeExtra, Shown::Attenuated, false},
};

TEST(Geometry0RayTest, EveryGreyModeShowsItsQuantitiesInFullQualityAndPreview)
{
    constexpr uint8_t kValue = 200;
    // Two slopes of the opacity ramp, so the compositing rules are checked at more than one
    // steepness.
    for (const double factor : {255.0, 9.0}) {
        RayRig rig(kValue, 0, factor, 0.0);
        const int32_t a = rig.ramp[kValue];
        const auto maxCurve = Curve(-0.96, 49, 35);
        const auto minCurve = Curve(1.8, 0, 0);
        const auto sumCurve = Curve(1.0, 35, 45);
        const auto attCurve = Curve(1.4, 40, 40);
        // n = trunc(sqrt(15^2 + 15^2 + 31^2)) = 37; first entry (37 - 30) >> 1 = 3.
        const std::vector<int32_t> attenuation = AttenuationTable(37);
        for (const uint32_t flags : {kFull, kPreview}) {
            const int32_t limit = flags == kFull ? 1024 : 983;
            const ExpectedRay ray = Expect(kValue, a, kSteps, 0, limit, attenuation, 3);
            // The object's two curves, both (1.2, 30, 30).
            const auto primaryCurve = Curve(1.2, 30, 30);
            const auto& companionCurve = primaryCurve;
            // Every ray sum equals the largest: q = trunc(R x (255.0 / R)) (+0.5 in mode 3).
            const double raySum = kSteps * kValue;
            // Kept as the same two double operations the scaling uses. 6400 x (255.0 / 6400) may
            // land just below 255 and truncate to 254, so replacing it by a plain 255 could
            // disagree with the image; adding 0.5 in mode 3 removes that sensitivity.
            const double scaled = raySum * (255.0 / raySum);
            // The lambda below captures this by reference, so it must be set to the current mode
            // before each round of lookups.
            int16_t currentMode = 0;
            auto value = [&](Shown shown) -> int32_t {
                switch (shown) {
                    case Shown::Transmission: return primaryCurve[ray.transmissionIndex];
                    case Shown::TransmissionExtra: return companionCurve[ray.transmissionIndex];
                    case Shown::Composite: return primaryCurve[ray.compositeIndex];
                    case Shown::CompositeExtra: return companionCurve[ray.compositeIndex];
                    case Shown::Max: return maxCurve[kValue];
                    case Shown::Min: return minCurve[kValue];
                    case Shown::Sum:
                        return sumCurve[static_cast<size_t>(
                            static_cast<int32_t>(currentMode == 3 ? scaled + 0.5 : scaled) & 255)];
                    case Shown::Attenuated: return attCurve[ray.attenuatedIndex];
                }
                // No pixel can equal -1, so a quantity without a case would fail the comparison.
                return -1;
            };
            for (const ModeCase& m : kModes) {
                currentMode = m.mode;
                ASSERT_EQ(rig.Render(m.mode, flags), ERR_OK) << m.mode;
                EXPECT_DOUBLE_EQ(rig.renderer->RenderScale(), flags == kFull ? 1.0 : 0.96);
                EXPECT_EQ(rig.Primary(8, 8), value(m.primary)) << "mode " << m.mode << " flags " << flags;
                EXPECT_EQ(rig.Companion(8, 8), value(m.companion)) << "mode " << m.mode << " flags " << flags;
                // The last row and column: 0 where the pass stops short of them (the
                // preview fill's value), else the ray's own value.
                const int32_t last = kSide - 1;
                if (flags == kFull && m.lastRowAndColumn) {
                    // One image is probed in column 15 and the other in row 15, which covers both
                    // edges with two reads.
                    EXPECT_EQ(rig.Primary(last, 8), value(m.primary)) << m.mode;
                    EXPECT_EQ(rig.Companion(3, last), value(m.companion)) << m.mode;
                } else {
                    // The expected value is 0 and not the 0xE1 written by Render, so the pass has
                    // to clear the edge even where it casts no rays.
                    EXPECT_EQ(rig.Primary(last, 8), 0) << m.mode;
                    EXPECT_EQ(rig.Companion(3, last), 0) << m.mode;
                }
            }
        }
    }
}

TEST(Geometry0RayTest, QualityBitsOtherThanZeroAndOneAndForeignModesAreRefused)
{
    RayRig rig(200, 0, 255.0);
    // Quality value 2 is refused before anything changes: the scale still reads 1.0 and both
    // checks on the state follow directly, since another Render would refill the images.
    EXPECT_EQ(rig.Render(1, 2), ERR_BAD_INDEX);
    EXPECT_DOUBLE_EQ(rig.renderer->RenderScale(), 1.0);
    EXPECT_EQ(std::count(rig.renderer->Primary(), rig.renderer->Primary() + kSide * kSide, 0xE1),
              kSide * kSide);
    for (const int16_t mode : {int16_t{-1}, int16_t{18}, int16_t{20}, int16_t{23}}) {
        EXPECT_EQ(rig.Render(mode, kFull), ERR_BAD_INDEX) << mode;
    }
    EXPECT_EQ(rig.Render(1, 0x10001), ERR_OK) << "only the low 16 bits choose the quality";
}

TEST(Geometry0RayTest, TheColourClassesWithoutVolumesAnswerMissingInputsAndRefuseOtherModes)
{
    RendererRig rig;
    Geometry0Renderer51 color(rig.frames);
    Geometry0Renderer52 signedColor(rig.frames);
    for (VolumeRendererBase* renderer : {static_cast<VolumeRendererBase*>(&color),
                                         static_cast<VolumeRendererBase*>(&signedColor)}) {
        // These modes are known to the colour classes, so the answer is the missing volume. The
        // second list, which includes the grey modes 0 and 17, is refused by number although the
        // volumes are missing too: the mode is judged first.
        for (const int16_t mode : {20, 21, 22, 25, 26, 27, 28, 29}) {
            ASSERT_EQ(renderer->SetRenderMode(mode), ERR_OK);
            EXPECT_EQ(renderer->RenderView(kFull), ERR_NULL_OBJECT) << mode;
        }
        for (const int16_t mode : {0, 17, 18, 19, 23, 24, 30}) {
            ASSERT_EQ(renderer->SetRenderMode(mode), ERR_OK);
            EXPECT_EQ(renderer->RenderView(kPreview), ERR_BAD_INDEX) << mode;
            // Unlike an unknown quality value, an unknown mode is refused only after the scale has
            // been set, so it moves from 1.0 to 0.96.
            EXPECT_DOUBLE_EQ(renderer->RenderScale(), 0.96);
        }
    }
}

TEST(Geometry0RayTest, TheColourClassesRenderTheGreyChannelAsTheGreyClass)
{
    RayRig grey(200, 0, 9.0);
    ASSERT_EQ(grey.Render(4, kFull), ERR_OK);
    // Companion of mode 4 is the attenuated image, which depends on opacity, compositing and box
    // depth together, so equality here covers the whole grey path.
    const std::vector<uint8_t> expected(grey.renderer->Companion(),
                                        grey.renderer->Companion() + kSide * kSide);
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 200, 40, 140);
    Exposed<Geometry0Renderer52> color(rig.frames);
    ASSERT_TRUE(Prepare(color, rig, DATA_CODE_GREY_SIGNED));
    ASSERT_TRUE(SizeView(color, PLANE_3D, kSide, kSide));
    // Uses the first rig's map, so both renderers work from one opacity curve. That rig is
    // declared earlier and outlives this renderer.
    ASSERT_EQ(color.SetOpacityCurve(&grey.map, 0.0, 1.0), ERR_OK);
    ASSERT_EQ(color.SetTransform(RayTransform()), ERR_OK);
    color.SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kSteps - 1);
    ASSERT_EQ(color.SetRenderMode(4), ERR_OK);
    GreyChannelRenderer& channel = color;
    ASSERT_EQ(channel.RenderGreyChannel(kFull), ERR_OK);
    EXPECT_EQ(std::vector<uint8_t>(color.Companion(), color.Companion() + kSide * kSide), expected);
    // The same mode 4 that RenderGreyChannel has just drawn is refused by RenderView, because the
    // colour class keeps its own set of modes.
    EXPECT_EQ(color.RenderView(kFull), ERR_BAD_INDEX);
}

TEST(Geometry0RayTest, PixelsOutsideTheBoxAreZero)
{
    RayRig rig(200, 0, 255.0);
    rig.renderer->SetRenderBox(2, 3, 0, 13, 12, kSteps - 1);
    // These three modes draw the view's last row and column, so zeros outside 2..13 and 3..12 come
    // from the box alone.
    for (const int16_t mode : {1, 3, 11}) {
        ASSERT_EQ(rig.Render(mode, kFull), ERR_OK);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                if (x >= 2 && x <= 13 && y >= 3 && y <= 12) {
                    continue;
                }
                EXPECT_EQ(rig.Primary(x, y), 0) << mode << " " << x << " " << y;
                EXPECT_EQ(rig.Companion(x, y), 0) << mode << " " << x << " " << y;
            }
        }
        // Guards against a pass that clears everything and would satisfy the loops above.
        EXPECT_NE(rig.Primary(8, 8), 0);
    }
}

TEST(Geometry0RayTest, AnEmptyStepRangeGivesEachCurvesFirstEntry)
{
    RayRig rig(200, 0, 255.0);
    // Steps 5 to 4 make an empty range, which is accepted and not refused. Each quantity ends at
    // index 0 of its curve, but the smallest value is the exception: with no sample found, its
    // pixel is a plain 0. The sum scaling must also cope with a largest sum of 0.
    rig.renderer->SetRenderBox(0, 0, 5, kSide - 1, kSide - 1, 4);
    const auto maxCurve = Curve(-0.96, 49, 35);
    const auto sumCurve = Curve(1.0, 35, 45);
    ASSERT_EQ(rig.Render(1, kFull), ERR_OK);
    EXPECT_EQ(rig.Primary(8, 8), Curve(1.2, 30, 30)[0]);
    EXPECT_EQ(rig.Companion(8, 8), maxCurve[0]);
    ASSERT_EQ(rig.Render(2, kFull), ERR_OK);
    EXPECT_EQ(rig.Companion(8, 8), 0);
    ASSERT_EQ(rig.Render(3, kFull), ERR_OK);
    EXPECT_EQ(rig.Companion(8, 8), sumCurve[0]);
}

TEST(Geometry0RayTest, OnlyZeroSamplesHaveNoSmallestPositiveValue)
{
    // Samples of 0 do not count as a smallest value, so 32 of them give the same 0 as a ray
    // without samples.
    RayRig rig(0, 0, 255.0);
    ASSERT_EQ(rig.Render(6, kFull), ERR_OK);
    EXPECT_EQ(rig.Companion(8, 8), 0);
}

TEST(Geometry0RayTest, AnOpaqueFirstSampleInModeZero)
{
    RayRig rig(255, 0, 255.0);
    ASSERT_EQ(rig.map.Entries()[255], 1024);
    ASSERT_EQ(rig.Render(0, kPreview), ERR_OK);
    // The first sample takes all the light, so the index is (1024 x 255 x 983) >> 20 = 244 in
    // preview. With a start of 1024 it is exactly 255.
    EXPECT_EQ(rig.Primary(8, 8), Curve(1.2, 30, 30)[244]);
    ASSERT_EQ(rig.Render(0, kFull), ERR_OK);
    EXPECT_EQ(rig.Primary(8, 8), Curve(1.2, 30, 30)[255]);
}

TEST(Geometry0RayTest, AnOpacityEqualToTheThresholdIsNotComposited)
{
    const int32_t a = reference::GrayRamp(0, 255, 9.0)[200];
    // Dividing by 1024 is exact in a double, so the threshold equals the opacity without rounding.
    // The second rig sits one unit lower, which is enough for the samples to be composited.
    RayRig rig(200, 0, 9.0, a / 1024.0);
    ASSERT_EQ(rig.Render(1, kFull), ERR_OK);
    EXPECT_EQ(rig.Primary(8, 8), Curve(1.2, 30, 30)[0]);
    RayRig below(200, 0, 9.0, (a - 1) / 1024.0);
    ASSERT_EQ(below.Render(1, kFull), ERR_OK);
    EXPECT_NE(below.Primary(8, 8), Curve(1.2, 30, 30)[0]);
}

TEST(Geometry0RayTest, ModeThreeRoundsTheScaledSumAndTheOthersTruncate)
{
    // Two pixels whose rays meet two and one inside samples of value 1: X = x + z + 13,
    // and positions from 14.47 on have no upper line neighbour.
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 1, 0, 0);
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    ASSERT_TRUE(SizeView(renderer, PLANE_3D, 2, 1));
    // Pixel 0 samples X = 13 and 14, pixel 1 samples 14 and 15, and 15 has no upper neighbour. The
    // sums are 2 and 1, so the scale is 255 / 2 = 127.5 and the smaller sum becomes exactly 127.5:
    // 127 when truncated, 128 after adding 0.5.
    ASSERT_EQ(renderer.SetTransform(MakeTransform({1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {13, 0, 40})), ERR_OK);
    renderer.SetRenderBox(0, 0, 0, 1, 0, 1);
    const auto sumCurve = Curve(1.0, 35, 45);
    // Pixel 1 is in the last column of this 2 x 1 view, so only modes that draw the last row and
    // column can be used here.
    for (const int16_t mode : {3, 7, 10, 12, 13}) {
        ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
        ASSERT_EQ(renderer.RenderView(kFull), ERR_OK);
        EXPECT_EQ(renderer.Companion()[0], sumCurve[255]) << mode;
        EXPECT_EQ(renderer.Companion()[1], sumCurve[mode == 3 ? 128 : 127]) << mode;
    }
    for (const int16_t mode : {11, 16}) {
        ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
        ASSERT_EQ(renderer.RenderView(kFull), ERR_OK);
        EXPECT_EQ(renderer.Primary()[1], sumCurve[127]) << mode;
    }
}

TEST(Geometry0RayTest, TwinModesRenderIdenticalImages)
{
    RendererRig rig;
    rig.channels = {RandomVoxels(rig.volume, 21), {}, {}};
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    std::vector<uint8_t> extra = RandomVoxels(rig.volume, 22);
    ASSERT_EQ(renderer.SetInputsGrey(rig.channels.grey.data(), extra.data()), ERR_OK);
    ASSERT_TRUE(SizeView(renderer, PLANE_3D, 20, 18));
    GrayMap map;
    map.Build(40, 255, 0.0, 1.0, 3.0);
    ASSERT_EQ(renderer.SetOpacityCurve(&map, 0.01, 1.0), ERR_OK);
    std::mt19937 random(9);
    ASSERT_EQ(renderer.SetTransform(RandomTransform(random, 20)), ERR_OK);
    renderer.SetRenderBox(1, 0, 0, 18, 16, 19);
    const std::pair<int16_t, int16_t> twins[] = {{5, 14}, {6, 9}, {7, 12}, {8, 15}, {10, 13}, {11, 16}};
    for (const auto& [first, second] : twins) {
        for (const uint32_t flags : {kFull, kPreview}) {
            ASSERT_EQ(renderer.SetRenderMode(first), ERR_OK);
            ASSERT_EQ(renderer.RenderView(flags), ERR_OK);
            // Copied because the second mode renders into the same buffers; 360 is 20 x 18.
            const std::vector<uint8_t> p(renderer.Primary(), renderer.Primary() + 360);
            const std::vector<uint8_t> c(renderer.Companion(), renderer.Companion() + 360);
            ASSERT_EQ(renderer.SetRenderMode(second), ERR_OK);
            ASSERT_EQ(renderer.RenderView(flags), ERR_OK);
            EXPECT_EQ(p, std::vector<uint8_t>(renderer.Primary(), renderer.Primary() + 360)) << first;
            EXPECT_EQ(c, std::vector<uint8_t>(renderer.Companion(), renderer.Companion() + 360)) << first;
        }
    }
}

TEST(Geometry0RayTest, NarrowBoxesHoldTheAttenuationIndexAtTheTableEnd)
{
    constexpr uint8_t kValue = 200;
    struct Case {
        int32_t z1;
        int32_t n;
        int32_t first;
    };
    // One column and row: n = dz, first entry (dz - (dz - 1)) >> 1 = 0, dz + 1
    // samples; a single step: n = 0, a one-entry table {255}.
    for (const Case& k : {Case{31, 31, 0}, Case{0, 0, 0}, Case{1, 1, 1}}) {
        RayRig rig(kValue, 0, 9.0);
        // A box of one column and row in the middle of the view is drawn even by modes that leave
        // out the last row and column, so that limit belongs to the view and not to the box.
        rig.renderer->SetRenderBox(8, 8, 0, 8, 8, k.z1);
        const int32_t a = rig.ramp[kValue];
        // With z1 = 31 the samples run through indices 0..31 of a 31-entry table, so the last is
        // held at 30. With z1 = 0 or 1 the table has one entry and every lookup gives entry 0,
        // whatever the start.
        const ExpectedRay ray = Expect(kValue, a, k.z1 + 1, 0, 1024, AttenuationTable(k.n), k.first);
        const auto attCurve = Curve(1.4, 40, 40);
        ASSERT_EQ(rig.Render(4, kFull), ERR_OK);
        EXPECT_EQ(rig.Companion(8, 8), attCurve[ray.attenuatedIndex]) << k.z1;
        ASSERT_EQ(rig.Render(17, kFull), ERR_OK);
        EXPECT_EQ(rig.Companion(8, 8), attCurve[ray.attenuatedIndex]) << k.z1;
    }
}

TEST(Geometry0RayTest, BoxesBeyondTheRayLimitsAndMissingImagesAreRefused)
{
    RayRig rig(200, 0, 255.0);
    rig.renderer->SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, 70000);
    EXPECT_EQ(rig.Render(1, kFull), ERR_OUT_OF_RANGE);
    // Render's marker is still there, so the refusal comes before any pixel is cleared.
    EXPECT_EQ(rig.Primary(8, 8), 0xE1);
    RendererRig bare;
    bare.channels = ConstantChannels(bare.volume, 1, 0, 0);
    Geometry0Renderer50 unsized(bare.frames);
    ASSERT_TRUE(Prepare(unsized, bare, DATA_CODE_GREY));
    // Inputs are prepared but SizeView was never called, which leaves the images as the missing
    // part.
    EXPECT_EQ(unsized.RenderView(kFull), ERR_NULL_OBJECT);
}

}  // namespace
}  // namespace quadrel::geometry_test

namespace quadrel::geometry_test {
namespace {

TEST(Geometry0RayExactnessTest, EveryModeEqualsTheScalarReferenceOnRandomInputs)
{
    std::mt19937 random(31);
    for (int trial = 0; trial < 4; ++trial) {
        RendererRig rig;
        rig.volume = trial % 2 == 0 ? StandardVolume() : DescendingVolume();
        rig.channels = {RandomVoxels(rig.volume, random()), {}, {}};
        std::vector<uint8_t> extra = RandomVoxels(rig.volume, random());
        Exposed<Geometry0Renderer50> renderer(rig.frames);
        ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
        ASSERT_EQ(renderer.SetInputsGrey(rig.channels.grey.data(), extra.data()), ERR_OK);
        const int32_t width = 13 + 2 * trial;
        const int32_t height = 11 + 3 * trial;
        ASSERT_TRUE(SizeView(renderer, PLANE_3D, width, height));
        GrayMap map;
        const auto windowLow = static_cast<int32_t>(random() % 120);
        const double factor = 1.0 + (random() % 40) * 0.25;
        map.Build(windowLow, 255, 0.0, 1.0, factor);
        const double weight = (random() % 20) / 1024.0;
        ASSERT_EQ(renderer.SetOpacityCurve(&map, weight, 1.0), ERR_OK);
        const ViewMatrix matrix = RandomTransform(random, width);
        ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
        // Draws from low to high, both included. The generator is captured by reference so that
        // each call advances the shared sequence.
        const auto pick = [&random](int32_t low, int32_t high) {
            return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
        };
        // Boxes may begin up to three steps before zero and end beyond the view, so clipping is
        // tested along with the rays.
        const int32_t x0 = pick(-2, 3), y0 = pick(-2, 3), z0 = pick(-3, 4);
        const int32_t x1 = pick(width - 4, width + 2), y1 = pick(height - 4, height + 2);
        // The last trial has an empty step range; the others end at width - 3 or later, well above
        // the largest start of 4.
        const int32_t z1 = trial == 3 ? z0 - 1 : pick(width - 3, width + 9);
        renderer.SetRenderBox(x0, y0, z0, x1, y1, z1);
        ReferenceRayInputs in;
        in.grey = rig.channels.grey.data();
        in.extra = extra.data();
        in.matrix = matrix;
        in.x0 = x0; in.y0 = y0; in.z0 = z0; in.x1 = x1; in.y1 = y1; in.z1 = z1;
        in.width = width;
        in.height = height;
        // Built from the same window and factor as the renderer's map, and the threshold below
        // from the same weight; any difference would show as false mismatches.
        in.opacity = reference::GrayRamp(windowLow, 255, factor);
        in.opacityThreshold = weight;
        const ReferenceMappingInputs mapping = ReferenceInputsOf(rig.volume);
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        size_t shown = 0;
        for (int16_t mode = 0; mode <= 17; ++mode) {
            for (const bool preview : {false, true}) {
                // Reference and renderer start from the same fill, so pixels both leave alone
                // compare equal while a write by only one side shows up.
                std::vector<uint8_t> primary(pixels, 0x3C);
                std::vector<uint8_t> companion(pixels, 0x3C);
                ReferenceRayView(mapping, in, mode, preview, primary.data(), companion.data());
                shown += static_cast<size_t>(std::count_if(primary.begin(), primary.end(),
                                                           [](uint8_t v) { return v != 0; }));
                std::memset(renderer.Primary(), 0x3C, pixels);
                std::memset(renderer.Companion(), 0x3C, pixels);
                ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
                ASSERT_EQ(renderer.RenderView(preview ? kPreview : kFull), ERR_OK);
                EXPECT_EQ(primary, std::vector<uint8_t>(renderer.Primary(), renderer.Primary() + pixels))
                    << "trial " << trial << " mode " << mode << " preview " << preview;
                EXPECT_EQ(companion,
                          std::vector<uint8_t>(renderer.Companion(), renderer.Companion() + pixels))
                    << "trial " << trial << " mode " << mode << " preview " << preview;
            }
        }
        if (z0 <= z1) {
            // Eighteen modes in two qualities make 36 primary images, so this asks for more than a
            // third of their pixels to be non-zero. It keeps the equality from passing on empty
            // views and is skipped when the box has no steps.
            EXPECT_GT(shown, pixels * 12) << "the rays should meet the volume in most modes";
        }
    }
}

}  // namespace
}  // namespace quadrel::geometry_test
