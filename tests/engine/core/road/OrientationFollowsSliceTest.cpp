// The orientation view's section plane follows the section views through
// Msg3DPool: after a slice move of plane 70, 71 or 72 it stands at the depth
// where the section image is taken, for a Cartesian box and a geometry-1 fan
// alike. Ramp phantoms tell where a section image is taken (its value is the
// position along the ramp's axis); the orientation renderer's crossing point
// tells where its plane stands.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/OrientationRendererMaker.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/maths/ViewMatrix.h"
#include "tests/engine/core/road/RoadTestSupport.h"

namespace quadrel::test {
namespace {

using Vector = OrientationRenderer::Vector;

constexpr int32_t kViewSide = 64;
constexpr int32_t kOrientationSide = ORIENTATION_IMAGE_SIDE;
// A ramp phantom's value at position p along its axis is kRampBase + kRampRise p.
constexpr double kRampBase = 20.0;
constexpr double kRampRise = 4.0;
// Voxels of 0.5 mm and one slice every millimetre: two voxels per slice.
constexpr double kMicrometresPerSlice = 1000.0;
constexpr double kVoxelsPerSlice = 2.0;

constexpr std::array<uint32_t, 3> kExecutes{ECC_EXECUTE_A, ECC_EXECUTE_B, ECC_EXECUTE_C};
constexpr std::array<uint32_t, 3> kImages{ECC_IMAGE_A, ECC_IMAGE_B, ECC_IMAGE_C};

// The orientation model lays a volume out as lateral, elevation and depth: a
// Cartesian box as its x, z and y extent about its centre, a fan as lines,
// frames and samples about its apex. The section views see the same points
// with the first two mirrored: the fan's shell puts the point of line angle a,
// frame angle f and radii r, R = r sin a + d at (r cos a, R cos f, R sin f),
// the fan the section planes sample at (-r cos a, -R cos f, R sin f).
Vector SectionPoint(const Vector& model) { return {-model[0], -model[1], model[2]}; }

// The fan: frames and lines centred on pi/2, frame-axis offset d and line
// radius r0 from the header's two acquisition offsets.
struct Fan {
    static constexpr int32_t kFrames = 21;
    static constexpr int32_t kLines = 31;
    static constexpr int32_t kSamples = 48;
    static constexpr int32_t kDims = 96;
    static constexpr double kStep = 0.02;
    static constexpr double kFrameOffset = 4.0;
    static constexpr double kLineRadius = 6.0;

    static double AngleOf(int32_t index, int32_t count)
    {
        return std::numbers::pi / 2.0 + (index - count / 2) * kStep;
    }
    static double IndexOf(double angle, int32_t count) { return (angle - AngleOf(0, count)) / kStep; }

    // Frame, line and sample index of a point of the orientation model (header units).
    static std::array<double, 3> Indices(const Vector& m)
    {
        const double radius = std::hypot(m[1], m[2]);
        const double lineAngle = std::atan2(radius - kFrameOffset, m[0]);
        const double r = std::hypot(m[0], radius - kFrameOffset);
        return {IndexOf(std::atan2(m[2], m[1]), kFrames), IndexOf(lineAngle, kLines), r - kLineRadius};
    }
};

// Which acquisition index each reference plane slices across: frames, lines,
// samples.
enum class FanRamp { Frames, Lines, Samples };

void WriteFan(const std::string& path, FanRamp ramp)
{
    constexpr size_t kFrameStride = static_cast<size_t>(Fan::kLines) * Fan::kSamples;
    constexpr size_t kVoxels = kFrameStride * Fan::kFrames;
    const std::vector<uint8_t> header =
        MakeBlock(SCAN_INFO_BLOCK_BYTES, {{INFO_GRID_FLAG, 1.0},
                                          {INFO_GEOMETRY_CODE, 1.0},
                                          {INFO_SAMPLING_KIND, 40.0},
                                          {INFO_DATA_CODE, DATA_CODE_GREY},
                                          {INFO_EXTENT_X, Fan::kDims},
                                          {INFO_EXTENT_Y, Fan::kDims},
                                          {INFO_EXTENT_Z, Fan::kDims},
                                          {INFO_FRAME_COUNT, Fan::kFrames},
                                          {INFO_LINE_COUNT, Fan::kLines},
                                          {INFO_SAMPLES_PER_LINE, Fan::kSamples},
                                          {INFO_VOXEL_SIZE, 0.5},
                                          {INFO_SLICE_BYTES, static_cast<double>(kFrameStride)},
                                          {11120, Fan::kFrameOffset},
                                          {11128, Fan::kLineRadius},
                                          {INFO_VOXEL_COUNT, static_cast<double>(kVoxels)}});
    std::vector<uint8_t> voxels(kVoxels);
    for (int32_t f = 0; f < Fan::kFrames; ++f) {
        for (int32_t l = 0; l < Fan::kLines; ++l) {
            for (int32_t s = 0; s < Fan::kSamples; ++s) {
                const int32_t index = ramp == FanRamp::Frames ? f : ramp == FanRamp::Lines ? l : s;
                voxels[static_cast<size_t>(f) * kFrameStride + static_cast<size_t>(l) * Fan::kSamples +
                       static_cast<size_t>(s)] = static_cast<uint8_t>(kRampBase + kRampRise * index);
            }
        }
    }
    std::vector<double> lines;
    for (int32_t l = 0; l < Fan::kLines; ++l) {
        lines.push_back(Fan::AngleOf(l, Fan::kLines));
    }
    std::vector<double> frames;
    for (int32_t f = 0; f < Fan::kFrames; ++f) {
        frames.push_back(Fan::AngleOf(f, Fan::kFrames));
    }
    WriteQdr(path, header, PlainUserBlock(0.0, 1), voxels, {}, AngleTablePayload(lines, frames));
}

class OrientationFollowsSlice : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        SetOrientationRendererMaker([this] {
            auto renderer = std::make_unique<OrientationRenderer>();
            orientation_ = renderer.get();
            return renderer;
        });
    }

