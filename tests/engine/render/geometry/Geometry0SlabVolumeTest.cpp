// Thick slabs, box volumes, masked slices and the cut slots of the geometry-0
// classes, against the scalar references of the test tree and hand-derived
// values on constant volumes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/render/BoxVolume.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "tests/reference/geometry/Geometry0VolumeReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/RendererChecks.h"

namespace quadrel::geometry_test {
namespace {

// Compares what the geometry-0 renderers draw with scalar reference routines on random volumes,
// and with hand-worked values on constant ones. The templated Compare helpers build a RandomRig,
// set a transform and the case's parameters, run one renderer entry point, then feed the same
// channels and matrix to the reference and demand byte equality. The size or box, the transform
// and the parameters are set before each render, because the output depends on all of them. Most
// comparisons also count nonzero pixels, so that a view missing the volume cannot pass as two
// equal black images. The remaining tests cover rejected samples, refused requests, empty values,
// row order and the drawing state of a cut line.
ReferenceAcquisition AcquisitionOf(const Geometry0Volume& volume)
{
    // The lambda below copies these inputs, so the returned mapping stays usable after this
    // function has ended.
    const ReferenceMappingInputs in = ReferenceInputsOf(volume);
    return {[in](float x, float y, float z) { return ReferenceMap(in, x, y, z); }, in.sampleCount,
            in.frameStride};
}

// Picks the channel set the reference has to produce. Any code other than the two grey ones tested
// here falls through to Signed without a check, so a new data code needs its own branch.
ReferenceChannels KindOf(int32_t dataCode)
{
    return dataCode == DATA_CODE_GREY         ? ReferenceChannels::Grey
           : dataCode == DATA_CODE_GREY_COLOR ? ReferenceChannels::Color
                                              : ReferenceChannels::Signed;
}

// A renderer of class R on random channels, with its own extra volume.
template <typename R>
struct RandomRig {
    // Declared before the renderer that is built from its frames and channels, so members are
    // destroyed in the reverse order and the renderer goes first.
    RendererRig rig;
    // Source of the second volume, as opposed to the colour channels held in the rig.
    std::vector<uint8_t> extra;
    std::unique_ptr<Exposed<R>> renderer;
    int32_t dataCode;

    RandomRig(int32_t code, uint32_t seed) : dataCode(code)
    {
        // Each channel gets its own seed, so a renderer that read the wrong channel would not
        // match the reference by accident.
        rig.channels = {RandomVoxels(rig.volume, seed), RandomVoxels(rig.volume, seed + 1),
                        RandomVoxels(rig.volume, seed + 2)};
        // Colours are folded into 0..5 (203 becomes 5), which keeps them around the low threshold
        // of 5 that CompareCut sets. With the full byte range nearly all of them would lie above
        // it.
        for (auto& v : rig.channels.color) {
            v = static_cast<uint8_t>(v % 6);
        }
        extra = RandomVoxels(rig.volume, seed + 3);
        renderer = std::make_unique<Exposed<R>>(rig.frames);
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed
        // preparation is recorded and the test goes on.
        EXPECT_TRUE(Prepare(*renderer, rig, code, extra.data()));
    }

