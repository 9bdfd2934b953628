// The section planes and box slots of the two-channel renderers against
// step-by-step references of their channel rules: every pixel or box voxel gets
// its own position, inside test, trilinear samples, gate voxel and threshold,
// on seeded random volumes, transforms, depths and boxes. Then the refusals.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/CartesianPlaneWalk.h"
#include "engine/render/CartesianSiteFinder.h"
#include "tests/engine/render/ColorRenderTestSupport.h"
#include "tests/reference/SectionPlaneReference.h"

namespace quadrel {
namespace {

using planes_test::Position;
using planes_test::ReferenceSample;
using planes_test::ReferenceVolume;
using render_test::SeededSource;

constexpr uint8_t kCanary = 0x5A;

// The input channels together with the point lookups that the references share. A Position counts
// 1/1024 voxel per axis, so p >> 10 is the voxel index. These voxels stay on the test side; the
// renderers are given copies.
struct Volumes {
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> extra;
    std::vector<uint8_t> color;
    std::vector<uint8_t> signedColor;

    [[nodiscard]] ReferenceVolume Of(const std::vector<uint8_t>& voxels) const
    {
        return {voxels.data(), nx, ny, nz, sliceSize};
    }

    // Trilinear sampling reads the next voxel on each axis, so the last index is outside: with nx
    // = 6, x runs from 0 to 4. The shift rounds down, which matters just below zero: -1 >> 10 is
    // -1 and so outside, where -1 / 1024 would be 0 and count as inside.
    [[nodiscard]] bool Inside(const Position& p) const
    {
        const int64_t x = p[0] >> 10;
        const int64_t y = p[1] >> 10;
        const int64_t z = p[2] >> 10;
        return x >= 0 && x < nx - 1 && y >= 0 && y < ny - 1 && z >= 0 && z < nz - 1;
    }

    // Takes the voxel at the lower corner of the cell, with no interpolation: (2600, 1024, 0)
    // reads voxel (2, 1, 0). There is no bounds check, so call it just for points where Inside
    // holds.
    [[nodiscard]] uint8_t GateVoxel(const Position& p) const
    {
        return color[static_cast<size_t>((p[0] >> 10) + (p[1] >> 10) * nx +
                                         (p[2] >> 10) * sliceSize)];
    }

