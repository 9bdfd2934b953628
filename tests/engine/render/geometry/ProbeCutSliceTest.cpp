// Cut planes and masked slices of the geometry-1/4 classes against scalar
// references written from their row and slice rules: random volumes, transforms
// and cut lines (shifted points, more points than rows, flagged rows), the
// members' second-channel rules, the grey class's unbounded plane-A smoothing,
// and the mask, count and size edge cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "tests/reference/geometry/ProbeReference.h"
#include "tests/reference/geometry/ProbeRegionReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/engine/render/geometry/fixtures/RendererChecks.h"

namespace quadrel::geometry_test {
namespace {

// Renders six random cuts with one renderer and compares both cut images with ReferenceCut byte by
// byte. Everything that shapes a cut (transform, threshold, inversion, points, start row and
// shift) is set anew or passed again in each trial, and the reference gets the same values. R must
// be the class that handles dataCode.
template <typename R>
void CompareCuts(int32_t geometry, int32_t dataCode)
{
    SCOPED_TRACE(geometry * 100 + dataCode);
    std::mt19937 random(static_cast<uint32_t>(geometry * 77 + dataCode));
    ProbeRig rig;
    // Exposed gives the test access to the cut images through Cut(0) and Cut(1), which are
    // compared after each render.
    Exposed<R> renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, geometry, dataCode, random));
    // Planes of different sizes; plane A taller than wide so that flagged rows
    // reach beyond the width bound.
    const int32_t sizes[3][2] = {{10, 26}, {23, 14}, {17, 19}};
    // Every plane gets its size before the first render. The table is indexed by the distance from
    // PLANE_A.
    for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
        ASSERT_TRUE(SizeView(renderer, plane, sizes[plane - PLANE_A][0], sizes[plane - PLANE_A][1]));
    }
    const ProbeReferenceInputs in = ProbeInputsOf(rig.volume);
    // Each plane is cut twice, upright in trials 0 to 2 and inverted in trials 3 to 5. Trial 4
    // adds a shift of 1 in x and trial 5 a shift of -1 in y, so the two shifts are never mixed.
    for (int trial = 0; trial < 6; ++trial) {
        const auto plane = static_cast<int16_t>(PLANE_A + trial % 3);
        const int32_t w = sizes[plane - PLANE_A][0];
        const int32_t h = sizes[plane - PLANE_A][1];
        // The larger side is passed, since the planes are not square and the transform has to suit
        // both directions.
        const ViewMatrix matrix = RandomProbeTransform(random, std::max(w, h), rig.volume);
        ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
        const int32_t threshold = static_cast<int32_t>(random() % 30);
        renderer.SetThresholds(threshold, 255);
        const bool invert = trial >= 3;
        renderer.SetPlaneInvert(invert ? 1 : 0);
        // More points than rows, a few beyond the plane, flags on most.
        std::vector<CutLinePoint> points(static_cast<size_t>(h + 5));
        // Coordinates run from -2 to w + 1 and from -2 to h + 1, so some points fall off each
        // edge. With w = 10, x lies between -2 and 11 while the plane holds 0 to 9. About three
        // points in four carry the flag.
        for (auto& p : points) {
            // The remainder is taken unsigned and cast to a signed type before 2 is subtracted; in
            // unsigned arithmetic the values below zero would wrap around.
            p = {static_cast<int32_t>(random() % static_cast<uint32_t>(w + 4)) - 2,
                 static_cast<int32_t>(random() % static_cast<uint32_t>(h + 4)) - 2,
                 static_cast<uint8_t>(random() % 4 != 0 ? 1 : 0)};
        }
        // Odd trials start at row 1, so the offset between point index and row is tested as well
        // as the plain case.
        const int32_t startRow = trial % 2;
        const int32_t dx = trial == 4 ? 1 : 0;
        const int32_t dy = trial == 5 ? -1 : 0;
        // The view is built from the vector's data pointer, so points must not grow or go away
        // before the render below.
        const CutLineView line{points.data(), points.size(), startRow, 1, dx, dy};
        const auto bytes = static_cast<size_t>(w) * static_cast<size_t>(h);
        if (dataCode == DATA_CODE_GREY) {
            // The grey class leaves cut image 2 alone.
            std::memset(renderer.Cut(1), 0x5A, bytes);
        }
        ASSERT_EQ(renderer.RenderCutPlane(plane, line), ERR_OK);
        std::vector<uint8_t> grey;
        std::vector<uint8_t> second;
        // Only the grey class on plane A smooths without the width bound. The reference has to be
        // told, because its result differs there when the plane has more rows than columns, as
        // with 10 by 26.
        const bool unbounded = dataCode == DATA_CODE_GREY && plane == PLANE_A;
        std::vector<ReferenceCutPoint> referencePoints;
        // The reference has its own point type, which keeps it independent of the renderer's
        // structures; the points are copied over in order.
        for (const CutLinePoint& p : points) {
            referencePoints.push_back({p.x, p.y, p.flag});
        }
        ReferenceCut(in, VolumesOf(rig), dataCode, threshold, invert, matrix, plane,
                     referencePoints, startRow, dx, dy, w, h, unbounded, grey, second);
        ASSERT_TRUE(std::equal(grey.begin(), grey.end(), renderer.Cut(0))) << "trial " << trial;
        ASSERT_TRUE(std::equal(second.begin(), second.end(), renderer.Cut(1))) << "trial " << trial;
        const auto written = static_cast<size_t>(
            std::count_if(grey.begin(), grey.end(), [](uint8_t b) { return b != 0; }));
        // Guards against an empty match: a cut that misses the probe would give equal black
        // images. For the 10 by 26 plane, more than 65 of the 260 pixels must be nonzero.
        EXPECT_GT(written, grey.size() / 4) << "the cut should see the volume";
    }
}

