// The mapping policies of acquisition geometries 1-4: the edge cases on hand-made
// constants with closed-form positions, and equality with the scalar reference on
// random points of the fixture acquisitions (behind the probe, on z = 0, near and
// below the fan apex, NaN and huge coordinates).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "tests/reference/geometry/ProbeReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace quadrel::geometry_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every lookup entry at line (or frame) `index` with weight `weight`.
std::vector<uint16_t> ConstantLookup(int32_t index, int32_t weight)
{
    return std::vector<uint16_t>(65536, static_cast<uint16_t>(index * 16 + weight));
}

struct Expected {
    bool inside;
    int64_t offset;
    int32_t lineWeight;
    int32_t sampleWeight;
    int32_t frameWeight;
};

struct Case {
    const char* what;
    float x, y, z;
    Expected expected;
};

template <typename Mapping>
void CheckCases(const Mapping& mapping, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        Point4 points;
        points.x.fill(c.x);
        points.y.fill(c.y);
        points.z.fill(c.z);
        MappedGroup4 group;
        mapping.MapGroup4(points, group);
        for (size_t lane = 0; lane < 4; ++lane) {
            ASSERT_EQ(group.inside[lane], c.expected.inside) << c.what;
            if (c.expected.inside) {
                EXPECT_EQ(group.offset[lane], c.expected.offset) << c.what;
                EXPECT_EQ(group.lineWeight[lane], c.expected.lineWeight) << c.what;
                EXPECT_EQ(group.sampleWeight[lane], c.expected.sampleWeight) << c.what;
                EXPECT_EQ(group.frameWeight[lane], c.expected.frameWeight) << c.what;
            }
        }
    }
}

// 6 frames of stride 100, 8 lines of 10 samples; every line lookup entry is line 2
// with weight 5.
Geometry23Constants Parallel23(int32_t geometry, const std::vector<uint16_t>& lookup,
                               int32_t largest)
{
    Geometry23Constants k;
    k.geometryCode = geometry;
    k.lineRadius = 1.0f;
    k.halfExtentY = 3.0f;
    k.halfLineSpan = 0.0f;
    k.largestExtent = largest;
    k.lineCount = 8;
    k.sampleCount = 10;
    k.frameCount = 6;
    k.frameStride = 100;
    k.lineLookup = lookup.data();
    return k;
}

TEST(Geometry23Mapping, ParallelLineEdgeCases)
{
    const std::vector<uint16_t> lookup = ConstantLookup(2, 5);
    const Geometry23Mapping mapping(Parallel23(3, lookup, 100));
    const Expected out{false, 0, 0, 0, 0};
    CheckCases(mapping,
               {
                   // D = 56: sample 3 weight 8; F = 48: frame 3.
                   {"middle", 0.0f, 0.0f, 4.5f, {true, 323, 5, 8, 0}},
                   {"depth in (-1/16, 0) truncates to 0", 0.0f, 0.0f, 0.97f, {true, 320, 5, 0, 0}},
                   {"depth -1/16", 0.0f, 0.0f, 1.0f - 0.0625f, out},
                   {"last sample", 0.0f, 0.0f, 10.0f, out},
                   {"sample before the last", 0.0f, 0.0f, 9.9375f, {true, 328, 5, 15, 0}},
                   {"last frame", 0.0f, 2.0f, 4.5f, out},
                   {"frame before the last", 0.0f, 1.9375f, 4.5f, {true, 423, 5, 8, 15}},
                   {"frame -1/16", 0.0f, -3.0625f, 4.5f, out},
                   {"frame in (-1/16, 0)", 0.0f, -3.03f, 4.5f, {true, 23, 5, 8, 0}},
                   {"lateral index Q - 1", 3199.0f / 32.0f, 0.0f, 4.5f, {true, 323, 5, 8, 0}},
                   {"lateral index Q", 100.0f, 0.0f, 4.5f, out},
                   {"lateral index -1", -1.0f / 32.0f, 0.0f, 4.5f, out},
                   {"lateral in (-1, 0) truncates to 0", -0.01f, 0.0f, 4.5f, {true, 323, 5, 8, 0}},
                   {"lateral NaN", kNaN, 0.0f, 4.5f, out},
                   {"z NaN", 0.0f, 0.0f, kNaN, out},
               });
}

TEST(Geometry23Mapping, SaturatedLateralIndexIsOutside)
{
    // Q = 65536 lies beyond the 16-bit index: a lateral index that saturated must
    // not fold onto entry 32767.
    const std::vector<uint16_t> lookup = ConstantLookup(2, 5);
    const Geometry23Mapping mapping(Parallel23(3, lookup, 2048));
    const Expected out{false, 0, 0, 0, 0};
    CheckCases(mapping, {
                            {"index 32767", 32767.5f / 32.0f, 0.0f, 4.5f, {true, 323, 5, 8, 0}},
                            {"index 32768 saturates", 1024.0f, 0.0f, 4.5f, out},
                            {"far side", 1250.0f, 0.0f, 4.5f, out},
                            {"huge", 1e30f, 0.0f, 4.5f, out},
                        });
}

