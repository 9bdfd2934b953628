// The Cartesian section planes (slots 6, 5, 4): hand-worked images under the
// identity transform on y- and x-gradient volumes and a single bright voxel (line
// order, the inside test, the weights' rounding), rotated planes and planes built
// by the view geometry against the step-by-step reference, and hostile inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/InfoBlock.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/render/CartesianPlaneWalk.h"
#include "engine/render/CartesianSiteFinder.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/reference/SectionPlaneReference.h"

namespace quadrel {
namespace {

using planes_test::ReferencePlane;
using planes_test::ReferenceVolume;

constexpr uint8_t kCanary = 0xA5;
const ViewMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A Cartesian renderer whose plane images a test can read.
class PlaneRenderer : public CartesianRenderer50 {
public:
    using CartesianRenderer50::CartesianRenderer50;

    [[nodiscard]] uint8_t* Grey(int32_t planeId) const
    {
        constexpr ImageSlot kSlots[] = {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey,
                                        ImageSlot::PlaneCGrey};
        return Image(kSlots[planeId - PLANE_A]);
    }
    [[nodiscard]] uint8_t* Second(int32_t planeId) const
    {
        constexpr ImageSlot kSlots[] = {ImageSlot::PlaneASecond, ImageSlot::PlaneBSecond,
                                        ImageSlot::PlaneCSecond};
        return Image(kSlots[planeId - PLANE_A]);
    }
};

using VoxelValue = std::function<uint8_t(int32_t x, int32_t y, int32_t z)>;

// A volume of nx x ny x nz voxels whose slices hold `padding` bytes more than
// nx x ny, in a renderer with the given transform.
class PlaneScene {
public:
    PlaneScene(int32_t nx, int32_t ny, int32_t nz, int32_t padding, const VoxelValue& value)
        : nx_(nx), ny_(ny), nz_(nz), sliceSize_(nx * ny + padding)
    {
        volume_.assign(static_cast<size_t>(sliceSize_) * static_cast<size_t>(nz), 0);
        for (int32_t z = 0; z < nz; ++z) {
            for (int32_t y = 0; y < ny; ++y) {
                for (int32_t x = 0; x < nx; ++x) {
                    volume_[static_cast<size_t>(x + y * nx + z * sliceSize_)] = value(x, y, z);
                }
            }
        }
        header_ = render_test::MakeCartesianHeader(sliceSize_, nz);
        renderer_ = std::make_unique<PlaneRenderer>(frames_);
        EXPECT_EQ(renderer_->InitGeometry(header_.data(), nullptr, 0, nullptr, 0, nx, ny, nz),
                  ERR_OK);
        EXPECT_EQ(renderer_->SetInputsGrey(volume_.data(), nullptr), ERR_OK);
        EXPECT_EQ(renderer_->SetTransform(kIdentity), ERR_OK);
    }

    [[nodiscard]] PlaneRenderer& Renderer() { return *renderer_; }
    [[nodiscard]] ReferenceVolume Reference() const
    {
        return {volume_.data(), nx_, ny_, nz_, sliceSize_};
    }

    // Sizes the plane, fills its grey image with `canary`, renders it at `depth` and
    // returns the image.
    std::vector<uint8_t> Render(int32_t planeId, float depth, int32_t width, int32_t height,
                                uint32_t& result, uint8_t canary = kCanary)
    {
        EXPECT_EQ(renderer_->SetPlaneImageSize(static_cast<int16_t>(planeId), width, height, width,
                                               height),
                  ERR_OK);
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        uint8_t* image = renderer_->Grey(planeId);
        std::fill_n(image, pixels, canary);
        result = Call(planeId, depth);
        return {image, image + pixels};
    }

    uint32_t CallSlab(int32_t planeId, float depth)
    {
        switch (planeId) {
            case PLANE_A:
                return renderer_->RenderSlabPlaneA(0, depth);
            case PLANE_B:
                return renderer_->RenderSlabPlaneB(0, depth);
            default:
                return renderer_->RenderSlabPlaneC(0, depth);
        }
    }