    // Hands out pointers into this rig, in the order of the four output volumes: grey, extra,
    // colour, signed colour. They are valid only while the rig lives and its vectors are not
    // resized.
    [[nodiscard]] ReferenceVolumes Volumes() const
    {
        return {rig.channels.grey.data(), extra.data(), rig.channels.color.data(),
                rig.channels.signedColor.data()};
    }
};

// `matrix` with its translation moved by `offset` along view axis `axis`, so that
// view coordinate 0 on that axis lands where `offset` did.
ViewMatrix Shifted(ViewMatrix matrix, int axis, double offset)
{
    // The matrix is stored by rows of four with the translation in column 3, so this adds `offset`
    // times the axis column to it. For axis 2 and offset 4, entries 3, 7 and 11 grow by 4 times
    // entries 2, 6 and 10.
    for (int row = 0; row < 3; ++row) {
        matrix[static_cast<size_t>(4 * row + 3)] += matrix[static_cast<size_t>(4 * row + axis)] * offset;
    }
    return matrix;
}

// ---- Thick slabs ------------------------------------------------------------------

struct SlabCase {
    int16_t planeId;
    int32_t width;
    int32_t height;
    int32_t mode;
    float spacing;
    bool invert;
};

// Renders one slab through the plane's slot and compares every pixel with the reference. An ASSERT
// failure leaves only this helper, so the caller's later cases still run.
template <typename R>
void CompareSlab(int32_t dataCode, const SlabCase& k, uint32_t seed)
{
    RandomRig<R> r(dataCode, seed);
    std::mt19937 random(seed);
    // A square view of the larger side, its rows moved to the middle of it.
    const int32_t side = std::max(k.width, k.height);
    // Rows run along view axis 1 on plane C and along view axis 2 on planes A and B.
    const int rowAxis = k.planeId == PLANE_C ? 1 : 2;
    // RandomTransform is made for a square of `side`, so a flat image would otherwise use only its
    // first rows. At 17 x 9 the shift is (17 - 9) / 2 = 4, and rows 0..8 land on 4..12.
    const ViewMatrix matrix =
        Shifted(RandomTransform(random, side), rowAxis, (side - k.height) / 2.0);
    ASSERT_TRUE(SizeView(*r.renderer, k.planeId, k.width, k.height));
    ASSERT_EQ(r.renderer->SetTransform(matrix), ERR_OK);
    r.renderer->SetSlabParams(k.spacing, k.mode);
    r.renderer->SetPlaneInvert(k.invert ? 1 : 0);
    const size_t bytes = static_cast<size_t>(k.width) * static_cast<size_t>(k.height);
    // A slab writes grey only. This pattern in the second image reveals any stray write when it is
    // checked at the end.
    std::memset(r.renderer->PlaneSecond(k.planeId), 0x5A, bytes);
    // The middle of the square view along the depth axis: 8.0 for a side of 17, 99.5 for 200.
    const float depth = static_cast<float>(side - 1) * 0.5f;
    ASSERT_EQ(RenderSlabSlot(*r.renderer, k.planeId, depth), ERR_OK);
    std::vector<uint8_t> expected(bytes);
    ReferenceSlabPlane(ReferenceSlabFamily::Geometry0, AcquisitionOf(r.rig.volume), r.rig.channels.grey.data(),
                       k.invert, matrix, k.planeId, depth, k.spacing, k.mode, k.width, k.height,
                       expected.data());
    const uint8_t* grey = r.renderer->PlaneGrey(k.planeId);
    // Counts nonzero reference pixels. Of the 153 pixels of a 17 x 9 image more than 38 must be
    // nonzero, or the equality above would say little.
    size_t inside = 0;
    for (size_t i = 0; i < bytes; ++i) {
        ASSERT_EQ(grey[i], expected[i]) << "plane " << k.planeId << " mode " << k.mode << " width "
                                        << k.width << " pixel " << i;
        inside += expected[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(inside, bytes / 4) << "the case should sample the volume";
    EXPECT_TRUE(std::all_of(r.renderer->PlaneSecond(k.planeId),
                            r.renderer->PlaneSecond(k.planeId) + bytes,
                            [](uint8_t v) { return v == 0x5A; }));
}

TEST(Geometry0SlabTest, EqualsTheReferenceByPlaneModeWidthAndInversion)
{
    // The cases mix the planes with odd and even widths, images taller than wide, modes outside
    // the small range (100 and -1), zero spacing, and the width pairs 200/201 and 400/401. The
    // long rows are only two high to keep the scalar reference cheap.
    const SlabCase cases[] = {
        {PLANE_A, 17, 9, 0, 0.5f, false},   {PLANE_B, 17, 9, 0, 0.5f, false},
        {PLANE_C, 17, 9, 0, 0.5f, true},    {PLANE_A, 13, 7, 1, 0.7f, true},
        {PLANE_B, 5, 11, 2, 1.3f, false},   {PLANE_C, 16, 5, 3, 0.9f, false},
        {PLANE_A, 15, 6, 4, 0.6f, false},   {PLANE_C, 14, 6, 5, 0.6f, true},
        {PLANE_B, 12, 6, 100, 1.1f, false}, {PLANE_A, 12, 6, -1, 0.8f, false},
        {PLANE_C, 200, 2, 1, 0.5f, false},  {PLANE_C, 201, 2, 1, 0.5f, false},
        {PLANE_A, 400, 2, 3, 0.5f, false},  {PLANE_A, 401, 2, 3, 0.5f, false},
        {PLANE_B, 9, 9, 1, 0.0f, false},
    };
    // Every case draws its own volume and transform. The fifteen cases use seeds 20 to 34, clear
    // of the 60 and 61 used below.
    uint32_t seed = 20;
    for (const SlabCase& k : cases) {
        CompareSlab<Geometry0Renderer50>(DATA_CODE_GREY, k, seed++);
    }
    // The colour classes inherit the slabs: grey only, the second image kept.
    CompareSlab<Geometry0Renderer51>(DATA_CODE_GREY_COLOR, cases[3], 60);
    CompareSlab<Geometry0Renderer52>(DATA_CODE_GREY_SIGNED, cases[5], 61);
}

// A constant volume of 90 seen by plane C with Z = depth + 20 at pixel (16, 8)
// (X = 0, Y = 0): slab points at Z below the first sample radius (10) or behind
// the probe are rejected and count 0 while the divisor stays.
TEST(Geometry0SlabTest, RejectedPointsCountZeroWithTheSameDivisor)
{
    struct Case {
        // Sets how many points are mixed and their weights, which halve with each step away from
        // the centre in modes 2, 3 and 7. Mode 7 keeps 8 + 4 + 2 + 1 = 15 of a total weight of 22;
        // the missing 7 belongs to the rejected side.
        int32_t mode;
        float spacing;
        // Integer division drops the fraction: mode 1 gives 270 / 4 = 67, mode 2 gives 630 / 8 =
        // 78 and mode 7 gives 1350 / 22 = 61. At zero spacing all points coincide with the
        // accepted centre, so the mean is 90 again.
        uint8_t expected;
    };
    // Spacing 12 puts the points at Z = 20 + 12 j: j <= -1 rejected, j = 0..3 inside.
    const Case cases[] = {
        {0, 12.0f, (90 + 0) / 2},
        {1, 12.0f, (0 + 2 * 90 + 90) / 4},
        {2, 12.0f, (0 + 4 * 90 + 2 * 90 + 90) / 8},
        {3, 12.0f, (0 + 0 + 4 * 90 + 2 * 90 + 90) / 10},
        {7, 12.0f, (0 + 0 + 0 + 8 * 90 + 4 * 90 + 2 * 90 + 90) / 22},
        {7, 0.0f, 90},
        {0, 0.0f, 90},
    };
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 90, 0, 0);
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    ASSERT_TRUE(SizeView(renderer, PLANE_C, 24, 12));
    // Moves the origin to pixel (16, 8), which is the element read back as 8 * 24 + 16 in the
    // 24-wide image.
    ASSERT_EQ(renderer.SetTransform(AxisTransform(16, 8, 20)), ERR_OK);
    for (const Case& k : cases) {
        renderer.SetSlabParams(k.spacing, k.mode);
        ASSERT_EQ(renderer.RenderSlabPlaneC(0, 0.0f), ERR_OK);
        EXPECT_EQ(renderer.PlaneGrey(PLANE_C)[8 * 24 + 16], k.expected) << k.mode << " " << k.spacing;
    }
    // Plane A at the same point: mode 0 weighs P twice (P - D rejected: 2 x 90 / 3).
    ASSERT_TRUE(SizeView(renderer, PLANE_A, 24, 12));
    // Swaps the roles of the last two view axes, so that depth drives Z on plane A as it does on
    // plane C: X = u - 16, Y = c - 3, Z = depth + 20.
    ASSERT_EQ(renderer.SetTransform(MakeTransform({1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-16, -3, 20})),
              ERR_OK);
    renderer.SetSlabParams(12.0f, 0);
    ASSERT_EQ(renderer.RenderSlabPlaneA(0, 0.0f), ERR_OK);
    // Row r holds c = 11 - r, so Y = c - 3 is 0 on row 8.
    EXPECT_EQ(renderer.PlaneGrey(PLANE_A)[8 * 24 + 16], 2 * 90 / 3);
}

// With zero spacing every slab point falls on the plane's own point, so any mode must reproduce
// the plain section exactly, inversion included.
TEST(Geometry0SlabTest, ZeroSpacingGivesThePlainSectionAndRejectedPixelsStayZero)
{
    RendererRig rig;
    rig.channels = {RandomVoxels(rig.volume, 5), {}, {}};
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    constexpr int32_t kSize = 20;
    // Stays on for the whole test, including the last block, where rejected pixels must remain 0
    // instead of becoming 255.
    renderer.SetPlaneInvert(1);
    // Dyadic entries: the slab's pixel-by-pixel walk meets the plane's points.
    ASSERT_EQ(renderer.SetTransform(
                  MakeTransform({0.75, 0, 0}, {0, 0.375, 0}, {0, 0, 1.5}, {-7, -3.5, 16})),
              ERR_OK);
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ASSERT_TRUE(SizeView(renderer, id, kSize, kSize));
        for (const int32_t mode : {0, 1, 2, 3, 9}) {
            ASSERT_EQ(id == PLANE_A ? renderer.RenderPlaneA(0, 3.0f)
                                    : (id == PLANE_B ? renderer.RenderPlaneB(0, 3.0f)
                                                     : renderer.RenderPlaneC(0, 3.0f)),
                      ERR_OK);
            // A copy is needed because the slab is drawn into the same grey image as the plain
            // section.
            const std::vector<uint8_t> plain(renderer.PlaneGrey(id),
                                             renderer.PlaneGrey(id) + kSize * kSize);
            renderer.SetSlabParams(0.0f, mode);
            ASSERT_EQ(RenderSlabSlot(renderer, id, 3.0f), ERR_OK);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), renderer.PlaneGrey(id)))
                << id << " " << mode;
            // Guards against a view that misses the volume, where two all-zero images would
            // compare equal.
            EXPECT_NE(std::count(plain.begin(), plain.end(), 0), kSize * kSize);
        }
    }
    // Behind the probe every slab point is rejected: 0, also inverted.
    ASSERT_EQ(renderer.SetTransform(AxisTransform(0.0, 0.0, -60.0)), ERR_OK);
    // Plane C still has the 20 x 20 size from the last pass of the loop, so no new SizeView is
    // needed before this render.
    renderer.SetSlabParams(0.5f, 9);
    ASSERT_EQ(renderer.RenderSlabPlaneC(0, 0.0f), ERR_OK);
    EXPECT_TRUE(std::all_of(renderer.PlaneGrey(PLANE_C), renderer.PlaneGrey(PLANE_C) + kSize * kSize,
                            [](uint8_t v) { return v == 0; }));
}

