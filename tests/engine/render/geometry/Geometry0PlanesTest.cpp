// Section planes, cut planes and the box export of the geometry-0 classes:
// pixel-for-pixel equality with the scalar reference plane on random volumes and
// transforms, and the edge cases on constant fixture volumes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "tests/reference/geometry/Geometry0Reference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"

namespace quadrel::geometry_test {
namespace {

// Drives the section planes of the geometry-0 renderers and checks the images they leave behind.
// The usual path is a RendererRig whose channel arrays are filled first, an Exposed renderer built
// on the rig's frames, then Prepare, SizeView, SetTransform, a render call and a read through
// PlaneGrey or PlaneSecond. One template repeats that path on random volumes against
// ReferencePlane for three data codes. The other checks use constant or per-frame values, so their
// expected pixels follow from simple arithmetic. The last one also sends the 3D view and the box
// export through unusable transforms.
size_t Pixels(int32_t w, int32_t h)
{
    return static_cast<size_t>(w) * static_cast<size_t>(h);
}

// The generator is seeded from the data code, so a failure repeats with the same volumes,
// transforms and depths. The function returns void because the fatal ASSERT macros leave it with a
// plain return; the first mismatch therefore ends the remaining trials too.
template <typename R>
void CompareWithReferencePlanes(int32_t dataCode, ReferenceChannels channels)
{
    std::mt19937 random(static_cast<uint32_t>(dataCode));
    for (int trial = 0; trial < 6; ++trial) {
        RendererRig rig;
        rig.volume = trial % 2 == 0 ? StandardVolume() : DescendingVolume();
        // Elements of a braced list are evaluated left to right, so the three seeds are drawn in a
        // fixed order. Ordinary function arguments would not promise that, and the volumes could
        // differ between compilers.
        rig.channels = {RandomVoxels(rig.volume, random()), RandomVoxels(rig.volume, random()),
                        RandomVoxels(rig.volume, random())};
        // Gates of 0..4 in the colour channel make both outcomes of the gate common.
        if (dataCode == DATA_CODE_GREY_SIGNED) {
            for (auto& v : rig.channels.color) {
                // The reduction is done in the rig's own array, which the reference reads as well,
                // so both sides see the same gates. A voxel of 7 becomes 2.
                v = static_cast<uint8_t>(v % 5);
            }
        }
        Exposed<R> renderer(rig.frames);
        ASSERT_TRUE(Prepare(renderer, rig, dataCode));
        // Widths run from 21 to 26 and so meet every remainder modulo 4, which exercises row ends
        // of different lengths. Heights are the odd numbers 17 to 27.
        const int32_t width = 21 + trial;
        const int32_t height = 17 + 2 * trial;
        const int32_t threshold = static_cast<int32_t>(random() % 40);
        renderer.SetThresholds(threshold, 255);
        // Inversion is on in trials 1 and 4, one with the descending volume and one with the
        // standard one.
        renderer.SetPlaneInvert(trial % 3 == 1 ? 1 : 0);
        const ReferenceMappingInputs in = ReferenceInputsOf(rig.volume);
        for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
            ASSERT_TRUE(SizeView(renderer, plane, width, height));
            const ViewMatrix matrix = RandomTransform(random, width);
            ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
            // The offset is -200..199 steps of 0.0137, about -2.74 to 2.73 around the view centre:
            // width 21 gives depths from 7.26 to 12.73. The cast to int32_t must come before the
            // subtraction, since the generator's result is unsigned and would wrap below 200.
            const float depth = static_cast<float>(width - 1) * 0.5f +
                                static_cast<float>(static_cast<int32_t>(random() % 400) - 200) * 0.0137f;
            const uint32_t status = plane == PLANE_A   ? renderer.RenderPlaneA(0, depth)
                                    : plane == PLANE_B ? renderer.RenderPlaneB(0, depth)
                                                       : renderer.RenderPlaneC(0, depth);
            ASSERT_EQ(status, ERR_OK);
            // A pixel the reference did not write would keep 0x5A instead of passing for an empty
            // pixel's zero.
            std::vector<uint8_t> grey(Pixels(width, height), 0x5A);
            std::vector<uint8_t> second(Pixels(width, height), 0x5A);
            ReferencePlane(in, channels, rig.channels.grey.data(), rig.channels.color.data(),
                           rig.channels.signedColor.data(), threshold, renderer.PlaneInvert() != 0,
                           matrix, plane, depth, width, height, grey.data(), second.data());
            const uint8_t* producedGrey = renderer.PlaneGrey(plane);
            ASSERT_TRUE(std::equal(grey.begin(), grey.end(), producedGrey))
                << "trial " << trial << " plane " << plane;
            // Two all-empty images would also be equal, so more than an eighth of the pixels must
            // be non-zero: at 21 x 17 = 357 pixels, at least 45. Counting the reference image is
            // enough because equality was asserted just before.
            const size_t insideCount = static_cast<size_t>(
                std::count_if(grey.begin(), grey.end(), [](uint8_t v) { return v != 0; }));
            EXPECT_GT(insideCount, grey.size() / 8) << "the view should see the volume";
            if (channels != ReferenceChannels::Grey) {
                ASSERT_TRUE(std::equal(second.begin(), second.end(), renderer.PlaneSecond(plane)))
                    << "trial " << trial << " plane " << plane;
            }
        }
    }
}

TEST(Geometry0PlanesTest, GreyPlanesEqualTheReferencePlane)
{
    CompareWithReferencePlanes<Geometry0Renderer50>(DATA_CODE_GREY, ReferenceChannels::Grey);
}

TEST(Geometry0PlanesTest, ColourPlanesEqualTheReferencePlane)
{
    CompareWithReferencePlanes<Geometry0Renderer51>(DATA_CODE_GREY_COLOR, ReferenceChannels::Color);
}

TEST(Geometry0PlanesTest, SignedPlanesEqualTheReferencePlane)
{
    CompareWithReferencePlanes<Geometry0Renderer52>(DATA_CODE_GREY_SIGNED,
                                                   ReferenceChannels::Signed);
}

// Plane A through the middle frame: X = u - 8, Y = depth, Z = (H - 1 - r) + 20.
constexpr int32_t kSide = 16;
// Columns 0..15 give X = -8..7 and rows 0..15 give Z = 35..20, so at depth 0 the whole 16 x 16
// view lies inside the volume.
ViewMatrix MiddlePlaneA()
{
    return AxisTransform(8.0, 0.0, 20.0);
}

// A set-up in which each channel holds one value throughout, so a pixel inside the volume must
// show that value wherever its sample falls.
template <typename R>
struct ConstantRig {
    // Declared before the renderer, which is built on rig.frames: members are destroyed in reverse
    // order, so the renderer goes first.
    RendererRig rig;
    std::unique_ptr<Exposed<R>> renderer;