    // Unlike GateVoxel this is also called for points outside the volume: BoxRule leaves those to
    // ReferenceSample.
    [[nodiscard]] int32_t Sample(const std::vector<uint8_t>& voxels, const Position& p) const
    {
        return ReferenceSample(Of(voxels), p[0], p[1], p[2]);
    }
};

Volumes RandomVolumes(SeededSource& source)
{
    Volumes v;
    v.nx = source.Int(2, 9);
    v.ny = source.Int(2, 9);
    v.nz = source.Int(2, 9);
    v.sliceSize = v.nx * v.ny + source.Int(0, 2);
    const size_t bytes = static_cast<size_t>(v.sliceSize) * static_cast<size_t>(v.nz);
    for (auto* channel : {&v.grey, &v.extra, &v.color, &v.signedColor}) {
        channel->resize(bytes);
    }
    for (size_t i = 0; i < bytes; ++i) {
        v.grey[i] = source.Byte();
        v.extra[i] = source.Byte();
        // Half of the voxels draw from 0 to 4, on both sides of the gate limit of 2 that PlaneRule
        // applies, so open and closed gates both occur often.
        v.color[i] = source.Int(0, 1) == 0 ? static_cast<uint8_t>(source.Int(0, 4)) : source.Byte();
        v.signedColor[i] = static_cast<uint8_t>(128 + source.Int(-30, 30));
    }
    return v;
}

// The channel values of one walked point, by the family's rules.
using PointRule = std::function<std::vector<uint8_t>(const Position&)>;

// The returned function keeps a reference to the volumes, so they have to outlive it; family and
// threshold are copied. It gives two channels, grey and then colour or signed colour.
PointRule PlaneRule(const Volumes& v, bool isSigned, int32_t threshold)
{
    return [&v, isSigned, threshold](const Position& p) -> std::vector<uint8_t> {
        if (!v.Inside(p)) {
            return {0, static_cast<uint8_t>(isSigned ? 128 : 0)};
        }
        const auto grey = static_cast<uint8_t>(v.Sample(v.grey, p));
        if (!isSigned) {
            // The comparison is strict: with threshold 10 a sample of 10 becomes 0 and 11 stays
            // 11. Grey is not thresholded.
            const int32_t c = v.Sample(v.color, p);
            return {grey, static_cast<uint8_t>(c > threshold ? c : 0)};
        }
        const int32_t s = v.Sample(v.signedColor, p);
        // Both conditions must hold: the gate voxel above 2 and the distance from 128 above the
        // threshold. With threshold 10 a sample of 138 or 118 turns into 128, while 139 and 117
        // stay if the gate is open.
        const bool shown = v.GateVoxel(p) > 2 && std::abs(s - 128) > threshold;
        return {grey, static_cast<uint8_t>(shown ? s : 128)};
    };
}

// The channels of slot 13. No threshold is applied, so these are the raw samples plus, for the
// signed family, the gate voxel. The order is grey, extra, colour, or grey, extra, gate, signed
// colour.
PointRule BoxRule(const Volumes& v, bool isSigned)
{
    return [&v, isSigned](const Position& p) -> std::vector<uint8_t> {
        const bool inside = v.Inside(p);
        std::vector<uint8_t> out = {static_cast<uint8_t>(v.Sample(v.grey, p)),
                                    static_cast<uint8_t>(v.Sample(v.extra, p))};
        if (!isSigned) {
            out.push_back(static_cast<uint8_t>(v.Sample(v.color, p)));
            return out;
        }
        // GateVoxel must not be called outside, so those points get 0 here. Signed colour gets its
        // neutral 128 instead, since a 0 there would lie as far from neutral as a byte can.
        out.push_back(inside ? v.GateVoxel(p) : 0);
        out.push_back(inside ? static_cast<uint8_t>(v.Sample(v.signedColor, p)) : 128);
        return out;
    };
}

// The channels of slot 15: those of a section plane, threshold included. The signed family has the
// gate voxel put in between, which gives grey, gate, signed colour. The inner rule is captured by
// copy, since the local variable is gone once this returns.
PointRule BufferRule(const Volumes& v, bool isSigned, int32_t threshold)
{
    const PointRule plane = PlaneRule(v, isSigned, threshold);
    return [&v, isSigned, plane](const Position& p) -> std::vector<uint8_t> {
        std::vector<uint8_t> out = plane(p);
        if (isSigned) {
            out.insert(out.begin() + 1, v.Inside(p) ? v.GateVoxel(p) : 0);
        }
        return out;
    };
}

// A renderer loaded with one family's inputs. It is given copies, so the references, which read
// the Volumes passed in, are not affected if the renderer alters its inputs. The Volumes must
// outlive the scene.
template <typename Renderer>
class ColorPlaneScene {
public:
    ColorPlaneScene(const Volumes& volumes, bool isSigned) : v_(volumes)
    {
        const auto header = render_test::MakeColorHeader(
            v_.sliceSize, v_.nz, isSigned ? DATA_CODE_GREY_SIGNED : DATA_CODE_GREY_COLOR);
        EXPECT_EQ(
            renderer_.InitGeometry(header.data(), nullptr, 0, nullptr, 0, v_.nx, v_.ny, v_.nz),
            ERR_OK);
        grey_ = v_.grey;
        extra_ = v_.extra;
        color_ = v_.color;
        signedColor_ = v_.signedColor;
        if (isSigned) {
            EXPECT_EQ(renderer_.SetInputsSignedColor(grey_.data(), extra_.data(), color_.data(),
                                                     signedColor_.data()),
                      ERR_OK);
        } else {
            EXPECT_EQ(renderer_.SetInputsColor(grey_.data(), extra_.data(), color_.data()), ERR_OK);
        }
    }