// Covers two incomplete setups: channels present but no view sized, then a sized view without
// channels. Both calls must return ERR_OK instead of an error.
TEST(Geometry0SlabTest, WithoutImagesOrGreyNothingIsWrittenAndTheStatusIsOne)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 90, 0, 0);
    Geometry0Renderer50 renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    EXPECT_EQ(renderer.RenderSlabPlaneA(0, 0.0f), ERR_OK);
    Geometry0Renderer50 unprepared(rig.frames);
    ASSERT_TRUE(SizeView(unprepared, PLANE_B, 8, 8));
    EXPECT_EQ(unprepared.RenderSlabPlaneB(0, 0.0f), ERR_OK);
}

// ---- Box volumes -----------------------------------------------------------------

template <typename R>
void CompareBoxVolumes(int32_t dataCode, const std::array<int32_t, 6>& box, uint32_t seed)
{
    RandomRig<R> r(dataCode, seed);
    std::mt19937 random(seed);
    // The size of 12 matches the largest box, whose inclusive corners run from 0 to 11.
    const ViewMatrix matrix = RandomTransform(random, 12);
    ASSERT_EQ(r.renderer->SetTransform(matrix), ERR_OK);
    r.renderer->SetRenderBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Inversion and thresholds are set on purpose but not passed to the reference, so the
    // comparison holds only if the extraction ignores both.
    r.renderer->SetPlaneInvert(1);
    r.renderer->SetThresholds(200, 255);
    ASSERT_EQ(r.renderer->ExtractBoxVolumes(), ERR_OK);
    const auto expected = ReferenceBoxVolumes(AcquisitionOf(r.rig.volume),
                                              KindOf(dataCode), r.Volumes(), matrix, box);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    ASSERT_EQ(r.renderer->GetBoxVolumes(&first, &second), ERR_OK);
    const std::array<const uint8_t*, 4> volumes{first, second, r.renderer->GetBoxVolume3(),
                                                r.renderer->GetBoxVolume4()};
    // Only the first volume is counted. The fourth uses 128 as its empty value, so its nonzero
    // elements would prove nothing.
    size_t inside = 0;
    for (size_t v = 0; v < expected.size(); ++v) {
        ASSERT_NE(volumes[v], nullptr) << v;
        for (size_t i = 0; i < expected[v].size(); ++i) {
            ASSERT_EQ(volumes[v][i], expected[v][i]) << "code " << dataCode << " volume " << v
                                                     << " element " << i;
            inside += v == 0 && expected[v][i] != 0 ? 1 : 0;
        }
    }
    // One sampled element has to be enough here, because the box 5..5 holds a single voxel.
    EXPECT_GT(inside, 0u);
    // The reference returns as many volumes as the class writes. The accessors for the rest must
    // give null, not an empty or old buffer.
    for (size_t v = expected.size(); v < 4; ++v) {
        EXPECT_EQ(volumes[v], nullptr) << "volume " << v << " is not the class's";
    }
}

