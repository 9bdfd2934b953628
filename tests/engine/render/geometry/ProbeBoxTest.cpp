// Box volumes and the box export of the geometry 1-4 families against the scalar
// reference on random volumes, and their edge cases: the one-voxel box, inverted
// and oversized boxes, and the null-buffer rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer51.h"
#include "engine/render/geometry/Geometry23Renderer52.h"
#include "tests/reference/geometry/ProbeReference.h"
#include "tests/reference/geometry/ProbeRegionReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/engine/render/geometry/fixtures/RendererChecks.h"

namespace quadrel::geometry_test {
namespace {

// The reference export: y slowest, then z, then x.
std::vector<std::vector<uint8_t>> ReferenceExport(const ProbeReferenceInputs& in, const ProbeRig& rig,
                                                  int32_t dataCode, int32_t threshold,
                                                  const ViewMatrix& m, const RenderBox& b)
{
    // The data code fixes how many buffers are exported: one for grey, two for grey and colour,
    // three for any other code, which here is the signed one. The branches below test this count
    // instead of the data code.
    const size_t count = dataCode == DATA_CODE_GREY ? 1 : (dataCode == DATA_CODE_GREY_COLOR ? 2 : 3);
    // Both ends of the box belong to it, hence the + 1 on each side. kBox runs from x 1 to 9, so
    // dx is 9, and from z 0 to 10, so dz is 11.
    const int64_t dx = b.x1 - b.x0 + 1;
    const int64_t dz = b.z1 - b.z0 + 1;
    std::vector<std::vector<uint8_t>> out(count);
    // Zero is already the right value for a point outside the probe in buffers 1 and 2, so the
    // loop below only has to correct buffer 3.
    for (size_t v = 0; v < count; ++v) {
        out[v].assign(static_cast<size_t>(dx * (b.y1 - b.y0 + 1) * dz), 0);
    }
    for (int32_t y = b.y0; y <= b.y1; ++y) {
        for (int32_t z = b.z0; z <= b.z1; ++z) {
            // The start of each row is built from column 3, the rounded y term with weight 1,
            // column 2 times z and column 0 times x0; the run then takes dx points along column 0.
            // The comparison is exact, so regrouping these sums could change a rounding and with
            // it a byte.
            const std::vector<ReferenceVec> points =
                ReferenceRun({ReferenceColumn(m, 3), RoundedTerm(ReferenceColumn(m, 1), y), ReferenceColumn(m, 2), ReferenceColumn(m, 0)},
                             {1.0, static_cast<double>(z), static_cast<double>(b.x0)}, ReferenceColumn(m, 0),
                             static_cast<int32_t>(dx));
            for (int32_t x = b.x0; x <= b.x1; ++x) {
                const ReferenceVec& p = points[static_cast<size_t>(x - b.x0)];
                const ReferencePoint point = ReferenceProbeMap(in, p.x, p.y, p.z);
                // Coordinates are taken relative to the box corner. In kBox, voxel x 2, y 3, z 1
                // lands at ((3 - 2) * 11 + (1 - 0)) * 9 + (2 - 1) = 109.
                const auto index = static_cast<size_t>(((y - b.y0) * dz + (z - b.z0)) * dx + (x - b.x0));
                if (!point.inside) {
                    // The signed buffer is centred on 128, so a point outside needs that neutral
                    // value; 0 would read as the strongest negative value.
                    if (count == 3) {
                        out[2][index] = 128;
                    }
                    continue;
                }
                auto fetch = [&](const std::vector<uint8_t>& volume) {
                    return ReferenceFetch(volume.data(), in.sampleCount, in.frameStride, point);
                };
                out[0][index] = static_cast<uint8_t>(fetch(rig.channels.grey));
                if (count == 2) {
                    const int32_t c = fetch(rig.channels.color);
                    // The comparison is strict: with threshold 17 a colour of 17 becomes 0, while
                    // 18 is kept as 18.
                    out[1][index] = static_cast<uint8_t>(c > threshold ? c : 0);
                } else if (count == 3) {
                    // The gate is the single stored byte at the point's offset and does not go
                    // through the fetch used for the other channels. It is exported as it is,
                    // without the threshold.
                    const int32_t gate = rig.channels.color[static_cast<size_t>(point.offset)];
                    const int32_t s = fetch(rig.channels.signedColor);
                    // The threshold applies to the distance from 128 in either direction. With
                    // threshold 17 both 146 and 110 lie 18 away and pass, while 145 and 111 lie 17
                    // away and become 128.
                    const int32_t distance = s > 128 ? s - 128 : 128 - s;
                    out[1][index] = static_cast<uint8_t>(gate);
                    out[2][index] = static_cast<uint8_t>(gate > 2 && distance > threshold ? s : 128);
                }
            }
        }
    }
    return out;
}

// The three sides differ (9 by 6 by 11, or 594 voxels), so swapped axes or strides change the
// result. The x and y ranges don't start at 0, which also exercises the subtraction of the corner.
constexpr RenderBox kBox{1, 2, 0, 9, 7, 10};

// Runs one renderer class on a random probe, first through the box volumes and then through the
// export, and compares every byte with the reference. R has to be the class that handles dataCode.
// A failed ASSERT leaves only this function, so the calling test still goes on to its other
// classes.
template <typename R>
void CompareBoxes(int32_t geometry, int32_t dataCode)
{
    SCOPED_TRACE(geometry * 100 + dataCode);
    // The seed depends only on geometry and data code, so a failing pair gives the same volume and
    // transform on the next run.
    std::mt19937 random(static_cast<uint32_t>(geometry * 1000 + dataCode));
    // The rig is declared before the renderer built from its frames, so it is also destroyed after
    // it.
    ProbeRig rig;
    R renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, geometry, dataCode, random));
    const ViewMatrix matrix = RandomProbeTransform(random, 12, rig.volume);
    ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
    renderer.SetRenderBox(kBox.x0, kBox.y0, kBox.z0, kBox.x1, kBox.y1, kBox.z1);
    const int32_t threshold = 17;
    // The lower threshold matters for the export alone: ReferenceBoxVolumes below isn't given it,
    // so the box volumes have to match without any thresholding.
    renderer.SetThresholds(threshold, 255);
    const ProbeReferenceInputs in = ProbeInputsOf(rig.volume);

