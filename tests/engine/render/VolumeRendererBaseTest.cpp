// The renderer base: its sixteen slots, the constructor's defaults, InitGeometry
// on both grids, the setters' limits and the sizing of the plane images.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/document/RendererHeaderFields.h"
#include "engine/render/GammaLut.h"
#include "engine/render/LookupTables.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace quadrel {
namespace {

using render_test::AcquisitionLayout;

// Overrides every slot under its name; each answers 1000 + its slot number.
class SlotProbe : public VolumeRendererBase {
public:
    // The flag is the caller's own variable, held by reference, because the object no longer
    // exists when the test reads it. The variable must outlive the probe.
    SlotProbe(FrameBlendState& frames, bool& destroyed)
        : VolumeRendererBase(frames), destroyed_(destroyed)
    {
    }
    ~SlotProbe() override { destroyed_ = true; }

    // With override, a parameter list that no longer fits the base stops the build here. The
    // answers are fixed numbers, so a call that lands in another slot's function shows up as a
    // wrong value.
    uint32_t RenderWithCut(uint32_t, uint8_t, MaskView, double, int32_t) override
    {
        return 1001;
    }
    uint32_t CutAlongPlane(uint16_t, uint32_t, int16_t, const ViewMatrix&, MaskView) override
    {
        return 1002;
    }
    uint32_t RenderView(uint32_t) override { return 1003; }
    uint32_t RenderPlaneC(uint32_t, float) override { return 1004; }
    uint32_t RenderPlaneB(uint32_t, float) override { return 1005; }
    uint32_t RenderPlaneA(uint32_t, float) override { return 1006; }
    uint32_t RenderCutPlaneC(uint32_t) override { return 1007; }
    uint32_t RenderCutPlaneB(uint32_t) override { return 1008; }
    uint32_t RenderCutPlaneA(uint32_t) override { return 1009; }
    uint32_t RenderSlabPlaneA(uint32_t, float) override { return 1010; }
    uint32_t RenderSlabPlaneB(uint32_t, float) override { return 1011; }
    uint32_t RenderSlabPlaneC(uint32_t, float) override { return 1012; }
    uint32_t ExtractBoxVolumes() override { return 1013; }
    uint32_t ExtractMaskedSlices(const uint8_t*, size_t, int16_t, int16_t) override { return 1014; }
    uint32_t ExtractBoxToBuffers(uint8_t*, uint8_t*, uint8_t*) override { return 1015; }

private:
    bool& destroyed_;
};

// Calls slot 1-15 through the base; index i holds slot i + 1's answer.
std::array<uint32_t, 15> CallSlots(VolumeRendererBase& renderer)
{
    const ViewMatrix matrix{};
    const uint16_t cells[1] = {0};
    const MaskView mask{cells, 1, 1};
    const uint8_t bytes[1] = {0};
    uint8_t out[1] = {0};
    // A braced list is evaluated left to right, so the calls run in slot order. The planes go C,
    // B, A in slots 4 to 9 but A, B, C in slots 10 to 12, so the list must follow the slot numbers
    // and not the letters.
    return {renderer.RenderWithCut(1, 0, mask, 0.5, 1),
            renderer.CutAlongPlane(0, 1, PLANE_A, matrix, mask),
            renderer.RenderView(1),
            renderer.RenderPlaneC(1, 0.0f),
            renderer.RenderPlaneB(1, 0.0f),
            renderer.RenderPlaneA(1, 0.0f),
            renderer.RenderCutPlaneC(1),
            renderer.RenderCutPlaneB(1),
            renderer.RenderCutPlaneA(1),
            renderer.RenderSlabPlaneA(1, 0.0f),
            renderer.RenderSlabPlaneB(1, 0.0f),
            renderer.RenderSlabPlaneC(1, 0.0f),
            renderer.ExtractBoxVolumes(),
            renderer.ExtractMaskedSlices(bytes, 1, 0, 1),
            renderer.ExtractBoxToBuffers(out, out, out)};
}

TEST(VolumeRendererBaseTest, EverySlotNumberHasItsNamedFunction)
{
    FrameBlendState frames;
    bool destroyed = false;
    {
        // The probe lives in its own block behind a base pointer, so it is destroyed through the
        // base class before the flag is read.
        std::unique_ptr<VolumeRendererBase> probe = std::make_unique<SlotProbe>(frames, destroyed);
        const auto answers = CallSlots(*probe);
        for (uint32_t slot = 1; slot <= 15; ++slot) {
            EXPECT_EQ(answers[slot - 1], 1000 + slot) << "slot " << slot;
        }
    }
    // Slot 0: the destructor runs through the base.
    EXPECT_TRUE(destroyed);
}

TEST(VolumeRendererBaseTest, BaseSlotsDoNothingAndAnswerOne)
{
    FrameBlendState frames;
    VolumeRendererBase base(frames);
    const auto answers = CallSlots(base);
    for (uint32_t slot = 1; slot <= 15; ++slot) {
        EXPECT_EQ(answers[slot - 1], ERR_OK) << "slot " << slot;
    }
    // A Cartesian renderer keeps the base bodies of every slot but 3 (its 3D view),
    // 4-6 (the section planes), 13 and 15 (the box resampling); its slab slots
    // 10-12 answer as its plain planes 6, 5, 4 (here without images: 1108).
    CartesianRenderer50 cartesian(frames);
    const auto cartesianAnswers = CallSlots(cartesian);
    for (const uint32_t slot : {1u, 2u, 7u, 8u, 9u, 14u}) {
        EXPECT_EQ(cartesianAnswers[slot - 1], ERR_OK) << "slot " << slot;
    }
    // Index 9 is slot 10, slab plane A, and index 5 is slot 6, plane A. The slabs count A, B, C
    // while the planes count C, B, A, so one index rises as the other falls.
    EXPECT_EQ(cartesianAnswers[9], cartesianAnswers[5]);
    EXPECT_EQ(cartesianAnswers[10], cartesianAnswers[4]);
    EXPECT_EQ(cartesianAnswers[11], cartesianAnswers[3]);
}

TEST(VolumeRendererBaseTest, ConstructorDefaults)
{
    FrameBlendState frames;
    // These settings move the shared frame state off its defaults first; otherwise the reset
    // checks below could pass even if the constructor left it alone.
    ASSERT_EQ(frames.SetBlendState(10, 1, 90), ERR_OK);
    ASSERT_EQ(frames.SetBlendFrameIndex(3), ERR_OK);
    VolumeRendererBase renderer(frames);
    EXPECT_EQ(renderer.ViewMode(), 80);
    EXPECT_EQ(renderer.ImageMix(), 0.0);
    EXPECT_EQ(renderer.ColorExponent(), 1.0);
    EXPECT_EQ(renderer.SampleThreshold(), 2);
    EXPECT_EQ(renderer.UpperValue(), 255);
    EXPECT_EQ(renderer.SlabSpacing(), 0.5f);
    EXPECT_EQ(renderer.SlabSubMode(), 1);
    EXPECT_EQ(renderer.PlaneInvert(), 0);
    EXPECT_EQ(renderer.GetRenderMode(), 0);
    EXPECT_EQ(renderer.ColorOpacityStart(), 0);
    EXPECT_EQ(renderer.ColorOpacityEnd(), 255);
    const ViewMatrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(renderer.Transform(), identity);
    EXPECT_EQ(renderer.GetOpacityTable(), VolumeRendererBase::OpacityTable{});
    const RenderBox& box = renderer.GetRenderBox();
    // Each low bound lies above its high bound, so the box of a new renderer holds no voxel.
    EXPECT_GT(box.x0, box.x1);
    EXPECT_GT(box.y0, box.y1);
    EXPECT_GT(box.z0, box.z1);
    // The engine's frame state is reset by its renderer.
    EXPECT_EQ(frames.FrameCount(), 0);
    EXPECT_EQ(frames.RecordMode(), FrameBlendState::kRecordingOff);
    EXPECT_EQ(frames.FrameIndex(), 362);
    EXPECT_EQ(frames.TurnAngle(), 0);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    // No box volumes exist yet: the getter of the pair reports this by an error code, those of the
    // third and fourth volume by a null pointer.
    EXPECT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.GetBoxVolume3(), nullptr);
    EXPECT_EQ(renderer.GetBoxVolume4(), nullptr);
}

