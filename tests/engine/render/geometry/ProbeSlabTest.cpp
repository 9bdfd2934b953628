// Thick slabs of the geometry 1/4 classes against the scalar slab reference with
// the two-radius mapping, pixel for pixel: every slab mode, spacings of 0,
// negative, large and random, widths around the spacing steps, inversion; the
// family's own plane-C mode 0 on a depth ramp; and the plain plane that the
// base slab slots give the geometry-2/3 family.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "tests/reference/geometry/Geometry0VolumeReference.h"
#include "tests/reference/geometry/ProbeReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/engine/render/geometry/fixtures/RendererChecks.h"

namespace quadrel::geometry_test {
namespace {

// Written over an image before a render, so that bytes the renderer leaves alone can be
// recognised.
constexpr uint8_t kCanary = 0xC7;

ReferenceAcquisition ProbeAcquisition(const ProbeVolume& volume)
{
    const ProbeReferenceInputs in = ProbeInputsOf(volume);
    // The lambda is returned inside the acquisition and outlives this function, so it must hold
    // its own copy of the inputs.
    return {[in](float x, float y, float z) { return ReferenceProbeMap(in, x, y, z); },
            in.sampleCount, in.frameStride};
}

// The tables below fill this by position, so the order of the fields matters.
struct SlabCase {
    int32_t geometry;
    int16_t planeId;
    int32_t width;
    int32_t height;
    int32_t mode;
    float spacing;
    bool invert;
};

// The slab of class R on random voxels: the grey image equals the reference, the
// second image keeps its canary. Returns the rendered grey image.
template <typename R>
std::vector<uint8_t> CompareSlab(int32_t dataCode, const SlabCase& k, uint32_t seed)
{
    // The seed fixes the voxels first and then the transform, both drawn from this one generator.
    // Changing the order of the draws changes every case.
    std::mt19937 random(seed);
    ProbeRig rig;
    Exposed<R> renderer(rig.frames);
    // The checks here are EXPECT_ because the ASSERT_ macros return without a value and need a
    // void function.
    EXPECT_TRUE(PrepareRandomProbe(renderer, rig, k.geometry, dataCode, random));
    const int32_t side = std::max(k.width, k.height);
    const ViewMatrix matrix = RandomProbeTransform(random, side, rig.volume);
    EXPECT_TRUE(SizeView(renderer, k.planeId, k.width, k.height));
    EXPECT_EQ(renderer.SetTransform(matrix), ERR_OK);
    renderer.SetSlabParams(k.spacing, k.mode);
    renderer.SetPlaneInvert(k.invert ? 1 : 0);
    const size_t bytes = static_cast<size_t>(k.width) * static_cast<size_t>(k.height);
    // The images are filled only after SizeView, since the byte count must match the size the view
    // has by then.
    std::memset(renderer.PlaneGrey(k.planeId), kCanary, bytes);
    std::memset(renderer.PlaneSecond(k.planeId), kCanary, bytes);
    // The slab sits at the middle of the larger side, the same side the transform was drawn for:
    // 17 x 9 gives depth 8, 16 x 9 gives 7.5.
    const float depth = static_cast<float>(side - 1) * 0.5f;
    EXPECT_EQ(RenderSlabSlot(renderer, k.planeId, depth), ERR_OK);
    std::vector<uint8_t> expected(bytes);
    ReferenceSlabPlane(ReferenceSlabFamily::Geometry14, ProbeAcquisition(rig.volume),
                       rig.channels.grey.data(), k.invert, matrix, k.planeId, depth, k.spacing,
                       k.mode, k.width, k.height, expected.data());
    const uint8_t* grey = renderer.PlaneGrey(k.planeId);
    // Only the first differing pixel is reported, so a broken case gives one message instead of
    // one for each pixel.
    for (size_t i = 0; i < bytes; ++i) {
        if (grey[i] != expected[i]) {
            ADD_FAILURE() << "geometry " << k.geometry << " plane " << k.planeId << " mode "
                          << k.mode << " spacing " << k.spacing << " width " << k.width << " pixel "
                          << i << ": " << int{grey[i]} << " != " << int{expected[i]};
            break;
        }
    }
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint8_t v) { return v != 0; }), 0)
        << "the case should sample the volume";
    // This holds for the two-channel classes as well: a slab render must leave the second image
    // alone.
    EXPECT_TRUE(std::all_of(renderer.PlaneSecond(k.planeId),
                            renderer.PlaneSecond(k.planeId) + bytes,
                            [](uint8_t v) { return v == kCanary; }));
    // The pixels are copied because the renderer that supplied the pointer ends with this
    // function.
    return std::vector<uint8_t>(grey, grey + bytes);
}

