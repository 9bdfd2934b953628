// The measurement scene's picture through Msg3DPool on the real driver
// (llvmpipe, no display), with no engine: a measured sphere drawn lit (black
// corners, an orange middle brighter than ambient light and than its rim),
// then cut away on a grey clear with a slice image of its own colour on each
// cut face, each face counted, and its section through the centre; a shown
// result set draws its shell.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/support/EglDisplayStarts.h"

namespace quadrel::test {
namespace {

constexpr int32_t kSide = 96;
constexpr size_t kImageBytes = static_cast<size_t>(kSide) * kSide * 3;

struct Pixel {
    int Blue;
    int Green;
    int Red;
};

Pixel At(const std::vector<uint8_t>& image, int32_t x, int32_t y)
{
    const size_t offset = (static_cast<size_t>(y) * kSide + x) * 3;
    return {image[offset], image[offset + 1], image[offset + 2]};
}

// Slice images fill the whole 256 x 256 texture of their region.
constexpr int32_t kSliceSide = 256;
// Each cut face is a quarter of a great disc of the sphere, about 650 pixels
// seen face-on, fewer at the slant of view preset 1: at least 100 of its own.
constexpr size_t kLeastFacePixels = 100;

// Pixels within 2 per channel of `colour` (texture filtering may round).
size_t CountNear(const std::vector<uint8_t>& image, const Pixel& colour)
{
    size_t count = 0;
    for (size_t offset = 0; offset + 2 < image.size(); offset += 3) {
        count += std::abs(image[offset] - colour.Blue) <= 2 &&
                         std::abs(image[offset + 1] - colour.Green) <= 2 &&
                         std::abs(image[offset + 2] - colour.Red) <= 2
                     ? 1
                     : 0;
    }
    return count;
}

class SceneImage : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
    }

    // A sphere of radius 60 pixels: algorithm 1 on a square box, one image per key angle.
    static void MeasureSphere()
    {
        ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SCENE_SELECT_ALGORITHM, 1).Result, ERR_OK);
        SceneSetupBlock setup{30.0, 40.0, 240.0, 240.0, 360.0, 360.0, 0, 0};
        ASSERT_EQ(Msg3DCall(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, &setup).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, ERR_OK);
        std::vector<uint8_t> source(64 * 48, 90);
        for (const double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
            SceneAngleBlock block{angle, 64.0, 48.0, source.data()};
            ASSERT_EQ(Msg3DCall(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, 0, &block).Result, ERR_OK);
        }
        ASSERT_EQ(Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result, ERR_OK);
    }

    static std::vector<uint8_t> RenderAndCopy()
    {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_SCENE_MODEL).Result, ERR_OK);
        std::vector<uint8_t> image(kImageBytes, 0x5A);
        EXPECT_EQ(
            Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_SCENE, 0, 0, 0, nullptr, image.data()).Result,
            ERR_OK);
        return image;
    }
};

TEST_F(SceneImage, MeasuredSphereLitThenCutAwayWithoutAnEngine)
{
    MeasureSphere();

    std::vector<uint8_t> unrendered(kImageBytes);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_SCENE, 0, 0, 0, nullptr, unrendered.data())
                  .Result,
              ERR_NULL_OBJECT);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE_OFFSCREEN_VIEW, 0, kSide, kSide).Result, ERR_OK);
    const std::vector<uint8_t> lit = RenderAndCopy();
    // llvmpipe: exact zeros where nothing is drawn; the lit surface keeps the material's
    // order of channels (255, 125, 57).
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSide - 1, 0}, std::pair{0, kSide - 1},
                              std::pair{kSide - 1, kSide - 1}}) {
        const Pixel corner = At(lit, x, y);
        EXPECT_EQ(corner.Red + corner.Green + corner.Blue, 0) << x << ", " << y;
    }
    const Pixel middle = At(lit, kSide / 2, kSide / 2);
    EXPECT_GT(middle.Red, middle.Green);
    EXPECT_GT(middle.Green, middle.Blue);
    // The same frame again gives the same bytes.
    EXPECT_EQ(RenderAndCopy(), lit);

    // The cut-away, seen from view preset 1 (turned 40 and 25 degrees, so no
    // cut face is seen edge-on), with a slice image of its own colour on each
    // of the three regions, each filling its whole texture: every cut face
    // shows its own slice, so each colour covers pixels of its own on the grey
    // clear.
    EXPECT_EQ(Msg3DCall(ECM_SCENE_SET_DISPLAY_MODE, 2).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SCENE_APPLY_VIEW_ROTATION, 1).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SCENE_REBUILD_LISTS, 0).Result, ERR_OK);
    const Pixel faceColours[] = {{40, 60, 200}, {60, 200, 40}, {200, 40, 60}};
    for (int32_t region = 1; region <= 3; ++region) {
        const Pixel& colour = faceColours[region - 1];
        EXPECT_EQ(Msg3DCall(ECM_SCENE_SET_IMAGE_REGION, region, kSliceSide, kSliceSide).Result,
                  ERR_OK);
        std::vector<uint8_t> slice;
        for (int32_t pixel = 0; pixel < kSliceSide * kSliceSide; ++pixel) {
            slice.insert(slice.end(), {static_cast<uint8_t>(colour.Red),
                                       static_cast<uint8_t>(colour.Green),
                                       static_cast<uint8_t>(colour.Blue)});
        }
        EXPECT_EQ(Msg3DCall(ECM_SCENE_UPLOAD_SLICE_IMAGE, region, 0, 0, 0, slice.data()).Result,
                  ERR_OK);
    }
    const std::vector<uint8_t> cut = RenderAndCopy();
    EXPECT_NE(cut, lit);
    const Pixel corner = At(cut, 0, 0);
    EXPECT_GT(corner.Red, 0);
    EXPECT_EQ(corner.Red, corner.Green);
    EXPECT_EQ(corner.Green, corner.Blue);
    for (int32_t region = 1; region <= 3; ++region) {
        EXPECT_GE(CountNear(cut, faceColours[region - 1]), kLeastFacePixels) << "slice " << region;
    }

    // The section through the centre normal to z: points about the box centre.
    auto section = std::make_unique<SceneSectionBlock>();
    ASSERT_EQ(
        Msg3DCall(ECM_SCENE_EXPORT_CONTOUR, SCENE_PLANE_Z, 0, 0, 0, nullptr, section.get()).Result,
        ERR_OK);
    EXPECT_GT(section->Counts[0], 30.0);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_DESTROY, 0).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_SCENE_MODEL).Result, ERR_NULL_OBJECT);
}

