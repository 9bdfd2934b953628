// Resampling the render box (slot 13 into the box volumes, slot 15 into the
// caller's buffer): a one-voxel box worked by hand, rotated boxes against the
// step-by-step reference, hostile boxes and transforms with their result codes,
// and the box walk's size cap.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CartesianBoxWalk.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/reference/SectionPlaneReference.h"

namespace quadrel {
namespace {

using planes_test::ReferenceBox;
using planes_test::ViewBox;
using planes_test::ReferenceVolume;
using planes_test::WithBorder;

// Fill byte for destination buffers: a byte that still holds it after a call is taken as
// untouched, so the tests can show both that nothing was written and where writing stopped.
constexpr uint8_t kCanary = 0x3C;
// Row-major, with the translation in entries 3, 7 and 11. Under it a view point has the
// coordinates of the voxel it hits, which lets expected values be read straight from the input
// volume.
const ViewMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Seeded grey and extra volumes of nx x ny x nz voxels (slices `padding` bytes
// longer than nx x ny) in a Cartesian renderer.
class BoxScene {
public:
    // The padding makes a slice longer than nx * ny, so a stride taken from nx * ny would read the
    // wrong voxels: 17 x 14 with padding 5 gives slices of 243 bytes, not 238. The checks are
    // EXPECT because a constructor cannot use the ASSERT macros.
    BoxScene(int32_t nx, int32_t ny, int32_t nz, int32_t padding, bool withExtra)
        : nx_(nx), ny_(ny), nz_(nz), sliceSize_(nx * ny + padding)
    {
        // The seed depends on the extents alone, so scenes of one size and padding hold the same
        // bytes; 6 x 5 x 4 gives 786 + 85 + 4 = 875.
        render_test::SeededSource source(static_cast<uint32_t>(nx * 131 + ny * 17 + nz));
        const size_t bytes = static_cast<size_t>(sliceSize_) * static_cast<size_t>(nz);
        grey_.resize(bytes);
        extra_.resize(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            grey_[i] = source.Byte();
            extra_[i] = source.Byte();
        }
        header_ = render_test::MakeCartesianHeader(sliceSize_, nz);
        renderer_ = std::make_unique<CartesianRenderer50>(frames_);
        EXPECT_EQ(renderer_->InitGeometry(header_.data(), nullptr, 0, nullptr, 0, nx, ny, nz),
                  ERR_OK);
        EXPECT_EQ(renderer_->SetInputsGrey(grey_.data(), withExtra ? extra_.data() : nullptr),
                  ERR_OK);
        EXPECT_EQ(renderer_->SetTransform(kIdentity), ERR_OK);
    }

    [[nodiscard]] CartesianRenderer50& Renderer() { return *renderer_; }
    [[nodiscard]] ReferenceVolume Grey() const { return {grey_.data(), nx_, ny_, nz_, sliceSize_}; }
    [[nodiscard]] ReferenceVolume Extra() const
    {
        return {extra_.data(), nx_, ny_, nz_, sliceSize_};
    }
    [[nodiscard]] uint8_t GreyAt(int32_t x, int32_t y, int32_t z) const
    {
        // In a 6 x 5 x 4 scene without padding, voxel (2, 1, 1) is byte 2 + 6 + 30 = 38. There is
        // no bounds check, so the caller keeps the coordinates within the volume.
        return grey_[static_cast<size_t>(x + y * nx_ + z * sliceSize_)];
    }
    [[nodiscard]] uint8_t ExtraAt(int32_t x, int32_t y, int32_t z) const
    {
        return extra_[static_cast<size_t>(x + y * nx_ + z * sliceSize_)];
    }

    // The two box volumes as vectors of `bytes` bytes; empty when there are none.
    std::array<std::vector<uint8_t>, 2> BoxVolumes(size_t bytes)
    {
        // The pointers carry no size, so a count above the real size of the box volumes would read
        // past them. BoxBytes with border 1 gives the right count for a box.
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        if (renderer_->GetBoxVolumes(&first, &second) != ERR_OK) {
            return {};
        }
        return {std::vector<uint8_t>(first, first + bytes),
                std::vector<uint8_t>(second, second + bytes)};
    }

private:
    int32_t nx_;
    int32_t ny_;
    int32_t nz_;
    int32_t sliceSize_;
    std::vector<uint8_t> grey_;
    std::vector<uint8_t> extra_;
    render_test::Header header_;
    FrameBlendState frames_;
    std::unique_ptr<CartesianRenderer50> renderer_;
};

// Bounds are inclusive and the border adds to both sides of each axis: (1, 1, 1) to (3, 2, 2) with
// border 1 is 5 x 4 x 4 = 80 bytes. The sums run in 64 bits so that wide boxes do not overflow
// int32.
size_t BoxBytes(const RenderBox& box, int64_t border)
{
    return static_cast<size_t>((int64_t{box.x1} - box.x0 + 1 + 2 * border) *
                               (int64_t{box.y1} - box.y0 + 1 + 2 * border) *
                               (int64_t{box.z1} - box.z0 + 1 + 2 * border));
}

TEST(CartesianBoxTest, OneVoxelBoxHasOneInteriorByte)
{
    // Identity transform on a 6 x 5 x 4 volume: view point (2, 1, 1) is voxel (2, 1, 1)
    // with all weights 0; (5, 1, 1) lies in the last column, outside.
    struct Case {
        const char* name;
        int32_t x;
        bool inside;
    };
    // A sample needs the next voxel along each axis, so with 6 columns the last usable one is 4,
    // and column 5 counts as outside even though the voxel exists.
    const Case cases[] = {{"inside", 2, true}, {"last column", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxScene scene(6, 5, 4, 0, true);
        scene.Renderer().SetRenderBox(c.x, 1, 1, c.x, 1, 1);
        ASSERT_EQ(scene.Renderer().ExtractBoxVolumes(), ERR_OK);
        const auto volumes = scene.BoxVolumes(27);
        std::vector<uint8_t> greyExpected(27, 0);
        std::vector<uint8_t> extraExpected(27, 0);
        // In the 3 x 3 x 3 volume the single voxel sits at 1 + 1 * 3 + 1 * 9 = 13; the 26 bytes
        // around it are border and stay 0.
        greyExpected[13] = c.inside ? scene.GreyAt(2, 1, 1) : 0;
        extraExpected[13] = c.inside ? scene.ExtraAt(2, 1, 1) : 0;
        EXPECT_EQ(volumes[0], greyExpected);
        EXPECT_EQ(volumes[1], extraExpected);

        // Slot 15 adds no border, so one byte is written and the other three must keep the canary.
        std::vector<uint8_t> buffer(4, kCanary);
        ASSERT_EQ(scene.Renderer().ExtractBoxToBuffers(buffer.data(), nullptr, nullptr), ERR_OK);
        EXPECT_EQ(buffer, (std::vector<uint8_t>{greyExpected[13], kCanary, kCanary, kCanary}));
    }
}

TEST(CartesianBoxTest, RotatedBoxesMatchTheStepByStepReference)
{
    struct Case {
        const char* name;
        std::array<double, 3> angles;
        double scale;
        RenderBox box;
        bool withExtra;
    };
    const Case cases[] = {
        {"inside", {20.0, 35.0, 5.0}, 0.8, {2, 3, 1, 9, 8, 6}, true},
        {"partly outside", {-40.0, 10.0, 75.0}, 1.3, {-3, -2, 0, 8, 6, 9}, true},
        {"no extra volume", {15.0, -25.0, 40.0}, 0.6, {0, 0, 0, 10, 9, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxScene scene(17, 14, 12, 5, c.withExtra);
        const ViewMatrix transform =
            render_test::MakeViewTransform(c.angles, c.scale, {8.0, 6.5, 5.5}, 12, 10);
        ASSERT_EQ(scene.Renderer().SetTransform(transform), ERR_OK);
        scene.Renderer().SetRenderBox(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1);
        const ViewBox box{c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1};
        const std::vector<uint8_t> grey = ReferenceBox(scene.Grey(), transform, box);
        // Without an extra volume the second box volume is expected to repeat the grey one.
        const std::vector<uint8_t> extra =
            c.withExtra ? ReferenceBox(scene.Extra(), transform, box) : grey;

        ASSERT_EQ(scene.Renderer().ExtractBoxVolumes(), ERR_OK);
        const auto volumes = scene.BoxVolumes(BoxBytes(c.box, 1));
        EXPECT_EQ(volumes[0], WithBorder(grey, box));
        EXPECT_EQ(volumes[1], WithBorder(extra, box));

        // Slot 15: every byte of the box written, nothing beyond it.
        for (const uint8_t canary : {uint8_t{0x00}, uint8_t{0xFF}}) {
            // Two opposite fills are needed: a byte the call skipped could match the reference
            // under one canary by chance, but not under both. The 8 spare bytes catch writing past
            // the box.
            std::vector<uint8_t> buffer(grey.size() + 8, canary);
            ASSERT_EQ(scene.Renderer().ExtractBoxToBuffers(buffer.data(), nullptr, nullptr),
                      ERR_OK);
            std::vector<uint8_t> expected = grey;
            expected.resize(buffer.size(), canary);
            EXPECT_EQ(buffer, expected);
        }
    }
}

// One hostile request. The two slots have separate codes because an inverted box is an error for
// slot 13 but an empty job for slot 15, which answers ERR_OK and writes nothing.
struct HostileBox {
    const char* name;
    RenderBox box;
    // Transform entry changed (index, value), or -1 for none.
    int32_t entry;
    double value;
    uint32_t slot13;
    uint32_t slot15;
};

// Each case first makes good volumes, then asks for the hostile box and checks that pointers and
// bytes are still the earlier ones. SetTransform is expected to accept even a NaN entry; the
// refusal comes from the extraction.
TEST(CartesianBoxTest, HostileBoxesKeepTheOldVolumesAndWriteNothing)
{
    constexpr int32_t kBound = 1 << 20;
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Positions count 1/1024 voxel. At 2e5 voxels per column one step is 204,800,000: ten steps
    // still fit int32, the eleventh makes 2,252,800,000. In the one-past case entry 6 adds
    // 1,073,740,800 to y per z step, so y = 2, z = 2, just behind the box, reaches 2 *
    // 1,073,740,800 + 2 * 1,024 = 2,147,483,648, one above the int32 maximum.
    const HostileBox cases[] = {
        {"x inverted", {4, 1, 1, 3, 2, 2}, -1, 0.0, ERR_BAD_SIZE, ERR_OK},
        {"y inverted", {1, 4, 1, 2, 3, 2}, -1, 0.0, ERR_BAD_SIZE, ERR_OK},
        {"z inverted", {1, 1, 4, 2, 2, 3}, -1, 0.0, ERR_BAD_SIZE, ERR_OK},
        {"empty default box", {0, 0, 0, -1, -1, -1}, -1, 0.0, ERR_BAD_SIZE, ERR_OK},
        {"inverted across int32", {kMax, 0, 0, kMin, 0, 0}, -1, 0.0, ERR_BAD_SIZE, ERR_OK},
        {"above the size cap",
         {0, 0, 0, kBound, kBound, 0},
         -1,
         0.0,
         ERR_OUT_OF_RANGE,
         ERR_OUT_OF_RANGE},
        {"bound beyond 2^20",
         {-kBound - 1, 0, 0, -kBound - 1, 0, 0},
         -1,
         0.0,
         ERR_OUT_OF_RANGE,
         ERR_OUT_OF_RANGE},
        {"int32 extremes", {kMin, 0, 0, kMax, 0, 0}, -1, 0.0, ERR_OUT_OF_RANGE, ERR_OUT_OF_RANGE},
        // 2e5 voxels per column x 1024 fits int32; eleven columns do not.
        {"positions leave int32",
         {0, 0, 0, 10, 10, 10},
         0,
         2e5,
         ERR_OUT_OF_RANGE,
         ERR_OUT_OF_RANGE},
        {"one past the end leaves int32",
         {0, 0, 0, 1, 1, 1},
         6,
         1048575.0,
         ERR_OUT_OF_RANGE,
         ERR_OUT_OF_RANGE},
        {"NaN transform", {0, 0, 0, 2, 2, 2}, 5, nan, ERR_OUT_OF_RANGE, ERR_OUT_OF_RANGE},
        {"translation beyond int32",
         {0, 0, 0, 2, 2, 2},
         11,
         -3e6,
         ERR_OUT_OF_RANGE,
         ERR_OUT_OF_RANGE},
    };
    const RenderBox good = {1, 1, 1, 3, 2, 2};
    for (const HostileBox& c : cases) {
        SCOPED_TRACE(c.name);
        BoxScene scene(6, 5, 4, 0, true);
        scene.Renderer().SetRenderBox(good.x0, good.y0, good.z0, good.x1, good.y1, good.z1);
        ASSERT_EQ(scene.Renderer().ExtractBoxVolumes(), ERR_OK);
        uint8_t* oldFirst = nullptr;
        uint8_t* oldSecond = nullptr;
        ASSERT_EQ(scene.Renderer().GetBoxVolumes(&oldFirst, &oldSecond), ERR_OK);
        const auto before = scene.BoxVolumes(BoxBytes(good, 1));

        ViewMatrix transform = kIdentity;
        if (c.entry >= 0) {
            transform[static_cast<size_t>(c.entry)] = c.value;
        }
        ASSERT_EQ(scene.Renderer().SetTransform(transform), ERR_OK);
        scene.Renderer().SetRenderBox(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1);
        EXPECT_EQ(scene.Renderer().ExtractBoxVolumes(), c.slot13);
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        ASSERT_EQ(scene.Renderer().GetBoxVolumes(&first, &second), ERR_OK);
        // Equal bytes alone would also pass if the refused call had swapped in new volumes with
        // the same content, so the pointers are compared as well.
        EXPECT_EQ(first, oldFirst);
        EXPECT_EQ(second, oldSecond);
        EXPECT_EQ(scene.BoxVolumes(BoxBytes(good, 1)), before);

        std::vector<uint8_t> buffer(64, kCanary);
        EXPECT_EQ(scene.Renderer().ExtractBoxToBuffers(buffer.data(), nullptr, nullptr), c.slot15);
        EXPECT_EQ(buffer, std::vector<uint8_t>(64, kCanary));
    }
}

TEST(CartesianBoxTest, MissingDestinationOrGreyVolume)
{
    FrameBlendState frames;
    CartesianRenderer50 renderer(frames);
    const render_test::Header header = render_test::MakeCartesianHeader(30, 4);
    ASSERT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 6, 5, 4), ERR_OK);
    // A null destination answers 1108 before anything else, inverted box or not.
    renderer.SetRenderBox(0, 0, 0, -1, -1, -1);
    EXPECT_EQ(renderer.ExtractBoxToBuffers(nullptr, nullptr, nullptr), ERR_NULL_OBJECT);
    renderer.SetRenderBox(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(renderer.ExtractBoxToBuffers(nullptr, nullptr, nullptr), ERR_NULL_OBJECT);
    // No grey volume.
    std::vector<uint8_t> buffer(8, kCanary);
    EXPECT_EQ(renderer.ExtractBoxToBuffers(buffer.data(), nullptr, nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, kCanary));
    EXPECT_EQ(renderer.ExtractBoxVolumes(), ERR_NULL_OBJECT);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    EXPECT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_NULL_OBJECT);
}

TEST(CartesianBoxTest, BoxWalkCapsTheVolumeItFills)
{
    // 2^30 bytes: 1024 x 1024 x 1024 without a border, 1022^3 voxels with one.
    struct Case {
        RenderBox box;
        int32_t border;
        uint32_t expected;
    };
    // The cap is on bytes with the border: 1024 * 1024 * 1024 is 2^30 and passes, one more step in
    // z is refused. With border 1 an extent of 1022 grows to 1024, so 1022 per axis is the limit
    // for a cube. The last case shows that negative bounds count by extent: -1024 to -1 is 1024
    // columns.
    const Case cases[] = {
        {{0, 0, 0, 1023, 1023, 1023}, 0, ERR_OK},
        {{0, 0, 0, 1023, 1023, 1024}, 0, ERR_OUT_OF_RANGE},
        {{0, 0, 0, 1021, 1021, 1021}, 1, ERR_OK},
        {{0, 0, 0, 1021, 1021, 1022}, 1, ERR_OUT_OF_RANGE},
        {{-1024, 0, 0, -1, 0, 0}, 0, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("border " + std::to_string(c.border) + " z1 " + std::to_string(c.box.z1));
        CartesianBoxWalk walk;
        EXPECT_EQ(walk.Prepare(kIdentity, c.box, c.border), c.expected);
        if (c.expected == ERR_OK) {
            EXPECT_EQ(walk.Columns(), c.box.x1 - c.box.x0 + 1);
            EXPECT_EQ(walk.Rows(), c.box.y1 - c.box.y0 + 1);
            EXPECT_EQ(walk.Steps(), c.box.z1 - c.box.z0 + 1);
        } else {
            // A refused walk reports no columns, so a loop over it would do nothing.
            EXPECT_EQ(walk.Columns(), 0);
        }
    }
}

}  // namespace
}  // namespace quadrel
