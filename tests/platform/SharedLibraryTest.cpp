// Loading a library by path, resolving symbols, and the handle's ownership.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/ExecutableFolder.h"
#include "platform/SharedLibrary.h"

namespace quadrel {
namespace {

// Walks one object from empty through open to closed. A null or unknown symbol name has to come
// back as nullptr, even while the library is open.
TEST(SharedLibraryTest, OpensResolvesAndCloses)
{
    SharedLibrary library;
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Symbol("Msg2DPool"), nullptr);
    ASSERT_TRUE(library.Open(BRISCA_FAKE_SWEEPCAST)) << library.ErrorText();
    EXPECT_TRUE(library.IsOpen());
    EXPECT_TRUE(library.ErrorText().empty());
    EXPECT_NE(library.Symbol("Msg2DPool"), nullptr);
    EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
    EXPECT_EQ(library.Symbol(nullptr), nullptr);
    library.Close();
    EXPECT_FALSE(library.IsOpen());
    // The second Close finds nothing open and has to leave the object closed.
    library.Close();
    EXPECT_FALSE(library.IsOpen());
}

TEST(SharedLibraryTest, AMissingFileLeavesNothingOpen)
{
    SharedLibrary library;
    // A good library is opened first, so the failed Open below has to drop the earlier handle as
    // well as report its own error.
    ASSERT_TRUE(library.Open(BRISCA_FAKE_SWEEPCAST));
    EXPECT_FALSE(library.Open("/nonexistent/libnothing.so"));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.ErrorText().empty());
    EXPECT_EQ(library.Symbol("Msg2DPool"), nullptr);
}

TEST(SharedLibraryTest, MovingHandsTheHandleOver)
{
    SharedLibrary first;
    ASSERT_TRUE(first.Open(BRISCA_FAKE_SWEEPCAST));
    // Covers both moves: construction here, then assignment into an object that holds nothing.
    SharedLibrary second(std::move(first));
    EXPECT_TRUE(second.IsOpen());
    EXPECT_NE(second.Symbol("Msg2DPool"), nullptr);
    SharedLibrary third;
    third = std::move(second);
    EXPECT_TRUE(third.IsOpen());
    EXPECT_NE(third.Symbol("Msg2DPool"), nullptr);
}

TEST(SharedLibraryTest, TheExecutableFolderHoldsThisTest)
{
    EXPECT_EQ(ExecutableFolder(), std::string(PLATFORM_TEST_FOLDER));
}

}  // namespace
}  // namespace quadrel
