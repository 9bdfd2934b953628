// The production two-channel loops against the scalar reference, pixel for pixel
// on all four 3D images (after the preview fills), on seeded random scenes: small
// two-channel volumes of odd sizes with controlled fractions of coloured cells,
// random rotations, scales and shifts with rays that leave the volume, random
// boxes (inverted and off-image ones included), thresholds, colour opacity ranges
// (start at or past the end, and outside 0..255, included) and exponents. Every
// mode 20-22 and 25-29 of both families runs in both qualities and on every
// production path.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "tests/engine/render/ColorRenderTestSupport.h"
#include "tests/reference/CartesianColorReference.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/support/RowRunners.h"

namespace quadrel {
namespace {

using render_test::SeededSource;

// The reference images and the rendered ones start with this fill, so a pixel that one side writes
// and the other leaves alone shows up as a difference.
constexpr uint8_t kCanary = 0xA5;
constexpr int16_t kModes[] = {20, 21, 22, 25, 26, 27, 28, 29};

// Thread count and kernel path. The two single-threaded entries run for each scene; the threaded
// ones run just where Run is told to take all paths.
const std::pair<int32_t, CartesianKernelPath> kPaths[] = {
    {1, CartesianKernelPath::Scalar},
    {1, CartesianKernelPath::Lanes},
    {2, CartesianKernelPath::Scalar},
    {3, CartesianKernelPath::Lanes},
    {7, CartesianKernelPath::Lanes},
};

// Four channels over one grid: voxel (x, y, z) is byte x + y * nx + z * sliceSize in each of them,
// and sliceSize may exceed nx * ny.
struct ColorVolumes {
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> extra;
    // Colour (code 51) or gate (code 52).
    std::vector<uint8_t> color;
    std::vector<uint8_t> signedColor;
};

// One random scene in the form both sides take it: Run hands the same view and settings to the
// renderer and to the reference, so a setting added here has to go to both.
struct ColorSceneSetup {
    ColorVolumes volumes;
    ViewMatrix transform{};
    RenderBox box;
    int32_t width = 0;
    int32_t height = 0;
    GrayMap grayMap;
    // The reference's own copy of the grey opacity ramp.
    reference::OpacityRamp opacity{};
    int32_t threshold = 0;
    int32_t colorStart = 0;
    int32_t colorEnd = 0;
    double exponent = 1.0;
};

int32_t PickExtent(SeededSource& source)
{
    static constexpr int32_t kExtents[] = {2, 3, 5, 7, 9, 11};
    return kExtents[source.Int(0, 5)];
}

// The draws share one generator, so their order defines each scene: adding, dropping or moving a
// draw changes what comes after it for the same seed. Where several draws are needed at once they
// sit in braced lists, since those are evaluated left to right.
ColorSceneSetup MakeScene(uint32_t seed)
{
    SeededSource source(seed);
    ColorSceneSetup scene;
    ColorVolumes& v = scene.volumes;
    v.nx = PickExtent(source);
    v.ny = PickExtent(source);
    v.nz = PickExtent(source);
    v.sliceSize = v.nx * v.ny + source.Int(0, 2);
    const size_t bytes = static_cast<size_t>(v.sliceSize) * static_cast<size_t>(v.nz);
    // A fraction of coloured cells from none to all.
    const int32_t colored = source.Int(0, 10);
    v.grey.resize(bytes);
    v.extra.resize(bytes);
    v.color.resize(bytes);
    v.signedColor.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        v.grey[i] = source.Int(0, 9) < 3 ? 0 : source.Byte();
        v.extra[i] = source.Byte();
        // With colored at 4 the draws 0 to 3 pass, which is four cells in ten; 0 gives none and 10
        // gives all. Uncoloured cells hold 0 to 2 rather than plain 0.
        const bool isColored = source.Int(0, 9) < colored;
        v.color[i] = isColored ? static_cast<uint8_t>(source.Int(1, 255))
                               : static_cast<uint8_t>(source.Int(0, 2));
        // Signed bytes around neutral, both sides, now and then at the extremes.
        v.signedColor[i] =
            source.Int(0, 4) == 0 ? source.Byte() : static_cast<uint8_t>(128 + source.Int(-20, 20));
    }
    scene.width = source.Int(3, 15);
    scene.height = source.Int(3, 15);
    const std::array<double, 3> angles = {source.Real(-180, 180), source.Real(-180, 180),
                                          source.Real(-180, 180)};
    const double scale = source.Real(0.15, 1.2);
    // One scene in four may put the centre up to 3 voxels further out: for an extent of 5 the
    // range grows from 1..4 to -2..7, so that more rays miss the volume or leave it.
    const double slack = source.Int(0, 3) == 0 ? 3.0 : 0.0;
    const auto centreOf = [&](int32_t size) {
        return source.Real(0.2 * size - slack, 0.8 * size + slack);
    };
    scene.transform = render_test::MakeViewTransform(
        angles, scale, {centreOf(v.nx), centreOf(v.ny), centreOf(v.nz)}, scene.width, scene.height);
    // The volume's longest side in view units, truncated: 11 voxels at scale 0.15 give 73. It goes
    // to the random box so that its size can follow the zoom.
    const auto reach =
        static_cast<int32_t>(static_cast<double>(std::max({v.nx, v.ny, v.nz})) / scale);
    scene.box = render_test::RandomViewBox(source, scene.width, scene.height, reach);
    const int32_t low = source.Int(-5, 200);
    // Drawn from low upwards, so the ramp is never inverted, though it can have zero width.
    const int32_t high = source.Int(low, 260);
    const double factor = source.Real(0.2, 2.5);
    // The production map and the reference ramp are built separately from the same three numbers;
    // keep them in step, or each scene compares two different opacities.
    scene.grayMap.Build(low, high, 0.0, 1.0, factor);
    scene.opacity = reference::GrayRamp(low, high, factor);
    scene.threshold = source.Int(0, 4) == 0 ? source.Int(-3, 0) : source.Int(0, 30);
    scene.colorStart = source.Int(0, 5) == 0 ? source.Int(-20, 280) : source.Int(0, 120);
    scene.colorEnd = source.Int(0, 5) == 0 ? source.Int(-10, 270) : source.Int(60, 255);
    scene.exponent = source.Real(0.2, 2.5);
    return scene;
}

template <typename Renderer>
class ColorExactness {
public:
    ColorExactness(const ColorSceneSetup& scene, bool isSigned) : scene_(scene), signed_(isSigned)
    {
    }