    Renderer& Get() { return renderer_; }

private:
    const Volumes& v_;
    FrameBlendState frames_;
    Renderer renderer_{frames_};
    std::vector<uint8_t> grey_;
    std::vector<uint8_t> extra_;
    std::vector<uint8_t> color_;
    std::vector<uint8_t> signedColor_;
};

ViewMatrix RandomTransform(SeededSource& source, const Volumes& v, int32_t width, int32_t height)
{
    const std::array<double, 3> angles = {source.Real(-180, 180), source.Real(-180, 180),
                                          source.Real(-180, 180)};
    return render_test::MakeViewTransform(
        angles, source.Real(0.2, 1.1),
        {source.Real(0.0, v.nx), source.Real(0.0, v.ny), source.Real(0.0, v.nz)}, width, height);
}

// A view with no turn off the volume's axes (each angle a multiple of 90
// degrees), zoomed 25-400 % and panned.
ViewMatrix AxisTransform(SeededSource& source, const Volumes& v, int32_t width, int32_t height)
{
    const auto quarter = [&] { return 90.0 * source.Int(0, 3); };
    const std::array<double, 3> angles = {quarter(), quarter(), quarter()};
    // Scale is voxels per pixel, hence the reciprocal: 400 % zoom is 0.25 and 25 % is 4. The
    // centre may lie up to one voxel outside the volume.
    return render_test::MakeViewTransform(
        angles, 1.0 / source.Real(0.25, 4.0),
        {source.Real(-1.0, v.nx + 1.0), source.Real(-1.0, v.ny + 1.0),
         source.Real(-1.0, v.nz + 1.0)},
        width, height);
}

enum class PlaneViews { Turned, AxisAligned };

// One seed gives the volumes, threshold, image size, view and depths. The rule is then evaluated
// pixel by pixel at the position the reference computes, and the two images of each plane must
// match byte for byte. The family takes no part in the draws, so both families see the same scene
// for a seed.
template <typename Renderer>
void ComparePlanes(uint32_t seed, bool isSigned, PlaneViews views = PlaneViews::Turned)
{
    SeededSource source(seed);
    const Volumes v = RandomVolumes(source);
    ColorPlaneScene<Renderer> scene(v, isSigned);
    Renderer& renderer = scene.Get();
    const int32_t threshold = source.Int(-2, 25);
    renderer.SetThresholds(threshold, 255);
    renderer.SetPlaneInvert(1);
    const int32_t width = source.Int(1, 13);
    const int32_t height = source.Int(1, 13);
    const ViewMatrix transform = views == PlaneViews::Turned
                                     ? RandomTransform(source, v, width, height)
                                     : AxisTransform(source, v, width, height);
    ASSERT_EQ(renderer.SetTransform(transform), ERR_OK);
    const PointRule rule = PlaneRule(v, isSigned, threshold);
    for (const int32_t planeId : {PLANE_A, PLANE_B, PLANE_C}) {
        SCOPED_TRACE("plane " + std::to_string(planeId));
        ASSERT_EQ(
            renderer.SetPlaneImageSize(static_cast<int16_t>(planeId), width, height, width, height),
            ERR_OK);
        // Drawn anew for each plane and reaching below 0 and beyond the largest extent of 9, so a
        // plane can pass beside the volume.
        const auto depth = static_cast<float>(source.Real(-3.0, 12.0));
        const uint32_t result = planeId == PLANE_A   ? renderer.RenderPlaneA(0, depth)
                                : planeId == PLANE_B ? renderer.RenderPlaneB(0, depth)
                                                     : renderer.RenderPlaneC(0, depth);
        ASSERT_EQ(result, ERR_OK);
        std::vector<uint8_t> grey;
        std::vector<uint8_t> second;
        for (int32_t q = 0; q < height; ++q) {
            for (int32_t c = 0; c < width; ++c) {
                const auto values = rule(
                    planes_test::ReferencePlanePosition(planeId, transform, depth, height, q, c));
                grey.push_back(values[0]);
                second.push_back(values[1]);
            }
        }
        const size_t pixels = grey.size();
        EXPECT_EQ(
            std::vector<uint8_t>(renderer.PlaneGrey(planeId), renderer.PlaneGrey(planeId) + pixels),
            grey);
        EXPECT_EQ(std::vector<uint8_t>(renderer.PlaneSecond(planeId),
                                       renderer.PlaneSecond(planeId) + pixels),
                  second);
    }
}

// The expected channels of a box, x fastest, without border.
std::vector<std::vector<uint8_t>> ExpectedBox(const PointRule& rule, const ViewMatrix& transform,
                                              const RenderBox& box, size_t channels)
{
    std::vector<std::vector<uint8_t>> out(channels);
    // 64-bit counters, so the inclusive upper bound can be the int32 maximum without the increment
    // overflowing.
    for (int64_t k = box.z0; k <= box.z1; ++k) {
        for (int64_t r = box.y0; r <= box.y1; ++r) {
            for (int64_t c = box.x0; c <= box.x1; ++c) {
                const auto values = rule(planes_test::ReferenceBoxPosition(transform, c, r, k));
                for (size_t i = 0; i < channels; ++i) {
                    out[i].push_back(values[i]);
                }
            }
        }
    }
    return out;
}

// Checks both box slots on one scene, each against its own rule: BoxRule for slot 13 with a
// border, BufferRule for slot 15 without one and with the threshold applied.
template <typename Renderer>
void CompareBoxes(uint32_t seed, bool isSigned)
{
    SeededSource source(seed);
    const Volumes v = RandomVolumes(source);
    ColorPlaneScene<Renderer> scene(v, isSigned);
    Renderer& renderer = scene.Get();
    const int32_t threshold = source.Int(-2, 25);
    renderer.SetThresholds(threshold, 255);
    const ViewMatrix transform = RandomTransform(source, v, 8, 8);
    ASSERT_EQ(renderer.SetTransform(transform), ERR_OK);
    const int32_t x0 = source.Int(-2, 6);
    const int32_t y0 = source.Int(-2, 6);
    const int32_t z0 = source.Int(-2, 6);
    // Each end adds 0 to 5 to its start, so the box is never inverted and has 1 to 6 voxels per
    // axis; starts from -2 let it hang out of the volume.
    const RenderBox box{
        x0, y0, z0, x0 + source.Int(0, 5), y0 + source.Int(0, 5), z0 + source.Int(0, 5)};
    renderer.SetRenderBox(box.x0, box.y0, box.z0, box.x1, box.y1, box.z1);

    // Slot 13, with the border.
    const size_t channels = isSigned ? 4 : 3;
    ASSERT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
    const auto boxes = ExpectedBox(BoxRule(v, isSigned), transform, box, channels);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    // Same order as the channels of BoxRule. The fourth is null for the colour family, where
    // channels is 3 and the loop stops before it.
    const uint8_t* got[] = {first, second, renderer.GetBoxVolume3(), renderer.GetBoxVolume4()};
    for (size_t i = 0; i < channels; ++i) {
        SCOPED_TRACE("box volume " + std::to_string(i));
        // The border has to read as no signal: 0 in the first three volumes, neutral 128 in the
        // signed colour one.
        const auto expected = planes_test::WithBorder(
            boxes[i], {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1}, i == 3 ? 128 : 0);
        ASSERT_NE(got[i], nullptr);
        EXPECT_EQ(std::vector<uint8_t>(got[i], got[i] + expected.size()), expected);
    }
    if (!isSigned) {
        EXPECT_EQ(renderer.GetBoxVolume4(), nullptr);
    }

    // Slot 15, without border.
    const size_t buffers = isSigned ? 3 : 2;
    const auto expected = ExpectedBox(BufferRule(v, isSigned, threshold), transform, box, buffers);
    std::array<std::vector<uint8_t>, 3> out;
    for (auto& buffer : out) {
        buffer.assign(expected[0].size(), kCanary);
    }
    ASSERT_EQ(renderer.ExtractBoxToBuffers(out[0].data(), out[1].data(), out[2].data()), ERR_OK);
    for (size_t i = 0; i < buffers; ++i) {
        SCOPED_TRACE("buffer " + std::to_string(i));
        EXPECT_EQ(out[i], expected[i]);
    }
    // The colour family has two output channels, so the third buffer must come back untouched even
    // though a valid pointer was passed.
    if (!isSigned) {
        EXPECT_EQ(out[2], std::vector<uint8_t>(expected[0].size(), kCanary));
    }
}

TEST(CartesianColorPlanesTest, PlanesMatchTheChannelReference)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ComparePlanes<render_test::Exposed51>(seed, false);
        ComparePlanes<render_test::Exposed52>(seed, true);
        if (HasFailure()) {
            return;
        }
    }
}

