// The axis-walk renderers against the scalar reference, pixel for pixel on every
// 3D image (after the preview fills) and byte for byte on every input volume
// after the render's erase, on seeded random scenes: small volumes of odd sizes
// with scattered zeros, random rotations, scales and shifts with rays that leave
// the volume, random boxes (inverted ones included), masks of the values 0, 1, 2,
// 10, 100 and 255 sized like and unlike the 3D image, depth fractions 0, 1 and
// random, erase on and off, the cut flag raised and lowered. Grey modes 0-17 run
// on all three classes (slot 1 of the grey class, RenderGreyWithCut of the colour
// classes), colour modes 20-22 and 25-29 on the colour classes, in both qualities
// on both sample paths and on one and several threads: a render that erases runs
// on one thread whatever it is given, one that only hides gives the same bytes on
// any number.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/CartesianAxisRenderer50.h"
#include "engine/render/CartesianAxisRenderer51.h"
#include "engine/render/CartesianAxisRenderer52.h"
#include "tests/engine/render/ColorRenderTestSupport.h"
#include "tests/reference/AxisCutReference.h"
#include "tests/reference/CartesianColorReference.h"
#include "tests/reference/CartesianReference.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/support/RowRunners.h"

namespace quadrel {
namespace {

using render_test::SeededSource;

// Both the reference images and the renderer's images are filled with this byte before each
// render. A pixel that neither side writes still compares equal, and a pixel that only one side
// writes shows up as a difference unless the value written happens to be this one.
constexpr uint8_t kCanary = 0xA5;

// Each entry is a thread count, handed to test::RunnerOf, and the sample path to force. One
// reference render is compared with all three entries, so they also have to agree with each other.
const std::pair<int32_t, CartesianKernelPath> kPaths[] = {
    {1, CartesianKernelPath::Scalar},
    {1, CartesianKernelPath::Lanes},
    {3, CartesianKernelPath::Lanes},
};

// The bytes a render may change, kept together so that one copy restores them and one comparison
// finds any erased voxel.
struct Volumes {
    std::vector<uint8_t> grey;
    std::vector<uint8_t> extra;
    // Colour (code 51) or gate (code 52).
    std::vector<uint8_t> color;
    std::vector<uint8_t> signedColor;