    // Returns void because the ASSERT macros leave the function with a plain return. The renderer
    // is set up once; then for each mode and quality the reference draws once and each selected
    // path is compared with that result.
    void Run(bool allPaths)
    {
        const ColorVolumes& v = scene_.volumes;
        const auto header = render_test::MakeColorHeader(
            v.sliceSize, v.nz, signed_ ? DATA_CODE_GREY_SIGNED : DATA_CODE_GREY_COLOR);
        FrameBlendState frames;
        Renderer renderer(frames);
        ASSERT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, v.nx, v.ny, v.nz),
                  ERR_OK);
        // The renderer gets copies while the reference reads the originals, so a renderer that
        // wrote into its inputs could not change the expected images along with its own.
        auto grey = v.grey;
        auto extra = v.extra;
        auto color = v.color;
        auto signedColor = v.signedColor;
        if (signed_) {
            ASSERT_EQ(renderer.SetInputsSignedColor(grey.data(), extra.data(), color.data(),
                                                    signedColor.data()),
                      ERR_OK);
        } else {
            ASSERT_EQ(renderer.SetInputsColor(grey.data(), extra.data(), color.data()), ERR_OK);
        }
        ASSERT_EQ(renderer.SetTransform(scene_.transform), ERR_OK);
        const RenderBox& b = scene_.box;
        renderer.SetRenderBox(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1);
        ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_3D, scene_.width, scene_.height, scene_.width,
                                             scene_.height),
                  ERR_OK);
        ASSERT_EQ(renderer.SetOpacityCurve(&scene_.grayMap, 0.0, 1.0), ERR_OK);
        renderer.SetThresholds(scene_.threshold, 255);
        ASSERT_EQ(renderer.SetColorOpacityRange(scene_.colorStart, scene_.colorEnd), ERR_OK);
        ASSERT_EQ(renderer.SetColorExponent(scene_.exponent), ERR_OK);

        // The extra volume is not given to the reference: the images must not depend on it, and
        // its random bytes would expose a renderer that used it.
        reference::ColorScene ref;
        ref.signedFamily = signed_;
        ref.grey = v.grey.data();
        ref.color = v.color.data();
        ref.signedColor = v.signedColor.data();
        ref.nx = v.nx;
        ref.ny = v.ny;
        ref.nz = v.nz;
        ref.sliceSize = v.sliceSize;
        ref.transform = scene_.transform;
        ref.x0 = b.x0;
        ref.y0 = b.y0;
        ref.z0 = b.z0;
        ref.x1 = b.x1;
        ref.y1 = b.y1;
        ref.z1 = b.z1;
        ref.width = scene_.width;
        ref.height = scene_.height;
        ref.opacity = scene_.opacity;
        ref.threshold = scene_.threshold;
        ref.colorStart = scene_.colorStart;
        ref.colorEnd = scene_.colorEnd;
        ref.colorExponent = scene_.exponent;

        const size_t pixels =
            static_cast<size_t>(scene_.width) * static_cast<size_t>(scene_.height);
        for (const int16_t mode : kModes) {
            for (const uint32_t flags : {0u, 1u}) {
                ref.mode = mode;
                reference::ColorImages expected{
                    std::vector<uint8_t>(pixels, kCanary), std::vector<uint8_t>(pixels, kCanary),
                    std::vector<uint8_t>(pixels, kCanary), std::vector<uint8_t>(pixels, kCanary)};
                ASSERT_EQ(reference::RenderColorView(ref, flags, expected), ERR_OK);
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
                    uint8_t* images[] = {renderer.Primary(), renderer.Companion(),
                                         renderer.ColorPrimary(), renderer.ColorCompanion()};
                    for (uint8_t* image : images) {
                        // Refilled before each render, since the renderer is reused: otherwise a
                        // path that wrote nothing could pass on the images of the path before it.
                        std::fill_n(image, pixels, kCanary);
                    }
                    ASSERT_EQ(renderer.RenderView(flags), ERR_OK);
                    const std::vector<uint8_t>* want[] = {&expected.primary, &expected.companion,
                                                          &expected.colorPrimary,
                                                          &expected.colorCompanion};
                    for (size_t i = 0; i < 4; ++i) {
                        SCOPED_TRACE("image " + std::to_string(i));
                        EXPECT_EQ(std::vector<uint8_t>(images[i], images[i] + pixels), *want[i]);
                    }
                    // Ends at the first failing combination, once its four images have been
                    // compared; the test then stops its seed loop too.
                    if (::testing::Test::HasFailure()) {
                        return;
                    }
                }
            }
        }
    }

private:
    // Held by reference: the scene has to outlive this object.
    const ColorSceneSetup& scene_;
    bool signed_;
};

TEST(CartesianColorExactnessTest, GreyColorMatchesReferenceOnSeededScenes)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ColorSceneSetup scene = MakeScene(seed);
        // Seeds divisible by 4 run the five paths, 15 of the 60; the others run two. A scene
        // covers 8 modes in 2 qualities, so it takes 32 renders, or 80 with the five paths.
        ColorExactness<render_test::Exposed51>(scene, false).Run(seed % 4 == 0);
        if (HasFailure()) {
            return;
        }
    }
}

TEST(CartesianColorExactnessTest, SignedColorMatchesReferenceOnSeededScenes)
{
    // MakeScene is the same for both families; seeds from 101 give this test scenes of its own.
    for (uint32_t seed = 101; seed <= 160; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ColorSceneSetup scene = MakeScene(seed);
        ColorExactness<render_test::Exposed52>(scene, true).Run(seed % 4 == 0);
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace quadrel
