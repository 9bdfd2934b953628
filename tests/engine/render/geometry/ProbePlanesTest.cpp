// Section planes and box export of the geometry 1-4 families: pixel-for-pixel
// equality with the scalar reference plane on random volumes and transforms,
// every pixel written once at widths 4n to 4n + 3, the family's invert rule, and
// the second image left alone by data code 50.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer51.h"
#include "engine/render/geometry/Geometry23Renderer52.h"
#include "tests/reference/geometry/ProbeReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace quadrel::geometry_test {
namespace {

// Fills both rendered images before each call. The expected grey image starts at 0x5A instead, so
// a grey pixel that neither side writes still shows up as a mismatch, while the expected second
// image starts at this same value, so bytes left alone on both sides compare equal.
constexpr uint8_t kCanary = 0xC7;

// Any id other than PLANE_A and PLANE_B falls through to plane C, so callers must pass one of the
// three section planes.
uint32_t RenderPlane(VolumeRendererBase& renderer, int16_t plane, float depth)
{
    return plane == PLANE_A   ? renderer.RenderPlaneA(0, depth)
           : plane == PLANE_B ? renderer.RenderPlaneB(0, depth)
                              : renderer.RenderPlaneC(0, depth);
}

// Runs four trials, each on a fresh rig and renderer, and draws planes A, B and C with a new
// transform and depth per plane. The same matrix, depth and threshold go to the scalar reference,
// and both images must match byte for byte.
template <typename R>
void CompareWithReferencePlanes(int32_t geometry, int32_t dataCode, ReferenceChannels channels,
                                bool invertApplies)
{
    SCOPED_TRACE(geometry);
    // The seed depends only on geometry and data code, so a failing trial repeats on the next run.
    // All later draws share this generator: adding or removing one changes every volume and
    // transform after it.
    std::mt19937 random(static_cast<uint32_t>(geometry * 100 + dataCode));
    for (int trial = 0; trial < 4; ++trial) {
        ProbeRig rig;
        Exposed<R> renderer(rig.frames);
        ASSERT_TRUE(PrepareRandomProbe(renderer, rig, geometry, dataCode, random));
        // Widths 4n, 4n + 1, 4n + 2 and 4n + 3.
        const int32_t width = 20 + trial;
        // The height grows with the width: 20x15, 21x18, 22x21 and 23x24.
        const int32_t height = 15 + 3 * trial;
        const auto threshold = static_cast<int32_t>(random() % 40);
        renderer.SetThresholds(threshold, 255);
        // Invert is on in trials 1 and 3, so it is paired with the odd widths 21 and 23.
        const bool invertFlag = trial % 2 == 1;
        renderer.SetPlaneInvert(invertFlag ? 1 : 0);
        const ProbeReferenceInputs in = ProbeInputsOf(rig.volume);
        const auto pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
            ASSERT_TRUE(SizeView(renderer, plane, width, height));
            // The fill follows SizeView and fetches the pointers anew for each plane, so it covers
            // exactly the image size just set.
            std::memset(renderer.PlaneGrey(plane), kCanary, pixels);
            std::memset(renderer.PlaneSecond(plane), kCanary, pixels);
            const ViewMatrix matrix = RandomProbeTransform(random, width, rig.volume);
            ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
            // The depth lies around the middle of the width, from 3.1 below to about 3.07 above:
            // width 20 gives 6.4 to 12.57. The cast to signed comes before the subtraction because
            // the generator returns unsigned values, and a draw under 100 would otherwise wrap to
            // a huge number.
            const float depth = static_cast<float>(width - 1) * 0.5f +
                                static_cast<float>(static_cast<int32_t>(random() % 200) - 100) * 0.031f;
            ASSERT_EQ(RenderPlane(renderer, plane, depth), ERR_OK);
            std::vector<uint8_t> grey(pixels, 0x5A);
            std::vector<uint8_t> second(pixels, kCanary);
            // The renderer always receives the raw invert flag, but the reference inverts only
            // where invertApplies holds. A family that should ignore the flag therefore fails here
            // if it acts on it.
            ReferencePlaneWith(
                [&in](float x, float y, float z) { return ReferenceProbeMap(in, x, y, z); },
                in.sampleCount, in.frameStride, channels, rig.channels.grey.data(),
                rig.channels.color.data(), rig.channels.signedColor.data(), threshold,
                invertFlag && invertApplies, matrix, plane, depth, width, height, grey.data(),
                second.data());
            ASSERT_TRUE(std::equal(grey.begin(), grey.end(), renderer.PlaneGrey(plane)))
                << "trial " << trial << " plane " << plane;
            // Code 50 leaves the second image alone: it still holds the canary.
            ASSERT_TRUE(std::equal(second.begin(), second.end(), renderer.PlaneSecond(plane)))
                << "trial " << trial << " plane " << plane;
            // Guards against two empty images agreeing. A 20x15 plane needs more than 75 non-zero
            // pixels. With the flag set every pixel counts, so the share of visible volume is
            // measured in trials 0 and 2.
            const auto inside = static_cast<size_t>(std::count_if(
                grey.begin(), grey.end(), [invertFlag](uint8_t v) { return v != 0 || invertFlag; }));
            EXPECT_GT(inside, pixels / 4) << "the view should see the volume, plane " << plane;
        }
    }
}

