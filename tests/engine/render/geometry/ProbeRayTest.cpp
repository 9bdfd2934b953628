// The 3D views of the geometry 1-4 families at class level: the first-sample
// values of a uniform opaque volume along the probe axis, the mode-1 maximum rule
// of each family, the refusals and the fields they leave, the extra volume
// standing in for a missing one, a missing colour volume, and the depth index of
// boxes thin across the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer51.h"
#include "engine/render/geometry/Geometry23Renderer52.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/reference/geometry/ProbeRayReference.h"

namespace quadrel::geometry_test {
namespace {

constexpr int32_t kSide = 17;
constexpr int32_t kCentre = 8;
constexpr int32_t kSteps = 41;
constexpr uint8_t kValue = 200;
constexpr uint8_t kMarker = 0xE1;

std::array<uint8_t, 256> Curve(double g, double a, double b)
{
    return reference::GammaCurve(g, a, b);
}

// The view (u, v, w) -> model (u - 8, v - 8, w + 12): the centre ray runs along
// the probe axis through 41 inside samples.
ViewMatrix AxisView()
{
    return MakeTransform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-kCentre, -kCentre, 12});
}

// A renderer of class R on a uniform volume of `value` (colour and signed colour
// too), with the view along the axis and a window that makes `value` opaque.
template <typename R>
struct UniformView {
    ProbeRig rig;
    GrayMap map;
    Exposed<R> renderer{rig.frames};

    UniformView(int32_t geometry, int32_t dataCode, uint8_t value, bool withExtra = true)
    {
        rig.volume = StandardProbeVolume(geometry);
        const size_t bytes = rig.volume.VoxelBytes();
        rig.channels.grey.assign(bytes, value);
        rig.channels.color.assign(bytes, dataCode == DATA_CODE_GREY_SIGNED ? 9 : value);
        rig.channels.signedColor.assign(bytes, value);
        rig.extra = rig.channels.grey;
        EXPECT_TRUE(Prepare(renderer, rig, dataCode, withExtra ? rig.extra.data() : nullptr));
        EXPECT_TRUE(SizeView(renderer, PLANE_3D, kSide, kSide));
        EXPECT_EQ(renderer.SetTransform(AxisView()), ERR_OK);
        renderer.SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kSteps - 1);
        map.Build(0, 255, 0.0, 1.0, 2.5);
        EXPECT_EQ(renderer.SetOpacityCurve(&map, 0.0, 1.0), ERR_OK);
        EXPECT_EQ(renderer.SetColorOpacityRange(0, 255), ERR_OK);
        EXPECT_EQ(renderer.SetColorExponent(2.5), ERR_OK);
    }

    uint32_t Render(int16_t mode, uint32_t flags)
    {
        EXPECT_EQ(renderer.SetRenderMode(mode), ERR_OK);
        for (uint8_t* image : Images()) {
            if (image != nullptr) {
                std::memset(image, kMarker, kSide * kSide);
            }
        }
        return renderer.RenderView(flags);
    }

    [[nodiscard]] std::array<uint8_t*, 4> Images() const
    {
        return {renderer.Primary(), renderer.Companion(), renderer.ColorPrimary(),
                renderer.ColorCompanion()};
    }

    [[nodiscard]] uint8_t At(size_t image, int32_t x = kCentre, int32_t y = kCentre) const
    {
        return Images()[image][static_cast<size_t>(y * kSide + x)];
    }
};

// The entry of the depth table a box's first inside sample uses.
int32_t FirstDepthEntry(int32_t dx, int32_t dy, int32_t dz, bool half)
{
    const auto n = static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
    const int32_t k = std::min((n - dz + 1) >> 1, n - 1);
    return static_cast<int32_t>(std::exp(-1.5 * k / (n - 1)) * (half ? 127.0 : 254.0) + 1.5);
}