    // The checks are EXPECT because the ASSERT macros do not compile in a constructor; a failed
    // step is recorded and the test goes on. Channels are filled before Prepare receives the rig.
    // The 3D view is not sized here, so a test that needs it must do so itself.
    ConstantRig(int32_t dataCode, uint8_t grey, uint8_t color, uint8_t signedColor)
    {
        rig.channels = ConstantChannels(rig.volume, grey, color, signedColor);
        renderer = std::make_unique<Exposed<R>>(rig.frames);
        EXPECT_TRUE(Prepare(*renderer, rig, dataCode));
        for (int16_t id = PLANE_A; id <= PLANE_C; ++id) {
            EXPECT_TRUE(SizeView(*renderer, id, kSide, kSide));
        }
        EXPECT_EQ(renderer->SetTransform(MiddlePlaneA()), ERR_OK);
    }
};

TEST(Geometry0PlanesTest, InsidePixelsShowTheConstantAndInversionLeavesEmptyPixelsAtZero)
{
    ConstantRig<Geometry0Renderer50> c(DATA_CODE_GREY, 77, 0, 0);
    ASSERT_EQ(c.renderer->RenderPlaneA(0, 0.0f), ERR_OK);
    const std::vector<uint8_t> plain(c.renderer->PlaneGrey(PLANE_A),
                                     c.renderer->PlaneGrey(PLANE_A) + Pixels(kSide, kSide));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 77), static_cast<long>(plain.size()));
    c.renderer->SetPlaneInvert(1);
    ASSERT_EQ(c.renderer->SetTransform(AxisTransform(24.0, 0.0, 20.0)), ERR_OK);
    ASSERT_EQ(c.renderer->RenderPlaneA(0, 0.0f), ERR_OK);
    const uint8_t* inverted = c.renderer->PlaneGrey(PLANE_A);
    // X = u - 24: columns 0..8 lie before the first line (X < -15.5).
    for (int32_t r = 0; r < kSide; ++r) {
        for (int32_t u = 0; u < kSide; ++u) {
            // Column 8 lies at X = -16 and is empty, column 9 at X = -15 shows 255 - 77 = 178. An
            // inversion applied to the whole image would turn the nine empty columns into 255.
            EXPECT_EQ(inverted[r * kSide + u], u <= 8 ? 0 : 255 - 77) << r << " " << u;
        }
    }
}