    uint32_t Call(int32_t planeId, float depth)
    {
        switch (planeId) {
            case PLANE_A:
                return renderer_->RenderPlaneA(0, depth);
            case PLANE_B:
                return renderer_->RenderPlaneB(0, depth);
            default:
                return renderer_->RenderPlaneC(0, depth);
        }
    }

private:
    int32_t nx_;
    int32_t ny_;
    int32_t nz_;
    int32_t sliceSize_;
    std::vector<uint8_t> volume_;
    render_test::Header header_;
    FrameBlendState frames_;
    std::unique_ptr<PlaneRenderer> renderer_;
};

uint8_t YGradient(int32_t, int32_t y, int32_t z)
{
    return static_cast<uint8_t>(40 * y + 10 * z + 3);
}

uint8_t XGradient(int32_t x, int32_t, int32_t z)
{
    return static_cast<uint8_t>(30 * x + 5 * z + 1);
}

struct IdentityCase {
    const char* name;
    VoxelValue volume;
    int32_t planeId;
    float depth;
    int32_t width;
    int32_t height;
    // The hand-worked pixel of line q, column c.
    std::function<int32_t(int32_t q, int32_t c)> expected;
};

// Volume 6 x 5 x 4 (inside: x < 5, y < 4, z < 3), identity transform: every inside
// position is a voxel corner, so the sample is the voxel's value.
TEST(CartesianPlanesTest, IdentityPlanesShowVoxelRowsBottomUp)
{
    const IdentityCase cases[] = {
        // Plane A at depth 0: slice z = 0, line q holds voxel row y = H - 1 - q; the
        // top line (y = 4) and column 5 are outside.
        {"A depth 0, y gradient", YGradient, PLANE_A, 0.0f, 6, 5,
         [](int32_t q, int32_t c) { return q >= 1 && c < 5 ? 40 * (4 - q) + 3 : 0; }},
        {"A depth 2, y gradient", YGradient, PLANE_A, 2.0f, 6, 5,
         [](int32_t q, int32_t c) { return q >= 1 && c < 5 ? 40 * (4 - q) + 23 : 0; }},
        {"A depth 0, x gradient", XGradient, PLANE_A, 0.0f, 6, 5,
         [](int32_t q, int32_t c) { return q >= 1 && c < 5 ? 30 * c + 1 : 0; }},
        // z = 3 is the last slice: no cell behind it.
        {"A depth 3", YGradient, PLANE_A, 3.0f, 6, 5, [](int32_t, int32_t) { return 0; }},
        // An 8 x 7 image reaches past the volume: line q holds y = 6 - q.
        {"A past the volume", YGradient, PLANE_A, 0.0f, 8, 7,
         [](int32_t q, int32_t c) { return q >= 3 && c < 5 ? 40 * (6 - q) + 3 : 0; }},
        // Depth 0.5: Z = 512, weight 8 between slices 0 and 1 (values 10 apart):
        // p - (((p - (p + 10)) x 8) >> 4) = p + 5.
        {"A depth 0.5", YGradient, PLANE_A, 0.5f, 6, 5,
         [](int32_t q, int32_t c) { return q >= 1 && c < 5 ? 40 * (4 - q) + 8 : 0; }},
        // Depth -0.3: Z = trunc(-307.2) = -307, z = -307 >> 10 = -1, outside.
        {"A depth -0.3", YGradient, PLANE_A, -0.3f, 6, 5, [](int32_t, int32_t) { return 0; }},
        // Plane C at depth 0: slice y = 0, line q holds voxel slice z = q.
        {"C depth 0, y gradient", YGradient, PLANE_C, 0.0f, 6, 5,
         [](int32_t q, int32_t c) { return q < 3 && c < 5 ? 10 * q + 3 : 0; }},
        {"C depth 2, y gradient", YGradient, PLANE_C, 2.0f, 6, 5,
         [](int32_t q, int32_t c) { return q < 3 && c < 5 ? 80 + 10 * q + 3 : 0; }},
        {"C depth 0, x gradient", XGradient, PLANE_C, 0.0f, 6, 5,
         [](int32_t q, int32_t c) { return q < 3 && c < 5 ? 30 * c + 5 * q + 1 : 0; }},
        // Plane B at depth d: slice x = d, line q holds y = H - 1 - q, column c holds z = c.
        {"B depth 1, y gradient", YGradient, PLANE_B, 1.0f, 6, 5,
         [](int32_t q, int32_t c) { return q >= 1 && c < 3 ? 40 * (4 - q) + 10 * c + 3 : 0; }},
        {"B depth 4, x gradient", XGradient, PLANE_B, 4.0f, 6, 5,
         [](int32_t q, int32_t c) { return q >= 1 && c < 3 ? 121 + 5 * c : 0; }},
        {"B depth 5", XGradient, PLANE_B, 5.0f, 6, 5, [](int32_t, int32_t) { return 0; }},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaneScene scene(6, 5, 4, 2, c.volume);
        uint32_t result = 0;
        const std::vector<uint8_t> image =
            scene.Render(c.planeId, c.depth, c.width, c.height, result);
        ASSERT_EQ(result, ERR_OK);
        for (int32_t q = 0; q < c.height; ++q) {
            for (int32_t col = 0; col < c.width; ++col) {
                EXPECT_EQ(image[static_cast<size_t>(q * c.width + col)], c.expected(q, col))
                    << "line " << q << " column " << col;
            }
        }
    }
}

// One voxel of 255 at (3, 2, 1) in a zero 8 x 6 x 4 volume; plane A at depth 1.
TEST(CartesianPlanesTest, BrightVoxelWeightsRoundAsTheShiftDoes)
{
    struct Case {
        const char* name;
        double shiftX;
        double shiftY;
        // Non-zero pixels as (line, column, value); every other pixel is 0.
        std::vector<std::array<int32_t, 3>> bright;
    };
    // X shifted by 0.25 (weight 4): the cell starting at x = 2 gives 0 - ((-255 x 4) >> 4)
    // = 64, the one at x = 3 gives 255 - ((255 x 4) >> 4) = 192; view row 2 is line 3.
    // Y shifted by 0.5 (weight 8): rows 1 and 2 each give 128 at column 3 (lines 4, 3).
    const Case cases[] = {
        {"x + 0.25", 0.25, 0.0, {{3, 2, 64}, {3, 3, 192}}},
        {"y + 0.5", 0.0, 0.5, {{4, 3, 128}, {3, 3, 128}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaneScene scene(8, 6, 4, 0, [](int32_t x, int32_t y, int32_t z) {
            return static_cast<uint8_t>(x == 3 && y == 2 && z == 1 ? 255 : 0);
        });
        ViewMatrix shifted = kIdentity;
        shifted[3] = c.shiftX;
        shifted[7] = c.shiftY;
        ASSERT_EQ(scene.Renderer().SetTransform(shifted), ERR_OK);
        uint32_t result = 0;
        const std::vector<uint8_t> image = scene.Render(PLANE_A, 1.0f, 8, 6, result);
        ASSERT_EQ(result, ERR_OK);
        std::vector<uint8_t> expected(image.size(), 0);
        for (const auto& [line, column, value] : c.bright) {
            expected[static_cast<size_t>(line * 8 + column)] = static_cast<uint8_t>(value);
        }
        EXPECT_EQ(image, expected);
    }
}

TEST(CartesianPlanesTest, RotatedPlanesMatchTheStepByStepReference)
{
    render_test::SeededSource source(4711);
    PlaneScene scene(23, 19, 17, 7, [&source](int32_t, int32_t, int32_t) { return source.Byte(); });
    struct Size {
        int32_t planeId;
        int32_t width;
        int32_t height;
    };
    const Size sizes[] = {{PLANE_A, 40, 30}, {PLANE_B, 36, 28}, {PLANE_C, 33, 41}};
    const std::array<double, 3> angles[] = {{30.0, 45.0, 10.0}, {-70.0, 5.0, 120.0}};
    for (const auto& angle : angles) {
        for (const Size& size : sizes) {
            const ViewMatrix transform = render_test::MakeViewTransform(
                angle, 0.7, {11.0, 9.0, 8.0}, size.width, size.height);
            ASSERT_EQ(scene.Renderer().SetTransform(transform), ERR_OK);
            for (const float depth : {-3.25f, 0.0f, 7.5f, 19.0f, 60.0f}) {
                SCOPED_TRACE("plane " + std::to_string(size.planeId) + " angle " +
                             std::to_string(angle[0]) + " depth " + std::to_string(depth));
                const std::vector<uint8_t> expected = ReferencePlane(
                    size.planeId, scene.Reference(), transform, depth, size.width, size.height);
                if (depth == 7.5f) {
                    // This plane crosses the volume and reaches past it.
                    const auto zeros = std::count(expected.begin(), expected.end(), 0);
                    EXPECT_GT(zeros, 0);
                    EXPECT_LT(zeros, static_cast<long>(expected.size() * 9 / 10));
                }
                // Two canaries: a pixel left unwritten shows under one of them.
                for (const uint8_t canary : {uint8_t{0x00}, uint8_t{0xFF}}) {
                    uint32_t result = 0;
                    EXPECT_EQ(
                        scene.Render(size.planeId, depth, size.width, size.height, result, canary),
                        expected);
                    EXPECT_EQ(result, ERR_OK);
                }
            }
        }
    }
}

// A view whose matrix columns are the volume axes in a seeded order and sign,
// `scale` voxels a pixel and panned by `pan` voxels (x1024 as given).
ViewMatrix AlignedView(render_test::SeededSource& source, double scale,
                       const std::array<double, 3>& pan)
{
    std::array<size_t, 3> axisOf = {0, 1, 2};
    std::swap(axisOf[0], axisOf[static_cast<size_t>(source.Int(0, 2))]);
    std::swap(axisOf[1], axisOf[static_cast<size_t>(source.Int(1, 2))]);
    ViewMatrix matrix{};
    for (size_t column = 0; column < 3; ++column) {
        matrix[4 * axisOf[column] + column] = source.Int(0, 1) == 0 ? scale : -scale;
        matrix[4 * column + 3] = pan[column];
    }
    matrix[15] = 1.0;
    return matrix;
}

// Axis-aligned planes take the line path, whose rows leave out the interpolation
// steps of weight 0: views whose pixels sit on voxel centres (zoom 25-400 % in
// powers of two, whole-voxel pan and depth: every weight 0, at 100 % a row is a
// run of voxels), on a fixed half-voxel offset, and anywhere (any zoom 25-400 %,
// any pan), at odd sizes, all give the step-by-step reference's bytes; every case
// takes the line path, and the table reaches both of its copy rows.
TEST(CartesianPlanesTest, AxisAlignedPlanesOnAndOffVoxelCentresMatchTheReference)
{
    render_test::SeededSource source(2311);
    PlaneScene scene(21, 18, 15, 5, [&source](int32_t, int32_t, int32_t) { return source.Byte(); });
    const CartesianSiteFinder finder(CartesianGrid{21, 18, 15, 21 * 18 + 5});
    enum class Points { Centres, HalfVoxel, Anywhere };
    struct Case {
        const char* name;
        Points points;
        double scale;
    };
    const Case cases[] = {
        {"centres 100 %", Points::Centres, 1.0},   {"centres 400 %", Points::Centres, 0.25},
        {"centres 200 %", Points::Centres, 0.5},   {"centres 50 %", Points::Centres, 2.0},
        {"centres 25 %", Points::Centres, 4.0},    {"half voxel 100 %", Points::HalfVoxel, 1.0},
        {"half voxel 200 %", Points::HalfVoxel, 0.5}, {"anywhere", Points::Anywhere, 0.0},
    };
    int32_t centredLines = 0;
    int32_t unitLines = 0;
    for (const Case& c : cases) {
        for (int32_t round = 0; round < 12; ++round) {
            const double scale = c.points == Points::Anywhere ? source.Real(0.25, 4.0) : c.scale;
            const auto pan = [&](int32_t n) {
                const double whole = source.Int(-3, n + 2);
                switch (c.points) {
                    case Points::Centres:
                        return whole;
                    case Points::HalfVoxel:
                        return whole + 0.5;
                    default:
                        return source.Real(-3.0, n + 2.0);
                }
            };
            const ViewMatrix transform = AlignedView(source, scale, {pan(21), pan(18), pan(15)});
            const float depth = c.points == Points::Anywhere
                                    ? static_cast<float>(source.Real(-2.0, 16.0))
                                    : static_cast<float>(source.Int(-2, 16));
            const int32_t width = 2 * source.Int(0, 30) + 1;
            const int32_t height = 2 * source.Int(0, 20) + 1;
            ASSERT_EQ(scene.Renderer().SetTransform(transform), ERR_OK);
            for (const int32_t planeId : {PLANE_A, PLANE_B, PLANE_C}) {
                SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round) + " plane " +
                             std::to_string(planeId));
                CartesianPlaneWalk walk;
                ASSERT_EQ(walk.Prepare(planeId, transform, depth, width, height), ERR_OK);
                AxisColumns columns;
                ASSERT_TRUE(walk.AlignedColumns(finder, columns));
                centredLines += columns.centred ? 1 : 0;
                unitLines += columns.unitSteps ? 1 : 0;
                const std::vector<uint8_t> expected =
                    ReferencePlane(planeId, scene.Reference(), transform, depth, width, height);
                for (const uint8_t canary : {uint8_t{0x00}, uint8_t{0xFF}}) {
                    uint32_t result = 0;
                    EXPECT_EQ(scene.Render(planeId, depth, width, height, result, canary),
                              expected);
                    EXPECT_EQ(result, ERR_OK);
                }
            }
        }
    }
    EXPECT_GT(centredLines, 0);
    EXPECT_GT(unitLines, 0);
}

TEST(CartesianPlanesTest, PlanesBuiltByTheViewGeometryMatchTheReference)
{
    render_test::SeededSource source(99);
    PlaneScene scene(32, 24, 16, 0, [&source](int32_t, int32_t, int32_t) { return source.Byte(); });
    ScanInfoBlock header;
    header.WriteDouble(INFO_GRID_FLAG, 0.0);
    ViewGeometry geometry;
    ASSERT_EQ(geometry.SetVolumeDims(32, 24, 16), ERR_OK);
    ASSERT_EQ(geometry.AttachVolumeHeader(&header), ERR_OK);
    geometry.SetViewOffset(16.0, 12.0, 8.0);
    ASSERT_EQ(geometry.RotatePlanes(1, 20.0), ERR_OK);
    struct Size {
        int32_t planeId;
        int32_t width;
        int32_t height;
    };
    const Size sizes[] = {{PLANE_A, 48, 40}, {PLANE_B, 44, 36}, {PLANE_C, 40, 48}};
    for (const Size& size : sizes) {
        ASSERT_EQ(geometry.SetViewSize(size.planeId, size.width, size.height), ERR_OK);
    }
    for (const Size& size : sizes) {
        SCOPED_TRACE("plane " + std::to_string(size.planeId));
        ViewMatrix transform{};
        ASSERT_EQ(geometry.BuildViewMatrix(0, static_cast<int16_t>(size.planeId), transform),
                  ERR_OK);
        double centre = 0.0;
        ASSERT_EQ(geometry.GetSliceCentre(size.planeId, centre), ERR_OK);
        ASSERT_EQ(scene.Renderer().SetTransform(transform), ERR_OK);
        const auto depth = static_cast<float>(centre);
        const std::vector<uint8_t> expected = ReferencePlane(
            size.planeId, scene.Reference(), transform, depth, size.width, size.height);
        uint32_t result = 0;
        EXPECT_EQ(scene.Render(size.planeId, depth, size.width, size.height, result), expected);
        EXPECT_EQ(result, ERR_OK);
        // The centre slice crosses the volume.
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint8_t v) { return v != 0; }),
                  static_cast<long>(expected.size() / 4));
    }
}