// Every grey mode whose images do not depend on the ray length shows the first
// sample: forms A give the value itself, form T the value scaled by the preview's
// 983; the grey composites through the companion curve, the extra composites
// through the primary curve, maximum and minimum through their tables, the
// attenuated sum through its curve at the first depth entry.
template <typename R>
void CheckFirstSample(int32_t geometry)
{
    SCOPED_TRACE(geometry);
    UniformView<R> view(geometry, DATA_CODE_GREY, kValue);
    const auto curve = Curve(1.2, 30, 30);
    const auto maximum = Curve(-0.96, 49, 35);
    const auto minimum = Curve(1.8, 0, 0);
    const auto attenuated = Curve(1.4, 40, 40);
    const int att = attenuated[FirstDepthEntry(kSide - 1, kSide - 1, kSteps - 1, false) & 255];
    struct Row {
        int16_t mode;
        int primary;
        int companion;
    };
    for (const uint32_t quality : {1u, 0u}) {
        SCOPED_TRACE(quality);
        const int formT = curve[quality == 1 ? kValue : (kValue * 983) >> 10];
        const std::vector<Row> rows{
            {0, formT, formT},
            {1, curve[kValue], maximum[kValue]},
            {2, curve[kValue], minimum[kValue]},
            {4, curve[kValue], att},
            {5, maximum[kValue], curve[kValue]},
            {6, maximum[kValue], minimum[kValue]},
            {8, minimum[kValue], curve[kValue]},
            {9, maximum[kValue], minimum[kValue]},
            {14, maximum[kValue], curve[kValue]},
            {15, minimum[kValue], curve[kValue]},
            {17, curve[kValue], att},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.mode);
            ASSERT_EQ(view.Render(row.mode, quality), ERR_OK);
            EXPECT_EQ(view.At(0), row.primary);
            EXPECT_EQ(view.At(1), row.companion);
            // Outside the box, and the last row and column.
            EXPECT_EQ(view.At(0, kSide - 1, kCentre), 0);
            EXPECT_EQ(view.At(1, kCentre, kSide - 1), 0);
        }
    }
}

TEST(ProbeRay, UniformVolumeShowsTheFirstSample)
{
    CheckFirstSample<Geometry14Renderer50>(1);
    CheckFirstSample<Geometry14Renderer50>(4);
    CheckFirstSample<Geometry23Renderer50>(2);
    CheckFirstSample<Geometry23Renderer50>(3);
}

// With the opacity floor at 1.0 no sample enters form A: the mode-1 composite is 0.
// Geometries 1 and 4 take the maximum over every inside sample, geometries 2 and 3
// only over samples above the floor.
TEST(ProbeRay, ModeOneMaximumFollowsTheFamily)
{
    const auto maximum = Curve(-0.96, 49, 35);
    UniformView<Geometry14Renderer50> g14(1, DATA_CODE_GREY, kValue);
    UniformView<Geometry23Renderer50> g23(2, DATA_CODE_GREY, kValue);
    ASSERT_EQ(g14.renderer.SetOpacityCurve(&g14.map, 1.0, 1.0), ERR_OK);
    ASSERT_EQ(g23.renderer.SetOpacityCurve(&g23.map, 1.0, 1.0), ERR_OK);
    ASSERT_EQ(g14.Render(RENDER_MODE_MAXIMUM, 1), ERR_OK);
    ASSERT_EQ(g23.Render(RENDER_MODE_MAXIMUM, 1), ERR_OK);
    EXPECT_EQ(g14.At(0), 0);
    EXPECT_EQ(g14.At(1), maximum[kValue]);
    EXPECT_EQ(g23.At(0), 0);
    EXPECT_EQ(g23.At(1), 0);
    // The pair modes' maximum looks at no opacity in either family.
    ASSERT_EQ(g23.Render(5, 1), ERR_OK);
    EXPECT_EQ(g23.At(0), maximum[kValue]);
}

