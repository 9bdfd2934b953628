// The EGL stand-in on a real driver: the config it picks, refusals, and
// making its context current.

#include <memory>

#include <gtest/gtest.h>

#include "platform/EglOffscreen.h"
#include "quadrel/msg3d.h"
#include "tests/support/EglDisplayStarts.h"

namespace {

using quadrel::EglOffscreen;

class EglOffscreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
    }
};

TEST_F(EglOffscreenTest, ChoosesExactly888WithDepthAndStencil8)
{
    std::unique_ptr<EglOffscreen> surface;
    ASSERT_EQ(EglOffscreen::Create(32, 16, surface), ERR_OK);
    const auto sizes = surface->ConfigSizes();
    // Colour sizes in an EGL request are minimums, so a driver may offer deeper configs; the exact
    // comparison makes sure none of those was taken.
    EXPECT_EQ(sizes.red, 8);
    EXPECT_EQ(sizes.green, 8);
    EXPECT_EQ(sizes.blue, 8);
    EXPECT_GE(sizes.depth, 16);
    EXPECT_EQ(sizes.stencil, 8);
    EXPECT_TRUE(surface->MakeCurrent());
    // The context is released before the surface object is destroyed at the end of the test.
    EXPECT_TRUE(EglOffscreen::ReleaseCurrent());
}

TEST_F(EglOffscreenTest, RefusesAnEmptySurface)
{
    std::unique_ptr<EglOffscreen> surface;
    EXPECT_EQ(EglOffscreen::Create(0, 16, surface), ERR_CREATE_FAILED);
    // A refused size must also leave the caller's pointer empty.
    EXPECT_EQ(surface, nullptr);
}

TEST_F(EglOffscreenTest, ResolvesCoreEntryPoints)
{
    EXPECT_NE(EglOffscreen::ProcAddress("glClear"), nullptr);
    // Display lists belong to the older part of OpenGL that the core profile lacks, so this name
    // is checked besides one found in both.
    EXPECT_NE(EglOffscreen::ProcAddress("glNewList"), nullptr);
}

}  // namespace
