// Each tile of a multi-slice page shows the volume at its own depth along the
// reference plane's normal, for volumes on a Cartesian grid and in acquisition
// coordinates alike: phantoms whose value rises along one axis tell, tile by
// tile, where the section lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sweepcast/msg2d.h"
#include "tests/virtualscan/integration/EngineSession.h"
#include "tests/virtualscan/integration/FanPhantom.h"
#include "tests/virtualscan/integration/RampPhantom.h"

namespace sweepcast::test {
namespace {

constexpr int32_t kViewSide = 128;
// A page of the 3 x 2 layout.
constexpr int32_t kTilesPerPage = 6;
// Both phantoms have 0.5 mm voxels.
constexpr double kVoxelMm = 0.5;

// The model axis each reference plane 0, 1, 2 slices along (x 0, y 1, z 2).
constexpr std::array<int, 3> kCartesianSliceAxis = {2, 0, 1};

// The slices of page `page` (1, 2, ...) of a paging that opens at firstSlice.
std::vector<int32_t> PageSlices(int32_t firstSlice, int32_t page)
{
    std::vector<int32_t> slices;
    for (int32_t tile = 0; tile < kTilesPerPage; ++tile) {
        slices.push_back(firstSlice + (page - 1) * kTilesPerPage + tile);
    }
    return slices;
}

// A loaded volume, viewed kViewSide square on reference plane `plane`, one
// slice every `mmPerSlice` millimetres (the reference size is sent in
// micrometres).
void ViewPlane(const std::string& path, int32_t plane, double mmPerSlice)
{
    Load(path);
    ASSERT_EQ(Send(ICM_INIT_MSV).Result, 1);
    ASSERT_EQ(Send(ICM_SET_DISPLAY_SIZE, 0, kViewSide, kViewSide).Result, 1);
    double referenceSize = mmPerSlice * 1000.0;
    ASSERT_EQ(Send(ICM_SET_REF_SIZE_MM, 0, 0, 0, &referenceSize).Result, 1);
    ASSERT_EQ(Send(ICM_SET_LAYOUT_SIZE, 0, kTilesPerPage).Result, 1);
    ASSERT_EQ(Send(ICM_SET_SELECT_PLANE, 0, plane).Result, 1);
}

// The middle half of a tile in each direction, clear of the volume's borders.
std::vector<uint8_t> MiddleWindow(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> window;
    for (int32_t row = kViewSide / 4; row < 3 * kViewSide / 4; ++row) {
        for (int32_t column = kViewSide / 4; column < 3 * kViewSide / 4; ++column) {
            window.push_back(image[static_cast<size_t>(row * kViewSide + column)]);
        }
    }
    return window;
}

// The mean of the pixels the volume covers (the fan leaves the rest 0).
double CoveredMean(const std::vector<uint8_t>& image)
{
    double sum = 0.0;
    int count = 0;
    for (const uint8_t value : image) {
        if (value != 0) {
            sum += value;
            ++count;
        }
    }
    return count == 0 ? 0.0 : sum / count;
}

class SliceDepthTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Send(ICM_RELEASE_VIRTUALSCAN);
        std::remove(path_.c_str());
    }

    std::string path_;
};