// Axis-aligned views take the line fast path of the plane walk; both channels of
// both families still match the point-by-point reference.
TEST(CartesianColorPlanesTest, AxisAlignedPlanesMatchTheChannelReference)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ComparePlanes<render_test::Exposed51>(seed, false, PlaneViews::AxisAligned);
        ComparePlanes<render_test::Exposed52>(seed, true, PlaneViews::AxisAligned);
        if (HasFailure()) {
            return;
        }
    }
}

// Image columns along a volume axis take the line path of the plane walk: a view
// whose matrix columns are the volume axes in any order and sign, zoomed 25-400 %
// and panned, does for every plane; the same view with the plane's column
// direction tilted 0.5 degrees towards another axis does not.
TEST(CartesianColorPlanesTest, OnlyAlignedViewsTakeTheLinePath)
{
    // The matrix column that runs along an image row of plane A, B and C.
    constexpr size_t kRunColumn[3] = {0, 2, 0};
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeededSource source(seed);
        const Volumes v = RandomVolumes(source);
        const CartesianSiteFinder finder(CartesianGrid{v.nx, v.ny, v.nz, v.sliceSize});
        std::array<size_t, 3> axisOf = {0, 1, 2};
        // Two swaps shuffle the axes so that each of the six orders can occur: drawing 2 and then
        // 1 turns 0, 1, 2 into 2, 1, 0.
        std::swap(axisOf[0], axisOf[static_cast<size_t>(source.Int(0, 2))]);
        std::swap(axisOf[1], axisOf[static_cast<size_t>(source.Int(1, 2))]);
        const double scale = source.Real(0.25, 4.0);
        ViewMatrix aligned{};
        for (size_t column = 0; column < 3; ++column) {
            // Each column gets a single nonzero entry, in the row of its volume axis: column 0
            // along axis 2 fills entry 8. One step in the view then moves along one axis by scale
            // voxels, forwards or backwards.
            aligned[4 * axisOf[column] + column] = source.Int(0, 1) == 0 ? scale : -scale;
        }
        for (size_t row = 0; row < 3; ++row) {
            aligned[4 * row + 3] = source.Real(-4.0, 12.0);
        }
        aligned[15] = 1.0;
        const int32_t width = source.Int(1, 40);
        const int32_t height = source.Int(1, 40);
        for (const int32_t planeId : {PLANE_A, PLANE_B, PLANE_C}) {
            const size_t run = kRunColumn[planeId - PLANE_A];
            ViewMatrix tilted = aligned;
            // The row picked is an axis other than the column's own, where the aligned matrix
            // holds 0. At scale 1 the entry is tan(0.5 degrees), about 0.0087 voxel per pixel, or
            // 9 units of 1/1024. The line path must be refused for this even when the image drawn
            // is a single pixel wide.
            tilted[4 * ((axisOf[run] + 1) % 3) + run] = scale * std::tan(0.5 * 3.14159265 / 180.0);
            for (const auto& [matrix, expected] : {std::pair{aligned, true}, {tilted, false}}) {
                CartesianPlaneWalk walk;
                // Prepare comes first: AlignedColumns judges the walk it set up.
                ASSERT_EQ(walk.Prepare(planeId, matrix, 2.0f, width, height), ERR_OK);
                AxisColumns columns;
                EXPECT_EQ(walk.AlignedColumns(finder, columns), expected)
                    << "plane " << planeId << (expected ? " aligned" : " tilted");
            }
        }
    }
}

