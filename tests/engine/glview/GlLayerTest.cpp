// The GL layer without a driver: colours, the look-at transform and the
// off-screen context's calls, through the recording table.

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/GlColor.h"
#include "engine/glview/GlContext.h"
#include "engine/glview/LookAt.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/RecordingGlApi.h"

namespace {

using quadrel::GlColor;
using quadrel::GlContext;
using quadrel::test::RecordingGlApi;

TEST(GlColor, ScalesBytesByOne255thInSinglePrecision)
{
    GlColor colour;
    EXPECT_EQ(colour.red, 0.0f);
    colour.SetRgb(255, 128, 0);
    EXPECT_EQ(colour.red, 1.0f);
    // The exact comparison ties SetRgb to multiplying by this constant. Dividing by 255 may differ
    // in the last bit, which is why the next check has a tolerance.
    EXPECT_EQ(colour.green, 128.0f * 0.003921569f);
    EXPECT_NEAR(colour.green, 128.0f / 255.0f, 1e-7f);
    EXPECT_EQ(colour.blue, 0.0f);
    colour.SetRgb(-255, 510, 1);
    EXPECT_EQ(colour.red, -1.0f);  // not clamped
    EXPECT_EQ(colour.green, 510.0f * 0.003921569f);
}

// One camera and the rotation expected for it. Row r of column c is at index 4 * c + r, so the
// side vector is read from entries 0, 4 and 8, the up vector from 1, 5 and 9, and the back vector
// from 2, 6 and 10.
struct LookAtCase {
    quadrel::Vec3 eye;
    quadrel::Vec3 centre;
    quadrel::Vec3 up;
    std::array<double, 16> matrix;  // column-major
};

TEST(LookAt, MatchesHandWorkedMatrices)
{
    const std::vector<LookAtCase> cases = {
        // On +z looking at the origin, y up: the identity.
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // On +x looking at the origin, z up: rows side (0,1,0), up (0,0,1), back (1,0,0).
        {{2, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        // Looking along +y with a slanted up vector: side f x up = (-1,0,0), up (0,0,-1), back (0,-1,0).
        {{1, -3, 2}, {1, 4, 2}, {0, 2, -2}, {-1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
    };
    for (const LookAtCase& c : cases) {
        // The result is rotation alone: entries 12 to 14 stay zero although none of the eyes is at
        // the origin. In the third case f x up is (-2, 0, 0), so the side vector has to be
        // normalised, and up is then rebuilt at right angles to it.
        const auto matrix = quadrel::LookAtRotation(c.eye, c.centre, c.up);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(matrix[i], c.matrix[i], 1e-15) << "entry " << i;
        }
    }
}

TEST(LookAt, MultipliesThenMovesTheEyeToTheOrigin)
{
    RecordingGlApi recorder;
    quadrel::LookAt(*quadrel::ActiveGlApi(), {2, 0, 0}, {0, 0, 0}, {0, 0, 1});
    // GL multiplies on the right, so the transform issued last reaches a vertex first. The
    // translation must follow the matrix for the eye to move to the origin before the rotation.
    ASSERT_EQ(recorder.Names(), (std::vector<std::string>{"MultMatrixd", "Translated"}));
    EXPECT_EQ(recorder.Calls()[0].args, (std::vector<double>{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(recorder.Calls()[1].args, (std::vector<double>{-2, 0, 0}));
}

TEST(GlContext, RowStrideRoundsThreeBytesPerPixelUpToFour)
{
    // One pixel is 3 bytes, rounded up to 4; five are 15, rounded up to 16. Widths of 4 and 576
    // give multiples of four already.
    EXPECT_EQ(GlContext::RowStride(1), 4u);
    EXPECT_EQ(GlContext::RowStride(4), 12u);
    EXPECT_EQ(GlContext::RowStride(5), 16u);
    EXPECT_EQ(GlContext::RowStride(576), 1728u);
}

TEST(GlContext, CreatesCurrentAndReadsBackInItsOwnContext)
{
    RecordingGlApi recorder;
    GlContext first;
    ASSERT_EQ(first.CreateOffscreen(5, 3), ERR_OK);
    EXPECT_EQ(first.Pixels().size(), 16u * 3u);
    // Creating the second context makes it current, so reading the first has to begin with a
    // switch back.
    GlContext second;
    ASSERT_EQ(second.CreateOffscreen(2, 2), ERR_OK);
    recorder.ClearCalls();
    std::vector<uint8_t> image(5 * 3 * 3, 0xAB);
    ASSERT_EQ(first.ReadPixels(image.data()), ERR_OK);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"makeCurrent", "Finish", "PixelStorei", "ReadPixels"}));
    for (const auto& call : recorder.Calls()) {
        // The recorder notes which surface was current at each call; the first context owns
        // surface 1.
        EXPECT_EQ(call.current, 1) << call.name;
    }
    // A pack alignment of 4 makes GL pad rows just as RowStride does: 3 rows of 16 bytes fill the
    // 48-byte buffer. Another alignment would put the rows at other offsets.
    EXPECT_EQ(recorder.Calls()[2].args, (std::vector<double>{GL_PACK_ALIGNMENT, 4}));
    EXPECT_EQ(recorder.Calls()[3].args, (std::vector<double>{0, 0, 5, 3, GL_BGR, GL_UNSIGNED_BYTE}));
    // None of the 0xAB fill may survive, which shows that all 45 bytes were written.
    EXPECT_EQ(image, std::vector<uint8_t>(45, 0));
}

TEST(GlContext, RecreationReplacesTheSurface)
{
    RecordingGlApi recorder;
    GlContext context;
    ASSERT_EQ(context.CreateOffscreen(4, 4), ERR_OK);
    ASSERT_EQ(context.CreateOffscreen(4, 4), ERR_OK);
    // Even at an unchanged size the old surface goes first. The second makeCurrent and the
    // destroySurface are the release of surface 1, and the last two calls build surface 2.
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"createSurface", "makeCurrent", "makeCurrent",
                                                          "destroySurface", "createSurface", "makeCurrent"}));
    EXPECT_EQ(recorder.Calls().back().current, 2);
}

TEST(GlContext, RefusalsKeepNothingAndCallNothing)
{
    RecordingGlApi recorder;
    GlContext context;
    std::vector<uint8_t> image(12, 0);
    // With no surface, reading and switching are refused before the table is touched, and so is a
    // null window.
    EXPECT_EQ(context.ReadPixels(image.data()), ERR_NULL_OBJECT);
    EXPECT_EQ(context.MakeCurrent(true), ERR_NULL_OBJECT);
    EXPECT_EQ(context.AttachWindow(nullptr), ERR_CREATE_FAILED);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(context.CreateOffscreen(0, 4), ERR_BAD_SIZE);
    recorder.RefuseSurfaces(true);
    EXPECT_EQ(context.CreateOffscreen(2, 2), ERR_CREATE_FAILED);
    // A failed creation must leave neither a surface nor a pixel buffer behind, so that the
    // context can be created again afterwards.
    EXPECT_FALSE(context.HasSurface());
    EXPECT_TRUE(context.Pixels().empty());
    recorder.RefuseSurfaces(false);
    ASSERT_EQ(context.CreateOffscreen(2, 2), ERR_OK);
    recorder.ClearCalls();
    // Now a surface exists, so the refusal comes from the null destination, and it comes before
    // the context is even made current.
    EXPECT_EQ(context.ReadPixels(nullptr), ERR_NULL_OBJECT);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(GlContext, ReleaseLeavesNoContextCurrent)
{
    RecordingGlApi recorder;
    {
        // The inner scope ends the context while the recorder is still alive to note the calls its
        // destructor makes.
        GlContext context;
        ASSERT_EQ(context.CreateOffscreen(3, 3), ERR_OK);
        recorder.ClearCalls();
    }
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"makeCurrent", "destroySurface"}));
    // Argument 0 means no surface: the context is detached before its surface is destroyed.
    EXPECT_EQ(recorder.Calls()[0].args, (std::vector<double>{0}));
}

}  // namespace
