// The private temporary folder: made under $TMPDIR with mode 0700, and
// removed with every file in it; no folder when $TMPDIR cannot hold one.
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace quadrel {
namespace {

// Any failure of stat counts as absent, not only a missing file.
bool Exists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// Points $TMPDIR somewhere for the lifetime of the object.
class TmpDirOverride {
public:
    explicit TmpDirOverride(const std::string& value)
    {
        const char* old = std::getenv("TMPDIR");
        // Remembers whether the variable was set at all, so that the destructor can tell an empty
        // value from an unset one and unset it again.
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDirOverride()
    {
        if (had_) {
            setenv("TMPDIR", old_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    // A copy would restore the variable a second time, perhaps over a newer value.
    TmpDirOverride(const TmpDirOverride&) = delete;
    TmpDirOverride& operator=(const TmpDirOverride&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

TEST(PrivateTempFolderTest, MadeUnderTmpdirAndRemovedWithItsFiles)
{
    const PrivateTempFolder outer;
    ASSERT_TRUE(outer.IsReady());
    std::string inner;
    {
        const TmpDirOverride tmpdir(outer.Path());
        // Declared after the override, so it is destroyed first, while TMPDIR still points to the
        // outer folder.
        const PrivateTempFolder folder;
        ASSERT_TRUE(folder.IsReady());
        // The path is copied out because the folder object is gone when the last check needs it.
        inner = folder.Path();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(inner.rfind(outer.Path() + "/quadrel-", 0), 0u);
        struct stat status {};
        ASSERT_EQ(stat(inner.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(folder.FilePath("comp.tmp"), inner + "/comp.tmp");
        std::ofstream(folder.FilePath("comp.tmp")) << "x";
        // A second file that nobody deletes shows that removal covers whatever the folder holds.
        std::ofstream(folder.FilePath("left-behind")) << "y";
    }
    EXPECT_FALSE(Exists(inner));
}

TEST(PrivateTempFolderTest, NoFolderWhereNoneCanBeMade)
{
    const TmpDirOverride tmpdir("/nonexistent-quadrel-folder");
    const PrivateTempFolder folder;
    EXPECT_FALSE(folder.IsReady());
    EXPECT_TRUE(folder.Path().empty());
}

}  // namespace
}  // namespace quadrel