// Display mode 1 lights the side of the sphere toward the camera: its middle is well above
// the ambient level (0.6 x the surface colour (255, 125, 57), 262 summed over the channels,
// all a surface seen from behind would show) and brighter than a point near its rim, whose
// normal turns away from the light. The view is 200 model pixels across, so the sphere's
// 60 pixels project to 0.3 of the image side.
TEST_F(SceneImage, LitSphereIsBrightestInTheMiddle)
{
    MeasureSphere();
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE_OFFSCREEN_VIEW, 0, kSide, kSide).Result, ERR_OK);
    const std::vector<uint8_t> lit = RenderAndCopy();
    const auto brightness = [&](int32_t x, int32_t y) {
        const Pixel p = At(lit, x, y);
        return p.Red + p.Green + p.Blue;
    };
    constexpr int32_t kCentre = kSide / 2;
    constexpr int32_t kProjectedRadius = kSide * 3 / 10;
    constexpr int kAmbient = 153 + 75 + 34;
    const int middle = brightness(kCentre, kCentre);
    EXPECT_GT(middle, kAmbient + 100);
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const int32_t reach = kProjectedRadius * 85 / 100;
        const int rim = brightness(kCentre + dx * reach, kCentre + dy * reach);
        EXPECT_GT(rim, 0) << dx << ", " << dy;
        EXPECT_GT(middle, rim + 40) << dx << ", " << dy;
    }
}

// A shown result set (the second, 20 pixels outside the contour) draws its translucent shell:
// pixels between the sphere's rim and the shell's, black before, take the shell's colour.
TEST_F(SceneImage, ShownResultSetDrawsItsShell)
{
    MeasureSphere();
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE_OFFSCREEN_VIEW, 0, kSide, kSide).Result, ERR_OK);
    const std::vector<uint8_t> plain = RenderAndCopy();
    SceneMeasureSet set{SCENE_STATE_SECOND, 0, 0, 20};
    ASSERT_EQ(Msg3DCall(ECM_SCENE_SET_MEASURE_KIND, 0, 0, 0, 0, &set).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_RECOMPUTE_RESULT, SCENE_UPDATE_RESULTS).Result, ERR_OK);
    const std::vector<uint8_t> shell = RenderAndCopy();
    constexpr int32_t kCentre = kSide / 2;
    // Sphere 60 and shell 80 pixels project to 0.3 and 0.4 of the side: between them at 0.35.
    constexpr int32_t kBetween = kSide * 35 / 100;
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const Pixel before = At(plain, kCentre + dx * kBetween, kCentre + dy * kBetween);
        const Pixel after = At(shell, kCentre + dx * kBetween, kCentre + dy * kBetween);
        EXPECT_EQ(before.Red + before.Green + before.Blue, 0) << dx << ", " << dy;
        EXPECT_GT(after.Red, 40) << dx << ", " << dy;
        EXPECT_GT(after.Red, after.Blue) << dx << ", " << dy;
    }
}

}  // namespace
}  // namespace quadrel::test