    void TearDown() override
    {
        SetOrientationRendererMaker({});
        EngineStateTest::TearDown();
    }

    // Load, size the three section views and the orientation image.
    void Open(const std::string& path)
    {
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        for (int32_t plane = 0; plane < 3; ++plane) {
            ASSERT_EQ(SetViewSize(plane, kViewSide, kViewSide), ERR_OK);
        }
        ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_SET_SIZE, 0, kOrientationSide, kOrientationSide).Result,
                  ERR_OK);
    }

    // The engine steps of one multi-slice page tile for plane 0, 1 or 2 at
    // `slice`, the slice axis chosen by the grid; then the section image's
    // value at its centre (the mean of the middle four pixels).
    double SectionValueAt(int32_t plane, int32_t slice, bool acquisition)
    {
        const auto planeCode = static_cast<int32_t>(kPlaneA + plane);
        const uint32_t sub = static_cast<uint32_t>(plane) * 0x10u;
        const auto axes = AxesOfPlane(planeCode, acquisition);
        EXPECT_EQ(Msg3DCall(ECM_SET_SELECT_PLANE, sub).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_RESET_VIEW, 0, VIEW3D_MODE_NORMAL).Result, ERR_OK);
        double referenceSize = kMicrometresPerSlice;
        EXPECT_EQ(Msg3DCall(ECM_SET_REF_SIZE_MM, 0, 0, 0, 0, &referenceSize).Result, ERR_OK);
        EXPECT_EQ(orientation_->GetVectorB(start_), ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_TRANSLATE_VIEW, static_cast<uint32_t>(axes->slice) * 0x10u, slice).Result,
                  ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_UPDATE_TRANSFORM, sub).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE, 0, slice).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[static_cast<size_t>(plane)], 1).Result, ERR_OK);
        std::vector<uint8_t> image(static_cast<size_t>(kViewSide) * kViewSide);
        EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, kImages[static_cast<size_t>(plane)], 0, 0, 0, nullptr,
                            image.data())
                      .Result,
                  ERR_OK);
        double sum = 0.0;
        for (const int32_t row : {kViewSide / 2 - 1, kViewSide / 2}) {
            for (const int32_t column : {kViewSide / 2 - 1, kViewSide / 2}) {
                sum += image[static_cast<size_t>(row * kViewSide + column)];
            }
        }
        return sum / 4.0;
    }

    // Where the orientation plane stands, in header units: its crossing point
    // and that point before the move.
    Vector CrossingPoint() const
    {
        Vector position{};
        EXPECT_EQ(orientation_->GetVectorB(position), ERR_OK);
        const double unitFactor = orientation_->Camera().UnitFactor();
        return {position[0] / unitFactor, position[1] / unitFactor, position[2] / unitFactor};
    }
    Vector StartPoint() const
    {
        const double unitFactor = orientation_->Camera().UnitFactor();
        return {start_[0] / unitFactor, start_[1] / unitFactor, start_[2] / unitFactor};
    }

    ScratchFolder folder_;
    OrientationRenderer* orientation_ = nullptr;
    Vector start_{};
};

