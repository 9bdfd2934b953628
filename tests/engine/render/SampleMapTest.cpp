// Sample maps of acquisition-grid volumes: every entry against a double-precision
// computation of the same mapping (table positions within one lookup step,
// sample positions within 1/16, flags flipping only at boundaries), the frame
// limits of the volume and plane maps, the page fallback, and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/engine/render/RenderTestSupport.h"

namespace quadrel {
namespace {

using render_test::AcquisitionLayout;
using render_test::ExposedCartesianRenderer;

// Builds sample maps on a small acquisition grid and recomputes their entries in double precision,
// from the same transform and the renderer's own index tables. SetUpGeometry comes first in each
// test: it makes a fresh renderer and stores the transform that Point later applies to voxel
// coordinates. CheckEntry hands such a point to Candidates, looks for a listed value equal to the
// map entry and adds to counters shared through the fixture. The two mapping tests compare those
// counters with minimum shares, so a map without inside entries cannot pass. The remaining tests
// cover unmapped sampling, the page fallback and the error codes.
constexpr int32_t kLines = 40;
constexpr int32_t kSamples = 64;
constexpr int32_t kFrames = 30;
constexpr int32_t kStride = kLines * kSamples;
constexpr int32_t kSide = 64;

std::vector<double> Ramp(double first, double step, int32_t count)
{
    std::vector<double> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        values[static_cast<size_t>(i)] = first + step * i;
    }
    return values;
}

// The values one entry may take: its flag, and when inside the offset and fractions.
struct EntryValue {
    bool inside;
    uint32_t offset;
    uint8_t line;
    uint8_t sample;
    uint8_t frame;
};

class SampleMapTest : public ::testing::Test {
protected:
    void SetUpGeometry(int32_t geometry, bool mapped = true)
    {
        geometry_ = geometry;
        AcquisitionLayout layout;
        layout.geometry = geometry;
        layout.lines = kLines;
        layout.samples = kSamples;
        layout.frames = kFrames;
        layout.frameStride = kStride;
        layout.radius0 = 6.0;
        // Candidates relies on these numbers: geometry 0 subtracts both radii, 6 + 4, while the
        // others take off 6 first and then use 10.
        layout.radius1 = geometry == 0 ? 4.0 : 10.0;
        layout.mapped = mapped;
        header_ = render_test::MakeAcquisitionHeader(layout);
        // Geometry 1: line angles about pi / 2; geometry 0: line positions -9.75 .. 9.75.
        lineTable_ = geometry == 0 ? Ramp(-9.75, 0.5, kLines)
                                   : Ramp(std::numbers::pi / 2.0 - 0.39, 0.02, kLines);
        frameTable_ = Ramp(-0.29, 0.02, kFrames);
        renderer_ = std::make_unique<ExposedCartesianRenderer>(frames_);
        ASSERT_EQ(
            renderer_->InitGeometry(header_.data(), lineTable_.data(), lineTable_.size(),
                                    frameTable_.data(), frameTable_.size(), kSide, kSide, kSide),
            ERR_OK);
        // Voxel (x, y, z) lies at 0.8 (x, y, z) rotated a little about y, moved in front
        // of the probe; the box's first slices lie behind it (P2 < 0).
        transform_ = render_test::MakeViewTransform({0.0, 8.0, 0.0}, 0.8, {0.0, 0.0, 20.0}, 1, 1);
        // The matrix is row-major, so elements 3 and 7 hold the x and y translations. They must
        // change before SetTransform, as Point reads transform_ and has to match what the renderer
        // was given.
        transform_[3] -= 12.0;
        transform_[7] -= 6.0;
        ASSERT_EQ(renderer_->SetTransform(transform_), ERR_OK);
    }

    [[nodiscard]] std::array<double, 3> Point(double x, double y, double z) const
    {
        std::array<double, 3> p{};
        for (size_t i = 0; i < 3; ++i) {
            p[i] = transform_[i * 4] * x + transform_[i * 4 + 1] * y + transform_[i * 4 + 2] * z +
                   transform_[i * 4 + 3];
        }
        return p;
    }