TEST(Geometry14Cuts, EqualTheReferenceCut)
{
    for (const int32_t geometry : {1, 4}) {
        CompareCuts<Geometry14Renderer50>(geometry, DATA_CODE_GREY);
        CompareCuts<Geometry14Renderer51>(geometry, DATA_CODE_GREY_COLOR);
        CompareCuts<Geometry14Renderer52>(geometry, DATA_CODE_GREY_SIGNED);
    }
}

TEST(Geometry14Cuts, TheSlotsRenderTheFinishedCutLineOnly)
{
    std::mt19937 random(3);
    ProbeRig rig;
    Exposed<Geometry14Renderer52> renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, 1, DATA_CODE_GREY_SIGNED, random));
    const int32_t w = 16;
    const int32_t h = 12;
    const auto bytes = static_cast<size_t>(w * h);
    // All planes get the same size, so one byte count serves for filling and checking each of
    // them.
    for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
        ASSERT_TRUE(SizeView(renderer, plane, w, h));
    }
    ASSERT_EQ(renderer.SetTransform(RandomProbeTransform(random, w, rig.volume)), ERR_OK);
    // 0x33 is neither 0 nor 128, the two values of a cleared image, so a cleared result can only
    // come from the render that follows.
    auto stale = [&] {
        std::memset(renderer.Cut(0), 0x33, bytes);
        std::memset(renderer.Cut(1), 0x33, bytes);
    };
    // Cleared means 0 in the grey image but 128 in the second one, as this class keeps signed
    // values there.
    auto cleared = [&] {
        return std::all_of(renderer.Cut(0), renderer.Cut(0) + bytes, [](uint8_t b) { return b == 0; }) &&
               std::all_of(renderer.Cut(1), renderer.Cut(1) + bytes, [](uint8_t b) { return b == 128; });
    };
    // No line yet, then a line still being drawn: cleared images only.
    stale();
    // Having no line is not an error: the slot answers ERR_OK and still has to clear both images.
    EXPECT_EQ(renderer.RenderCutPlaneA(0), ERR_OK);
    EXPECT_TRUE(cleared());
    // From here until FinishCutLine the line has a start but no end, and the slot must treat it as
    // if there were none.
    ASSERT_EQ(renderer.BeginCutLine(2, 3, CUT_LINE_STRAIGHT), ERR_OK);
    stale();
    EXPECT_EQ(renderer.RenderCutPlaneA(0), ERR_OK);
    EXPECT_TRUE(cleared());
    // Finished: the slot renders the base's line as the class-level cut does.
    ASSERT_EQ(renderer.FinishCutLine(13, 9), ERR_OK);
    // Taken only after FinishCutLine, since it captures the completed line from the renderer.
    const FinishedCut cut(renderer);
    ASSERT_FALSE(cut.Empty());
    for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
        // The slot and the class-level call must agree for the same line. The stale filler is
        // handed over so the images can be overwritten between renders.
        ExpectTheSlotRendersTheCut(renderer, plane, cut.View(), bytes, stale);
    }
    EXPECT_FALSE(cleared()) << "the finished line should show the volume";
    // 74 is no plane number, and the call is refused for that even though the line view is empty.
    EXPECT_EQ(renderer.RenderCutPlane(74, CutLineView{}), ERR_BAD_INDEX);
}

