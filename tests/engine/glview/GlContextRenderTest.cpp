// The off-screen context on a real driver (llvmpipe, no display): buffer
// layout and colour order, repeated reads and creations, and isolation from a
// second context.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/GlContext.h"
#include "platform/EglOffscreen.h"
#include "quadrel/msg3d.h"
#include "tests/support/EglDisplayStarts.h"

namespace {

using quadrel::EglOffscreen;
using quadrel::GlContext;

// Entry points only the tests call.
struct TestGl {
    // Both pointers are looked up each time a TestGl is constructed, by the member initialisers.
    decltype(&::glScissor) Scissor = reinterpret_cast<decltype(&::glScissor)>(EglOffscreen::ProcAddress("glScissor"));
    decltype(&::glGetError) GetError =
        reinterpret_cast<decltype(&::glGetError)>(EglOffscreen::ProcAddress("glGetError"));
};

class GlContextRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The return by itself does not stop the test body. Googletest leaves the body out when a
        // fatal failure or a skip was recorded during SetUp.
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
    }

    // Clears the whole surface to bottom, then its top half to top.
    static void ClearHalves(const GlContext& context, const std::array<int, 3>& bottom, const std::array<int, 3>& top)
    {
        // Nothing here makes the context current, so it must already be. The callers rely on
        // CreateOffscreen having just done that.
        const quadrel::GlApi& gl = context.Api();
        const TestGl extra;
        gl.ClearColor(bottom[0] / 255.0f, bottom[1] / 255.0f, bottom[2] / 255.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_SCISSOR_TEST);
        // The scissor box limits glClear. GL counts y from the bottom, so a height of 6 gives rows
        // 3 to 5; with an odd height the extra row would go to the top half.
        extra.Scissor(0, context.Height() / 2, context.Width(), context.Height() - context.Height() / 2);
        gl.ClearColor(top[0] / 255.0f, top[1] / 255.0f, top[2] / 255.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // Left enabled, the scissor would also confine later clears in this context to the top
        // half.
        gl.Disable(GL_SCISSOR_TEST);
    }
};

TEST_F(GlContextRender, BottomRowFirstInBlueGreenRed)
{
    GlContext context;
    ASSERT_EQ(context.CreateOffscreen(8, 6), ERR_OK);
    ClearHalves(context, {200, 100, 50}, {10, 20, 240});
    std::vector<uint8_t> image(8 * 6 * 3, 0x55);
    ASSERT_EQ(context.ReadPixels(image.data()), ERR_OK);
    EXPECT_EQ(TestGl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    // First row: the bottom of the drawing, B, G, R.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(image[3 * x + 0], 50);
        EXPECT_EQ(image[3 * x + 1], 100);
        EXPECT_EQ(image[3 * x + 2], 200);
    }
    // Row 5 of 6, at 24 bytes a row, starts at byte 120. Eight pixels of three bytes need no
    // padding, so the image is exactly 144 bytes.
    const size_t lastRow = 5 * 8 * 3;
    EXPECT_EQ(image[lastRow + 0], 240);
    EXPECT_EQ(image[lastRow + 1], 20);
    EXPECT_EQ(image[lastRow + 2], 10);
    EXPECT_EQ(image[image.size() - 1], 10);
}

TEST_F(GlContextRender, PaddedRowsAreCopiedRaw)
{
    // Five pixels take 15 bytes and are padded to 16, so the context holds 64 bytes while the
    // caller's image has 60. ReadPixels copies the first 60 as they lie: the padding stays between
    // rows and the tail of the last row is cut off.
    GlContext context;
    ASSERT_EQ(context.CreateOffscreen(5, 4), ERR_OK);
    ClearHalves(context, {1, 2, 3}, {4, 5, 6});
    std::vector<uint8_t> image(5 * 4 * 3, 0);
    ASSERT_EQ(context.ReadPixels(image.data()), ERR_OK);
    ASSERT_EQ(context.Pixels().size(), 16u * 4u);
    EXPECT_EQ(0, std::memcmp(image.data(), context.Pixels().data(), image.size()));
    // Row 1 starts after 16 bytes, not 15.
    EXPECT_EQ(image[16], 3);
    // Row 1 still belongs to the bottom half, so red 1, green 2, blue 3 read back as 3, 2, 1.
    EXPECT_EQ(image[17], 2);
    EXPECT_EQ(image[18], 1);
}

TEST_F(GlContextRender, TwoReadsAgreeAndRecreationWorks)
{
    GlContext context;
    ASSERT_EQ(context.CreateOffscreen(16, 16), ERR_OK);
    // The second creation replaces the first surface, and the drawing below goes to the new one.
    ASSERT_EQ(context.CreateOffscreen(16, 16), ERR_OK);
    ClearHalves(context, {9, 8, 7}, {70, 80, 90});
    std::vector<uint8_t> first(16 * 16 * 3, 0);
    // The two images start with different fills, so they cannot compare equal if the reads write
    // nothing.
    std::vector<uint8_t> second(16 * 16 * 3, 1);
    ASSERT_EQ(context.ReadPixels(first.data()), ERR_OK);
    ASSERT_EQ(context.ReadPixels(second.data()), ERR_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], 7);
}

TEST_F(GlContextRender, ASecondContextDoesNotTakeTheFirstOnesReads)
{
    GlContext first;
    ASSERT_EQ(first.CreateOffscreen(4, 4), ERR_OK);
    ClearHalves(first, {255, 0, 0}, {255, 0, 0});
    GlContext second;
    ASSERT_EQ(second.CreateOffscreen(4, 4), ERR_OK);
    ClearHalves(second, {0, 255, 0}, {0, 255, 0});
    // The second context, all green, is still current here. A read that did not switch back to the
    // first would put 255 in byte 1 instead of byte 2, where red lies in blue, green, red order.
    std::vector<uint8_t> image(4 * 4 * 3, 0);
    ASSERT_EQ(first.ReadPixels(image.data()), ERR_OK);
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[2], 255);
}

}  // namespace