    // Compares all four vectors, including those the class under test is not given; these simply
    // stay equal to the scene's.
    friend bool operator==(const Volumes&, const Volumes&) = default;
};

// Everything one comparison needs, drawn once from a seed and then left unchanged. The renderer
// and the reference each work on their own copy of the volumes, so an erase on one side cannot
// reach the other.
struct CutScene {
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    // Bytes from one slice to the next. It can exceed nx * ny, so slices may end in padding and
    // code that steps by nx * ny reads the wrong voxel.
    int32_t sliceSize = 0;
    // Passed through the header, while nz goes to InitGeometry. It can be one less than nz, which
    // makes the voxel count one slice shorter than the buffers.
    double zExtent = 0.0;
    Volumes volumes;
    // When false the renderer gets a null extra volume and the reference reads the grey volume in
    // its place, so the two must come to the same result.
    bool hasExtra = true;
    ViewMatrix transform{};
    RenderBox box;
    int32_t width = 0;
    int32_t height = 0;
    GrayMap grayMap;
    // The reference's own copy of the grey opacity ramp.
    reference::OpacityRamp opacity{};
    double weight = 0.0;
    int32_t threshold = 0;
    std::vector<uint16_t> mask;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    uint8_t cutFlag = 1;
    double depthFraction = 0.0;
    int32_t erase = 1;
};

int32_t PickExtent(SeededSource& source)
{
    // The draw below includes both bounds, so its upper bound has to follow the length of this
    // table.
    static constexpr int32_t kExtents[] = {3, 5, 7, 9};
    return kExtents[source.Int(0, 3)];
}

CutScene MakeScene(uint32_t seed)
{
    // Every value of the scene comes from this one source in sequence. Adding, removing or moving
    // a draw changes everything drawn after it for the same seed, and with it the coverage counts
    // the tests require.
    SeededSource source(seed);
    CutScene scene;
    scene.nx = PickExtent(source);
    scene.ny = PickExtent(source);
    scene.nz = PickExtent(source);
    // For example, a 5 by 7 slice with a draw of 2 gives a slice size of 37, leaving two padding
    // bytes after the 35 voxels.
    scene.sliceSize = scene.nx * scene.ny + source.Int(0, 2);
    // With nz 5 and a slice size of 37 the shorter extent gives a voxel count of 148, while the
    // buffers below still hold 185 bytes because they are sized from nz.
    scene.zExtent = source.Int(0, 3) == 0 ? scene.nz - 1 : scene.nz;
    const size_t bytes = static_cast<size_t>(scene.sliceSize) * static_cast<size_t>(scene.nz);
    Volumes& v = scene.volumes;
    v.grey.resize(bytes);
    v.extra.resize(bytes);
    v.color.resize(bytes);
    v.signedColor.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        // Scattered zeros: the zero test and the smallest-positive statistic meet them.
        v.grey[i] = source.Int(0, 9) < 2 ? 0 : source.Byte();
        v.extra[i] = source.Int(0, 9) < 2 ? 0 : source.Byte();
        // About half the bytes are drawn from the full nonzero range and the rest are 0, 1 or 2,
        // so the lowest values occur far more often than random bytes would give.
        v.color[i] = source.Int(0, 9) < 5 ? static_cast<uint8_t>(source.Int(1, 255))
                                          : static_cast<uint8_t>(source.Int(0, 2));
        // About four bytes in five lie within 20 of 128, that is from 108 to 148; the others can
        // be any byte.
        v.signedColor[i] =
            source.Int(0, 4) == 0 ? source.Byte() : static_cast<uint8_t>(128 + source.Int(-20, 20));
    }
    scene.hasExtra = source.Int(0, 4) != 0;
    scene.width = source.Int(3, 13);
    scene.height = source.Int(3, 13);
    // The draws stand in a braced list, which the language evaluates from left to right. As plain
    // function arguments their order would be up to the compiler, and a seed could give different
    // scenes on different builds.
    const std::array<double, 3> angles = {source.Real(-180, 180), source.Real(-180, 180),
                                          source.Real(-180, 180)};
    const double scale = source.Real(0.2, 1.2);
    // Keeps the centre within the middle 60 percent of each axis, for example from 1.0 to 4.0 for
    // a size of 5. The calls below are again in a braced list, so their order is fixed.
    const auto centreOf = [&](int32_t size) { return source.Real(0.2 * size, 0.8 * size); };
    scene.transform = render_test::MakeViewTransform(
        angles, scale, {centreOf(scene.nx), centreOf(scene.ny), centreOf(scene.nz)}, scene.width,
        scene.height);
    // The largest extent divided by the scale and cut to a whole number: 9 voxels at a scale of
    // 0.2 give 45, and at 1.2 they give 7.
    const auto reach = static_cast<int32_t>(
        static_cast<double>(std::max({scene.nx, scene.ny, scene.nz})) / scale);
    scene.box = render_test::RandomViewBox(source, scene.width, scene.height, reach);
    const int32_t low = source.Int(-5, 160);
    // Drawn from low upwards, so the ramp is never reversed but can have zero width. Both ends can
    // also fall outside the byte range, with low down to -5 and high up to 260.
    const int32_t high = source.Int(low, 260);
    const double factor = source.Real(0.2, 2.5);
    // The renderer's map and the reference's ramp must be built from the same three numbers;
    // changing one call without the other makes the images differ for a reason unrelated to the
    // cut.
    scene.grayMap.Build(low, high, 0.0, 1.0, factor);
    scene.opacity = reference::GrayRamp(low, high, factor);
    scene.weight = source.Int(0, 2) == 0 ? 0.0 : source.Real(0.0, 0.4);
    scene.threshold = source.Int(0, 30);
    // The mask: like the 3D image, or smaller or larger than it.
    const bool like = source.Int(0, 1) == 0;
    // Drawn once for both sides, so the mask either matches the image in full or has each side
    // drawn on its own, from 1 to 16.
    scene.maskWidth = like ? scene.width : source.Int(1, 16);
    scene.maskHeight = like ? scene.height : source.Int(1, 16);
    static constexpr uint16_t kValues[] = {0, 1, 2, 10, 100, 255};
    scene.mask.resize(static_cast<size_t>(scene.maskWidth) * static_cast<size_t>(scene.maskHeight));
    for (auto& cell : scene.mask) {
        // Half the cells are set to 1 outright and the table holds 1 as well, so about seven cells
        // in twelve are 1 and the other values are scattered among them.
        cell = source.Int(0, 1) == 0 ? 1 : kValues[source.Int(0, 5)];
    }
    static constexpr double kFractions[] = {0.0, 1.0};
    // About one scene in three gets a fraction in between; the others take one of the exact ends,
    // 0 or 1.
    scene.depthFraction = source.Int(0, 2) == 2 ? source.Real(0.0, 1.0) : kFractions[source.Int(0, 1)];
    scene.erase = source.Int(0, 1);
    // About one scene in six has the flag lowered. Such a scene must render as if there were no
    // cut and adds nothing to the coverage counts.
    scene.cutFlag = source.Int(0, 5) == 0 ? 0 : 1;
    return scene;
}

template <typename Renderer>
using Exposed = render_test::ExposedColorRenderer<Renderer>;

// One class of the family over copies of the scene's volumes.
template <typename Renderer>
class AxisRun {
public:
    // Keeps a reference to the scene, which therefore has to outlive this object. The volumes are
    // copied because a render may erase in them.
    AxisRun(const CutScene& scene, int32_t dataCode) : scene_(scene), code_(dataCode)
    {
        volumes_ = scene.volumes;
    }