    ASSERT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
    const auto expected = ReferenceBoxVolumes(in, VolumesOf(rig), dataCode, matrix,
                                              {kBox.x0, kBox.y0, kBox.z0, kBox.x1, kBox.y1, kBox.z1});
    // The first two volumes come back through out parameters, the other two through getters. All
    // are read after ExtractBoxVolumes has succeeded.
    uint8_t* produced[4] = {nullptr, nullptr, renderer.GetBoxVolume3(), renderer.GetBoxVolume4()};
    ASSERT_EQ(renderer.GetBoxVolumes(&produced[0], &produced[1]), ERR_OK);
    // The reference holds just the volumes this class writes. On this fresh renderer the remaining
    // pointers must still be null.
    for (size_t v = 0; v < 4; ++v) {
        if (v >= expected.size()) {
            EXPECT_EQ(produced[v], nullptr) << "volume " << v + 1 << " is not written";
            continue;
        }
        ASSERT_TRUE(std::equal(expected[v].begin(), expected[v].end(), produced[v]))
            << "volume " << v + 1;
    }
    const size_t sampled = static_cast<size_t>(
        std::count_if(expected[0].begin(), expected[0].end(), [](uint8_t b) { return b != 0; }));
    // Without this check a box lying wholly outside the probe would pass, since two images full of
    // zeros are equal.
    EXPECT_GT(sampled, expected[0].size() / 4) << "the box should reach the acquisition";

    const auto exported = ReferenceExport(in, rig, dataCode, threshold, matrix, kBox);
    std::vector<GuardedBuffer> buffers;
    // Three buffers are passed even to a class that fills one or two, so that a stray write into
    // an unused one is noticed.
    for (size_t v = 0; v < 3; ++v) {
        buffers.emplace_back(exported[0].size());
    }
    ASSERT_EQ(renderer.ExtractBoxToBuffers(buffers[0].Data(), buffers[1].Data(), buffers[2].Data()),
              ERR_OK);
    for (size_t v = 0; v < 3; ++v) {
        ASSERT_TRUE(buffers[v].GuardsIntact());
        if (v < exported.size()) {
            ASSERT_TRUE(std::equal(exported[v].begin(), exported[v].end(), buffers[v].Data()))
                << "buffer " << v + 1;
        } else {
            // The guarded buffers start out filled with 0xA5, so a full count of that value means
            // no byte was changed.
            EXPECT_EQ(buffers[v].CountValue(0xA5), buffers[v].Size()) << "unused buffer untouched";
        }
    }
}

TEST(ProbeBoxes, VolumesAndExportEqualTheReference)
{
    for (const int32_t geometry : {1, 4}) {
        CompareBoxes<Geometry14Renderer50>(geometry, DATA_CODE_GREY);
        CompareBoxes<Geometry14Renderer51>(geometry, DATA_CODE_GREY_COLOR);
        CompareBoxes<Geometry14Renderer52>(geometry, DATA_CODE_GREY_SIGNED);
    }
    for (const int32_t geometry : {2, 3}) {
        CompareBoxes<Geometry23Renderer50>(geometry, DATA_CODE_GREY);
        CompareBoxes<Geometry23Renderer51>(geometry, DATA_CODE_GREY_COLOR);
        CompareBoxes<Geometry23Renderer52>(geometry, DATA_CODE_GREY_SIGNED);
    }
}