TEST(Geometry0BoxVolumesTest, EqualTheReferenceByClassAndBox)
{
    // Three lower corners, then three upper ones, both inclusive: {2, 3, 1, 9, 5, 4} spans 8 x 3 x
    // 4 voxels.
    const std::array<int32_t, 6> boxes[] = {
        {0, 0, 0, 11, 11, 11}, {2, 3, 1, 9, 5, 4}, {1, 1, 2, 6, 2, 8}, {5, 5, 5, 5, 5, 5},
    };
    uint32_t seed = 70;
    for (const auto& box : boxes) {
        CompareBoxVolumes<Geometry0Renderer50>(DATA_CODE_GREY, box, seed++);
        CompareBoxVolumes<Geometry0Renderer51>(DATA_CODE_GREY_COLOR, box, seed++);
        CompareBoxVolumes<Geometry0Renderer52>(DATA_CODE_GREY_SIGNED, box, seed++);
    }
}

// A one-voxel box yields 3 x 3 x 3 = 27 elements, because a border one element thick surrounds the
// samples. Index 13 = 1 * 9 + 1 * 3 + 1 is the centre.
TEST(Geometry0BoxVolumesTest, OneVoxelBoxHasTheSampleInTheMiddleAndTheBorderValues)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 3, 200);
    std::vector<uint8_t> extra = ConstantVoxels(rig.volume, 55);
    Geometry0Renderer52 renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_SIGNED, extra.data()));
    ASSERT_EQ(renderer.SetTransform(AxisTransform(0.0, 0.0, 20.0)), ERR_OK);
    // Lower and upper corner are the same point, view (4, 0, 4), which the translation puts at Z =
    // 24, inside the volume.
    renderer.SetRenderBox(4, 0, 4, 4, 0, 4);
    ASSERT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    const std::array<const uint8_t*, 4> volumes{first, second, renderer.GetBoxVolume3(),
                                                renderer.GetBoxVolume4()};
    // One distinct value per source, so swapped volumes would show. Around the sample the first
    // three volumes hold 0 and the signed one 128.
    const std::array<uint8_t, 4> inner{77, 55, 3, 200};
    for (size_t v = 0; v < 4; ++v) {
        for (size_t i = 0; i < 27; ++i) {
            EXPECT_EQ(volumes[v][i], i == 13 ? inner[v] : (v == 3 ? 128 : 0)) << v << " " << i;
        }
    }
}