TEST(Geometry23Mapping, OneRadiusEdgeCases)
{
    const std::vector<uint16_t> lookup = ConstantLookup(2, 5);
    const Geometry23Mapping mapping(Parallel23(2, lookup, 100));
    const Expected out{false, 0, 0, 0, 0};
    CheckCases(mapping, {
                            // rho = 4.5: D = 56.
                            {"on the axis", 0.0f, 0.0f, 4.5f, {true, 323, 5, 8, 0}},
                            // rho = 5: D = 64, sample 4 weight 0.
                            {"off the axis", 3.0f, 0.0f, 4.0f, {true, 324, 5, 0, 0}},
                            {"behind the probe", 0.0f, 0.0f, -4.5f, out},
                            {"z = 0 passes the z test", 4.5f, 0.0f, 0.0f, {true, 323, 5, 8, 0}},
                        });
}

// 6 frames of stride 100, 8 lines of 10 samples, r0 = 2, r1 = 3; every line lookup
// entry is line 2 weight 5, every frame lookup entry frame 1 weight 7.
TwoRadiusConstants TwoRadii(int32_t geometry, const std::vector<uint16_t>& lines,
                            const std::vector<uint16_t>& frames)
{
    TwoRadiusConstants k;
    k.geometryCode = geometry;
    k.frameRadius = 2.0f;
    k.lineRadius = 3.0f;
    k.lineCount = 8;
    k.sampleCount = 10;
    k.frameCount = 6;
    k.frameStride = 100;
    k.lineLookup = lines.data();
    k.frameLookup = frames.data();
    return k;
}

TEST(TwoRadiusMapping, EdgeCasesOfBothDepthFormulas)
{
    const std::vector<uint16_t> lines = ConstantLookup(2, 5);
    const std::vector<uint16_t> frames = ConstantLookup(1, 7);
    const Expected out{false, 0, 0, 0, 0};
    for (const int32_t geometry : {1, 4}) {
        SCOPED_TRACE(geometry);
        const TwoRadiusMapping mapping(TwoRadii(geometry, lines, frames));
        CheckCases(mapping,
                   {
                       // a = s = 8: D = 80 by either formula (5/8 is exact).
                       {"on the axis", 0.0f, 0.0f, 10.0f, {true, 125, 5, 0, 7}},
                       // a = s = 12: D = 144, sample 9 of 10.
                       {"last sample", 0.0f, 0.0f, 14.0f, out},
                       {"behind the probe", 0.0f, 0.0f, -10.0f, out},
                       {"z NaN", 0.0f, 0.0f, kNaN, out},
                       {"x NaN", kNaN, 0.0f, 9.5f, out},
                   });
    }
}

TEST(TwoRadiusMapping, PointsBetweenFrameAxisAndApexAreOutside)
{
    // r0 = 20, r1 = 2: on the probe axis between the frame axis and the apex the
    // reduced radius a is negative; the depth formulas would map |a| and show a
    // mirrored copy of the fan. Beyond the apex the column is unchanged.
    const std::vector<uint16_t> lines = ConstantLookup(2, 5);
    const std::vector<uint16_t> frames = ConstantLookup(1, 7);
    for (const int32_t geometry : {1, 4}) {
        SCOPED_TRACE(geometry);
        TwoRadiusConstants k = TwoRadii(geometry, lines, frames);
        k.frameRadius = 20.0f;
        k.lineRadius = 2.0f;
        k.sampleCount = 40;
        k.frameStride = 400;
        const TwoRadiusMapping mapping(k);
        for (float z = 0.5f; z <= 20.0f; z += 0.5f) {
            CheckCases(mapping, {{"ghost", 0.0f, 0.0f, z, {false, 0, 0, 0, 0}}});
        }
        // a = 16: D = (16 - 2) x 16 = 224 by either formula (14/16 is exact).
        CheckCases(mapping, {{"beyond the apex", 0.0f, 0.0f, 36.0f, {true, 400 + 80 + 14, 5, 0, 7}}});
    }
}