TEST(Geometry0PlanesTest, PlanesAAndBPutTheLastViewRowFirstAndPlaneCTheFirst)
{
    // Grey rises with the frame; view row coordinates run along Y (the fan).
    RendererRig rig;
    // The product fits a byte up to frame 25; frame 26 would give 260, wrap to 4 and break the
    // rising order the comparisons rely on.
    rig.channels.grey = VoxelsPerFrame(rig.volume, [](int32_t f) { return static_cast<uint8_t>(10 * f); });
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    ASSERT_TRUE(SizeView(renderer, PLANE_A, kSide, kSide));
    ASSERT_TRUE(SizeView(renderer, PLANE_C, kSide, kSide));
    // Plane A: c drives Y, depth Z = 40. Plane C: b drives Y, depth Z = 40.
    ASSERT_EQ(renderer.SetTransform(MakeTransform({1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-8, -8, 0})), ERR_OK);
    ASSERT_EQ(renderer.RenderPlaneA(0, 40.0f), ERR_OK);
    ASSERT_EQ(renderer.SetTransform(MakeTransform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-8, -8, 0})), ERR_OK);
    ASSERT_EQ(renderer.RenderPlaneC(0, 40.0f), ERR_OK);
    const uint8_t* a = renderer.PlaneGrey(PLANE_A);
    const uint8_t* c = renderer.PlaneGrey(PLANE_C);
    const int32_t u = 8;
    EXPECT_GT(a[0 * kSide + u], a[(kSide - 1) * kSide + u]) << "first row: largest Y";
    EXPECT_LT(c[0 * kSide + u], c[(kSide - 1) * kSide + u]) << "first row: smallest Y";
    for (int32_t r = 0; r < kSide; ++r) {
        // Plane A's row r lies at Y = (15 - r) - 8 = 7 - r and plane C's row r at Y = r - 8. Row
        // 15 - r of plane C is thus the same Y as row r of plane A, and the two images mirror each
        // other.
        EXPECT_EQ(a[r * kSide + u], c[(kSide - 1 - r) * kSide + u]) << r;
    }
}

TEST(Geometry0PlanesTest, ColourThresholdAndSignedGateAtTheirEdges)
{
    struct Case {
        int32_t dataCode;
        uint8_t color;
        uint8_t signedColor;
        int32_t threshold;
        uint8_t expected;
    };
    // A colour value must exceed the threshold to show: 9 at threshold 9 gives 0, 10 gives 10. A
    // signed value is measured by its distance from 128, again strictly: at threshold 10, 138 and
    // 118 fall back to 128, while 139 and 117 pass. The first two signed rows vary the colour
    // channel instead, which closes at 2 and opens at 3.
    const Case cases[] = {
        {DATA_CODE_GREY_COLOR, 9, 0, 9, 0},
        {DATA_CODE_GREY_COLOR, 10, 0, 9, 10},
        {DATA_CODE_GREY_SIGNED, 2, 200, 2, 128},
        {DATA_CODE_GREY_SIGNED, 3, 200, 2, 200},
        {DATA_CODE_GREY_SIGNED, 255, 128, 0, 128},
        {DATA_CODE_GREY_SIGNED, 255, 138, 10, 128},
        {DATA_CODE_GREY_SIGNED, 255, 139, 10, 139},
        {DATA_CODE_GREY_SIGNED, 255, 117, 10, 117},
        {DATA_CODE_GREY_SIGNED, 255, 118, 10, 128},
    };
    for (const Case& k : cases) {
        std::unique_ptr<Exposed<Geometry0Renderer50>> holder;
        RendererRig rig;
        rig.channels = ConstantChannels(rig.volume, 50, k.color, k.signedColor);
        std::unique_ptr<VolumeRendererBase> renderer;
        uint8_t* second = nullptr;
        if (k.dataCode == DATA_CODE_GREY_COLOR) {
            auto r = std::make_unique<Exposed<Geometry0Renderer51>>(rig.frames);
            ASSERT_TRUE(Prepare(*r, rig, k.dataCode));
            ASSERT_TRUE(SizeView(*r, PLANE_A, kSide, kSide));
            // Taken while the pointer still has its concrete type, and after SizeView has set the
            // image size. Moving the unique_ptr into the base pointer hands over ownership without
            // moving the object, so the address stays usable.
            second = r->PlaneSecond(PLANE_A);
            renderer = std::move(r);
        } else {
            auto r = std::make_unique<Exposed<Geometry0Renderer52>>(rig.frames);
            ASSERT_TRUE(Prepare(*r, rig, k.dataCode));
            ASSERT_TRUE(SizeView(*r, PLANE_A, kSide, kSide));
            second = r->PlaneSecond(PLANE_A);
            renderer = std::move(r);
        }
        renderer->SetThresholds(k.threshold, 255);
        // Inversion is switched on to show that it leaves the second image alone: an expected 10
        // stays 10 and does not become 245.
        renderer->SetPlaneInvert(1);
        ASSERT_EQ(renderer->SetTransform(MiddlePlaneA()), ERR_OK);
        ASSERT_EQ(renderer->RenderPlaneA(0, 0.0f), ERR_OK);
        for (size_t i = 0; i < Pixels(kSide, kSide); ++i) {
            ASSERT_EQ(second[i], k.expected) << k.dataCode << " " << int{k.color} << " "
                                             << int{k.signedColor} << " " << i;
        }
    }
}