    // Models a conversion to int32 followed by saturation to 16 bits: 40000.7 becomes 32767, while
    // 3e9 and NaN become -32768.
    static int32_t Saturate(double value)
    {
        const double t = std::trunc(value);
        // This has to come before the clamp, which would turn 3e9 into 32767. It also catches the
        // infinities and NaN that the divisions in Candidates give for a zero divisor.
        if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0) {
            return -32768;
        }
        return static_cast<int32_t>(std::clamp(t, -32768.0, 32767.0));
    }

    // Every value the entry of point p may take, the double-precision lookup indices
    // and sample position each moved by up to one unit, and P2 taken as either sign when
    // it lies within 1e-4 of 0.
    [[nodiscard]] std::vector<EntryValue> Candidates(const std::array<double, 3>& p,
                                                     int32_t frameLimit) const
    {
        const double radial = std::sqrt(p[1] * p[1] + p[2] * p[2]);
        double sample = 0.0;
        double line = 0.0;
        if (geometry_ == 0) {
            // Positions are in sixteenths of a sample: radial 12.5 gives (12.5 - 10) * 16 = 40,
            // which is sample 2 with fraction 8.
            sample = (radial - 6.0 - 4.0) * 16.0;
            // Adding half the table's span, 9.75, moves the lowest line position to index 0. The
            // index counts in steps of 1/32, so x = 0 gives 312.
            line = (p[0] + std::fabs(lineTable_.back() - lineTable_.front()) / 2.0) * 32.0;
        } else {
            const double r1 = radial - 6.0;
            const double distance = std::sqrt(r1 * r1 + p[0] * p[0]);
            // Geometry 1 subtracts R1 from the distance; the other probe geometries scale
            // the distance by (r1 - R1) / r1.
            sample = geometry_ == 1 ? (distance - 10.0) * 16.0 : distance * (r1 - 10.0) / r1 * 16.0;
            // The index is the slope x / r1 in steps of 1/1024, so a slope of 0.5 gives 512 and
            // slopes of 32 or more saturate.
            line = p[0] / r1 * 1024.0;
        }
        // The slope loses the common sign of y and z: (1, 2) and (-1, -2) both give 512. A point
        // behind the probe therefore has to be ruled out by the sign of P2.
        const double frame = p[1] / p[2] * 1024.0;
        // The tables come from the renderer itself, so the comparison covers the indexing and the
        // arithmetic, not the table contents.
        const auto& lineTable = renderer_->LineIndexTable();
        const auto& frameTable = renderer_->FrameIndexTable();
        std::vector<EntryValue> values;
        // The nesting order matters to CheckEntry: 27 moves with two values each make 54, and the
        // unmoved one is the fourteenth move, whose first value has index 54 / 2 - 1 = 26.
        for (const int32_t dl : {-1, 0, 1}) {
            for (const int32_t df : {-1, 0, 1}) {
                for (const int32_t ds : {-1, 0, 1}) {
                    // Clamping before the cast keeps -32768 - 1 from wrapping to 32767. The cast
                    // to unsigned then puts negative indices in the table's upper half, -1 at
                    // 65535.
                    const auto lineIndex = lineTable[static_cast<uint16_t>(
                        static_cast<int16_t>(std::clamp(Saturate(line) + dl, -32768, 32767)))];
                    const auto frameIndex = frameTable[static_cast<uint16_t>(
                        static_cast<int16_t>(std::clamp(Saturate(frame) + df, -32768, 32767)))];
                    const int32_t s = std::clamp(Saturate(sample) + ds, -32768, 32767);
                    const int32_t l = lineIndex >> 4;
                    const int32_t f = frameIndex >> 4;
                    // The shift rounds down, so a position of -3 becomes sample -1 and is outside;
                    // division by 16 would give 0 and let it in.
                    const int32_t q = s >> 4;
                    // The last line and sample are left out, so a line l + 1 and a sample q + 1
                    // exist beside an inside cell. The frame bound is the caller's because it
                    // differs between the maps.
                    const bool inRange = f >= 0 && f < frameLimit && l >= 0 && l < kLines - 1 &&
                                         q >= 0 && q < kSamples - 1;
                    for (const bool front : {p[2] >= 0.0, std::fabs(p[2]) < 1e-4}) {
                        if (!front || !inRange) {
                            values.push_back({false, 0, 0, 0, 0});
                            continue;
                        }
                        values.push_back(
                            {true, static_cast<uint32_t>(l * kSamples + q + f * kStride),
                             static_cast<uint8_t>(lineIndex & 15), static_cast<uint8_t>(s & 15),
                             static_cast<uint8_t>(frameIndex & 15)});
                    }
                }
            }
        }
        return values;
    }