// The masked slices, slice after slice, rows not mirrored.
std::vector<std::vector<uint8_t>> ReferenceSlices(const ProbeReferenceInputs& in, const ProbeRig& v,
                                                  int32_t dataCode, const ViewMatrix& m,
                                                  const std::vector<uint8_t>& mask, int32_t first,
                                                  int32_t count, int32_t w, int32_t h)
{
    // There is one volume more than in the box export for the same data code, because the extra
    // channel is written too.
    const size_t volumes = dataCode == DATA_CODE_GREY ? 2 : (dataCode == DATA_CODE_GREY_COLOR ? 3 : 4);
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<std::vector<uint8_t>> out(volumes);
    for (size_t i = 0; i < volumes; ++i) {
        // Index 3 exists only for the signed class. Pixels that are masked out or outside the
        // probe keep these starting values, as the loop just skips them.
        out[i].assign(bytes, i == 3 ? 128 : 0);
    }
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t j = 0; j < h; ++j) {
            // Slices advance along column 1, rows along column 2 and pixels along column 0,
            // starting at pixel 0. Slice k sits at first + k, while the output index below uses k
            // alone.
            const std::vector<ReferenceVec> run = ReferenceRun(
                {ReferenceColumn(m, 3), ReferenceColumn(m, 1), ReferenceColumn(m, 2)}, {double(first + k), double(j)},
                ReferenceColumn(m, 0), w);
            for (int32_t i = 0; i < w; ++i) {
                // The mask and the output share this index. With w = 11 and h = 9, slice 1, row 2,
                // pixel 3 is at (1 * 9 + 2) * 11 + 3 = 124.
                const auto p = static_cast<size_t>((k * h + j) * w + i);
                // A mask may be shorter than the slices, and pixels past its end count as masked
                // out. The size test has to come first, or the lookup would read beyond the
                // vector.
                if (p >= mask.size() || mask[p] == 0) {
                    continue;
                }
                const ReferenceVec& q = run[static_cast<size_t>(i)];
                const ReferencePoint point = ReferenceProbeMap(in, q.x, q.y, q.z);
                if (!point.inside) {
                    continue;
                }
                auto fetch = [&](const std::vector<uint8_t>& volume) {
                    return static_cast<uint8_t>(
                        ReferenceFetch(volume.data(), in.sampleCount, in.frameStride, point));
                };
                out[0][p] = fetch(v.channels.grey);
                out[1][p] = fetch(v.extra);
                if (volumes == 3) {
                    out[2][p] = fetch(v.channels.color);
                } else if (volumes == 4) {
                    // The colour volume takes the one stored byte at the point's offset here,
                    // while the colour class above fetches it like the other channels.
                    out[2][p] = v.channels.color[static_cast<size_t>(point.offset)];
                    out[3][p] = fetch(v.channels.signedColor);
                }
            }
        }
    }
    return out;
}

// Extracts four masked slices from a random probe and compares each volume the class writes with
// ReferenceSlices. The transform and the size of plane A must be set first, since the slices take
// their width and height from that plane.
template <typename R>
void CompareSlices(int32_t geometry, int32_t dataCode)
{
    SCOPED_TRACE(geometry * 100 + dataCode);
    std::mt19937 random(static_cast<uint32_t>(geometry * 31 + dataCode));
    ProbeRig rig;
    R renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, geometry, dataCode, random));
    const int32_t w = 11;
    const int32_t h = 9;
    ASSERT_TRUE(SizeView(renderer, PLANE_A, w, h));
    const ViewMatrix matrix = RandomProbeTransform(random, w, rig.volume);
    ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
    // A start other than 0 shows whether first is applied; the slices lie at 3, 4, 5 and 6.
    const int32_t first = 3;
    const int32_t count = 4;
    // A checkerboard mask that ends inside the third slice: the rest counts as 0.
    std::vector<uint8_t> mask(static_cast<size_t>(w * h * 2 + 40));
    for (size_t p = 0; p < mask.size(); ++p) {
        // The row number runs on across slices, and with 9 rows the pattern flips from one slice
        // to the next: byte 0 is 0, while byte 99, the first of slice 1, is (0 + 9) % 2 = 1.
        mask[p] = static_cast<uint8_t>(((p % static_cast<size_t>(w)) + p / static_cast<size_t>(w)) % 2);
    }
    ASSERT_EQ(renderer.ExtractMaskedSlices(mask.data(), mask.size(), first, count), ERR_OK);
    const ProbeReferenceInputs in = ProbeInputsOf(rig.volume);
    const auto expected = ReferenceSlices(in, rig, dataCode, matrix, mask, first, count, w, h);
    uint8_t* produced[4] = {nullptr, nullptr, renderer.GetBoxVolume3(), renderer.GetBoxVolume4()};
    ASSERT_EQ(renderer.GetBoxVolumes(&produced[0], &produced[1]), ERR_OK);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(std::equal(expected[i].begin(), expected[i].end(), produced[i])) << i;
    }
    const auto sampled = static_cast<size_t>(
        std::count_if(expected[0].begin(), expected[0].end(), [](uint8_t b) { return b != 0; }));
    // The mask sets 119 pixels, and more than 99 / 2 = 49 of them must be nonzero, so slices that
    // miss the probe cannot pass.
    EXPECT_GT(sampled, static_cast<size_t>(w * h) / 2) << "the slices should see the volume";
}