TEST(Geometry14Planes, EqualTheReferencePlane)
{
    for (const int32_t geometry : {1, 4}) {
        CompareWithReferencePlanes<Geometry14Renderer50>(geometry, DATA_CODE_GREY,
                                                         ReferenceChannels::Grey, true);
        CompareWithReferencePlanes<Geometry14Renderer51>(geometry, DATA_CODE_GREY_COLOR,
                                                         ReferenceChannels::Color, true);
        CompareWithReferencePlanes<Geometry14Renderer52>(geometry, DATA_CODE_GREY_SIGNED,
                                                         ReferenceChannels::Signed, true);
    }
}

TEST(Geometry23Planes, EqualTheReferencePlaneAndIgnoreInvert)
{
    for (const int32_t geometry : {2, 3}) {
        CompareWithReferencePlanes<Geometry23Renderer50>(geometry, DATA_CODE_GREY,
                                                         ReferenceChannels::Grey, false);
        CompareWithReferencePlanes<Geometry23Renderer51>(geometry, DATA_CODE_GREY_COLOR,
                                                         ReferenceChannels::Color, false);
        CompareWithReferencePlanes<Geometry23Renderer52>(geometry, DATA_CODE_GREY_SIGNED,
                                                         ReferenceChannels::Signed, false);
    }
}

// A depth ramp (voxel = 16 x sample) makes each pixel on the probe axis equal its
// 12.4 depth position: plane A's columns walk the axis half a sample apart, so
// column u shows 8 u, inverted by the geometry-1/4 family only.
template <typename R>
void CheckDepthRamp(int32_t geometry, bool invertApplies)
{
    SCOPED_TRACE(geometry);
    for (const int32_t invert : {0, 1}) {
        ProbeRig rig;
        rig.volume = StandardProbeVolume(geometry);
        // Sixteen samples keep the ramp within a byte, its top value being 16 x 15 = 240. The
        // count must be set before VoxelBytes sizes the buffer, and i % 16 is the sample index
        // because the samples of a line are adjacent.
        rig.volume.samples = 16;
        rig.channels.grey.resize(rig.volume.VoxelBytes());
        for (size_t i = 0; i < rig.channels.grey.size(); ++i) {
            rig.channels.grey[i] = static_cast<uint8_t>(16 * (i % 16));
        }
        Exposed<R> renderer(rig.frames);
        ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
        renderer.SetPlaneInvert(invert);
        // Column 29 sits at sample 14.5 and shows 232. Column 30 would land on sample 15, the last
        // one, which the mapping treats as outside because it has no next sample to blend with.
        const int32_t width = 30;
        ASSERT_TRUE(SizeView(renderer, PLANE_A, width, 1));
        // Column 0 must lie at depth zero. Geometry 1 measures depth from beyond both radii, the
        // others from the line radius alone.
        const double start = geometry == 1 ? rig.volume.frameRadius + rig.volume.lineRadius
                                           : rig.volume.lineRadius;
        ASSERT_EQ(renderer.SetTransform(
                      MakeTransform({0, 0, 0.5}, {0, 1, 0}, {1, 0, 0}, {0, 0, start})),
                  ERR_OK);
        ASSERT_EQ(renderer.RenderPlaneA(0, 0.0f), ERR_OK);
        const uint8_t* row = renderer.PlaneGrey(PLANE_A);
        for (int32_t u = 0; u < width; ++u) {
            const int32_t depth = 8 * u;
            // Column 3 lies at sample 1.5, halfway between 16 and 32, and shows 24, or 255 - 24 =
            // 231 when inverted.
            EXPECT_EQ(row[u], invert != 0 && invertApplies ? 255 - depth : depth) << "column " << u;
        }
    }
}