TEST(VolumeRendererBaseTest, InitGeometryOnTheCartesianGrid)
{
    FrameBlendState frames;
    VolumeRendererBase renderer(frames);
    auto header = render_test::MakeCartesianHeader(35, 4.0);
    render_test::WriteDouble(header, 11152, 9.0);
    // The Cartesian grid needs no line or frame tables, so null pointers with a count of 0 are
    // accepted.
    ASSERT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 5, 7, 4), ERR_OK);
    EXPECT_EQ(renderer.GridFlag(), 0);
    EXPECT_EQ(renderer.GeometryCode(), 0);
    EXPECT_EQ(renderer.DataCode(), 50);
    EXPECT_EQ(renderer.Nx(), 5);
    EXPECT_EQ(renderer.Ny(), 7);
    EXPECT_EQ(renderer.Nz(), 4);
    EXPECT_EQ(renderer.SamplesPerLine(), 5);
    // The stride is the header's slice size, 5 * 7 = 35, and the depth scale equals four of these,
    // 140.
    EXPECT_EQ(renderer.FrameStride(), 35);
    EXPECT_EQ(renderer.DepthScale(), 140);
    EXPECT_EQ(renderer.AcquisitionCode(), 9);
    EXPECT_EQ(renderer.LargestDimension(), 7);
    // Pairs of first and last index per axis, both included, so 5 columns end at 4.
    const std::array<int32_t, 6> extent = {0, 4, 0, 6, 0, 3};
    EXPECT_EQ(renderer.VolumeExtent(), extent);
    VolumeRendererBase::ByteCurve curve{};
    // GammaLut is run again here, so the test pins the curve's parameters rather than its bytes.
    GammaLut(1.2, 30, 30, curve.data());
    EXPECT_EQ(renderer.FirstByteCurve(), curve);
    EXPECT_EQ(renderer.SecondByteCurve(), curve);
    EXPECT_FALSE(renderer.MappedSampling());
}