TEST(CartesianPlanesTest, PlanesLeaveTheSecondChannelAndIgnoreTheInvertFlag)
{
    PlaneScene scene(6, 5, 4, 0, YGradient);
    scene.Renderer().SetPlaneInvert(1);
    ASSERT_EQ(scene.Renderer().SetPlaneImageSize(PLANE_A, 6, 5, 6, 5), ERR_OK);
    std::fill_n(scene.Renderer().Second(PLANE_A), 30, kCanary);
    ASSERT_EQ(scene.Call(PLANE_A, 0.0f), ERR_OK);
    // Line 4 holds voxel row 0 (value 3), not inverted.
    EXPECT_EQ(scene.Renderer().Grey(PLANE_A)[4 * 6], 3);
    EXPECT_EQ(scene.Renderer().PlaneInvert(), 1);
    const uint8_t* second = scene.Renderer().Second(PLANE_A);
    EXPECT_TRUE(std::all_of(second, second + 30, [](uint8_t v) { return v == kCanary; }));
}

TEST(CartesianPlanesTest, EmptyImagesAnswerOne)
{
    PlaneScene scene(6, 5, 4, 0, YGradient);
    // Never sized, then sized with a width or height of 0.
    for (const int32_t planeId : {PLANE_A, PLANE_B, PLANE_C}) {
        EXPECT_EQ(scene.Call(planeId, 0.0f), ERR_OK);
    }
    uint32_t result = 0;
    EXPECT_TRUE(scene.Render(PLANE_B, 0.0f, 0, 5, result).empty());
    EXPECT_EQ(result, ERR_OK);
    EXPECT_TRUE(scene.Render(PLANE_C, 0.0f, 6, 0, result).empty());
    EXPECT_EQ(result, ERR_OK);
}

