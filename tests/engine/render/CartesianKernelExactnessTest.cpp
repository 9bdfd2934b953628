// The production ray caster against the scalar reference, pixel for pixel on
// both 3D images (after the preview fill), on seeded random scenes: small volumes
// of odd sizes (extents of 2 included), random rotations, scales and shifts with
// rays that leave the volume, random boxes (inverted and off-image ones
// included), random opacity ramps and weights. Every mode 0-17 runs in both
// qualities and on every production path (one and several threads).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/reference/CartesianReference.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/support/RowRunners.h"

namespace quadrel {
namespace {

using render_test::ExposedCartesianRenderer;
using render_test::SeededSource;

constexpr uint8_t kCanary = 0xA5;

// Every production path: both sample paths, on one and on several threads.
const std::pair<int32_t, CartesianKernelPath> kPaths[] = {
    {1, CartesianKernelPath::Scalar}, {1, CartesianKernelPath::Lanes},
    {2, CartesianKernelPath::Scalar}, {2, CartesianKernelPath::Lanes},
    {3, CartesianKernelPath::Lanes},  {7, CartesianKernelPath::Lanes},
};

struct RandomScene {
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
    double zExtent = 0.0;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> extra;
    bool hasExtra = false;
    ViewMatrix transform{};
    RenderBox box;
    int32_t width = 0;
    int32_t height = 0;
    GrayMap grayMap;
    // The reference's own copy of the grey opacity ramp.
    reference::OpacityRamp opacity{};
    double weight = 0.0;
};

int32_t PickExtent(SeededSource& source)
{
    static constexpr int32_t kExtents[] = {2, 3, 5, 7, 9, 11, 13};
    return kExtents[source.Int(0, 6)];
}

// Bytes with runs of empty space, so that coarse steps, thresholds and the
// smallest-positive statistic all meet zeros.
std::vector<uint8_t> RandomVolume(SeededSource& source, size_t bytes)
{
    std::vector<uint8_t> volume(bytes);
    for (auto& voxel : volume) {
        voxel = source.Int(0, 9) < 4 ? 0 : source.Byte();
    }
    return volume;
}

RandomScene MakeScene(uint32_t seed)
{
    SeededSource source(seed);
    RandomScene scene;
    scene.nx = PickExtent(source);
    scene.ny = PickExtent(source);
    scene.nz = PickExtent(source);
    scene.sliceSize = scene.nx * scene.ny + source.Int(0, 3);
    // The header's z extent sets the voxel count of mode 0's preview test; now and
    // then it is short of the volume.
    scene.zExtent = source.Int(0, 3) == 0 ? scene.nz - 1 : scene.nz;
    const size_t bytes = static_cast<size_t>(scene.sliceSize) * static_cast<size_t>(scene.nz);
    scene.grey = RandomVolume(source, bytes);
    scene.hasExtra = source.Int(0, 3) != 0;
    if (scene.hasExtra) {
        scene.extra = RandomVolume(source, bytes);
    }
    scene.width = source.Int(3, 17);
    scene.height = source.Int(3, 17);
    const std::array<double, 3> angles = {source.Real(-180, 180), source.Real(-180, 180),
                                          source.Real(-180, 180)};
    const double scale = source.Real(0.15, 1.2);
    // Mostly aimed into the volume; now and then beside it.
    const double slack = source.Int(0, 3) == 0 ? 3.0 : 0.0;
    const auto centreOf = [&](int32_t size) {
        return source.Real(0.2 * size - slack, 0.8 * size + slack);
    };
    const std::array<double, 3> centre = {centreOf(scene.nx), centreOf(scene.ny),
                                          centreOf(scene.nz)};
    scene.transform =
        render_test::MakeViewTransform(angles, scale, centre, scene.width, scene.height);
    // The steps that cross the volume lie around the view centre's step.
    const auto reach =
        static_cast<int32_t>(static_cast<double>(std::max({scene.nx, scene.ny, scene.nz})) / scale);
    scene.box = render_test::RandomViewBox(source, scene.width, scene.height, reach);
    const int32_t low = source.Int(-5, 200);
    const int32_t high = source.Int(low, 260);
    const double factor = source.Real(0.2, 2.5);
    scene.grayMap.Build(low, high, 0.0, 1.0, factor);
    scene.opacity = reference::GrayRamp(low, high, factor);
    scene.weight = source.Int(0, 2) == 0 ? 0.0 : source.Real(0.0, 0.6);
    return scene;
}

// A cube of extent `length` + 1 seen straight on at scale 1, so that the rays
// through it have about `length` inside steps: lengths around the lane block of
// eight. A dense bright volume makes the grey compositor finish within the first
// steps while the ray statistics go on to the last.
RandomScene MakeStraightScene(int32_t length, bool dense, const std::array<double, 3>& angles)
{
    SeededSource source(static_cast<uint32_t>(1000 + length));
    RandomScene scene;
    scene.nx = length + 1;
    scene.ny = length + 1;
    scene.nz = length + 1;
    scene.sliceSize = scene.nx * scene.ny;
    scene.zExtent = scene.nz;
    const size_t bytes = static_cast<size_t>(scene.sliceSize) * static_cast<size_t>(scene.nz);
    scene.grey = dense ? std::vector<uint8_t>(bytes, 200) : RandomVolume(source, bytes);
    scene.width = 9;
    scene.height = 7;
    const double middle = 0.5 * length;
    scene.transform = render_test::MakeViewTransform(angles, 1.0, {middle, middle, middle},
                                                     scene.width, scene.height);
    const int32_t reach = 2 * length + 4;
    scene.box = RenderBox{0, 0, -reach, scene.width - 1, scene.height - 1, reach};
    scene.grayMap.Build(0, dense ? 10 : 120, 0.0, 1.0, 1.0);
    scene.opacity = reference::GrayRamp(0, dense ? 10 : 120, 1.0);
    scene.weight = 0.0;
    return scene;
}

class CartesianKernelExactnessTest : public ::testing::Test {
protected:
    // Every scene runs single-threaded on both sample paths; the row-parallel paths
    // run on every fourth (starting threads costs more than these small scenes).
    void CompareScene(const RandomScene& scene, bool allPaths)
    {
        const auto header = render_test::MakeCartesianHeader(scene.sliceSize, scene.zExtent);
        FrameBlendState frames;
        ExposedCartesianRenderer renderer(frames);
        ASSERT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, scene.nx, scene.ny,
                                        scene.nz),
                  ERR_OK);
        auto grey = scene.grey;
        auto extra = scene.extra;
        ASSERT_EQ(renderer.SetInputsGrey(grey.data(), scene.hasExtra ? extra.data() : nullptr),
                  ERR_OK);
        ASSERT_EQ(renderer.SetTransform(scene.transform), ERR_OK);
        renderer.SetRenderBox(scene.box.x0, scene.box.y0, scene.box.z0, scene.box.x1, scene.box.y1,
                              scene.box.z1);
        ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_3D, scene.width, scene.height, scene.width,
                                             scene.height),
                  ERR_OK);
        ASSERT_EQ(renderer.SetOpacityCurve(&scene.grayMap, scene.weight, 1.0), ERR_OK);

        reference::CartesianScene ref;
        ref.grey = scene.grey.data();
        ref.extra = scene.hasExtra ? scene.extra.data() : scene.grey.data();
        ref.nx = scene.nx;
        ref.ny = scene.ny;
        ref.nz = scene.nz;
        ref.sliceSize = scene.sliceSize;
        // The voxel count the header gives: slice size x z extent.
        ref.voxelCount =
            reference::TruncOr(static_cast<double>(scene.sliceSize) * scene.zExtent, 0);
        ref.transform = scene.transform;
        ref.x0 = scene.box.x0;
        ref.y0 = scene.box.y0;
        ref.z0 = scene.box.z0;
        ref.x1 = scene.box.x1;
        ref.y1 = scene.box.y1;
        ref.z1 = scene.box.z1;
        ref.width = scene.width;
        ref.height = scene.height;
        ref.opacity = scene.opacity;
        ref.opacityCurveWeight = scene.weight;

        const size_t pixels = static_cast<size_t>(scene.width) * static_cast<size_t>(scene.height);
        for (int16_t mode = 0; mode <= 17; ++mode) {
            for (const uint32_t flags : {0u, 1u}) {
                ref.mode = mode;
                std::vector<uint8_t> expectedPrimary(pixels, kCanary);
                std::vector<uint8_t> expectedCompanion(pixels, kCanary);
                ASSERT_EQ(
                    reference::RenderCartesianView(ref, flags, expectedPrimary, expectedCompanion),
                    ERR_OK);
                for (const auto& [threads, path] : kPaths) {
                    if (threads > 1 && !allPaths) {
                        continue;
                    }
                    SCOPED_TRACE("mode " + std::to_string(mode) + " flags " +
                                 std::to_string(flags) + " threads " + std::to_string(threads) +
                                 " path " + std::to_string(static_cast<int>(path)));
                    renderer.SetKernelPath(path);
                    ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
                    renderer.SetParallelRows(test::RunnerOf(threads));
                    std::fill_n(renderer.Primary(), pixels, kCanary);
                    std::fill_n(renderer.Companion(), pixels, kCanary);
                    ASSERT_EQ(renderer.RenderView(flags), ERR_OK);
                    const std::vector<uint8_t> primary(renderer.Primary(),
                                                       renderer.Primary() + pixels);
                    const std::vector<uint8_t> companion(renderer.Companion(),
                                                         renderer.Companion() + pixels);
                    EXPECT_EQ(primary, expectedPrimary);
                    EXPECT_EQ(companion, expectedCompanion);
                    if (HasFailure()) {
                        return;
                    }
                }
            }
        }
    }
};

TEST_F(CartesianKernelExactnessTest, MatchesReferenceOnSeededScenes)
{
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CompareScene(MakeScene(seed), seed % 4 == 0);
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(CartesianKernelExactnessTest, MatchesReferenceForRayLengthsAroundTheLaneBlock)
{
    static constexpr int32_t kLengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25};
    static constexpr std::array<double, 3> kAngles[] = {
        {0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {31, -17, 52}};
    for (const int32_t length : kLengths) {
        for (const bool dense : {false, true}) {
            for (const auto& angles : kAngles) {
                SCOPED_TRACE("length " + std::to_string(length) + (dense ? " dense" : " sparse") +
                             " angles " + std::to_string(angles[0]) + " " +
                             std::to_string(angles[1]) + " " + std::to_string(angles[2]));
                CompareScene(MakeStraightScene(length, dense, angles), false);
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quadrel
