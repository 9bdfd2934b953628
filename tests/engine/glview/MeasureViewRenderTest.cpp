// The measurement view on the real driver (llvmpipe, no display): a
// spheroid mesh in state 164, display mode 1, draws an orange lit shape
// (red above green above blue, the middle above ambient light) on black; render kind 4098 lights fewer
// pixels; the cut-away display clears to grey; frames repeat exactly and GL
// reports no error. Colours within 1 per byte; no golden images.

#include <array>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/MeasureGlView.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/MeasureMeshFixture.h"
#include "tests/support/EglDisplayStarts.h"

namespace {

using quadrel::MeasureGlView;

constexpr int32_t kSide = 256;
constexpr size_t kImageBytes = size_t{kSide} * kSide * 3;

class MeasureViewRender : public ::testing::Test {
protected:
    const quadrel::test::MeshArrays mesh_ = quadrel::test::Spheroid(40, 60.0, 80.0);
    MeasureGlView view_;

    void SetUp() override
    {
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
        ASSERT_EQ(view_.CreateOffscreen(kSide, kSide), ERR_OK);
    }

    std::vector<uint8_t> Frame()
    {
        EXPECT_EQ(view_.BuildSurfaceLists(0, 0, mesh_.View(), mesh_.View(), mesh_.View()), ERR_OK);
        EXPECT_EQ(view_.RenderScene(0, 0), ERR_OK);
        std::vector<uint8_t> image(kImageBytes, 0xEE);
        EXPECT_EQ(view_.ReadImage(image.data()), ERR_OK);
        EXPECT_EQ(quadrel::ActiveGlApi()->GetError(), static_cast<GLenum>(GL_NO_ERROR));
        return image;
    }

    static std::array<int, 3> At(const std::vector<uint8_t>& image, int32_t x, int32_t y)
    {
        const size_t offset = (static_cast<size_t>(y) * kSide + x) * 3;
        return {image[offset], image[offset + 1], image[offset + 2]};
    }

    static size_t LitPixels(const std::vector<uint8_t>& image)
    {
        size_t lit = 0;
        for (size_t pixel = 0; pixel < image.size() / 3; ++pixel) {
            lit += image[3 * pixel] + image[3 * pixel + 1] + image[3 * pixel + 2] > 0 ? 1 : 0;
        }
        return lit;
    }
};

TEST_F(MeasureViewRender, SurfaceIsOrangeOnBlackAndRepeats)
{
    const std::vector<uint8_t> image = Frame();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSide - 1, 0}, std::pair{0, kSide - 1},
                               std::pair{kSide - 1, kSide - 1}}) {
        EXPECT_EQ(At(image, x, y), (std::array<int, 3>{0, 0, 0}));
    }
    const std::array<int, 3> centre = At(image, kSide / 2, kSide / 2);
    // Blue, green, red bytes: red above green above blue.
    EXPECT_GT(centre[2], centre[1]);
    EXPECT_GT(centre[1], centre[0]);
    EXPECT_GT(centre[2], 60);
    // Lit from the front, not ambient light alone (0.6 x 125 in green).
    EXPECT_GT(centre[1], 75 + 40);
    EXPECT_EQ(Frame(), image);
}

TEST_F(MeasureViewRender, HalfKindLightsFewerPixels)
{
    const size_t full = LitPixels(Frame());
    view_.SetRenderKind(MeasureGlView::kRenderKindHalf);
    const size_t half = LitPixels(Frame());
    EXPECT_GT(half, 0u);
    EXPECT_LT(half, full);
}

TEST_F(MeasureViewRender, CutAwayClearsGrey)
{
    view_.SetDisplayMode(MeasureGlView::kDisplayCutAway);
    view_.ResetView();
    const std::vector<uint8_t> image = Frame();
    for (const int byte : At(image, 0, 0)) {
        EXPECT_LE(std::abs(byte - 77), 1);
    }
    EXPECT_EQ(Frame(), image);
}

}  // namespace