struct HostileCase {
    const char* name;
    float depth;
    // Transform entry changed (index, value), or -1 for none.
    int32_t entry;
    double value;
    uint32_t expected;
};

TEST(CartesianPlanesTest, HostileTransformsAndDepthsWriteNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    const HostileCase cases[] = {
        {"good", 1.0f, -1, 0.0, ERR_OK},
        {"NaN depth", nan, -1, 0.0, ERR_OUT_OF_RANGE},
        {"infinite depth", inf, -1, 0.0, ERR_OUT_OF_RANGE},
        {"depth offset beyond int32", 3e6f, -1, 0.0, ERR_OUT_OF_RANGE},
        {"NaN in the first column", 1.0f, 0, dnan, ERR_OUT_OF_RANGE},
        {"NaN in the second column", 1.0f, 5, dnan, ERR_OUT_OF_RANGE},
        {"NaN in the third column", 1.0f, 10, dnan, ERR_OUT_OF_RANGE},
        {"translation beyond int32", 1.0f, 7, 3e6, ERR_OUT_OF_RANGE},
        // x1024 = 2,147,483,136 fits int32, but the next column, line or depth voxel
        // does not (every plane moves X up, or Y down, by at least 1024 somewhere).
        {"positions leave int32", 1.0f, 3, 2097151.5, ERR_OUT_OF_RANGE},
        {"negative positions leave int32", -1.0f, 7, -2097151.5, ERR_OUT_OF_RANGE},
        {"far but in range", 1.0f, 3, 2000000.0, ERR_OK},
    };
    for (const HostileCase& c : cases) {
        for (const int32_t planeId : {PLANE_A, PLANE_B, PLANE_C}) {
            SCOPED_TRACE(std::string(c.name) + " plane " + std::to_string(planeId));
            PlaneScene scene(6, 5, 4, 0, YGradient);
            ViewMatrix transform = kIdentity;
            if (c.entry >= 0) {
                transform[static_cast<size_t>(c.entry)] = c.value;
            }
            ASSERT_EQ(scene.Renderer().SetTransform(transform), ERR_OK);
            uint32_t result = 0;
            const std::vector<uint8_t> image = scene.Render(planeId, c.depth, 20, 20, result);
            EXPECT_EQ(result, c.expected);
            if (c.expected != ERR_OK) {
                EXPECT_EQ(image, std::vector<uint8_t>(400, kCanary));
            } else {
                EXPECT_EQ(image,
                          ReferencePlane(planeId, scene.Reference(), transform, c.depth, 20, 20));
            }
        }
    }
}