// Refused modes and quality words leave every image as it was; the preview scale
// and the early-stop level are written first: geometries 1 and 4 write 100 (grey)
// or 105 (two-channel) in a preview and 0 otherwise, geometries 2 and 3 leave the
// level alone.
template <typename R>
void CheckRefusals(int32_t geometry, int32_t dataCode, std::vector<int16_t> refused, int16_t valid,
                   int32_t previewStop)
{
    SCOPED_TRACE(geometry);
    UniformView<R> view(geometry, dataCode, kValue);
    const int32_t stopBefore = view.renderer.PreviewCode();
    for (const int16_t mode : refused) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(view.Render(mode, 0), ERR_BAD_INDEX);
        for (const uint8_t* image : view.Images()) {
            if (image != nullptr) {
                EXPECT_EQ(std::count(image, image + kSide * kSide, kMarker), kSide * kSide);
            }
        }
        EXPECT_EQ(view.renderer.RenderScale(), 0.96);
        EXPECT_EQ(view.renderer.PreviewCode(), previewStop < 0 ? stopBefore : previewStop);
    }
    EXPECT_EQ(view.Render(valid, 2), ERR_BAD_INDEX);
    EXPECT_EQ(std::count(view.Images()[0], view.Images()[0] + kSide * kSide, kMarker), kSide * kSide);
    EXPECT_EQ(view.renderer.RenderScale(), 1.0);
    EXPECT_EQ(view.renderer.PreviewCode(), previewStop < 0 ? stopBefore : 0);
    // Bits above the low 16 are not read: a preview.
    EXPECT_EQ(view.Render(valid, 0x10000u), ERR_OK);
    EXPECT_EQ(view.renderer.RenderScale(), 0.96);
}

TEST(ProbeRay, RefusalsLeaveTheImages)
{
    CheckRefusals<Geometry14Renderer50>(1, DATA_CODE_GREY, {18, -1, 20}, 3, 100);
    CheckRefusals<Geometry23Renderer50>(2, DATA_CODE_GREY, {18, -1, 20}, 3, -1);
    CheckRefusals<Geometry14Renderer51>(4, DATA_CODE_GREY_COLOR, {23, 24, 19, 30, 0}, 25, 105);
    CheckRefusals<Geometry14Renderer52>(1, DATA_CODE_GREY_SIGNED, {23, 24, 17}, 20, 105);
    CheckRefusals<Geometry23Renderer51>(3, DATA_CODE_GREY_COLOR, {23, 24}, 28, -1);
    CheckRefusals<Geometry23Renderer52>(2, DATA_CODE_GREY_SIGNED, {23, 30}, 21, -1);
}

// Without an extra volume the modes that read one show the grey volume in its
// place.
TEST(ProbeRay, MissingExtraVolumeIsTheGreyVolume)
{
    ProbeRig rig;
    std::mt19937 random(5);
    Exposed<Geometry14Renderer50> withExtra(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(withExtra, rig, 1, DATA_CODE_GREY, random));
    rig.extra = rig.channels.grey;
    ASSERT_EQ(withExtra.SetInputsGrey(rig.channels.grey.data(), rig.extra.data()), ERR_OK);
    Exposed<Geometry14Renderer50> withoutExtra(rig.frames);
    ASSERT_TRUE(Prepare(withoutExtra, rig, DATA_CODE_GREY, nullptr));
    GrayMap map;
    map.Build(80, 255, 0.0, 1.0, 1.0);
    const ViewMatrix matrix = RandomProbeTransform(random, kSide, rig.volume);
    for (Exposed<Geometry14Renderer50>* r : {&withExtra, &withoutExtra}) {
        ASSERT_TRUE(SizeView(*r, PLANE_3D, kSide, kSide));
        ASSERT_EQ(r->SetTransform(matrix), ERR_OK);
        r->SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kSide + 4);
        ASSERT_EQ(r->SetOpacityCurve(&map, 0.0, 1.0), ERR_OK);
    }
    for (const int16_t mode : {0, 5, 8, 11, 17}) {
        for (const uint32_t quality : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << mode << " " << quality);
            ASSERT_EQ(withExtra.SetRenderMode(mode), ERR_OK);
            ASSERT_EQ(withoutExtra.SetRenderMode(mode), ERR_OK);
            ASSERT_EQ(withExtra.RenderView(quality), ERR_OK);
            ASSERT_EQ(withoutExtra.RenderView(quality), ERR_OK);
            EXPECT_EQ(std::memcmp(withExtra.Primary(), withoutExtra.Primary(), kSide * kSide), 0);
            EXPECT_EQ(std::memcmp(withExtra.Companion(), withoutExtra.Companion(), kSide * kSide), 0);
        }
    }
}