    // Must be called once before any render. A failed ASSERT leaves only this function, so the
    // caller has to check HasFatalFailure before it uses the renderer.
    void Prepare()
    {
        const auto header =
            render_test::MakeColorHeader(scene_.sliceSize, scene_.zExtent, code_);
        ASSERT_EQ(renderer_.InitGeometry(header.data(), nullptr, 0, nullptr, 0, scene_.nx,
                                         scene_.ny, scene_.nz),
                  ERR_OK);
        uint8_t* extra = scene_.hasExtra ? volumes_.extra.data() : nullptr;
        // This is an ordinary if, so all three setters have to compile for each renderer class,
        // even though only the one matching the data code runs.
        if (code_ == DATA_CODE_GREY) {
            ASSERT_EQ(renderer_.SetInputsGrey(volumes_.grey.data(), extra), ERR_OK);
        } else if (code_ == DATA_CODE_GREY_COLOR) {
            ASSERT_EQ(renderer_.SetInputsColor(volumes_.grey.data(), extra, volumes_.color.data()),
                      ERR_OK);
        } else {
            ASSERT_EQ(renderer_.SetInputsSignedColor(volumes_.grey.data(), extra,
                                                     volumes_.color.data(),
                                                     volumes_.signedColor.data()),
                      ERR_OK);
        }
        ASSERT_EQ(renderer_.SetTransform(scene_.transform), ERR_OK);
        const RenderBox& b = scene_.box;
        renderer_.SetRenderBox(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1);
        ASSERT_EQ(renderer_.SetPlaneImageSize(PLANE_3D, scene_.width, scene_.height, scene_.width,
                                              scene_.height),
                  ERR_OK);
        // The weight is given to the reference in the grey modes only. The colour reference
        // receives none, so a colour mode that let the weight affect its images would not match.
        ASSERT_EQ(renderer_.SetOpacityCurve(&scene_.grayMap, scene_.weight, 1.0), ERR_OK);
        renderer_.SetThresholds(scene_.threshold, 255);
    }