TEST(Geometry14Slices, EqualTheReferenceSlices)
{
    for (const int32_t geometry : {1, 4}) {
        CompareSlices<Geometry14Renderer50>(geometry, DATA_CODE_GREY);
        CompareSlices<Geometry14Renderer51>(geometry, DATA_CODE_GREY_COLOR);
        CompareSlices<Geometry14Renderer52>(geometry, DATA_CODE_GREY_SIGNED);
    }
}

TEST(Geometry14Slices, CountsAndMasks)
{
    std::mt19937 random(9);
    ProbeRig rig;
    Geometry14Renderer52 renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, 1, DATA_CODE_GREY_SIGNED, random));
    ASSERT_TRUE(SizeView(renderer, PLANE_A, 8, 6));
    // An all-zero mask for two slices of 8 by 6 pixels selects nothing, so the volumes must show
    // only their background values.
    const std::vector<uint8_t> zeros(8 * 6 * 2, 0);
    ASSERT_EQ(renderer.ExtractMaskedSlices(zeros.data(), zeros.size(), 0, 2), ERR_OK);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    EXPECT_TRUE(std::all_of(first, first + zeros.size(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(renderer.GetBoxVolume3(), renderer.GetBoxVolume3() + zeros.size(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(renderer.GetBoxVolume4(), renderer.GetBoxVolume4() + zeros.size(),
                            [](uint8_t b) { return b == 128; }));
    // A negative count is refused and keeps the volumes.
    EXPECT_EQ(renderer.ExtractMaskedSlices(zeros.data(), zeros.size(), 0, -1), ERR_OUT_OF_RANGE);
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&a, &b), ERR_OK);
    // Equal pointers show that the refused call did not replace the volumes.
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, second);
    // A null mask reads as all zero; count 0 replaces the volumes with empty ones.
    EXPECT_EQ(renderer.ExtractMaskedSlices(nullptr, 100, 0, 1), ERR_OK);
    EXPECT_EQ(renderer.ExtractMaskedSlices(nullptr, 0, 0, 0), ERR_OK);
    ASSERT_EQ(renderer.GetBoxVolumes(&a, &b), ERR_OK);
    // Even with no slices the pointer is not null, which sets an empty volume apart from one that
    // was never written.
    EXPECT_NE(a, nullptr);
}

TEST(Geometry14Slices, VolumesTheClassDoesNotWriteKeepTheirContents)
{
    std::mt19937 random(10);
    ProbeRig rig;
    Geometry14Renderer51 renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, 4, DATA_CODE_GREY_COLOR, random));
    ASSERT_TRUE(SizeView(renderer, PLANE_A, 8, 6));
    const std::vector<uint8_t> ones(8 * 6, 1);
    ASSERT_EQ(renderer.ExtractMaskedSlices(ones.data(), ones.size(), 0, 1), ERR_OK);
    // The colour class writes three volumes, so on a new renderer the fourth pointer stays null
    // after a successful extraction.
    EXPECT_EQ(renderer.GetBoxVolume4(), nullptr);
    EXPECT_NE(renderer.GetBoxVolume3(), nullptr);
}

}  // namespace
}  // namespace quadrel::geometry_test
