// The all-or-nothing file writer: the file appears only on Commit, a writer
// given up leaves the old file and no .tmp, a rename that fails leaves
// nothing behind either, a save killed half-way leaves no temporary past
// the next save, and a read-only target is refused.
#include "engine/files/AtomicFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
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
        // Unnamed while it is written, where the file system allows it.
        const std::vector<std::string> written =
            writer.IsUnnamed() ? std::vector<std::string>{}
                               : std::vector<std::string>{"out.qdr.tmp"};
        EXPECT_EQ(folder.Entries(), written);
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

// A child writes half a save and dies without a word (as under SIGKILL: no
// destructor runs). With an unnamed file nothing is left; in any case the
// next save of the path leaves only the path.
TEST(AtomicFileWriterTest, KilledSaveLeavesNoTemporaryBehindTheNextSave)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(100, 2);
    test::WriteWholeFile(path, old);
    bool unnamed = false;
    {
        AtomicFileWriter probe;
        ASSERT_TRUE(probe.Open(path));
        unnamed = probe.IsUnnamed();
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFileWriter writer;
        const bool written = writer.Open(path) && writer.Write(test::NoiseBytes(3u << 20, 6));
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::ReadWholeFile(path), old);
    const std::vector<std::string> left =
        unnamed ? std::vector<std::string>{"out.qdr"}
                : std::vector<std::string>{"out.qdr", "out.qdr.tmp"};
    EXPECT_EQ(folder.Entries(), left);

    AtomicFileWriter next;
    ASSERT_TRUE(next.Open(path));
    ASSERT_TRUE(next.Write(test::NoiseBytes(10, 7)));
    ASSERT_TRUE(next.Commit());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    EXPECT_EQ(test::ReadWholeFile(path), test::NoiseBytes(10, 7));
}

// A temporary of the path left by an earlier save (killed between naming
// and renaming) goes with the next save.
TEST(AtomicFileWriterTest, StaleTemporaryIsRemovedByTheNextSave)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    test::WriteWholeFile(folder.File("out.qdr.tmp"), test::NoiseBytes(64, 8));
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write(test::NoiseBytes(10, 9)));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    EXPECT_EQ(test::ReadWholeFile(path), test::NoiseBytes(10, 9));
}

// A read-only file in a writable folder stays as it is: the writer refuses
// it and a save answers ERR_CANNOT_OPEN_FILE. (The superuser may write any
// file, so the check does not apply to it.)
TEST(AtomicFileWriterTest, ReadOnlyTargetIsRefused)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write a read-only file";
    }
    const test::ScratchFolder folder;
    const std::string path = folder.File("kept.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(100, 10);
    test::WriteWholeFile(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.Open(path));

    VolumeDocument document;
    const std::vector<uint8_t> header = test::CartesianHeader(2, 2, 2, DATA_CODE_GREY);
    ASSERT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
    ASSERT_EQ(document.AdoptVoxelBuffer(1, test::NoiseBytes(8, 11)), ERR_OK);
    EXPECT_EQ(VolumeFiles::Save(document, path.c_str(), SAVE_MODE_VOLUME), ERR_CANNOT_OPEN_FILE);
    EXPECT_EQ(test::ReadWholeFile(path), old);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"kept.qdr"}));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
}

}  // namespace
}  // namespace quadrel