// A colour render without its colour volume answers 1108 before touching an image.
TEST(ProbeRay, MissingColourVolumeIsRefused)
{
    UniformView<Geometry23Renderer51> view(2, DATA_CODE_GREY_COLOR, kValue);
    EXPECT_EQ(view.renderer.SetInputsColor(view.rig.channels.grey.data(), nullptr, nullptr),
              ERR_NULL_OBJECT);
    // A renderer that never got a colour volume.
    ProbeRig rig;
    rig.volume = StandardProbeVolume(2);
    rig.header = rig.volume.Header(DATA_CODE_GREY_COLOR);
    rig.lineTable = rig.volume.LineTable();
    rig.frameTable = rig.volume.FrameTable();
    rig.channels.grey.assign(rig.volume.VoxelBytes(), kValue);
    Exposed<Geometry23Renderer51> bare(rig.frames);
    ASSERT_EQ(bare.InitGeometry(rig.header.data(), rig.lineTable.data(), rig.lineTable.size(),
                                rig.frameTable.data(), rig.frameTable.size(), rig.volume.dims,
                                rig.volume.dims, rig.volume.dims),
              ERR_OK);
    ASSERT_EQ(bare.SetInputsGrey(rig.channels.grey.data(), nullptr), ERR_OK);
    ASSERT_TRUE(SizeView(bare, PLANE_3D, kSide, kSide));
    for (const int16_t mode : {20, 25}) {
        ASSERT_EQ(bare.SetRenderMode(mode), ERR_OK);
        std::memset(bare.Primary(), kMarker, kSide * kSide);
        EXPECT_EQ(bare.RenderView(1), ERR_NULL_OBJECT);
        EXPECT_EQ(std::count(bare.Primary(), bare.Primary() + kSide * kSide, kMarker), kSide * kSide);
    }
}

// A box one column wide and one row high: the depth table has n = dz entries, the
// first depth index is 0 and the last steps would pass the table's end; they hold
// its last entry. In code 52 mode 20 the opaque first sample meets the half table's
// 128: the companion holds 255, never wrapping to the low side.
TEST(ProbeRay, ThinBoxesHoldTheDepthIndex)
{
    UniformView<Geometry14Renderer52> signedView(1, DATA_CODE_GREY_SIGNED, 255);
    UniformView<Geometry14Renderer50> greyView(1, DATA_CODE_GREY, kValue);
    for (auto* r : {static_cast<VolumeRendererBase*>(&signedView.renderer),
                    static_cast<VolumeRendererBase*>(&greyView.renderer)}) {
        r->SetRenderBox(kCentre, kCentre, 0, kCentre, kCentre, kSteps - 1);
    }
    ASSERT_EQ(signedView.Render(RENDER_MODE_COLOR_COMPOSITE, 1), ERR_OK);
    EXPECT_EQ(signedView.At(0), 255);
    EXPECT_EQ(signedView.At(1), 255);
    // The same with the reference on the grey modes that read the depth table.
    const ProbeReferenceInputs mapping = ProbeInputsOf(greyView.rig.volume);
    ProbeRayInputs in;
    in.grey = greyView.rig.channels.grey.data();
    in.extra = greyView.rig.extra.data();
    in.volumeBytes = static_cast<int64_t>(greyView.rig.volume.VoxelBytes());
    in.matrix = AxisView();
    in.x0 = in.x1 = in.y0 = in.y1 = kCentre;
    in.z0 = 0;
    in.z1 = kSteps - 1;
    in.width = kSide;
    in.height = kSide;
    // A half-transparent window, so that every step contributes.
    in.opacity = reference::GrayRamp(0, 255, 0.2);
    greyView.map.Build(0, 255, 0.0, 1.0, 0.2);
    ASSERT_EQ(greyView.renderer.SetOpacityCurve(&greyView.map, 0.0, 1.0), ERR_OK);
    for (const int16_t mode : {4, 17}) {
        std::vector<uint8_t> primary(kSide * kSide, kMarker);
        std::vector<uint8_t> companion(kSide * kSide, kMarker);
        ASSERT_EQ(greyView.Render(mode, 1), ERR_OK);
        ReferenceProbeGreyView(mapping, in, mode, false, primary.data(), companion.data());
        EXPECT_EQ(std::memcmp(greyView.renderer.Companion(), companion.data(), kSide * kSide), 0);
        EXPECT_NE(greyView.At(1), 0);
    }
}