TEST(CartesianColorPlanesTest, BoxesMatchTheChannelReference)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CompareBoxes<render_test::Exposed51>(seed, false);
        CompareBoxes<render_test::Exposed52>(seed, true);
        if (HasFailure()) {
            return;
        }
    }
}

// Makes good volumes from a one-voxel box, then asks for boxes and transforms that must be refused
// and checks that volumes and buffers are as before. The order matters: first and second serve as
// the expected pointers in the refusal loop.
template <typename Renderer>
void CheckBoxRefusals(bool isSigned)
{
    SeededSource source(7);
    const Volumes v = RandomVolumes(source);
    ColorPlaneScene<Renderer> scene(v, isSigned);
    Renderer& renderer = scene.Get();
    ViewMatrix identity{};
    identity[0] = identity[5] = identity[10] = 1.0;
    ASSERT_EQ(renderer.SetTransform(identity), ERR_OK);

    // One voxel: 27-byte volumes with one sampled centre voxel.
    renderer.SetRenderBox(0, 0, 0, 0, 0, 0);
    ASSERT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    // Byte 13 is the centre of 3 x 3 x 3. Under the identity it is voxel (0, 0, 0) with weights 0,
    // which is inside because each extent is at least 2, so the sample equals the first input
    // byte. Bytes 0 and 26 are opposite corners of the border.
    EXPECT_EQ(first[13], v.grey[0]);
    EXPECT_EQ(renderer.GetBoxVolume3()[13], v.color[0]);
    EXPECT_EQ(first[0], 0);
    if (isSigned) {
        EXPECT_EQ(renderer.GetBoxVolume4()[13], v.signedColor[0]);
        EXPECT_EQ(renderer.GetBoxVolume4()[26], 128);
    }

    // An extent below 1 or a box beyond the cap keeps the old volumes.
    struct Refusal {
        RenderBox box;
        uint32_t result;
    };
    // The first two have an extent of 0 on one axis. 2048 voxels per axis is 2^33 bytes, above the
    // 2^30 cap. The last stays far below the cap, about 19 million bytes with its border, and is
    // refused for a bound past 2^20.
    const Refusal refusals[] = {
        {{0, 0, 0, -1, 0, 0}, ERR_BAD_SIZE},
        {{0, 3, 0, 0, 2, 0}, ERR_BAD_SIZE},
        {{0, 0, 0, 2047, 2047, 2047}, ERR_OUT_OF_RANGE},
        {{0, 0, -(1 << 21), 0, 0, 0}, ERR_OUT_OF_RANGE},
    };
    for (const Refusal& refusal : refusals) {
        const RenderBox& b = refusal.box;
        renderer.SetRenderBox(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1);
        EXPECT_EQ(renderer.ExtractBoxVolumes(), refusal.result);
        uint8_t* keptFirst = nullptr;
        uint8_t* keptSecond = nullptr;
        ASSERT_EQ(renderer.GetBoxVolumes(&keptFirst, &keptSecond), ERR_OK);
        EXPECT_EQ(keptFirst, first);
        EXPECT_EQ(keptSecond, second);
    }

    // Slot 15: an inverted box writes nothing and answers 1; a null buffer 1108 with
    // the others unchanged.
    std::array<std::vector<uint8_t>, 3> out;
    for (auto& buffer : out) {
        buffer.assign(8, kCanary);
    }
    renderer.SetRenderBox(1, 0, 0, 0, 1, 1);
    EXPECT_EQ(renderer.ExtractBoxToBuffers(out[0].data(), out[1].data(), out[2].data()), ERR_OK);
    renderer.SetRenderBox(0, 0, 0, 1, 1, 1);
    // The colour family does not use the third buffer, so a null there is not one of its cases.
    const size_t used = isSigned ? 3 : 2;
    for (size_t missing = 0; missing < used; ++missing) {
        std::array<uint8_t*, 3> pointers = {out[0].data(), out[1].data(), out[2].data()};
        pointers[missing] = nullptr;
        EXPECT_EQ(renderer.ExtractBoxToBuffers(pointers[0], pointers[1], pointers[2]),
                  ERR_NULL_OBJECT);
    }
    // One check covers the inverted box and the null buffers, since the buffers were not refilled
    // in between.
    for (const auto& buffer : out) {
        EXPECT_EQ(buffer, std::vector<uint8_t>(8, kCanary));
    }
    // A hostile transform: 1111, nothing written.
    ViewMatrix hostile = identity;
    // The box itself is valid; three billion voxels of x translation, times 1024, leave int32.
    hostile[3] = 3.0e9;
    ASSERT_EQ(renderer.SetTransform(hostile), ERR_OK);
    EXPECT_EQ(renderer.ExtractBoxToBuffers(out[0].data(), out[1].data(), out[2].data()),
              ERR_OUT_OF_RANGE);
    for (const auto& buffer : out) {
        EXPECT_EQ(buffer, std::vector<uint8_t>(8, kCanary));
    }
}