// One slice is 1.5 mm, three voxels: slice s lies at the volume's middle
// (31.5) + 3 s voxels along the plane's slice axis. A ramp along that axis
// makes every tile one flat value, the ramp's value at that depth, rising
// from page to page; a ramp along an axis within the plane looks the same on
// every tile (a section that slid within its plane would show it moved).
TEST_F(SliceDepthTest, CartesianTilesShowTheSectionAtTheirDepth)
{
    constexpr double kMmPerSlice = 1.5;
    constexpr double kVoxelsPerSlice = kMmPerSlice / kVoxelMm;
    constexpr double kMiddle = (RampPhantom::kSide - 1) / 2.0;
    for (int rampAxis = 0; rampAxis < 3; ++rampAxis) {
        path_ = PhantomFilePath("sweepcast-ramp-" + std::to_string(rampAxis), ".qdr");
        ASSERT_EQ(RampPhantom{rampAxis}.Write(path_), 1u);
        for (int32_t plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(testing::Message() << "ramp along axis " << rampAxis << ", plane " << plane);
            ViewPlane(path_, plane, kMmPerSlice);
            if (HasFatalFailure()) {
                return;
            }
            const bool acrossThePlane = kCartesianSliceAxis[static_cast<size_t>(plane)] == rampAxis;
            const std::vector<uint8_t> middleSlice = MiddleWindow(Slice(0, kViewSide, kViewSide, plane));
            for (const int32_t page : {1, 2, 3}) {
                for (const int32_t slice : PageSlices(-9, page)) {
                    SCOPED_TRACE(testing::Message() << "page " << page << ", slice " << slice);
                    const std::vector<uint8_t> window =
                        MiddleWindow(Slice(slice, kViewSide, kViewSide, plane));
                    if (!acrossThePlane) {
                        ASSERT_EQ(window, middleSlice);
                        continue;
                    }
                    const double expected = RampPhantom::ValueAt(kMiddle + slice * kVoxelsPerSlice);
                    const auto [low, high] = std::minmax_element(window.begin(), window.end());
                    ASSERT_GE(*low, expected - 1.0);
                    ASSERT_LE(*high, expected + 1.0);
                }
            }
            Send(ICM_RELEASE_VIRTUALSCAN);
        }
        std::remove(path_.c_str());
    }
}

// In a box of 64 x 48 x 40 voxels each plane's slice range (ICM_GET_PLANE_SIZE)
// counts the slices along its own axis, z, x, y for planes 0, 1, 2: a 3-voxel
// slice step gives trunc(extent / 3) - 1 slices, and the first and the last
// of them show the ramp where the box's ends along that axis put it.
TEST_F(SliceDepthTest, EachPlanesSliceRangeGoesThroughABoxAlongItsOwnAxis)
{
    constexpr double kMmPerSlice = 1.5;
    constexpr int kVoxelsPerSlice = 3;
    const std::array<int, 3> extents = {64, 48, 40};
    for (int32_t plane = 0; plane < 3; ++plane) {
        SCOPED_TRACE(testing::Message() << "plane " << plane);
        const int axis = kCartesianSliceAxis[static_cast<size_t>(plane)];
        const int extent = extents[static_cast<size_t>(axis)];
        path_ = PhantomFilePath("sweepcast-ramp-box", ".qdr");
        ASSERT_EQ((RampPhantom{axis, extents}.Write(path_)), 1u);
        ViewPlane(path_, plane, kMmPerSlice);
        if (HasFatalFailure()) {
            return;
        }
        int32_t count = 0;
        const Reply size = Send(ICM_GET_PLANE_SIZE, plane, 0, 0, nullptr, &count);
        ASSERT_EQ(size.Result, 1);
        EXPECT_EQ(count, extent / kVoxelsPerSlice - 1);
        const int32_t lowest = size.Words.Param0;
        const int32_t highest = size.Words.Param1;
        EXPECT_EQ(lowest, -((count - 1) / 2));
        EXPECT_EQ(highest, (count - 1) / 2);
        const double middle = (extent - 1) / 2.0;
        for (const int32_t slice : {lowest, 0, highest}) {
            SCOPED_TRACE(testing::Message() << "slice " << slice);
            const double position = middle + slice * kVoxelsPerSlice;
            EXPECT_GE(position, 0.0);
            EXPECT_LE(position, extent - 1.0);
            const std::vector<uint8_t> window = MiddleWindow(Slice(slice, kViewSide, kViewSide, plane));
            const auto [low, high] = std::minmax_element(window.begin(), window.end());
            EXPECT_GE(*low, RampPhantom::ValueAt(position) - 1.0);
            EXPECT_LE(*high, RampPhantom::ValueAt(position) + 1.0);
        }
        Send(ICM_RELEASE_VIRTUALSCAN);
        std::remove(path_.c_str());
    }
}