// Mode 0 of geometries 1 and 4 on the centre ray of the axis view, where slice w
// samples depth index w + 2 exactly. Grey and extra voxels are given per depth
// index; the window makes values below 10 transparent, 200 opaque and 30 partly
// opaque.
struct SliceRay {
    UniformView<Geometry14Renderer50> view{1, DATA_CODE_GREY, 0};

    SliceRay()
    {
        view.map.Build(10, 255, 0.0, 1.0, 2.5);
        EXPECT_EQ(view.renderer.SetOpacityCurve(&view.map, 0.0, 1.0), ERR_OK);
    }

    // Slice w of the grey (extra) volume holds grey[w] (extra[w]); other slices 0.
    void Fill(const std::vector<std::pair<int32_t, uint8_t>>& grey,
              const std::vector<std::pair<int32_t, uint8_t>>& extra)
    {
        const auto samples = static_cast<size_t>(view.rig.volume.samples);
        const auto put = [samples](std::vector<uint8_t>& voxels,
                                   const std::vector<std::pair<int32_t, uint8_t>>& slices) {
            for (size_t i = 0; i < voxels.size(); ++i) {
                voxels[i] = 0;
                for (const auto& [w, value] : slices) {
                    if (i % samples == static_cast<size_t>(w + 2)) {
                        voxels[i] = value;
                    }
                }
            }
        };
        put(view.rig.channels.grey, grey);
        put(view.rig.extra, extra);
    }

    int32_t Opacity(uint8_t value) const { return view.renderer.GetOpacityTable()[value]; }

    // The centre pixel of the primary image after a mode-0 render.
    uint8_t Render(uint32_t quality)
    {
        EXPECT_EQ(view.Render(RENDER_MODE_COMPOSITE, quality), ERR_OK);
        return view.At(0);
    }
};

// The first non-empty coarse lane (slice 24, lane 2 of the group at 16) restarts
// the march at slice 21: a partly opaque sample at 22 is composited in front of
// the slab, one at 18 is not. An extra-only sample on the coarse lane 20 restarts
// at 17 and so brings the grey sample at 18 in.
TEST(ProbeRay, CoarseCompositeRestartsThreeStepsBehindItsHit)
{
    const auto curve = Curve(1.2, 30, 30);
    SliceRay ray;
    const int32_t thin = ray.Opacity(30);
    const int32_t slab = ray.Opacity(kValue);
    ASSERT_EQ(slab, 1024);
    ASSERT_GT(thin, 0);
    ASSERT_LT(thin, 1024);
    // The thin sample, then the opaque slab behind it.
    const int64_t behind = ((1024 - thin) * 1024) >> 10;
    const int withThin = curve[((int64_t{thin} * 30 * 1024 + int64_t{slab} * kValue * behind) >> 20) & 255];
    const std::vector<std::pair<int32_t, uint8_t>> slabSlices{
        {24, kValue}, {25, kValue}, {26, kValue}, {27, kValue}, {28, kValue}};

    auto grey = slabSlices;
    grey.push_back({22, 30});
    ray.Fill(grey, grey);
    EXPECT_EQ(ray.Render(1), withThin);

    grey = slabSlices;
    grey.push_back({18, 30});
    ray.Fill(grey, grey);
    EXPECT_EQ(ray.Render(1), curve[kValue]);

    ray.Fill(grey, {{20, kValue}});
    EXPECT_EQ(ray.Render(1), withThin);
}