TEST(ProbeSlabTest, EqualsTheReferenceByGeometryPlaneModeSpacingWidthAndInversion)
{
    // Widths 200 and 201, and likewise 400 and 401, lie on either side of a width step. Modes such
    // as -1, 7 and 100 and spacings such as -0.7 and 6 go unchanged to the renderer and the
    // reference, so both must treat them alike.
    const SlabCase cases[] = {
        {1, PLANE_A, 17, 9, 0, 0.5f, false},   {1, PLANE_B, 17, 9, 0, 0.5f, true},
        {1, PLANE_C, 17, 9, 0, 0.5f, false},   {4, PLANE_C, 16, 9, 0, 0.9f, true},
        {1, PLANE_A, 13, 7, 1, 0.7f, true},    {4, PLANE_B, 5, 11, 2, 1.3f, false},
        {1, PLANE_C, 16, 5, 3, 0.9f, false},   {4, PLANE_A, 15, 6, 4, 0.6f, false},
        {1, PLANE_C, 14, 6, 5, 0.6f, true},    {4, PLANE_B, 12, 6, 6, 1.1f, false},
        {1, PLANE_B, 12, 6, 100, 1.1f, false}, {4, PLANE_A, 12, 6, -1, 0.8f, false},
        {1, PLANE_C, 11, 7, 2, -0.7f, false},  {4, PLANE_A, 11, 7, 3, 6.0f, true},
        {1, PLANE_B, 9, 9, 1, 0.0f, false},    {4, PLANE_C, 9, 9, 7, 0.0f, true},
        {1, PLANE_C, 200, 2, 1, 0.5f, false},  {4, PLANE_C, 201, 2, 1, 0.5f, false},
        {1, PLANE_A, 400, 2, 3, 0.5f, false},  {4, PLANE_A, 401, 2, 3, 0.5f, false},
        {4, PLANE_B, 201, 3, 0, 0.4f, true},   {1, PLANE_A, 401, 3, 0, 0.3f, false},
    };
    // Each case gets voxels and a transform of its own: the 22 table rows use seeds 300 to 321 and
    // the random trials 322 to 327.
    uint32_t seed = 300;
    for (const SlabCase& k : cases) {
        static_cast<void>(CompareSlab<Geometry14Renderer50>(DATA_CODE_GREY, k, seed++));
    }
    // Random spacings and modes.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> spacing(-2.0f, 2.0f);
    for (int trial = 0; trial < 6; ++trial) {
        // Geometry alternates and the plane cycles by three, so the six trials meet each pairing
        // of geometry and plane once. This counts on consecutive plane ids. The mode runs from -1
        // to 7, and braces evaluate in order, so it is drawn before the spacing.
        const SlabCase k{trial % 2 == 0 ? 1 : 4,
                         static_cast<int16_t>(PLANE_A + trial % 3),
                         10 + trial,
                         8,
                         static_cast<int32_t>(random() % 9) - 1,
                         spacing(random),
                         trial % 3 == 0};
        static_cast<void>(CompareSlab<Geometry14Renderer50>(DATA_CODE_GREY, k, seed++));
    }
}

TEST(ProbeSlabTest, TheTwoChannelClassesGiveTheGreyClassImage)
{
    for (const SlabCase& k : {SlabCase{1, PLANE_C, 14, 8, 0, 0.6f, true},
                              SlabCase{4, PLANE_A, 15, 8, 3, 0.8f, false}}) {
        // All three calls use seed 5, so the images can only agree if each data code yields the
        // same grey voxels and the same transform. Each call also checks its own image against the
        // reference.
        const std::vector<uint8_t> grey = CompareSlab<Geometry14Renderer50>(DATA_CODE_GREY, k, 5);
        EXPECT_EQ(CompareSlab<Geometry14Renderer51>(DATA_CODE_GREY_COLOR, k, 5), grey);
        EXPECT_EQ(CompareSlab<Geometry14Renderer52>(DATA_CODE_GREY_SIGNED, k, 5), grey);
    }
}