TEST(CartesianColorPlanesTest, HostileBoxesGetTheirCodes)
{
    CheckBoxRefusals<render_test::Exposed51>(false);
    CheckBoxRefusals<render_test::Exposed52>(true);
}

TEST(CartesianColorPlanesTest, MissingChannelsAreRefusedWithNothingWritten)
{
    SeededSource source(3);
    const Volumes v = RandomVolumes(source);
    auto grey = v.grey;
    const auto header = render_test::MakeColorHeader(v.sliceSize, v.nz, DATA_CODE_GREY_COLOR);
    FrameBlendState frames;
    render_test::Exposed51 renderer51(frames);
    render_test::Exposed52 renderer52(frames);
    for (VolumeRendererBase* renderer :
         std::initializer_list<VolumeRendererBase*>{&renderer51, &renderer52}) {
        ASSERT_EQ(renderer->InitGeometry(header.data(), nullptr, 0, nullptr, 0, v.nx, v.ny, v.nz),
                  ERR_OK);
        // Grey only: the colour channels are missing.
        ASSERT_EQ(renderer->SetInputsGrey(grey.data(), nullptr), ERR_OK);
        ASSERT_EQ(renderer->SetPlaneImageSize(PLANE_A, 4, 4, 4, 4), ERR_OK);
        renderer->SetRenderBox(0, 0, 0, 1, 1, 1);
        EXPECT_EQ(renderer->RenderPlaneA(0, 0.5f), ERR_NULL_OBJECT);
        EXPECT_EQ(renderer->ExtractBoxVolumes(), ERR_NULL_OBJECT);
        std::array<std::vector<uint8_t>, 3> out;
        for (auto& buffer : out) {
            buffer.assign(8, kCanary);
        }
        EXPECT_EQ(renderer->ExtractBoxToBuffers(out[0].data(), out[1].data(), out[2].data()),
                  ERR_NULL_OBJECT);
        for (const auto& buffer : out) {
            EXPECT_EQ(buffer, std::vector<uint8_t>(8, kCanary));
        }
    }
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    // The refused extraction left no box volumes to hand out. The 4 x 4 plane image must still be
    // zero as well, which shows that the refused plane render did not touch it.
    EXPECT_EQ(renderer51.GetBoxVolumes(&first, &second), ERR_NULL_OBJECT);
    const std::vector<uint8_t> zeros(16, 0);
    EXPECT_EQ(
        std::vector<uint8_t>(renderer51.PlaneGrey(PLANE_A), renderer51.PlaneGrey(PLANE_A) + 16),
        zeros);
}

}  // namespace
}  // namespace quadrel