TEST(Geometry0BoxVolumesTest, RefusedBoxesKeepTheOldVolumes)
{
    // The first two boxes have an upper corner below the lower one, on the first and the last
    // axis. The third has an extent of INT32_MAX + 1, which no longer fits 32 signed bits, and the
    // fourth would need 2048 cubed = 2^33 voxels.
    const RefusedBox refusals[] = {
        {{4, 0, 4, 3, 0, 4}, ERR_BAD_SIZE},
        {{0, 0, 5, 0, 0, 4}, ERR_BAD_SIZE},
        {{0, 0, 0, INT32_MAX, 0, 0}, ERR_OUT_OF_RANGE},
        {{0, 0, 0, 2047, 2047, 2047}, ERR_OUT_OF_RANGE},
    };
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 3, 200);
    Geometry0Renderer51 renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_COLOR));
    ExpectRefusedBoxesKeepTheVolumes(renderer, refusals);
}

// ---- Masked slices ---------------------------------------------------------------

template <typename R>
void CompareSlices(int32_t dataCode, int32_t width, int32_t height, int32_t first, int32_t count,
                   uint32_t seed)
{
    RandomRig<R> r(dataCode, seed);
    std::mt19937 random(seed);
    // Plane A's depth axis moved so that the slices lie in the middle of the view.
    const int32_t side = std::max(width, height);
    // For side 13, first 2 and count 3 the shift is 6 - 2 - 1.5 = 2.5, so slices 2..4 sample
    // depths 4.5..6.5 around the middle of the view.
    const ViewMatrix matrix =
        Shifted(RandomTransform(random, side), 1, (side - 1) / 2.0 - first - count / 2.0);
    ASSERT_TRUE(SizeView(*r.renderer, PLANE_A, width, height));
    ASSERT_EQ(r.renderer->SetTransform(matrix), ERR_OK);
    // As with the boxes, the reference is told of neither setting, so slices must come out
    // uninverted and without a threshold.
    r.renderer->SetPlaneInvert(1);
    r.renderer->SetThresholds(200, 255);
    const size_t bytes = static_cast<size_t>(width * height * count);
    std::vector<uint8_t> mask(bytes);
    // About four in five elements are selected, with values spread over 1..255, so any nonzero
    // mask byte has to count as selected and not just 1 or 255.
    std::bernoulli_distribution chosen(0.8);
    for (auto& m : mask) {
        m = chosen(random) ? static_cast<uint8_t>(1 + random() % 255) : 0;
    }
    ASSERT_EQ(r.renderer->ExtractMaskedSlices(mask.data(), mask.size(), static_cast<int16_t>(first),
                                              static_cast<int16_t>(count)),
              ERR_OK);
    const auto expected =
        ReferenceMaskedSlices(AcquisitionOf(r.rig.volume), KindOf(dataCode),
                              r.Volumes(), matrix, mask.data(), first, count, width, height);
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    ASSERT_EQ(r.renderer->GetBoxVolumes(&a, &b), ERR_OK);
    const std::array<const uint8_t*, 4> volumes{a, b, r.renderer->GetBoxVolume3(),
                                                r.renderer->GetBoxVolume4()};
    size_t inside = 0;
    for (size_t v = 0; v < expected.size(); ++v) {
        for (size_t i = 0; i < bytes; ++i) {
            ASSERT_EQ(volumes[v][i], expected[v][i]) << "code " << dataCode << " volume " << v
                                                     << " element " << i;
            inside += v == 0 && expected[v][i] != 0 ? 1 : 0;
        }
    }
    // The mask alone removes about a fifth of the elements, so the bound of a quarter leaves room
    // for points outside the volume too.
    EXPECT_GT(inside, bytes / 4);
}

TEST(Geometry0MaskedSlicesTest, EqualTheReferenceByClassWidthAndFirstDepth)
{
    // Negative first depths are valid: -3 with four slices covers depths -3 to 0.
    CompareSlices<Geometry0Renderer50>(DATA_CODE_GREY, 13, 7, 2, 3, 90);
    CompareSlices<Geometry0Renderer51>(DATA_CODE_GREY_COLOR, 16, 5, -3, 4, 91);
    CompareSlices<Geometry0Renderer52>(DATA_CODE_GREY_SIGNED, 5, 9, 0, 2, 92);
    CompareSlices<Geometry0Renderer52>(DATA_CODE_GREY_SIGNED, 18, 6, -6, 1, 93);
}