// A box whose depth is no multiple of 16 (slices 0..17): the coarse lane at 20
// lies beyond the box and neither starts the fine phase nor shows its slab.
TEST(ProbeRay, CoarseLanesBeyondTheBoxShowNothing)
{
    SliceRay ray;
    ray.Fill({{20, kValue}, {21, kValue}, {22, kValue}, {23, kValue}},
             {{20, kValue}, {21, kValue}, {22, kValue}, {23, kValue}});
    ray.view.renderer.SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, 17);
    EXPECT_EQ(ray.Render(1), 0);
    EXPECT_EQ(ray.view.At(1), 0);
    ray.view.renderer.SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, 20);
    EXPECT_NE(ray.Render(1), 0);
}

// In a preview a sample whose two extra-volume opacities average 0 is empty
// before the grey volume is read; full quality makes no such test.
TEST(ProbeRay, PreviewQuickTestReadsTheExtraVolume)
{
    const auto curve = Curve(1.2, 30, 30);
    SliceRay ray;
    std::vector<std::pair<int32_t, uint8_t>> grey;
    for (int32_t w = 0; w < kSteps; ++w) {
        grey.push_back({w, kValue});
    }
    ray.Fill(grey, {});
    EXPECT_EQ(ray.Render(0), 0);
    EXPECT_EQ(ray.Render(1), curve[kValue]);
}

// A box with z0 > z1 casts empty rays: curve entry 0 (0) in every code-51 image
// except the mode-22 companion (1); 126 in the signed images of code 52; 0 in the
// grey pair of modes 25-29. Pixels outside the box keep the fill (0, or 128 in
// signed images).
template <typename R>
void CheckEmptyRays(int32_t geometry, int32_t dataCode)
{
    SCOPED_TRACE(geometry);
    UniformView<R> view(geometry, dataCode, kValue);
    view.renderer.SetRenderBox(0, 0, 5, kSide - 1, kSide - 1, 4);
    const bool sign = dataCode == DATA_CODE_GREY_SIGNED;
    struct Row {
        int16_t mode;
        std::array<int, 4> inside;
    };
    const int s = sign ? 126 : 0;
    const std::vector<Row> rows{
        {20, {s, s, -1, -1}}, {21, {s, s, -1, -1}}, {22, {s, sign ? 126 : 1, -1, -1}},
        {25, {0, 0, s, s}},   {27, {0, 0, s, s}},   {28, {0, 0, s, s}},
    };
    for (const Row& row : rows) {
        for (const uint32_t quality : {1u, 0u}) {
            SCOPED_TRACE(testing::Message() << row.mode << " " << quality);
            ASSERT_EQ(view.Render(row.mode, quality), ERR_OK);
            for (size_t i = 0; i < 4; ++i) {
                if (row.inside[i] >= 0) {
                    EXPECT_EQ(view.At(i), row.inside[i]) << i;
                }
            }
        }
    }
    view.renderer.SetRenderBox(2, 2, 5, kSide - 3, kSide - 3, 4);
    ASSERT_EQ(view.Render(20, 1), ERR_OK);
    EXPECT_EQ(view.At(0, 0, 0), sign ? 128 : 0);
    ASSERT_EQ(view.Render(25, 1), ERR_OK);
    EXPECT_EQ(view.At(0, 0, 0), 0);
    EXPECT_EQ(view.At(2, 0, 0), sign ? 128 : 0);
}