// A 48 x 40 x 32 box with a ramp along the plane's slice axis: the section of
// slice k lies at the middle + 2k voxels, and so does the orientation plane,
// which lays the box out as x, z, y.
TEST_F(OrientationFollowsSlice, CartesianPlaneStandsAtTheSectionsDepth)
{
    const std::array<int32_t, 3> extents{48, 40, 32};
    // Model axis x, y, z: its place in the orientation model (x, z, y).
    constexpr std::array<size_t, 3> kModelPlace{0, 2, 1};
    for (int32_t plane = 0; plane < 3; ++plane) {
        const int32_t axis = AxesOfPlane(kPlaneA + plane, false)->slice;
        const std::string path = folder_.File("ramp.qdr");
        WriteGreyQdr(path, MakeVolume(extents[0], extents[1], extents[2],
                                      [axis](int32_t x, int32_t y, int32_t z) {
                                          const std::array<int32_t, 3> at{x, y, z};
                                          return static_cast<uint8_t>(
                                              kRampBase + kRampRise * at[static_cast<size_t>(axis)]);
                                      }));
        Open(path);
        if (HasFatalFailure()) {
            return;
        }
        const double middle = (extents[static_cast<size_t>(axis)] - 1) / 2.0;
        for (const int32_t slice : {-5, -1, 0, 3, 6}) {
            SCOPED_TRACE(testing::Message() << "plane " << kPlaneA + plane << ", slice " << slice);
            const double depth = middle + slice * kVoxelsPerSlice;
            const double section = (SectionValueAt(plane, slice, false) - kRampBase) / kRampRise;
            EXPECT_NEAR(section, depth, 0.3);
            const Vector moved = SectionPoint(CrossingPoint());
            const Vector start = SectionPoint(StartPoint());
            const size_t place = kModelPlace[static_cast<size_t>(axis)];
            EXPECT_NEAR(middle + moved[place] - start[place], depth, 1e-9);
            for (size_t other = 0; other < 3; ++other) {
                if (other != place) {
                    EXPECT_EQ(moved[other], start[other]) << "model axis " << other;
                }
            }
        }
    }
}

// A geometry-1 fan with a ramp along the index plane 70, 71 or 72 slices
// across (frames, lines, samples): from slice 0 on, the orientation plane's
// crossing point moves along that index exactly as the section image's centre
// does, on either side of the middle. The section images read the frame and
// line tables one entry on (their lookups count from 1), so across frames and
// lines the moves are compared; down the samples the places are too.
TEST_F(OrientationFollowsSlice, FanPlaneMovesWithTheSectionsFrameLineOrSample)
{
    struct Case {
        FanRamp Ramp;
        std::vector<int32_t> Slices;
        double SectionLead;
    };
    const std::array<Case, 3> cases{{{FanRamp::Frames, {-3, -1, 1, 2}, 1.0},
                                     {FanRamp::Lines, {-4, -2, 1, 4}, 1.0},
                                     {FanRamp::Samples, {-6, -1, 4, 8}, 0.0}}};
    for (int32_t plane = 0; plane < 3; ++plane) {
        const Case& c = cases[static_cast<size_t>(plane)];
        const auto index = static_cast<size_t>(c.Ramp);
        const std::string path = folder_.File("fan.qdr");
        WriteFan(path, c.Ramp);
        Open(path);
        if (HasFatalFailure()) {
            return;
        }
        const double sectionAtMiddle = (SectionValueAt(plane, 0, true) - kRampBase) / kRampRise;
        const double standingAtMiddle = Fan::Indices(CrossingPoint())[index];
        EXPECT_NEAR(sectionAtMiddle, standingAtMiddle + c.SectionLead, 0.3) << "plane " << kPlaneA + plane;
        for (const int32_t slice : c.Slices) {
            SCOPED_TRACE(testing::Message() << "plane " << kPlaneA + plane << ", slice " << slice);
            const double section = (SectionValueAt(plane, slice, true) - kRampBase) / kRampRise;
            const double standing = Fan::Indices(CrossingPoint())[index];
            EXPECT_NEAR(standing - standingAtMiddle, section - sectionAtMiddle, 0.3);
            // The slice moves the section along the index by at least a
            // frame, line or sample per slice, the way the slice number goes.
            EXPECT_GT((section - sectionAtMiddle) * slice, slice * slice);
        }
    }
}

}  // namespace
}  // namespace quadrel::test