// Grey rising with the sample index along each line: on plane C, whose slab axis
// runs down the lines, mode 0 averages P + D and P - D, so it lies above the mean
// of P and P - D that the geometry-0 weights would give.
TEST(ProbeSlabTest, PlaneCModeZeroAveragesBothSidesOnADepthRamp)
{
    for (const int32_t geometry : {1, 4}) {
        std::mt19937 random(static_cast<uint32_t>(geometry));
        ProbeRig rig;
        Exposed<Geometry14Renderer50> renderer(rig.frames);
        ASSERT_TRUE(PrepareRandomProbe(renderer, rig, geometry, DATA_CODE_GREY, random));
        const ProbeVolume& volume = rig.volume;
        // The voxels are replaced after the renderer was prepared, so the test relies on it
        // reading this same storage. The vector is overwritten in place and never resized, which
        // keeps pointers to it valid.
        for (size_t i = 0; i < rig.channels.grey.size(); ++i) {
            rig.channels.grey[i] =
                static_cast<uint8_t>((i % static_cast<size_t>(volume.samples)) * 5);
        }
        constexpr int32_t kSide = 24;
        const ViewMatrix matrix = RandomProbeTransform(random, kSide, volume);
        ASSERT_TRUE(SizeView(renderer, PLANE_C, kSide, kSide));
        ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
        // Spacing 1.5 and mode 0 must match the arguments of both reference calls below.
        renderer.SetSlabParams(1.5f, 0);
        const float depth = (kSide - 1) * 0.5f;
        ASSERT_EQ(renderer.RenderSlabPlaneC(0, depth), ERR_OK);
        const size_t bytes = kSide * kSide;
        std::vector<uint8_t> bothSides(bytes);
        std::vector<uint8_t> behind(bytes);
        const ReferenceAcquisition acquisition = ProbeAcquisition(volume);
        ReferenceSlabPlane(ReferenceSlabFamily::Geometry14, acquisition, rig.channels.grey.data(),
                           false, matrix, PLANE_C, depth, 1.5f, 0, kSide, kSide, bothSides.data());
        // The two reference calls differ only in the family, so any difference between their
        // images comes from the slab rules alone.
        ReferenceSlabPlane(ReferenceSlabFamily::Geometry0, acquisition, rig.channels.grey.data(),
                           false, matrix, PLANE_C, depth, 1.5f, 0, kSide, kSide, behind.data());
        ASSERT_TRUE(std::equal(bothSides.begin(), bothSides.end(), renderer.PlaneGrey(PLANE_C)));
        size_t above = 0;
        for (size_t i = 0; i < bytes; ++i) {
            // Only strictly brighter pixels count, so those that are 0 in both images work against
            // the test: more than 288 of the 576 must be brighter.
            above += bothSides[i] > behind[i] ? 1 : 0;
        }
        EXPECT_GT(above, bytes / 2) << "geometry " << geometry;
    }
}

// A dyadic transform makes every slab point of spacing 0 the plane's own point:
// each mode gives the plain plane, inverted too; behind the probe all is 0.
TEST(ProbeSlabTest, ZeroSpacingGivesThePlainPlaneAndRejectedPixelsStayZero)
{
    ProbeRig rig;
    std::mt19937 random(9);
    Exposed<Geometry14Renderer50> renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, 1, DATA_CODE_GREY, random));
    // The plain plane and the slab are rendered under the same thresholds and inversion, so the
    // spacing and mode are all that could set them apart.
    renderer.SetThresholds(0, 255);
    renderer.SetPlaneInvert(1);
    constexpr int32_t kSize = 20;
    // These factors are exact in binary, so coordinates carry no rounding error: 0.5 * 7 - 5 is
    // exactly -1.5.
    ASSERT_EQ(
        renderer.SetTransform(MakeTransform({1.0, 0, 0}, {0, 0.5, 0}, {0, 0, 2.0}, {-10, -5, 14})),
        ERR_OK);
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ASSERT_TRUE(SizeView(renderer, id, kSize, kSize));
        for (const int32_t mode : {0, 1, 2, 3, 9}) {
            ASSERT_EQ(RenderPlaneSlot(renderer, id, 3.0f), ERR_OK);
            // The slab goes into the same image, so the plain plane has to be copied first.
            const std::vector<uint8_t> plain(renderer.PlaneGrey(id),
                                             renderer.PlaneGrey(id) + kSize * kSize);
            renderer.SetSlabParams(0.0f, mode);
            ASSERT_EQ(RenderSlabSlot(renderer, id, 3.0f), ERR_OK);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), renderer.PlaneGrey(id)))
                << id << " " << mode;
            // Between 1 and 399 of the 400 pixels must be 0, which rules out comparing two empty
            // images.
            EXPECT_GT(std::count(plain.begin(), plain.end(), 0), 0) << "part lies outside";
            EXPECT_LT(std::count(plain.begin(), plain.end(), 0), kSize * kSize);
        }
    }
    // Inversion is still on and plane C keeps its 20 x 20 size from the loop. A rejected pixel
    // must therefore end as 0 and not as the inverted 255.
    ASSERT_EQ(renderer.SetTransform(AxisTransform(0.0, 0.0, -80.0)), ERR_OK);
    renderer.SetSlabParams(0.5f, 9);
    ASSERT_EQ(renderer.RenderSlabPlaneC(0, 0.0f), ERR_OK);
    EXPECT_TRUE(std::all_of(renderer.PlaneGrey(PLANE_C),
                            renderer.PlaneGrey(PLANE_C) + kSize * kSize,
                            [](uint8_t v) { return v == 0; }));
}