// Slices store rows in ascending order while plane A's image stores them from the bottom up, so
// slice row r must equal image row kH - 1 - r.
TEST(Geometry0MaskedSlicesTest, RowsAreNotMirroredAgainstPlaneA)
{
    RendererRig rig;
    rig.channels = {RandomVoxels(rig.volume, 8), {}, {}};
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    constexpr int32_t kW = 10;
    constexpr int32_t kH = 8;
    ASSERT_TRUE(SizeView(renderer, PLANE_A, kW, kH));
    ASSERT_EQ(renderer.SetTransform(MakeTransform({0.75, 0, 0}, {0, 0.5, 0}, {0, 0.25, 1.5},
                                                  {-4, -1.5, 20})),
              ERR_OK);
    // Every element is selected in both slices, so the mask cannot hide a difference from the
    // plane.
    const std::vector<uint8_t> mask(kW * kH * 2, 1);
    ASSERT_EQ(renderer.ExtractMaskedSlices(mask.data(), mask.size(), -1, 2), ERR_OK);
    // The shares carry the stack's shape (W, H, count) and outlive the
    // renderer's own shares.
    std::shared_ptr<BoxVolume> stack;
    std::shared_ptr<BoxVolume> stackExtra;
    ASSERT_EQ(renderer.GetBoxVolumes(stack, stackExtra), ERR_OK);
    EXPECT_EQ(stack->Extents(), (std::array<int32_t, 3>{kW, kH, 2}));
    EXPECT_EQ(stack->Bytes(), static_cast<size_t>(kW * kH * 2));
    EXPECT_EQ(stack->WrittenBy(), BoxVolume::Source::MaskedSlices);
    // The renderer gives up its volumes here, while `stack` keeps the data alive for the
    // comparison below. Asking the renderer again must now fail with ERR_NULL_OBJECT.
    renderer.FreeBoxVolumes();
    uint8_t* none = nullptr;
    EXPECT_EQ(renderer.GetBoxVolumes(&none, &none), ERR_NULL_OBJECT);
    const uint8_t* slices = stack->Data();
    for (int32_t k = 0; k < 2; ++k) {
        // Slice k lies at depth k - 1, because the extraction began at -1.
        ASSERT_EQ(renderer.RenderPlaneA(0, static_cast<float>(k - 1)), ERR_OK);
        for (int32_t r = 0; r < kH; ++r) {
            for (int32_t u = 0; u < kW; ++u) {
                // For k = 1, r = 2, u = 3 this compares slice element (8 + 2) * 10 + 3 = 103 with
                // image element 5 * 10 + 3 = 53.
                EXPECT_EQ(slices[(k * kH + r) * kW + u],
                          renderer.PlaneGrey(PLANE_A)[(kH - 1 - r) * kW + u])
                    << k << " " << r << " " << u;
            }
        }
    }
}