    // Checks one entry; counts the entries whose unmoved value matched and the inside
    // ones.
    void CheckEntry(const SampleMapEntry& entry, const std::array<double, 3>& p, int32_t frameLimit)
    {
        const auto values = Candidates(p, frameLimit);
        const EntryValue& unmoved = values[values.size() / 2 - 1];
        bool matched = false;
        for (const EntryValue& value : values) {
            if (value.inside != (entry.flag == 1)) {
                continue;
            }
            matched = !value.inside ||
                      (value.offset == entry.offset && value.line == entry.lineFraction &&
                       value.sample == entry.sampleFraction && value.frame == entry.frameFraction);
            if (matched) {
                break;
            }
        }
        // A failure returns only from this function, before the counters move, which is why the
        // callers test HasFatalFailure after each entry.
        ASSERT_TRUE(matched) << "point " << p[0] << " " << p[1] << " " << p[2];
        ++checked_;
        inside_ += entry.flag == 1;
        // The fractions are left out here, so an entry one lookup step away still counts as exact
        // while its flag and offset agree.
        exact_ += unmoved.inside == (entry.flag == 1) &&
                  (!unmoved.inside || unmoved.offset == entry.offset);
    }

    // Declared before renderer_ and so destroyed after it, since the renderer is built on a
    // reference to it.
    FrameBlendState frames_;
    std::unique_ptr<ExposedCartesianRenderer> renderer_;
    render_test::Header header_;
    std::vector<double> lineTable_;
    std::vector<double> frameTable_;
    ViewMatrix transform_{};
    int32_t geometry_ = 1;
    size_t checked_ = 0;
    size_t inside_ = 0;
    size_t exact_ = 0;
};

TEST_F(SampleMapTest, DirectSamplingLeavesEverythingUntouched)
{
    SetUpGeometry(1, false);
    ASSERT_EQ(renderer_->SetPlaneImageSize(PLANE_3D, 4, 4, 4, 4), ERR_OK);
    std::fill_n(renderer_->Primary(), 16, 0x5A);
    renderer_->SetRenderBox(0, 0, 0, 3, 3, 3);
    EXPECT_EQ(renderer_->BuildVolumeSampleMap(1), ERR_OK);
    EXPECT_EQ(renderer_->BuildPlaneSampleMap(PLANE_A, 0.0f), ERR_OK);
    // Id 74 passes here, although a mapped renderer refuses it with ERR_BAD_INDEX: without mapping
    // the id does not matter.
    EXPECT_EQ(renderer_->BuildPlaneSampleMap(74, 0.0f), ERR_OK);
    EXPECT_EQ(renderer_->VolumeSampleMap().Entries(), nullptr);
    EXPECT_EQ(renderer_->PlaneSampleMap(0), nullptr);
    EXPECT_EQ(renderer_->Primary()[15], 0x5A);
}