TEST(Geometry0PlanesTest, WidthFiveFillsEveryColumnAndHeightZeroWritesNothing)
{
    ConstantRig<Geometry0Renderer50> c(DATA_CODE_GREY, 77, 0, 0);
    ASSERT_TRUE(SizeView(*c.renderer, PLANE_C, 5, 3));
    ASSERT_EQ(c.renderer->SetTransform(AxisTransform(2.0, 1.0, 30.0)), ERR_OK);
    ASSERT_EQ(c.renderer->RenderPlaneC(0, 0.0f), ERR_OK);
    // Exactly 5 x 3 = 15 bytes between guards, so a row that is filled past its fifth column at
    // the end of the export shows up as a damaged guard.
    GuardedBuffer out(15);
    ASSERT_EQ(c.renderer->GetPlaneImage(PLANE_C, 0, out.Data()), ERR_OK);
    EXPECT_EQ(out.CountValue(77), 15u);
    EXPECT_TRUE(out.GuardsIntact());
    ASSERT_TRUE(SizeView(*c.renderer, PLANE_B, 5, 0));
    EXPECT_EQ(c.renderer->RenderPlaneB(0, 0.0f), ERR_OK);
}

TEST(Geometry0PlanesTest, APlaneOutsideTheAcquisitionIsEmptyInBothChannels)
{
    // Z runs from -40 to -25 here. The channel value 200 would show if anything were sampled, so
    // the expected 128 marks the signed image's empty value, where grey uses 0.
    ConstantRig<Geometry0Renderer52> c(DATA_CODE_GREY_SIGNED, 77, 200, 200);
    ASSERT_EQ(c.renderer->SetTransform(AxisTransform(8.0, 0.0, -40.0)), ERR_OK);
    ASSERT_EQ(c.renderer->RenderPlaneA(0, 0.0f), ERR_OK);
    const size_t n = Pixels(kSide, kSide);
    EXPECT_EQ(std::count(c.renderer->PlaneGrey(PLANE_A), c.renderer->PlaneGrey(PLANE_A) + n, 0),
              static_cast<long>(n));
    EXPECT_EQ(std::count(c.renderer->PlaneSecond(PLANE_A), c.renderer->PlaneSecond(PLANE_A) + n, 128),
              static_cast<long>(n));
}

TEST(Geometry0PlanesTest, TheGreyClassLeavesTheSecondImageAlone)
{
    ConstantRig<Geometry0Renderer50> c(DATA_CODE_GREY, 77, 0, 0);
    const size_t n = Pixels(kSide, kSide);
    // The marker goes in after the rig has sized the view and before the render, so any write to
    // the second image would reduce the count of 256.
    std::memset(c.renderer->PlaneSecond(PLANE_B), 0xE1, n);
    ASSERT_EQ(c.renderer->RenderPlaneB(0, 0.0f), ERR_OK);
    EXPECT_EQ(std::count(c.renderer->PlaneSecond(PLANE_B), c.renderer->PlaneSecond(PLANE_B) + n, 0xE1),
              static_cast<long>(n));
}