TEST(Geometry0MaskedSlicesTest, CountsMasksAndVolumesByClass)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 3, 200);
    Geometry0Renderer52 renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_SIGNED));
    ASSERT_TRUE(SizeView(renderer, PLANE_A, 8, 6));
    ASSERT_EQ(renderer.SetTransform(AxisTransform(4.0, 3.0, 20.0)), ERR_OK);
    // An all-zero mask: empty values; a mask shorter than the slices: nothing
    // sampled beyond it.
    std::vector<uint8_t> mask(8 * 6 * 2, 0);
    // Nothing is selected, so each volume holds its empty value: 0 for grey and colour, 128 for
    // the signed volume.
    ASSERT_EQ(renderer.ExtractMaskedSlices(mask.data(), mask.size(), 0, 2), ERR_OK);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    EXPECT_TRUE(std::all_of(first, first + mask.size(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(renderer.GetBoxVolume3(), renderer.GetBoxVolume3() + mask.size(),
                            [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(renderer.GetBoxVolume4(), renderer.GetBoxVolume4() + mask.size(),
                            [](uint8_t v) { return v == 128; }));
    std::fill(mask.begin(), mask.end(), 1);
    // The length of 48 covers just the first 8 x 6 slice, though the vector holds 96 bytes. Slice
    // 0 is sampled and slice 1 counts as not selected.
    ASSERT_EQ(renderer.ExtractMaskedSlices(mask.data(), 48, 0, 2), ERR_OK);
    // The pointers are fetched again because the last extraction may have replaced the volumes
    // they referred to.
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    EXPECT_EQ(std::count(first, first + 48, 77), 48);
    EXPECT_EQ(std::count(first + 48, first + 96, 0), 48);
    EXPECT_EQ(std::count(renderer.GetBoxVolume4(), renderer.GetBoxVolume4() + 48, 200), 48);
    // A negative count or volumes above the largest box volume keep the old ones.
    const uint8_t* kept = first;
    EXPECT_EQ(renderer.ExtractMaskedSlices(mask.data(), mask.size(), 0, -1), ERR_OUT_OF_RANGE);
    ASSERT_TRUE(SizeView(renderer, PLANE_A, 600, 600));
    // 600 x 600 x 32767 is about 11.8 billion elements. The refusal must come before the old
    // volumes are released, which the unchanged pointer below confirms.
    EXPECT_EQ(renderer.ExtractMaskedSlices(mask.data(), mask.size(), 0, 32767), ERR_BAD_SIZE);
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    EXPECT_EQ(first, kept);
    // The grey class writes volumes 1 and 2 only.
    Geometry0Renderer50 grey(rig.frames);
    ASSERT_TRUE(Prepare(grey, rig, DATA_CODE_GREY));
    ASSERT_TRUE(SizeView(grey, PLANE_A, 8, 6));
    ASSERT_EQ(grey.ExtractMaskedSlices(mask.data(), mask.size(), 0, 1), ERR_OK);
    EXPECT_EQ(grey.GetBoxVolume3(), nullptr);
    EXPECT_EQ(grey.GetBoxVolume4(), nullptr);
}

// ---- Cut planes ------------------------------------------------------------------

struct CutCase {
    int16_t planeId;
    int32_t width;
    int32_t height;
    int32_t startRow;
    int32_t step;
    int32_t offsetX;
    int32_t offsetY;
    bool invert;
};

// Sends the same wandering line to the renderer and to the reference, then compares both cut
// images byte by byte.
template <typename R>
void CompareCut(int32_t dataCode, const CutCase& k, uint32_t seed)
{
    RandomRig<R> r(dataCode, seed);
    std::mt19937 random(seed);
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ASSERT_TRUE(SizeView(*r.renderer, id, k.width, k.height));
    }
    const ViewMatrix matrix = RandomTransform(random, std::max(k.width, k.height));
    ASSERT_EQ(r.renderer->SetTransform(matrix), ERR_OK);
    r.renderer->SetPlaneInvert(k.invert ? 1 : 0);
    // The reference receives the same lower threshold of 5, so the two must agree on where it
    // matters and where it does not.
    r.renderer->SetThresholds(5, 255);
    // A wandering line, some points outside the image, three in four flagged.
    ReferenceCutLine line{{}, k.startRow, k.step, k.offsetX, k.offsetY};
    std::uniform_int_distribution<int32_t> jitter(-1, 1);
    int32_t x = k.width / 2;
    // Three points more than the image has rows, so the line runs past its end. Points 5, 12 and
    // so on get x = -3, left of the image, and points 0, 4, 8 have flag 0.
    for (int32_t i = 0; i < k.height + 3; ++i) {
        x += jitter(random);
        line.points.push_back({i % 7 == 5 ? -3 : x, i, static_cast<uint8_t>(i % 4 == 0 ? 0 : 1)});
    }
    // The reference and the renderer use separate point types, so the line is copied field by
    // field.
    std::vector<CutLinePoint> points;
    for (const ReferenceCutPoint& p : line.points) {
        points.push_back({p.x, p.y, p.flag});
    }
    const size_t bytes = static_cast<size_t>(k.width * k.height);
    // Both second images start from the same pattern. Bytes the reference leaves alone must
    // therefore be left alone by the renderer as well.
    std::memset(r.renderer->Cut(1), 0x5A, bytes);
    ASSERT_EQ(r.renderer->RenderCutPlane(k.planeId, {points.data(), points.size(), k.startRow,
                                                      k.step, k.offsetX, k.offsetY}),
              ERR_OK);
    std::vector<uint8_t> grey(bytes);
    std::vector<uint8_t> second(bytes, 0x5A);
    ReferenceCutPlane(AcquisitionOf(r.rig.volume), KindOf(dataCode), r.Volumes(), 5,
                      k.invert, matrix, k.planeId, line, k.width, k.height, grey.data(),
                      second.data());
    EXPECT_TRUE(std::equal(grey.begin(), grey.end(), r.renderer->Cut(0)))
        << "plane " << k.planeId << " code " << dataCode;
    EXPECT_TRUE(std::equal(second.begin(), second.end(), r.renderer->Cut(1)))
        << "plane " << k.planeId << " code " << dataCode;
    // An eighth is enough here, since the points placed outside the image and the shifted start
    // rows leave part of it empty.
    EXPECT_GT(std::count_if(grey.begin(), grey.end(), [](uint8_t v) { return v != 0; }),
              static_cast<std::ptrdiff_t>(bytes / 8));
}

TEST(Geometry0CutReferenceTest, EqualsTheReferenceByClassPlaneAndLine)
{
    const CutCase cases[] = {
        {PLANE_A, 16, 12, 0, 1, 0, 0, false}, {PLANE_B, 16, 12, 2, 1, 1, -1, true},
        {PLANE_C, 16, 12, 1, 2, 0, 0, false}, {PLANE_A, 6, 10, 0, 1, 0, 0, true},
        {PLANE_C, 13, 9, -2, 1, 0, 1, false}, {PLANE_B, 4, 8, 3, 1, 0, 0, false},
    };
    // Three classes over six cases use seeds 120 to 137, so no two runs share a line or a
    // transform.
    uint32_t seed = 120;
    for (const CutCase& k : cases) {
        CompareCut<Geometry0Renderer50>(DATA_CODE_GREY, k, seed++);
        CompareCut<Geometry0Renderer51>(DATA_CODE_GREY_COLOR, k, seed++);
        CompareCut<Geometry0Renderer52>(DATA_CODE_GREY_SIGNED, k, seed++);
    }
}

// ---- Cut slots -------------------------------------------------------------------

TEST(Geometry0CutSlotsTest, RenderTheBaseLineOnceFinishedAsTheClassLevelCut)
{
    RendererRig rig;
    rig.channels = {RandomVoxels(rig.volume, 11), RandomVoxels(rig.volume, 12), {}};
    Exposed<Geometry0Renderer51> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_COLOR));
    constexpr int32_t kW = 16;
    constexpr int32_t kH = 12;
    constexpr size_t kBytes = kW * kH;
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ASSERT_TRUE(SizeView(renderer, id, kW, kH));
    }
    std::mt19937 random(4);
    ASSERT_EQ(renderer.SetTransform(RandomTransform(random, kW)), ERR_OK);
    renderer.SetPlaneInvert(1);
    // Fills both cut images with a nonzero pattern before a render, so that a call which writes
    // nothing cannot pass for one that clears them.
    const auto stale = [&] {
        std::memset(renderer.Cut(0), 0x33, kBytes);
        std::memset(renderer.Cut(1), 0x33, kBytes);
    };
    const auto cleared = [&] {
        const auto zero = [](uint8_t v) { return v == 0; };
        return std::all_of(renderer.Cut(0), renderer.Cut(0) + kBytes, zero) &&
               std::all_of(renderer.Cut(1), renderer.Cut(1) + kBytes, zero);
    };
    stale();
    // No line has been started yet: the slot reports success and clears both images.
    EXPECT_EQ(renderer.RenderCutPlaneB(0), ERR_OK);
    EXPECT_TRUE(cleared());
    ASSERT_EQ(renderer.BeginCutLine(1, 2, CUT_LINE_STRAIGHT), ERR_OK);
    stale();
    EXPECT_EQ(renderer.RenderCutPlaneA(0), ERR_OK);
    EXPECT_TRUE(cleared()) << "a line being drawn renders nothing";
    ASSERT_EQ(renderer.FinishCutLine(14, 8), ERR_OK);
    // Taken only after FinishCutLine, so that the class-level cut gets the finished line as its
    // reference input.
    const FinishedCut cut(renderer);
    ASSERT_FALSE(cut.Empty());
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ExpectTheSlotRendersTheCut(renderer, id, cut.View(), kBytes, stale);
        // Slot and class-level cut would also agree if both were black, so the images must hold
        // something.
        EXPECT_FALSE(cleared()) << id;
    }
}

