// The all-or-nothing file writer: the file appears only on Commit, a writer
// given up leaves the old file and no .tmp, and a rename that fails leaves
// nothing behind either.
#include "engine/files/AtomicFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel {
namespace {

TEST(AtomicFileWriterTest, FileAppearsOnlyOnCommit)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    const std::vector<uint8_t> big = test::NoiseBytes(3u << 20, 1);
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        EXPECT_FALSE(writer.Open(path));
        ASSERT_TRUE(writer.WriteU32(0x04030201u));
        ASSERT_TRUE(writer.WriteF64(1.0));
        ASSERT_TRUE(writer.Write(big));
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr.tmp"}));
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    const std::vector<uint8_t> written = test::ReadWholeFile(path);
    ASSERT_EQ(written.size(), 12u + big.size());
    EXPECT_EQ((std::vector<uint8_t>(written.begin(), written.begin() + 12)),
              (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_TRUE(std::equal(big.begin(), big.end(), written.begin() + 12));
}

TEST(AtomicFileWriterTest, AbandonedWriteLeavesTheOldFile)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(100, 2);
    test::WriteWholeFile(path, old);
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.Write(test::NoiseBytes(50, 3)));
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    EXPECT_EQ(test::ReadWholeFile(path), old);
}

TEST(AtomicFileWriterTest, FailedOpenOrRenameLeavesNothing)
{
    const test::ScratchFolder folder;
    AtomicFileWriter noFolder;
    EXPECT_FALSE(noFolder.Open(folder.File("missing/out.qdr")));
    EXPECT_FALSE(noFolder.Write(test::NoiseBytes(4, 4)));

    // A folder cannot be replaced by a file.
    const std::string path = folder.File("taken");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write(test::NoiseBytes(10, 5)));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"taken"}));
}

}  // namespace
}  // namespace quadrel