TEST(VolumeRendererBaseTest, InitGeometryRefusals)
{
    struct Case {
        const char* name;
        double gridFlag;
        double stride;
        int32_t nx, ny, nz;
        bool nullHeader;
        uint32_t expected;
        // Separates the early refusals, which leave the renderer as constructed, from the size
        // refusals, which come after the curves and dimensions are in place.
        bool curvesBuilt;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A slice of 5 * 7 voxels needs 35 bytes, so with 34 neighbouring slices would share a byte.
    // NaN and 1e12 are refused because they do not fit an int32, before sizes are compared, hence
    // the different code.
    const Case cases[] = {
        {"null header", 0, 35, 5, 7, 4, true, ERR_NULL_OBJECT, false},
        {"NaN grid flag", nan, 35, 5, 7, 4, false, ERR_OUT_OF_RANGE, false},
        {"NaN slice size", 0, nan, 5, 7, 4, false, ERR_OUT_OF_RANGE, false},
        {"huge slice size", 0, 1e12, 5, 7, 4, false, ERR_OUT_OF_RANGE, false},
        {"nz 0", 0, 35, 5, 7, 0, false, ERR_BAD_SIZE, true},
        {"nx negative", 0, 35, -1, 7, 4, false, ERR_BAD_SIZE, true},
        {"slices overlap", 0, 34, 5, 7, 4, false, ERR_BAD_SIZE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        auto header = render_test::MakeCartesianHeader(0, 4.0);
        render_test::WriteDouble(header, INFO_GRID_FLAG, c.gridFlag);
        render_test::WriteDouble(header, INFO_SLICE_BYTES, c.stride);
        EXPECT_EQ(renderer.InitGeometry(c.nullHeader ? nullptr : header.data(), nullptr, 0, nullptr,
                                        0, c.nx, c.ny, c.nz),
                  c.expected);
        // After a size refusal the curves are built and the dimensions stored.
        EXPECT_EQ(renderer.FirstByteCurve()[128] != 0, c.curvesBuilt);
        EXPECT_EQ(renderer.Nz(), c.curvesBuilt ? c.nz : 0);
    }
}

// Frames are packed: 9 lines of 40 samples fill the stride of 360. Both radii are exact in binary,
// so a test can compare the stored floats for equality.
AcquisitionLayout ProbeLayout()
{
    AcquisitionLayout layout;
    layout.geometry = 1;
    layout.lines = 9;
    layout.samples = 40;
    layout.frames = 6;
    layout.frameStride = 360;
    layout.radius0 = 12.25;
    layout.radius1 = 3.5;
    return layout;
}

// Multiplying by the index keeps rounding from accumulating. Where a test rebuilds a lookup, it
// uses the same vector the renderer got, so the rounding that remains cannot cause a difference.
std::vector<double> Ramp(double first, double step, size_t count)
{
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = first + step * static_cast<double>(i);
    }
    return values;
}

TEST(VolumeRendererBaseTest, InitGeometryOnTheAcquisitionGrid)
{
    FrameBlendState frames;
    VolumeRendererBase renderer(frames);
    const auto header = render_test::MakeAcquisitionHeader(ProbeLayout());
    const auto lines = Ramp(1.2, 0.1, 9);
    const auto framesAngles = Ramp(-0.25, 0.1, 6);
    ASSERT_EQ(renderer.InitGeometry(header.data(), lines.data(), lines.size(), framesAngles.data(),
                                    framesAngles.size(), 40, 9, 6),
              ERR_OK);
    EXPECT_EQ(renderer.GridFlag(), 1);
    EXPECT_EQ(renderer.GeometryCode(), 1);
    EXPECT_EQ(renderer.Radius0(), 12.25f);
    EXPECT_EQ(renderer.Radius1(), 3.5f);
    EXPECT_EQ(renderer.LineCount(), 9);
    EXPECT_EQ(renderer.SamplesPerLine(), 40);
    EXPECT_EQ(renderer.FrameCount(), 6);
    EXPECT_EQ(renderer.FrameStride(), 360);
    EXPECT_EQ(renderer.DepthScale(), 123456);
    EXPECT_EQ(renderer.AcquisitionCode(), 7);
    EXPECT_EQ(renderer.SliceOffset(), 6.5f);
    EXPECT_EQ(renderer.HalfSliceOffset(), 3.25f);
    // The sizes passed above are samples, lines and frames, 40, 9 and 6, so the sample count is
    // the largest.
    EXPECT_EQ(renderer.LargestDimension(), 40);
    // z runs from trunc(6.5) - 1 = 5 to 5 + nz.
    const std::array<int32_t, 6> extent = {0, 39, 0, 8, 5, 11};
    EXPECT_EQ(renderer.VolumeExtent(), extent);

    std::vector<uint16_t> expectedLines(kAngleLookupEntries);
    // Line angles take an offset of 0, while the frame angles get pi minus their middle value.
    // Building the expected tables with the same library function makes the test check the choice
    // of arguments, not the arithmetic inside the lookup.
    BuildAngleLookup(lines.data(), expectedLines.data(), 9, 0.0);
    EXPECT_TRUE(
        std::equal(expectedLines.begin(), expectedLines.end(), renderer.LineAngleLookup().begin()));
    // Even frame count: the middle is the mean of entries 2 and 3, -0.0 ... 0.05.
    const double middle = (framesAngles[2] + framesAngles[3]) / 2.0;
    std::vector<uint16_t> expectedFrames(kAngleLookupEntries);
    BuildAngleLookup(framesAngles.data(), expectedFrames.data(), 6, std::numbers::pi - middle);
    EXPECT_TRUE(std::equal(expectedFrames.begin(), expectedFrames.end(),
                           renderer.FrameAngleLookup().begin()));
    // After a reset with zeros the z range is 0 to nz - 1 = 5: the slice offset that had moved it
    // to 5 .. 11 no longer takes part.
    renderer.ResetRenderBox(0, 0, 0, 0, 0, 0);
    const std::array<int32_t, 6> reset = {0, 39, 0, 8, 0, 5};
    EXPECT_EQ(renderer.VolumeExtent(), reset);
}

TEST(VolumeRendererBaseTest, AcquisitionLookupsByGeometryCode)
{
    struct Case {
        int32_t geometry;
        bool lineBySlope;
        bool lineByRadius;
        bool frame;
        size_t frameCount;
    };
    // Codes 1, 2 and 4 use the plain angle lookup for lines, 0 and 3 the clamped one, and codes 2
    // and 3 build no frame lookup. The frame counts here are odd, so the middle is a single entry;
    // the even case is covered by InitGeometryOnTheAcquisitionGrid.
    const Case cases[] = {{0, false, true, true, 5},
                          {1, true, false, true, 5},
                          {2, true, false, false, 5},
                          {3, false, true, false, 5},
                          {4, true, false, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geometry);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        AcquisitionLayout layout = ProbeLayout();
        layout.geometry = c.geometry;
        layout.frames = static_cast<int32_t>(c.frameCount);
        const auto header = render_test::MakeAcquisitionHeader(layout);
        const auto lines = Ramp(-2.0, 0.5, 9);
        const auto angles = Ramp(-0.3, 0.1, c.frameCount);
        ASSERT_EQ(renderer.InitGeometry(header.data(), lines.data(), lines.size(), angles.data(),
                                        angles.size(), 33, 9, 6),
                  ERR_OK);
        std::vector<uint16_t> lineLookup(kAngleLookupEntries, 0);
        if (c.lineBySlope) {
            BuildAngleLookup(lines.data(), lineLookup.data(), 9, 0.0);
        } else if (c.lineByRadius) {
            // Step (largest - 1) / 32768 from the smaller end position.
            BuildAngleLookupClamped(lines.data(), lineLookup.data(), 9, 32.0 / 32768.0, -2.0);
        }
        EXPECT_TRUE(
            std::equal(lineLookup.begin(), lineLookup.end(), renderer.LineAngleLookup().begin()));
        // Stays zero for codes 2 and 3, so the comparison also shows that the renderer left its
        // frame lookup empty.
        std::vector<uint16_t> frameLookup(kAngleLookupEntries, 0);
        if (c.frame) {
            // Odd counts take the middle entry.
            const size_t n = c.frameCount;
            // Five entries take index 2, about -0.1, which makes the offset about pi + 0.1. Seven
            // take index 3, about 0.
            const double middle =
                n % 2 == 0 ? (angles[n / 2 - 1] + angles[n / 2]) / 2.0 : angles[n / 2];
            BuildAngleLookup(angles.data(), frameLookup.data(), static_cast<int32_t>(n),
                             std::numbers::pi - middle);
        }
        EXPECT_TRUE(std::equal(frameLookup.begin(), frameLookup.end(),
                               renderer.FrameAngleLookup().begin()));
    }
}

// The z range runs from trunc(slice offset) - 1 to that plus nz: a range
// beyond int32 is refused, one that ends at its largest value is taken.
TEST(VolumeRendererBaseTest, AcquisitionZRangeStaysInsideInt32)
{
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        double sliceOffset;
        int32_t nz;
        uint32_t expected;
    };
    // Offset 2 starts the range at 1, and 1 + 2147483647 no longer fits. Offset 1 starts it at 0,
    // so it ends exactly at the largest value. The smallest int32 already leaves the range when 1
    // is subtracted.
    const Case cases[] = {
        {"offset 2, nz the largest int32", 2.0, kLargest, ERR_BAD_SIZE},
        {"offset the smallest int32, nz 6",
         static_cast<double>(std::numeric_limits<int32_t>::min()), 6, ERR_BAD_SIZE},
        {"offset 1, nz the largest int32", 1.0, kLargest, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        auto header = render_test::MakeAcquisitionHeader(ProbeLayout());
        // Replaces the slice offset the helper stored. The rest of the header stays as in the
        // accepted layout, so a refusal can only come from the z range.
        render_test::WriteDouble(header, kHeaderSliceOffset, c.sliceOffset);
        const auto lines = Ramp(1.2, 0.1, 9);
        const auto angles = Ramp(-0.25, 0.1, 6);
        EXPECT_EQ(renderer.InitGeometry(header.data(), lines.data(), lines.size(), angles.data(),
                                        angles.size(), 40, 9, c.nz),
                  c.expected);
        if (c.expected == ERR_OK) {
            EXPECT_EQ(renderer.VolumeExtent()[4], 0);
            EXPECT_EQ(renderer.VolumeExtent()[5], kLargest);
        }
    }
}

TEST(VolumeRendererBaseTest, AcquisitionRefusals)
{
    struct Case {
        const char* name;
        bool nullLines;
        bool nullFrames;
        double lineCount;
        // Table length handed to InitGeometry, kept apart from the count in the header so that the
        // two can disagree.
        size_t lineEntries;
        uint32_t expected;
    };
    // With 4000 entries the table is long enough for a count of 2048, so only the limit of 2047
    // can refuse it. NaN is refused as a number before it is compared with a size, hence the other
    // code.
    const Case cases[] = {
        {"no line table", true, false, 9, 9, ERR_NULL_OBJECT},
        {"no frame table", false, true, 9, 9, ERR_NULL_OBJECT},
        {"count beyond the table", false, false, 10, 9, ERR_BAD_SIZE},
        {"count 0", false, false, 0, 9, ERR_BAD_SIZE},
        {"count above 2047", false, false, 2048, 4000, ERR_BAD_SIZE},
        {"count NaN", false, false, std::numeric_limits<double>::quiet_NaN(), 9, ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        auto header = render_test::MakeAcquisitionHeader(ProbeLayout());
        render_test::WriteDouble(header, INFO_LINE_COUNT, c.lineCount);
        const auto lines = Ramp(1.2, 0.001, c.lineEntries);
        const auto angles = Ramp(-0.25, 0.1, 6);
        EXPECT_EQ(renderer.InitGeometry(header.data(), c.nullLines ? nullptr : lines.data(),
                                        c.lineEntries, c.nullFrames ? nullptr : angles.data(), 6,
                                        40, 9, 6),
                  c.expected);
        // Nothing is built: no curves, no header values.
        EXPECT_EQ(renderer.FirstByteCurve()[128], 0);
        EXPECT_EQ(renderer.LineCount(), 0);
        EXPECT_EQ(renderer.GridFlag(), 0);
    }
}

TEST(VolumeRendererBaseTest, MappedSamplingAllocatesThePlaneMaps)
{
    FrameBlendState frames;
    VolumeRendererBase renderer(frames);
    AcquisitionLayout layout = ProbeLayout();
    // The header's flag decides this: with it InitGeometry allocates the plane maps, without it
    // they stay null. The volume map waits for BuildVolumeSampleMap, because its size depends on
    // the render box.
    layout.mapped = true;
    const auto header = render_test::MakeAcquisitionHeader(layout);
    const auto lines = Ramp(1.2, 0.1, 9);
    const auto angles = Ramp(-0.25, 0.1, 6);
    EXPECT_EQ(renderer.PlaneSampleMap(0), nullptr);
    ASSERT_EQ(renderer.InitGeometry(header.data(), lines.data(), 9, angles.data(), 6, 40, 9, 6),
              ERR_OK);
    EXPECT_TRUE(renderer.MappedSampling());
    for (size_t plane = 0; plane < 3; ++plane) {
        EXPECT_NE(renderer.PlaneSampleMap(plane), nullptr);
    }
    EXPECT_FALSE(renderer.VolumeSampleMap().FromPages());
    renderer.FreeSampleMaps();
    EXPECT_EQ(renderer.PlaneSampleMap(0), nullptr);
}

TEST(VolumeRendererBaseTest, SetterLimits)
{
    // NaN compares false with every number, so a check that only looks for values below the low or
    // above the high limit would let it through. These cases need a check that accepts nothing but
    // values inside.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct ExponentCase {
        double value;
        uint32_t expected;
    };
    // Both ends, 0.2 and 2.5, are taken. nextafter gives the closest double outside each, so a
    // comparison with a tolerance would fail.
    const ExponentCase exponents[] = {
        {0.2, ERR_OK},
        {2.5, ERR_OK},
        {1.7, ERR_OK},
        {std::nextafter(0.2, 0.0), ERR_OUT_OF_RANGE},
        {std::nextafter(2.5, 3.0), ERR_OUT_OF_RANGE},
        {nan, ERR_OUT_OF_RANGE},
    };
    for (const ExponentCase& c : exponents) {
        SCOPED_TRACE(c.value);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        EXPECT_EQ(renderer.SetColorExponent(c.value), c.expected);
        EXPECT_EQ(renderer.ColorExponent(), c.expected == ERR_OK ? c.value : 1.0);
    }

    GrayMap map;
    map.Build(10, 200, 0.0, 1.0, 1.0);
    struct CurveCase {
        const GrayMap* map;
        double weight;
        double scale;
        uint32_t expected;
    };
    // The weight has its lower limit at 0 and the scale its upper limit at 1, and each is tried
    // one double beyond. A refused row has just one bad argument, so only one cause can produce
    // its code.
    const CurveCase curves[] = {
        {&map, 0.0, 1.0, ERR_OK},
        {&map, 0.3, 0.5, ERR_OK},
        {nullptr, 0.0, 1.0, ERR_NULL_OBJECT},
        {&map, std::nextafter(0.0, -1.0), 1.0, ERR_OUT_OF_RANGE},
        {&map, 0.0, std::nextafter(1.0, 2.0), ERR_OUT_OF_RANGE},
        {&map, nan, 1.0, ERR_OUT_OF_RANGE},
        {&map, 0.0, nan, ERR_OUT_OF_RANGE},
    };
    for (const CurveCase& c : curves) {
        SCOPED_TRACE(c.weight);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        EXPECT_EQ(renderer.SetOpacityCurve(c.map, c.weight, c.scale), c.expected);
        if (c.expected == ERR_OK) {
            EXPECT_EQ(renderer.GetOpacityTable(), map.Entries());
            EXPECT_EQ(renderer.OpacityCurveWeight(), c.weight);
            EXPECT_EQ(renderer.RenderScale(), c.scale);
        } else {
            // The table of a new renderer is all zero, so this shows that a refusal comes before
            // the entries are written.
            EXPECT_EQ(renderer.GetOpacityTable(), VolumeRendererBase::OpacityTable{});
        }
    }

    struct MixCase {
        double mix;
        uint32_t expected;
    };
    // The range 0 to 1 includes both ends, and a refused mix leaves the constructor's 0.0.
    const MixCase mixes[] = {{0.0, ERR_OK},
                             {1.0, ERR_OK},
                             {0.25, ERR_OK},
                             {-0.01, ERR_OUT_OF_RANGE},
                             {1.01, ERR_OUT_OF_RANGE},
                             {nan, ERR_OUT_OF_RANGE}};
    for (const MixCase& c : mixes) {
        SCOPED_TRACE(c.mix);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        EXPECT_EQ(renderer.SetImageMix(c.mix), c.expected);
        EXPECT_EQ(renderer.ImageMix(), c.expected == ERR_OK ? c.mix : 0.0);
    }

    FrameBlendState frames;
    VolumeRendererBase renderer(frames);
    // The second pointer may be null in all three setters, while null is refused in each other
    // position tried here. The calls can share one renderer because only their return codes are
    // checked.
    uint8_t voxels[8] = {};
    EXPECT_EQ(renderer.SetInputsGrey(nullptr, voxels), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.SetInputsGrey(voxels, nullptr), ERR_OK);
    EXPECT_EQ(renderer.SetInputsColor(voxels, voxels, nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.SetInputsColor(nullptr, voxels, voxels), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.SetInputsColor(voxels, nullptr, voxels), ERR_OK);
    EXPECT_EQ(renderer.SetInputsSignedColor(voxels, voxels, voxels, nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.SetInputsSignedColor(voxels, voxels, nullptr, voxels), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.SetInputsSignedColor(voxels, nullptr, voxels, voxels), ERR_OK);
}

// Exposes the cut pair and the cut render's size record.
class CutRenderer : public VolumeRendererBase {
public:
    using VolumeRendererBase::CutImage;
    using VolumeRendererBase::RecordCutPlane;
    using VolumeRendererBase::VolumeRendererBase;
};

TEST(VolumeRendererBaseTest, PlaneImageSizes)
{
    FrameBlendState frames;
    // One renderer runs all the cases, so the sizes taken by the first four must survive the five
    // refusals after them.
    CutRenderer renderer(frames);
    struct Case {
        int16_t id;
        std::array<int32_t, 4> sizes;
        uint32_t expected;
    };
    // The first two sizes are for display, the last two for the image. Sizes of 0 and 600 are
    // taken, -1 and 601 refused, whichever of the four positions they stand in here.
    const Case cases[] = {
        {PLANE_A, {12, 10, 6, 5}, ERR_OK},
        {PLANE_B, {20, 30, 20, 30}, ERR_OK},
        {PLANE_C, {0, 0, 0, 0}, ERR_OK},
        {PLANE_3D, {600, 600, 600, 600}, ERR_OK},
        {74, {4, 4, 4, 4}, ERR_BAD_INDEX},
        {69, {4, 4, 4, 4}, ERR_BAD_INDEX},
        {PLANE_A, {-1, 4, 4, 4}, ERR_OUT_OF_RANGE},
        {PLANE_A, {4, 4, 4, 601}, ERR_OUT_OF_RANGE},
        {PLANE_3D, {4, 601, 4, 4}, ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(renderer.SetPlaneImageSize(c.id, c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3]),
                  c.expected);
    }
    // The refused calls freed and changed nothing.
    const PlaneGeometry& a = renderer.Plane(0);
    EXPECT_EQ(a.displayWidth, 12);
    EXPECT_EQ(a.imageHeight, 5);
    // Pixel counts come from the image size, 6 * 5, not from the display size of 12 * 10.
    EXPECT_EQ(renderer.PixelCount(0), 30);
    EXPECT_EQ(renderer.PixelCount(1), 600);
    EXPECT_EQ(renderer.PixelCount(3), 360000);
    // Filled with 0xEE first, so zeros in the buffer can only come from the copy.
    std::vector<uint8_t> view(360000, 0xEE);
    EXPECT_EQ(renderer.GetPlaneImage(PLANE_3D, 0, view.data()), ERR_OK);
    // Images come zero-filled.
    EXPECT_EQ(view, std::vector<uint8_t>(360000, 0));
    std::vector<uint8_t> planeB(600, 0xEE);
    EXPECT_EQ(renderer.GetPlaneImage(IMAGE_PLANE_B2, 0, planeB.data()), ERR_OK);
    EXPECT_EQ(planeB, std::vector<uint8_t>(600, 0));

    // The cut pair holds the largest plane image (B, 600 bytes); a cut render of plane B
    // is read back at B's size, and without a record at A's.
    for (size_t i = 0; i < 600; ++i) {
        // The cast wraps every 256 bytes, so byte 599 is 599 - 512 = 87 in the first image and 255
        // - 87 = 168 in the second. Comparing that last byte shows that the read reached the end
        // of plane B's 600 bytes.
        renderer.CutImage(0)[i] = static_cast<uint8_t>(i);
        renderer.CutImage(1)[i] = static_cast<uint8_t>(255 - i % 256);
    }
    // Sets the size at which GetPlaneImage reads the pair back, and so the number of bytes the
    // caller's buffer needs: 600 for B, 30 for A.
    renderer.RecordCutPlane(PLANE_B);
    std::vector<uint8_t> cut(600, 0);
    EXPECT_EQ(renderer.GetPlaneImage(IMAGE_CUT, 0, cut.data()), ERR_OK);
    EXPECT_EQ(cut[599], static_cast<uint8_t>(599));
    EXPECT_EQ(renderer.GetPlaneImage(IMAGE_CUT2, 0, cut.data()), ERR_OK);
    EXPECT_EQ(cut[599], static_cast<uint8_t>(255 - 599 % 256));
    // Resizing a plane renews the pair and forgets the record.
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_A, 6, 5, 6, 5), ERR_OK);
    // 30 bytes suffice only because the record is gone; with plane B still recorded the read would
    // write 600. The zeros come from the renewed pair, as the old one held the ramp written above.
    std::vector<uint8_t> cutA(30, 0xEE);
    EXPECT_EQ(renderer.GetPlaneImage(IMAGE_CUT, 0, cutA.data()), ERR_OK);
    EXPECT_EQ(cutA, std::vector<uint8_t>(30, 0));
}

}  // namespace
}  // namespace quadrel