TEST(ProbeBoxes, OneVoxelBoxSamplesOnlyItsCentre)
{
    std::mt19937 random(5);
    ProbeRig rig;
    Geometry14Renderer52 renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, 1, DATA_CODE_GREY_SIGNED, random));
    // Constant volumes make the centre value known: grey 200, extra 90, colour 3,
    // signed 40.
    std::fill(rig.channels.grey.begin(), rig.channels.grey.end(), 200);
    std::fill(rig.extra.begin(), rig.extra.end(), 90);
    std::fill(rig.channels.color.begin(), rig.channels.color.end(), 3);
    std::fill(rig.channels.signedColor.begin(), rig.channels.signedColor.end(), 40);
    // View (0, 0, 0) is the model point on the probe axis in the middle of the samples.
    ASSERT_EQ(renderer.SetTransform(MakeTransform({1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                  {0, 0, rig.volume.MiddleDepth()})),
              ERR_OK);
    // The bounds are inclusive, so six zeros describe one voxel and not an empty box.
    renderer.SetRenderBox(0, 0, 0, 0, 0, 0);
    ASSERT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
    const uint8_t* volumes[4] = {first, second, renderer.GetBoxVolume3(), renderer.GetBoxVolume4()};
    const uint8_t centre[4] = {200, 90, 3, 40};
    // What the border holds per volume: 0 for the first three and the neutral 128 for the signed
    // one.
    const uint8_t border[4] = {0, 0, 0, 128};
    for (size_t v = 0; v < 4; ++v) {
        // The volume has one border voxel on every side, so a single voxel gives 3 * 3 * 3 = 27
        // bytes. Its centre is at (1 * 3 + 1) * 3 + 1 = 13.
        for (size_t i = 0; i < 27; ++i) {
            EXPECT_EQ(volumes[v][i], i == 13 ? centre[v] : border[v]) << v << " " << i;
        }
    }
}

TEST(ProbeBoxes, RefusedBoxesKeepTheOldVolumes)
{
    std::mt19937 random(6);
    ProbeRig rig;
    Geometry23Renderer51 renderer(rig.frames);
    ASSERT_TRUE(PrepareRandomProbe(renderer, rig, 2, DATA_CODE_GREY_COLOR, random));
    // The first two boxes are inverted, in z (5 to 4) and in x (2 to 1), and count as a bad size.
    // The other two are ordered but refused as out of range: one spans 2048 voxels a side, the
    // other is one voxel high and deep but reaches down to x -2000000.
    const RefusedBox refusals[] = {
        {{0, 0, 5, 3, 3, 4}, ERR_BAD_SIZE},
        {{2, 0, 0, 1, 3, 3}, ERR_BAD_SIZE},
        {{0, 0, 0, 2047, 2047, 2047}, ERR_OUT_OF_RANGE},
        {{-2000000, 0, 0, 0, 0, 0}, ERR_OUT_OF_RANGE},
    };
    ExpectRefusedBoxesKeepTheVolumes(renderer, refusals);
}

TEST(ProbeBoxes, ExportNullRulesAndInvertedBox)
{
    std::mt19937 random(7);
    GuardedBuffer a(64);
    GuardedBuffer b(64);
    {
        ProbeRig rig;
        Geometry14Renderer50 grey(rig.frames);
        ASSERT_TRUE(PrepareRandomProbe(grey, rig, 4, DATA_CODE_GREY, random));
        grey.SetRenderBox(0, 0, 0, 1, 1, 1);
        EXPECT_EQ(grey.ExtractBoxToBuffers(a.Data(), nullptr, nullptr), ERR_OK);
        // The grey class needs only the first buffer. A second one does not make up for a missing
        // first.
        EXPECT_EQ(grey.ExtractBoxToBuffers(nullptr, b.Data(), nullptr), ERR_NULL_OBJECT);
    }
    {
        ProbeRig rig;
        Geometry23Renderer51 color(rig.frames);
        ASSERT_TRUE(PrepareRandomProbe(color, rig, 3, DATA_CODE_GREY_COLOR, random));
        color.SetRenderBox(0, 0, 0, 1, 1, 1);
        // A new buffer is needed because the grey export has already written into a, which would
        // spoil the count of untouched bytes.
        GuardedBuffer fresh(64);
        // The colour class needs two buffers. The missing second one must be noticed before the
        // first is written, or the export would be left half done.
        EXPECT_EQ(color.ExtractBoxToBuffers(fresh.Data(), nullptr, nullptr), ERR_NULL_OBJECT);
        EXPECT_EQ(fresh.CountValue(0xA5), fresh.Size()) << "nothing written";
        // x0 > x1 exports nothing and answers 1.
        color.SetRenderBox(3, 0, 0, 2, 1, 1);
        // The export treats an inverted box as empty and succeeds, whereas ExtractBoxVolumes
        // refuses one with ERR_BAD_SIZE.
        EXPECT_EQ(color.ExtractBoxToBuffers(fresh.Data(), b.Data(), nullptr), ERR_OK);
        EXPECT_EQ(fresh.CountValue(0xA5), fresh.Size());
    }
}

}  // namespace
}  // namespace quadrel::geometry_test