TEST(ProbePlanes, DepthRampGivesTheDepthPosition)
{
    CheckDepthRamp<Geometry14Renderer50>(1, true);
    CheckDepthRamp<Geometry23Renderer50>(2, false);
    CheckDepthRamp<Geometry23Renderer50>(3, false);
}

// Without inputs the 3D views answer 1108, the grey channel of the two-channel
// classes too; so does a plane, and another plane id 1109.
template <typename R>
void CheckMissingObjects(int32_t geometry)
{
    SCOPED_TRACE(geometry);
    ProbeRig rig;
    rig.volume = StandardProbeVolume(geometry);
    // Every class gets a header with the grey code here, the two-channel ones included, and
    // InitGeometry must still accept it.
    rig.header = rig.volume.Header(DATA_CODE_GREY);
    rig.lineTable = rig.volume.LineTable();
    rig.frameTable = rig.volume.FrameTable();
    R renderer(rig.frames);
    ASSERT_EQ(renderer.InitGeometry(rig.header.data(), rig.lineTable.data(), rig.lineTable.size(),
                                    rig.frameTable.data(), rig.frameTable.size(), rig.volume.dims,
                                    rig.volume.dims, rig.volume.dims),
              ERR_OK);
    // Geometry and view sizes are set up first, so the missing inputs are what the errors below
    // report.
    ASSERT_TRUE(SizeView(renderer, PLANE_B, 8, 8));
    ASSERT_TRUE(SizeView(renderer, PLANE_3D, 8, 8));
    // The branch is compiled only for classes derived from GreyChannelRenderer. It ends by
    // selecting the composite mode, so the RenderView call below is tested in that mode for them.
    if constexpr (std::is_base_of_v<GreyChannelRenderer, R>) {
        EXPECT_EQ(renderer.RenderGreyChannel(1), ERR_NULL_OBJECT);
        ASSERT_EQ(renderer.SetRenderMode(RENDER_MODE_COLOR_COMPOSITE), ERR_OK);
    }
    EXPECT_EQ(renderer.RenderView(1), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.RenderPlaneB(0, 0.0f), ERR_NULL_OBJECT);
    // The inputs are still missing at this point, so getting ERR_BAD_INDEX also shows that the
    // plane id is checked before them.
    EXPECT_EQ(renderer.RenderPlane(73, 0.0f), ERR_BAD_INDEX);
}

TEST(ProbePlanes, MissingObjectsAndBadIds)
{
    // Each of the six classes runs once, and the geometries are spread so that all four codes
    // occur.
    CheckMissingObjects<Geometry14Renderer50>(1);
    CheckMissingObjects<Geometry14Renderer51>(4);
    CheckMissingObjects<Geometry14Renderer52>(1);
    CheckMissingObjects<Geometry23Renderer50>(2);
    CheckMissingObjects<Geometry23Renderer51>(3);
    CheckMissingObjects<Geometry23Renderer52>(2);
}

}  // namespace
}  // namespace quadrel::geometry_test