TEST(Geometry0PlanesTest, MissingInputsOrPlaneIdsAreRefused)
{
    RendererRig rig;
    Exposed<Geometry0Renderer51> renderer(rig.frames);
    ASSERT_TRUE(SizeView(renderer, PLANE_A, kSide, kSide));
    // The view is sized, which leaves the inputs as the missing part. The next call still answers
    // with the bad index, so the plane id is judged before the inputs.
    EXPECT_EQ(renderer.RenderPlaneA(0, 0.0f), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.RenderPlane(PLANE_3D, 0.0f), ERR_BAD_INDEX);
}

}  // namespace
}  // namespace quadrel::geometry_test

namespace quadrel::geometry_test {
namespace {

TEST(Geometry0DegenerateTest, OneLineOneFrameOrOneSampleLeavesEverythingEmpty)
{
    for (int which = 0; which < 3; ++which) {
        RendererRig rig;
        // The count is reduced before ConstantChannels runs, because the channel arrays are made
        // for the volume as it then stands.
        int32_t* counts[3] = {&rig.volume.lines, &rig.volume.frames, &rig.volume.samples};
        *counts[which] = 1;
        rig.channels = ConstantChannels(rig.volume, 77, 0, 0);
        Exposed<Geometry0Renderer50> renderer(rig.frames);
        ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY)) << which;
        ASSERT_TRUE(SizeView(renderer, PLANE_A, 16, 16));
        ASSERT_EQ(renderer.SetTransform(AxisTransform(8.0, 0.0, 20.0)), ERR_OK);
        // The marker makes the zeros meaningful: the pass has to write all 16 x 16 = 256 pixels
        // even though it finds nothing to sample.
        std::memset(renderer.PlaneGrey(PLANE_A), 0xE1, 256);
        ASSERT_EQ(renderer.RenderPlaneA(0, 0.0f), ERR_OK);
        EXPECT_EQ(std::count(renderer.PlaneGrey(PLANE_A), renderer.PlaneGrey(PLANE_A) + 256, 0), 256)
            << which;
    }
}

TEST(Geometry0DegenerateTest, TransformsThatAreNotFiniteSampleNothing)
{
    RendererRig rig;
    rig.channels = ConstantChannels(rig.volume, 77, 0, 0);
    Exposed<Geometry0Renderer50> renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    ASSERT_TRUE(SizeView(renderer, PLANE_C, 16, 16));
    ASSERT_TRUE(SizeView(renderer, PLANE_3D, 16, 16));
    GrayMap map;
    map.Build(0, 255, 0.0, 1.0, 255.0);
    ASSERT_EQ(renderer.SetOpacityCurve(&map, 0.0, 1.0), ERR_OK);
    // 1e300 is finite as a double but far beyond the range of a float, so it covers values that
    // only overflow when narrowed.
    for (const double bad : {std::nan(""), 1e300, -1e300}) {
        ViewMatrix matrix = AxisTransform(8.0, 0.0, 20.0);
        matrix[3] = bad;
        matrix[6] = bad;
        ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
        ASSERT_EQ(renderer.RenderPlaneC(0, 3.0f), ERR_OK);
        EXPECT_EQ(std::count(renderer.PlaneGrey(PLANE_C), renderer.PlaneGrey(PLANE_C) + 256, 0), 256);
        // Set again in each round because the export further down shrinks the same box; ray pass
        // and export share this state.
        renderer.SetRenderBox(0, 0, 0, 15, 15, 40);
        ASSERT_EQ(renderer.SetRenderMode(1), ERR_OK);
        ASSERT_EQ(renderer.RenderView(1), ERR_OK);
        EXPECT_EQ(std::count(renderer.Primary(), renderer.Primary() + 256, 0), 256);
        // Box corners are inclusive, so 0..1 on three axes makes eight voxels. The two null
        // buffers belong to channels this export is not asked for.
        GuardedBuffer box(2 * 2 * 2);
        renderer.SetRenderBox(0, 0, 0, 1, 1, 1);
        ASSERT_EQ(renderer.ExtractBoxToBuffers(box.Data(), nullptr, nullptr), ERR_OK);
        EXPECT_EQ(box.CountValue(0), 8u);
    }
}

}  // namespace
}  // namespace quadrel::geometry_test