// Transforms that are not numbers or far too large reject every slab point:
// the slab is 0 and nothing is read outside the volume.
TEST(ProbeSlabTest, HostileTransformsGiveEmptySlabs)
{
    // A NaN spreads through the sums it enters and fails every ordered comparison, so a bounds
    // test has to ask whether a point is inside; asking whether it is outside would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // This still fits a float, but it is far beyond any 32-bit index and its square overflows a
    // float to infinity.
    const double huge = 1e30;
    ProbeRig rig;
    std::mt19937 random(12);
    Exposed<Geometry14Renderer50> renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, 4, DATA_CODE_GREY, random));
    for (const ViewMatrix& matrix :
         {MakeTransform({nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 30}),
          MakeTransform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {huge, -huge, huge}),
          MakeTransform({huge, huge, huge}, {huge, 0, 0}, {0, 0, huge}, {0, 0, 0})}) {
        // The transform itself is accepted; the rejection has to happen for each point during the
        // render.
        ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
        for (const int32_t height : {1, 7}) {
            ASSERT_TRUE(SizeView(renderer, PLANE_B, 9, height));
            // The spacing is extreme as well, so the offsets between slab points are as far out of
            // range as the matrix entries.
            renderer.SetSlabParams(static_cast<float>(huge), 7);
            ASSERT_EQ(renderer.RenderSlabPlaneB(0, 3.0f), ERR_OK);
            EXPECT_TRUE(std::all_of(renderer.PlaneGrey(PLANE_B),
                                    renderer.PlaneGrey(PLANE_B) + 9 * height,
                                    [](uint8_t v) { return v == 0; }));
        }
    }
}

// Families without slabs of their own (here geometries 2 and 3) answer a slab
// slot with their plain plane.
template <typename R, typename Rig, typename PrepareFn>
void ExpectSlabSlotsGiveThePlainPlanes(Rig& rig, const ViewMatrix& matrix, const PrepareFn& prepare)
{
    Exposed<R> renderer(rig.frames);
    // ASSERT_ leaves only this helper, not the test that called it.
    ASSERT_TRUE(prepare(renderer));
    // A spacing and mode are set on purpose, so that equality with the plain plane shows they have
    // no effect here.
    renderer.SetSlabParams(1.7f, 3);
    ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
    constexpr int32_t kSize = 16;
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ASSERT_TRUE(SizeView(renderer, id, kSize, kSize));
        ASSERT_EQ(RenderPlaneSlot(renderer, id, 6.0f), ERR_OK);
        const std::vector<uint8_t> plain(renderer.PlaneGrey(id),
                                         renderer.PlaneGrey(id) + kSize * kSize);
        // The plain image is still in this buffer; without the refill, a slab slot that wrote
        // nothing would pass.
        std::memset(renderer.PlaneGrey(id), kCanary, kSize * kSize);
        ASSERT_EQ(RenderSlabSlot(renderer, id, 6.0f), ERR_OK);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), renderer.PlaneGrey(id))) << id;
        // If the plain image were all canary, the refilled buffer would match it without any
        // render.
        EXPECT_LT(std::count(plain.begin(), plain.end(), kCanary), kSize * kSize);
    }
}

TEST(ProbeSlabTest, FamiliesWithoutSlabsGiveThePlainPlane)
{
    ProbeRig probe;
    std::mt19937 random(4);
    // The volume must be filled before the transform is drawn, since the draw reads it. Wrapping
    // both steps in a lambda called at once lets the matrix stay const. The side of 16 matches
    // kSize in the helper.
    const ViewMatrix probeMatrix = [&] {
        FillRandomProbe(probe, 2, DATA_CODE_GREY, random);
        return RandomProbeTransform(random, 16, probe.volume);
    }();
    ExpectSlabSlotsGiveThePlainPlanes<Geometry23Renderer50>(probe, probeMatrix, [&](auto& r) {
        return Prepare(r, probe, DATA_CODE_GREY, probe.extra.data());
    });
}

}  // namespace
}  // namespace quadrel::geometry_test