// A geometry-1 fan whose value rises along one acquisition index: frames
// sweep along y (plane 0's normal), lines fan out along x (plane 1's),
// samples go down along z (plane 2's). Paging across a plane climbs the ramp
// of its own index, one page past the other; a ramp along an index within
// the plane keeps its mean on every tile.
TEST_F(SliceDepthTest, FanTilesShowTheSectionAtTheirDepth)
{
    constexpr double kMmPerSlice = 1.0;
    using Ramp = FanPhantom::Ramp;
    struct Case {
        int32_t Plane;
        Ramp Across;
        Ramp Within;
        int32_t FirstSlice;
    };
    // Planes 0 and 1 page through the middle of the fan; plane 2 from the
    // depth where the fan begins.
    const Case cases[] = {{0, Ramp::Frames, Ramp::Lines, -6},
                          {1, Ramp::Lines, Ramp::Frames, -6},
                          {2, Ramp::Samples, Ramp::Lines, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plane " << c.Plane);
        std::array<std::vector<double>, 2> means;
        for (const Ramp ramp : {c.Across, c.Within}) {
            path_ = PhantomFilePath("sweepcast-fan-ramp", ".qdr");
            FanPhantom fan;
            fan.RampAlong = ramp;
            ASSERT_EQ(fan.Write(path_), 1u);
            ViewPlane(path_, c.Plane, kMmPerSlice);
            if (HasFatalFailure()) {
                return;
            }
            for (const int32_t page : {1, 2}) {
                for (const int32_t slice : PageSlices(c.FirstSlice, page)) {
                    means[ramp == c.Across ? 0 : 1].push_back(
                        CoveredMean(Slice(slice, kViewSide, kViewSide, c.Plane)));
                }
            }
            Send(ICM_RELEASE_VIRTUALSCAN);
            std::remove(path_.c_str());
        }
        const std::vector<double>& across = means[0];
        const std::vector<double>& within = means[1];
        for (size_t tile = 1; tile < across.size(); ++tile) {
            EXPECT_GT(across[tile], across[tile - 1] + 1.0) << "tile " << tile;
        }
        // Every tile of page 2 lies past every tile of page 1.
        EXPECT_GT(*std::min_element(across.begin() + kTilesPerPage, across.end()),
                  *std::max_element(across.begin(), across.begin() + kTilesPerPage));
        const auto [low, high] = std::minmax_element(within.begin(), within.end());
        EXPECT_LT(*high - *low, 3.0);
        EXPECT_GT(across.back() - across.front(), 10.0 * (*high - *low));
    }
}

// Down the fan a slice is 1 mm, two samples, so each tile's mean over the
// samples ramp is 2 x kRampRise above the one before, and each page lies a
// page of samples below the last (within 2: pixels off the fan's axis lie a
// little deeper than the plane).
TEST_F(SliceDepthTest, FanSlicesDownTheDepthAreWhereTheReferenceSizePutsThem)
{
    constexpr double kMmPerSlice = 1.0;
    constexpr double kRisePerSlice = FanPhantom::kRampRise * kMmPerSlice / kVoxelMm;
    path_ = PhantomFilePath("sweepcast-fan-depth", ".qdr");
    FanPhantom fan;
    fan.RampAlong = FanPhantom::Ramp::Samples;
    ASSERT_EQ(fan.Write(path_), 1u);
    ViewPlane(path_, 2, kMmPerSlice);
    if (HasFatalFailure()) {
        return;
    }
    const int32_t first = 12;
    const double firstMean = CoveredMean(Slice(first, kViewSide, kViewSide, 2));
    for (const int32_t page : {1, 2, 3}) {
        for (const int32_t slice : PageSlices(first, page)) {
            const double mean = CoveredMean(Slice(slice, kViewSide, kViewSide, 2));
            EXPECT_NEAR(mean - firstMean, (slice - first) * kRisePerSlice, 2.0)
                << "page " << page << ", slice " << slice;
        }
    }
}

}  // namespace
}  // namespace sweepcast::test