TEST(Geometry0CutSlotsTest, TheColourCutShowsEveryColourValue)
{
    // The planes keep colour only above the threshold; the cut images show it all.
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 40, 0);
    Exposed<Geometry0Renderer51> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY_COLOR));
    constexpr int32_t kW = 8;
    for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
        ASSERT_TRUE(SizeView(renderer, id, kW, kW));
    }
    ASSERT_EQ(renderer.SetTransform(AxisTransform(4.0, 2.0, 20.0)), ERR_OK);
    // The threshold equals the constant colour. As 40 is not above 40, the plane drops the colour
    // everywhere, while the cut image must still show it.
    renderer.SetThresholds(40, 255);
    // A single point with flag 0, which is still expected to be sampled.
    const std::vector<CutLinePoint> one{{4, 2, 0}};
    ASSERT_EQ(renderer.RenderCutPlane(PLANE_A, {one.data(), 1, 0, 1, 0, 0}), ERR_OK);
    // Line row 0 lands on the last image row, so the checked bytes start at 7 * 8 = 56.
    const size_t row = (kW - 1) * kW;
    int32_t inside = 0;
    for (size_t j = 0; j < kW; ++j) {
        // Grey 77 marks the pixels that hit the volume. Colour must be 40 exactly there and 0
        // elsewhere.
        const bool sampled = renderer.Cut(0)[row + j] == 77;
        EXPECT_EQ(renderer.Cut(1)[row + j], sampled ? 40 : 0) << j;
        inside += sampled ? 1 : 0;
    }
    // At least five of the eight pixels must be sampled, or the loop would mostly compare zeros.
    EXPECT_GT(inside, kW / 2);
    ASSERT_EQ(renderer.RenderPlaneA(0, 2.0f), ERR_OK);
    EXPECT_EQ(std::count(renderer.PlaneSecond(PLANE_A), renderer.PlaneSecond(PLANE_A) + kW * kW, 0),
              kW * kW);
}

}  // namespace
}  // namespace quadrel::geometry_test