    Renderer& Object() { return renderer_; }
    Volumes& Bytes() { return volumes_; }
    // The renderer got raw pointers to these buffers in Prepare. The sizes never change, so the
    // copy goes into the existing storage and the pointers stay good; moving a new Volumes in
    // would replace the buffers and leave the renderer with dangling pointers.
    void Restore() { volumes_ = scene_.volumes; }

private:
    const CutScene& scene_;
    int32_t code_;
    // Declared before renderer_ because members are initialised in declaration order and the
    // renderer is constructed from it.
    FrameBlendState frames_;
    Renderer renderer_{frames_};
    Volumes volumes_;
};

// The reference's cut over its own copy of the volumes.
reference::AxisCutScene ReferenceCut(const CutScene& scene, Volumes& v, int32_t code)
{
    // The result holds pointers into the scene's mask and into v, so both must stay alive and keep
    // their size for as long as it is used.
    reference::AxisCutScene cut;
    cut.mask = scene.mask.data();
    cut.maskWidth = scene.maskWidth;
    cut.maskHeight = scene.maskHeight;
    cut.cutting = scene.cutFlag != 0;
    // The half rounds a positive depth to the nearest integer: a box from -6 to 5 with fraction
    // 0.5 gives 5.5 + 0.5, so 6. The cast cuts towards zero, so the inverted box from 5 to -6
    // gives -5.5 + 0.5, so -5, and with fraction 1 it gives -10.5, so -10.
    const double depth =
        (static_cast<double>(scene.box.z1) - scene.box.z0) * scene.depthFraction + 0.5;
    cut.cutDepth = static_cast<int32_t>(depth);
    cut.erase = scene.erase != 0;
    cut.grey = v.grey.data();
    cut.extra = scene.hasExtra ? v.extra.data() : v.grey.data();
    // At most one of the two colour volumes is given to the cut, and none for the grey class. For
    // code 52 the gate volume is left out, although the renderer receives it as an input.
    cut.color = code == DATA_CODE_GREY_COLOR ? v.color.data() : nullptr;
    cut.signedColor = code == DATA_CODE_GREY_SIGNED ? v.signedColor.data() : nullptr;
    cut.nx = scene.nx;
    cut.ny = scene.ny;
    cut.nz = scene.nz;
    cut.sliceSize = scene.sliceSize;
    // The product is taken in double because the extent is one: 37 times 4.0 gives 148.
    cut.voxelCount = static_cast<int64_t>(scene.sliceSize * scene.zExtent);
    return cut;
}

size_t Pixels(const CutScene& scene)
{
    return static_cast<size_t>(scene.width) * static_cast<size_t>(scene.height);
}

std::vector<uint8_t> Copy(const uint8_t* image, size_t pixels)
{
    // Two pointers in braces select the iterator range constructor of the vector, as pointers
    // cannot be elements of a byte list.
    return {image, image + pixels};
}

// Grey modes 0-17 of one class: grey class through slot 1, colour classes through
// RenderGreyWithCut.
// How many renders of a comparison erased voxels and how many hid samples
// (their images differ from the same render without a cut), so that each test
// can show it met both.
struct Coverage {
    // Counted from the reference's volumes, once for each pair of mode and flags, whatever the
    // number of paths tested.
    int32_t erased = 0;
    // Any difference in the images counts, so a render that erases can raise this as well as the
    // count above.
    int32_t hidden = 0;
};

// For each pair of mode and flags the reference renders once with the cut and once without it,
// then the renderer runs on each path and must match the first. That makes 36 pairs and 108 tested
// renders for one scene.
template <typename Renderer>
void CompareGrey(const CutScene& scene, int32_t code, Coverage& coverage)
{
    AxisRun<Exposed<Renderer>> run(scene, code);
    run.Prepare();
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    auto& renderer = run.Object();
    const size_t pixels = Pixels(scene);
    const MaskView mask{scene.mask.data(), scene.maskWidth, scene.maskHeight};
    for (int16_t mode = 0; mode <= 17; ++mode) {
        for (const uint32_t flags : {0u, 1u}) {
            // A fresh copy for each pair, since the reference erases in it and the next mode has
            // to start from whole volumes. After the render it holds the bytes the renderer must
            // leave behind.
            Volumes expectedVolumes = scene.volumes;
            const reference::AxisCutScene cut = ReferenceCut(scene, expectedVolumes, code);
            reference::CartesianScene ref;
            ref.grey = expectedVolumes.grey.data();
            ref.extra = scene.hasExtra ? expectedVolumes.extra.data() : expectedVolumes.grey.data();
            ref.nx = scene.nx;
            ref.ny = scene.ny;
            ref.nz = scene.nz;
            ref.sliceSize = scene.sliceSize;
            // The narrowing loses nothing here: the largest scene has 83 bytes a slice and 9
            // slices, so 747 voxels.
            ref.voxelCount = static_cast<int32_t>(cut.voxelCount);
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
            ref.mode = mode;
            ref.axis = &cut;
            std::vector<uint8_t> primary(pixels, kCanary);
            std::vector<uint8_t> companion(pixels, kCanary);
            ASSERT_EQ(reference::RenderCartesianView(ref, flags, primary, companion), ERR_OK);
            coverage.erased += expectedVolumes == scene.volumes ? 0 : 1;
            {
                // The copied scene still points at the volumes the first render may have erased
                // in. All its volume pointers and its cut are therefore set to this separate copy;
                // otherwise the uncut image would be made from voxels already gone.
                Volumes uncutVolumes = scene.volumes;
                reference::CartesianScene uncut = ref;
                reference::AxisCutScene noCut = ReferenceCut(scene, uncutVolumes, code);
                noCut.cutting = false;
                uncut.grey = uncutVolumes.grey.data();
                uncut.extra = noCut.extra;
                uncut.axis = &noCut;
                std::vector<uint8_t> uncutPrimary(pixels, kCanary);
                std::vector<uint8_t> uncutCompanion(pixels, kCanary);
                ASSERT_EQ(reference::RenderCartesianView(uncut, flags, uncutPrimary, uncutCompanion),
                          ERR_OK);
                coverage.hidden += uncutPrimary == primary && uncutCompanion == companion ? 0 : 1;
            }
            for (const auto& [threads, path] : kPaths) {
                SCOPED_TRACE("grey mode " + std::to_string(mode) + " flags " +
                             std::to_string(flags) + " threads " + std::to_string(threads) +
                             " path " + std::to_string(static_cast<int>(path)));
                // The render before this one may have erased voxels. Without the restore a later
                // path would start from altered input and could no longer be compared with the
                // reference.
                run.Restore();
                renderer.SetKernelPath(path);
                renderer.SetParallelRows(test::RunnerOf(threads));
                ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
                // Clears what the previous render left. Otherwise a pixel this render fails to
                // write could still hold the right value from the path before it.
                std::fill_n(renderer.Primary(), pixels, kCanary);
                std::fill_n(renderer.Companion(), pixels, kCanary);
                // Both calls are compiled for each class, since the choice is made at run time; a
                // class lacking either one would not build.
                const uint32_t result =
                    code == DATA_CODE_GREY
                        ? renderer.RenderWithCut(flags, scene.cutFlag, mask, scene.depthFraction,
                                                 scene.erase)
                        : renderer.RenderGreyWithCut(flags, scene.cutFlag, mask,
                                                     scene.depthFraction, scene.erase);
                ASSERT_EQ(result, ERR_OK);
                // These are EXPECT checks so that a mismatch in one image still lets the other
                // image and the volumes be reported before the return below.
                EXPECT_EQ(Copy(renderer.Primary(), pixels), primary);
                EXPECT_EQ(Copy(renderer.Companion(), pixels), companion);
                EXPECT_TRUE(run.Bytes() == expectedVolumes) << "erased voxels differ";
                // The cut must last for one render only. The mask view borrows the scene's memory,
                // so a pointer kept after the call could outlive it.
                EXPECT_EQ(renderer.Cut().cutFlag, 0);
                EXPECT_EQ(renderer.Cut().mask.cells, nullptr);
                // Stops at the first failing combination; without this one fault could repeat its
                // report for each remaining mode and path.
                if (::testing::Test::HasFailure()) {
                    return;
                }
            }
        }
    }
}

// Colour modes 20-22 and 25-29 through slot 1 of a colour class.
template <typename Renderer>
void CompareColor(const CutScene& scene, int32_t code, Coverage& coverage)
{
    // Works like CompareGrey but on four images. Eight modes with two flag values make 16 pairs
    // and 48 tested renders for one scene.
    AxisRun<Exposed<Renderer>> run(scene, code);
    run.Prepare();
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    auto& renderer = run.Object();
    const size_t pixels = Pixels(scene);
    const MaskView mask{scene.mask.data(), scene.maskWidth, scene.maskHeight};
    for (const int16_t mode : {20, 21, 22, 25, 26, 27, 28, 29}) {
        for (const uint32_t flags : {0u, 1u}) {
            Volumes expectedVolumes = scene.volumes;
            const reference::AxisCutScene cut = ReferenceCut(scene, expectedVolumes, code);
            reference::ColorScene ref;
            // Tells the reference which family to follow. Both colour pointers below are set for
            // either code, although a code 51 renderer is never given the signed volume.
            ref.signedFamily = code == DATA_CODE_GREY_SIGNED;
            ref.grey = expectedVolumes.grey.data();
            ref.extra = scene.hasExtra ? expectedVolumes.extra.data() : expectedVolumes.grey.data();
            ref.color = expectedVolumes.color.data();
            ref.signedColor = expectedVolumes.signedColor.data();
            ref.voxelCount = static_cast<int32_t>(cut.voxelCount);
            ref.nx = scene.nx;
            ref.ny = scene.ny;
            ref.nz = scene.nz;
            ref.sliceSize = scene.sliceSize;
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
            // The same value Prepare passes to SetThresholds as the lower bound. CompareGrey gives
            // its reference no threshold, so only the colour modes are compared with one.
            ref.threshold = scene.threshold;
            ref.mode = mode;
            ref.axis = &cut;
            reference::ColorImages expected{
                std::vector<uint8_t>(pixels, kCanary), std::vector<uint8_t>(pixels, kCanary),
                std::vector<uint8_t>(pixels, kCanary), std::vector<uint8_t>(pixels, kCanary)};
            ASSERT_EQ(reference::RenderColorView(ref, flags, expected), ERR_OK);
            coverage.erased += expectedVolumes == scene.volumes ? 0 : 1;
            {
                Volumes uncutVolumes = scene.volumes;
                reference::ColorScene uncut = ref;
                reference::AxisCutScene noCut = ReferenceCut(scene, uncutVolumes, code);
                noCut.cutting = false;
                // As in the grey comparison, each volume pointer has to move to the untouched
                // copy; one left behind would mix erased input into the plain render.
                uncut.grey = uncutVolumes.grey.data();
                uncut.extra = noCut.extra;
                uncut.color = uncutVolumes.color.data();
                uncut.signedColor = uncutVolumes.signedColor.data();
                uncut.axis = &noCut;
                reference::ColorImages plain{
                    std::vector<uint8_t>(pixels, kCanary), std::vector<uint8_t>(pixels, kCanary),
                    std::vector<uint8_t>(pixels, kCanary), std::vector<uint8_t>(pixels, kCanary)};
                ASSERT_EQ(reference::RenderColorView(uncut, flags, plain), ERR_OK);
                // The whole chain is the condition of the choice, so a difference in one or more
                // of the four images adds exactly one.
                coverage.hidden += plain.primary == expected.primary &&
                                           plain.companion == expected.companion &&
                                           plain.colorPrimary == expected.colorPrimary &&
                                           plain.colorCompanion == expected.colorCompanion
                                       ? 0
                                       : 1;
            }
            for (const auto& [threads, path] : kPaths) {
                SCOPED_TRACE("colour mode " + std::to_string(mode) + " flags " +
                             std::to_string(flags) + " threads " + std::to_string(threads) +
                             " path " + std::to_string(static_cast<int>(path)));
                run.Restore();
                renderer.SetKernelPath(path);
                renderer.SetParallelRows(test::RunnerOf(threads));
                ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
                // The order here must match that of the want array below, since the two are
                // compared by index.
                uint8_t* images[] = {renderer.Primary(), renderer.Companion(),
                                     renderer.ColorPrimary(), renderer.ColorCompanion()};
                for (uint8_t* image : images) {
                    std::fill_n(image, pixels, kCanary);
                }
                ASSERT_EQ(renderer.RenderWithCut(flags, scene.cutFlag, mask, scene.depthFraction,
                                                 scene.erase),
                          ERR_OK);
                const std::vector<uint8_t>* want[] = {&expected.primary, &expected.companion,
                                                      &expected.colorPrimary,
                                                      &expected.colorCompanion};
                for (size_t i = 0; i < 4; ++i) {
                    SCOPED_TRACE("image " + std::to_string(i));
                    EXPECT_EQ(Copy(images[i], pixels), *want[i]);
                }
                EXPECT_TRUE(run.Bytes() == expectedVolumes) << "erased voxels differ";
                if (::testing::Test::HasFailure()) {
                    return;
                }
            }
        }
    }
}

TEST(AxisCutExactnessTest, GreyClassMatchesReference)
{
    // Shared by all seeds, because one scene may have its cut lowered or its erase off and so add
    // nothing.
    Coverage coverage;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CompareGrey<CartesianAxisRenderer50>(MakeScene(seed), DATA_CODE_GREY, coverage);
        // Returning here also skips the coverage checks, which would add a misleading failure
        // after a run cut short.
        if (HasFailure()) {
            return;
        }
    }
    // Guards against scenes that agree only because the cut did nothing. With 24 seeds and 36
    // pairs each, up to 864 renders can count, and more than 20 must.
    EXPECT_GT(coverage.erased, 20);
    EXPECT_GT(coverage.hidden, 20);
}