TEST(TwoRadiusMapping, PlaneAndSampleMapLeaveTheApexSideEmpty)
{
    // r0 = 20, r1 = 2: plane A's columns walk the probe axis from z = 0.5 to 40;
    // up to z = 20 (a <= 0) the plane stays empty and the plane sample map marks
    // the entries outside; beyond the apex both sample the volume.
    for (const int32_t geometry : {1, 4}) {
        SCOPED_TRACE(geometry);
        for (const double sampling : {40.0, 41.0}) {
            ProbeRig rig;
            rig.volume = StandardProbeVolume(geometry);
            rig.volume.frameRadius = 20.0;
            rig.volume.lineRadius = 2.0;
            rig.volume.sampling = sampling;
            rig.channels.grey.assign(rig.volume.VoxelBytes(), 200);
            Exposed<Geometry14Renderer50> renderer(rig.frames);
            ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
            ASSERT_TRUE(SizeView(renderer, PLANE_A, 80, 2));
            // Column u: z = 0.5 + u / 2 on the axis x = y = 0.
            ASSERT_EQ(renderer.SetTransform(
                          MakeTransform({0, 0, 0.5}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0.5})),
                      ERR_OK);
            if (sampling == 41.0) {
                ASSERT_EQ(renderer.BuildPlaneSampleMap(PLANE_A, 0.0f), ERR_OK);
                const SampleMapEntry* map = renderer.PlaneSampleMap(0);
                for (int32_t u = 0; u < 80; ++u) {
                    const float z = 0.5f + 0.5f * static_cast<float>(u);
                    if (z <= 20.0f) {
                        EXPECT_EQ(map[u].flag, 0) << "z " << z;
                    } else if (z >= 23.0f && z <= 60.0f) {
                        EXPECT_EQ(map[u].flag, 1) << "z " << z;
                    }
                }
                continue;
            }
            ASSERT_EQ(renderer.RenderPlaneA(0, 0.0f), ERR_OK);
            const uint8_t* row = renderer.PlaneGrey(PLANE_A);
            for (int32_t u = 0; u < 80; ++u) {
                const float z = 0.5f + 0.5f * static_cast<float>(u);
                if (z <= 20.0f) {
                    EXPECT_EQ(row[u], 0) << "z " << z;
                } else if (z >= 23.0f) {
                    EXPECT_EQ(row[u], 200) << "z " << z;
                }
            }
        }
    }
}

// Equality of MapGroup4 with the scalar reference on random and special points of
// the fixture acquisition of each geometry.
template <typename R>
void CompareWithReference(int32_t geometry)
{
    SCOPED_TRACE(geometry);
    FrameBlendState frames;
    const ProbeVolume volume = StandardProbeVolume(geometry);
    const std::vector<uint8_t> header = volume.Header(DATA_CODE_GREY);
    const std::vector<double> lineTable = volume.LineTable();
    const std::vector<double> frameTable = volume.FrameTable();
    R renderer(frames);
    ASSERT_EQ(renderer.InitGeometry(header.data(), lineTable.data(), lineTable.size(),
                                    frameTable.data(), frameTable.size(), volume.dims,
                                    volume.dims, volume.dims),
              ERR_OK);
    const auto mapping = renderer.SamplingMapping();
    const ProbeReferenceInputs in = ProbeInputsOf(volume);
    std::mt19937 random(static_cast<uint32_t>(geometry) * 7919u);
    const float depth = static_cast<float>(volume.MiddleDepth());
    std::uniform_real_distribution<float> lateral(-20.0f, 20.0f);
    std::uniform_real_distribution<float> along(-5.0f, depth * 2.0f);
    const std::array<float, 10> specials{0.0f, -0.0f, kNaN, 1e30f, -1e30f, 1e-30f,
                                         static_cast<float>(volume.frameRadius),
                                         static_cast<float>(volume.frameRadius) + 1e-3f,
                                         static_cast<float>(volume.frameRadius) - 1e-3f, -3.0f};
    size_t inside = 0;
    for (int group = 0; group < 20000; ++group) {
        Point4 points;
        for (size_t lane = 0; lane < 4; ++lane) {
            points.x[lane] = lateral(random);
            points.y[lane] = lateral(random) * 0.5f;
            points.z[lane] = along(random);
            if (random() % 8 == 0) {
                const float special = specials[random() % specials.size()];
                const uint32_t which = random() % 3;
                (which == 0 ? points.x : which == 1 ? points.y : points.z)[lane] = special;
            }
        }
        MappedGroup4 produced;
        mapping.MapGroup4(points, produced);
        for (size_t lane = 0; lane < 4; ++lane) {
            const ReferencePoint expected =
                ReferenceProbeMap(in, points.x[lane], points.y[lane], points.z[lane]);
            ASSERT_EQ(produced.inside[lane], expected.inside)
                << points.x[lane] << " " << points.y[lane] << " " << points.z[lane];
            if (!expected.inside) {
                continue;
            }
            ++inside;
            ASSERT_EQ(produced.offset[lane], expected.offset);
            ASSERT_EQ(produced.lineWeight[lane], expected.lineWeight);
            ASSERT_EQ(produced.sampleWeight[lane], expected.sampleWeight);
            ASSERT_EQ(produced.frameWeight[lane], expected.frameWeight);
        }
    }
    EXPECT_GT(inside, 2000u) << "the points should reach the acquisition";
}

TEST(ProbeMappings, EqualTheScalarReference)
{
    CompareWithReference<Geometry14Renderer50>(1);
    CompareWithReference<Geometry23Renderer50>(2);
    CompareWithReference<Geometry23Renderer50>(3);
    CompareWithReference<Geometry14Renderer50>(4);
}

}  // namespace
}  // namespace quadrel::geometry_test