TEST(CartesianPlanesTest, MissingGreyVolumeOrShortSlicesAreRefused)
{
    FrameBlendState frames;
    const render_test::Header header = render_test::MakeCartesianHeader(30, 4);
    // No grey volume: 1108.
    PlaneRenderer noVolume(frames);
    ASSERT_EQ(noVolume.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 6, 5, 4), ERR_OK);
    ASSERT_EQ(noVolume.SetPlaneImageSize(PLANE_A, 6, 5, 6, 5), ERR_OK);
    std::fill_n(noVolume.Grey(PLANE_A), 30, kCanary);
    EXPECT_EQ(noVolume.RenderPlaneA(0, 0.0f), ERR_NULL_OBJECT);
    EXPECT_EQ(noVolume.Grey(PLANE_A)[0], kCanary);
    // A slice of 29 bytes for 6 x 5 voxels: InitGeometry and the planes answer 1110.
    const render_test::Header shortSlices = render_test::MakeCartesianHeader(29, 4);
    PlaneRenderer shortRenderer(frames);
    std::vector<uint8_t> volume(120, 1);
    EXPECT_EQ(shortRenderer.InitGeometry(shortSlices.data(), nullptr, 0, nullptr, 0, 6, 5, 4),
              ERR_BAD_SIZE);
    ASSERT_EQ(shortRenderer.SetInputsGrey(volume.data(), nullptr), ERR_OK);
    ASSERT_EQ(shortRenderer.SetPlaneImageSize(PLANE_C, 6, 5, 6, 5), ERR_OK);
    std::fill_n(shortRenderer.Grey(PLANE_C), 30, kCanary);
    EXPECT_EQ(shortRenderer.RenderPlaneC(0, 0.0f), ERR_BAD_SIZE);
    EXPECT_EQ(shortRenderer.Grey(PLANE_C)[0], kCanary);
}