TEST(AxisCutExactnessTest, ColorClassesGreyModesMatchReference)
{
    Coverage coverage;
    for (uint32_t seed = 201; seed <= 216; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Drawn once so that both colour classes see the same scene. If the first comparison
        // fails, the second makes at most one tested render, since the failure checks cover the
        // whole test.
        const CutScene scene = MakeScene(seed);
        CompareGrey<CartesianAxisRenderer51>(scene, DATA_CODE_GREY_COLOR, coverage);
        CompareGrey<CartesianAxisRenderer52>(scene, DATA_CODE_GREY_SIGNED, coverage);
        if (HasFailure()) {
            return;
        }
    }
    // The counts are summed over both classes, up to 1152 each, so they do not show that each
    // class alone met an erase or a hidden sample.
    EXPECT_GT(coverage.erased, 20);
    EXPECT_GT(coverage.hidden, 20);
}

TEST(AxisCutExactnessTest, ColorModesMatchReference)
{
    Coverage coverage;
    // The three tests use separate seed ranges, so none repeats the scenes of another.
    for (uint32_t seed = 401; seed <= 424; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CutScene scene = MakeScene(seed);
        CompareColor<CartesianAxisRenderer51>(scene, DATA_CODE_GREY_COLOR, coverage);
        CompareColor<CartesianAxisRenderer52>(scene, DATA_CODE_GREY_SIGNED, coverage);
        if (HasFailure()) {
            return;
        }
    }
    // Here 24 seeds, two classes and 16 pairs give at most 768 counted renders.
    EXPECT_GT(coverage.erased, 20);
    EXPECT_GT(coverage.hidden, 20);
}

}  // namespace
}  // namespace quadrel