TEST(ProbeRay, EmptyColourRays)
{
    CheckEmptyRays<Geometry14Renderer51>(1, DATA_CODE_GREY_COLOR);
    CheckEmptyRays<Geometry14Renderer52>(4, DATA_CODE_GREY_SIGNED);
    CheckEmptyRays<Geometry23Renderer51>(2, DATA_CODE_GREY_COLOR);
    CheckEmptyRays<Geometry23Renderer52>(3, DATA_CODE_GREY_SIGNED);
}

// Code 52, mode 21 on the centre ray: ten samples with a closed gate, then opaque
// positive colour (magnitude 127). Geometries 2 and 3 take the closed-gate samples
// as neutral colour whose opacity (u[128], 8 with the range starting at 0) weakens
// the transmittance; geometries 1 and 4 pass them over.
template <typename R>
int SignedBehindClosedGates(int32_t geometry, int32_t firstSample)
{
    UniformView<R> view(geometry, DATA_CODE_GREY_SIGNED, 255);
    const auto samples = static_cast<size_t>(view.rig.volume.samples);
    for (size_t i = 0; i < view.rig.channels.color.size(); ++i) {
        view.rig.channels.color[i] = i % samples < static_cast<size_t>(firstSample + 10) ? 0 : 9;
    }
    EXPECT_EQ(view.Render(RENDER_MODE_COLOR_MAXIMUM, 1), ERR_OK);
    EXPECT_EQ(view.At(1), 255);
    return view.At(0);
}

TEST(ProbeRay, ClosedGatesFollowTheFamily)
{
    std::array<int32_t, 256> table{};
    {
        UniformView<Geometry23Renderer52> view(2, DATA_CODE_GREY_SIGNED, 255);
        ASSERT_EQ(view.renderer.BuildSignedColorOpacityTable(0, 2.5, table.data()), ERR_OK);
    }
    ASSERT_GT(table[128], 0);
    ASSERT_EQ(table[255], 1024);
    int64_t t = 1024;
    for (int i = 0; i < 10; ++i) {
        t = ((1024 - table[128]) * t) >> 10;
    }
    const int weakened = static_cast<int>(std::min<int64_t>(255, 128 + ((127 * 1024 * t) >> 20)));
    ASSERT_LT(weakened, 255);
    EXPECT_EQ(SignedBehindClosedGates<Geometry23Renderer52>(2, 6), weakened);
    EXPECT_EQ(SignedBehindClosedGates<Geometry14Renderer52>(1, 2), 255);
}

// Modes 25-29 of geometries 1 and 4: a ray with colour but no grey opacity stays
// coarse and renders empty in all four images; grey anywhere on it starts the
// fine phase, which then composites the colour too.
TEST(ProbeRay, ColourAloneDoesNotStartTheFinePhase)
{
    UniformView<Geometry14Renderer51> view(1, DATA_CODE_GREY_COLOR, kValue);
    // Grey 0 has no opacity in any grey table.
    ASSERT_EQ(view.renderer.SetColorOpacityRange(20, 255), ERR_OK);
    std::fill(view.rig.channels.grey.begin(), view.rig.channels.grey.end(), uint8_t{0});
    for (const int16_t mode : {25, 28}) {
        ASSERT_EQ(view.Render(mode, 1), ERR_OK);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(view.At(i), 0) << mode << " " << i;
        }
    }
    // Grey at one depth index only: the colour composite shows.
    const auto samples = static_cast<size_t>(view.rig.volume.samples);
    for (size_t i = 0; i < view.rig.channels.grey.size(); ++i) {
        view.rig.channels.grey[i] = i % samples == 30 ? kValue : 0;
    }
    ASSERT_EQ(view.Render(25, 1), ERR_OK);
    EXPECT_NE(view.At(2), 0);
}

}  // namespace
}  // namespace quadrel::geometry_test