TEST(CartesianPlanesTest, PlaneWalkRefusesOtherPlanesAndSizes)
{
    CartesianPlaneWalk walk;
    EXPECT_EQ(walk.Prepare(PLANE_3D, kIdentity, 0.0f, 4, 4), ERR_BAD_INDEX);
    EXPECT_EQ(walk.Prepare(69, kIdentity, 0.0f, 4, 4), ERR_BAD_INDEX);
    EXPECT_EQ(walk.Prepare(PLANE_A, kIdentity, 0.0f, -1, 4), ERR_OUT_OF_RANGE);
    EXPECT_EQ(walk.Prepare(PLANE_A, kIdentity, 0.0f, 4, kMaxImageSide + 1), ERR_OUT_OF_RANGE);
    ASSERT_EQ(walk.Prepare(PLANE_A, kIdentity, 0.0f, kMaxImageSide, kMaxImageSide), ERR_OK);
    EXPECT_EQ(walk.Width(), kMaxImageSide);
    EXPECT_EQ(walk.Height(), kMaxImageSide);
}

// Without slabs of its own the class answers a slab slot with the plain plane of
// that slot, whatever the slab spacing and mode.
TEST(CartesianPlanesTest, SlabSlotsGiveThePlainPlanes)
{
    PlaneScene scene(9, 7, 6, 3, YGradient);
    scene.Renderer().SetSlabParams(1.7f, 3);
    for (const int32_t planeId : {PLANE_A, PLANE_B, PLANE_C}) {
        uint32_t result = 0;
        const std::vector<uint8_t> plain = scene.Render(planeId, 2.0f, 8, 6, result);
        ASSERT_EQ(result, ERR_OK);
        EXPECT_LT(std::count(plain.begin(), plain.end(), kCanary), 48);
        std::fill_n(scene.Renderer().Grey(planeId), 48, kCanary);
        ASSERT_EQ(scene.CallSlab(planeId, 2.0f), ERR_OK);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), scene.Renderer().Grey(planeId)))
            << planeId;
    }
}

}  // namespace
}  // namespace quadrel