TEST_F(SampleMapTest, VolumeMapsFollowTheMapping)
{
    struct Case {
        int32_t geometry;
        int32_t frameLimit;
    };
    // The probe's volume map leaves out the last three frames, geometry 0's the last one.
    const Case cases[] = {{1, kFrames - 3}, {4, kFrames - 3}, {0, kFrames - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geometry);
        SetUpGeometry(c.geometry);
        checked_ = inside_ = exact_ = 0;
        ASSERT_EQ(renderer_->SetPlaneImageSize(PLANE_3D, 4, 4, 4, 4), ERR_OK);
        std::fill_n(renderer_->Primary(), 16, 0x5A);
        // Both ends are included: 32 columns, 15 rows and 70 slices make 33600 entries. The low z
        // values supply points behind the probe.
        renderer_->SetRenderBox(-2, 0, -30, 29, 14, 39);
        ASSERT_EQ(renderer_->BuildVolumeSampleMap(1), ERR_OK);
        // The 3D images are cleared for the mapped render.
        EXPECT_EQ(renderer_->Primary()[15], 0);
        const SampleMapEntry* entry = renderer_->VolumeSampleMap().Entries();
        ASSERT_EQ(renderer_->VolumeSampleMap().EntryCount(), 32u * 15u * 70u);
        size_t behind = 0;
        size_t lastFrames = 0;
        for (int32_t y = 0; y <= 14; ++y) {
            for (int32_t x = -2; x <= 29; ++x) {
                // z runs fastest, then x, then y. The entry pointer advances with the innermost
                // loop, so the loops must keep the map's storage order.
                for (int32_t z = -30; z <= 39; ++z, ++entry) {
                    const auto p = Point(x, y, z);
                    behind += p[2] < -1e-4 && entry->flag == 0;
                    // Asking with the full frame count shows which points would be inside without
                    // the limit. Those the map flags 0 from frame c.frameLimit on show that the
                    // limit was applied.
                    const auto values = Candidates(p, kFrames);
                    const EntryValue& unmoved = values[values.size() / 2 - 1];
                    lastFrames += unmoved.inside && entry->flag == 0 &&
                                  (unmoved.offset / kStride) >= static_cast<uint32_t>(c.frameLimit);
                    CheckEntry(*entry, p, c.frameLimit);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
        EXPECT_GT(behind, 1000u);
        EXPECT_GT(lastFrames, 0u);
        EXPECT_GT(inside_, checked_ / 10);
        EXPECT_GE(exact_ * 100, checked_ * 99);
    }
}

TEST_F(SampleMapTest, PlaneMapsExcludeOnlyTheLastFrame)
{
    for (const int32_t geometry : {1, 0}) {
        SCOPED_TRACE(geometry);
        SetUpGeometry(geometry);
        checked_ = inside_ = exact_ = 0;
        ASSERT_EQ(renderer_->SetPlaneImageSize(PLANE_A, 30, 45, 30, 45), ERR_OK);
        ASSERT_EQ(renderer_->SetPlaneImageSize(PLANE_C, 30, 45, 30, 45), ERR_OK);
        for (const int16_t plane : {PLANE_A, PLANE_C}) {
            const float depth = 7.0f;
            ASSERT_EQ(renderer_->BuildPlaneSampleMap(plane, depth), ERR_OK);
            const SampleMapEntry* map = renderer_->PlaneSampleMap(static_cast<size_t>(plane - 70));
            for (int32_t r = 0; r < 45; ++r) {
                for (int32_t c = 0; c < 30; ++c) {
                    // Plane A: column along x, row along z, depth along y. Plane C: column
                    // along x, rows from the top along y, depth along z.
                    const auto p = plane == PLANE_A ? Point(c, depth, r) : Point(c, 44 - r, depth);
                    CheckEntry(map[r * 30 + c], p, kFrames - 1);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
        EXPECT_GT(inside_, checked_ / 10);
        EXPECT_GE(exact_ * 100, checked_ * 99);
    }
}

TEST_F(SampleMapTest, PageFallbackWhenTheHeapRefuses)
{
    SetUpGeometry(1);
    renderer_->SetRenderBox(0, 0, 0, 19, 9, 29);
    ASSERT_EQ(renderer_->BuildVolumeSampleMap(1), ERR_OK);
    ASSERT_FALSE(renderer_->VolumeSampleMap().FromPages());
    const SampleMapEntry* heap = renderer_->VolumeSampleMap().Entries();
    // A copy is needed because the next build replaces the map that heap points into. The box
    // holds 20 * 10 * 30 = 6000 entries.
    const std::vector<SampleMapEntry> fromHeap(heap, heap + 6000);

    // The limit is static and outlives this test. The result is kept in a variable and asserted
    // only after the limit is restored, so a failed build cannot leave later tests without heap
    // maps.
    SampleMapStorage::SetHeapLimitForTesting(0);
    const uint32_t result = renderer_->BuildVolumeSampleMap(1);
    SampleMapStorage::SetHeapLimitForTesting(std::numeric_limits<size_t>::max());
    ASSERT_EQ(result, ERR_OK);
    EXPECT_TRUE(renderer_->VolumeSampleMap().FromPages());
    EXPECT_EQ(renderer_->VolumeSampleMap().ByteSize(), 6000u * 8u);
    const SampleMapEntry* pages = renderer_->VolumeSampleMap().Entries();
    for (size_t i = 0; i < 6000; ++i) {
        ASSERT_EQ(pages[i].flag, fromHeap[i].flag) << i;
        if (pages[i].flag == 1) {
            ASSERT_EQ(pages[i].offset, fromHeap[i].offset) << i;
        }
    }
    // A refill keeps the pages; freeing gives them back.
    EXPECT_EQ(renderer_->BuildVolumeSampleMap(0), ERR_OK);
    EXPECT_TRUE(renderer_->VolumeSampleMap().FromPages());
    renderer_->FreeSampleMaps();
    EXPECT_FALSE(renderer_->VolumeSampleMap().FromPages());
    EXPECT_EQ(renderer_->VolumeSampleMap().Entries(), nullptr);
}

TEST_F(SampleMapTest, Refusals)
{
    SetUpGeometry(1);
    struct Case {
        const char* name;
        RenderBox box;
        uint8_t reallocate;
        uint32_t expected;
    };
    // The cases share one renderer and depend on their order: the refusal without a map must come
    // first, and the refill needs the 64-entry map of the case before it.
    const Case cases[] = {
        {"no map yet", {0, 0, 0, 3, 3, 3}, 0, ERR_NULL_OBJECT},
        {"first map", {0, 0, 0, 3, 3, 3}, 1, ERR_OK},
        {"refill", {5, 5, 5, 8, 8, 8}, 0, ERR_OK},
        {"other size without reallocation: a map of its size", {0, 0, 0, 4, 3, 3}, 0, ERR_OK},
        {"inverted box", {3, 0, 0, 0, 3, 3}, 1, ERR_BAD_SIZE},
        {"box above the cap", {0, 0, 0, 2047, 2047, 2047}, 1, ERR_OUT_OF_RANGE},
        {"extreme box", {INT32_MIN, 0, 0, INT32_MAX, 0, 0}, 1, ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_->SetRenderBox(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1);
        EXPECT_EQ(renderer_->BuildVolumeSampleMap(c.reallocate), c.expected);
        // Checked only after success, since the int32 differences of the extreme box would
        // overflow here.
        if (c.expected == ERR_OK) {
            const RenderBox& box = renderer_->GetRenderBox();
            EXPECT_EQ(renderer_->VolumeSampleMap().EntryCount(),
                      static_cast<size_t>((box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1) *
                                          (box.z1 - box.z0 + 1)));
        }
    }
    EXPECT_EQ(renderer_->BuildPlaneSampleMap(74, 0.0f), ERR_BAD_INDEX);
    EXPECT_EQ(renderer_->BuildPlaneSampleMap(PLANE_3D, 0.0f), ERR_BAD_INDEX);
    renderer_->FreeSampleMaps();
    EXPECT_EQ(renderer_->BuildPlaneSampleMap(PLANE_B, 0.0f), ERR_NULL_OBJECT);
}

}  // namespace
}  // namespace quadrel
