// Loads and saves as transactions: a failed load leaves the document as it
// was; a failed save leaves the document's header, the old file byte for
// byte and no .tmp behind, whether it fails in its checks, while preparing
// the slices, writing the directory, writing a payload or renaming.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel {
namespace {

// Copies the whole information block, so a later comparison shows a change at any offset and not
// only in a few chosen fields.
std::vector<uint8_t> HeaderOf(const VolumeDocument& document)
{
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES);
    EXPECT_EQ(document.GetInfoBlock(header.data()), ERR_OK);
    return header;
}

// A 4 x 4 x 4 grey volume saved to `path`.
void SaveGoodFile(const std::string& path)
{
    VolumeDocument document;
    test::FillDocument(document, test::CartesianHeader(4, 4, 4, 50.0),
                       test::PlainUserBlock(0.0, 91), 92);
    // ASSERT_EQ returns from this helper alone, so the calling test goes on even when this save
    // fails.
    ASSERT_EQ(VolumeFiles::Save(document, path.c_str(), SAVE_MODE_VOLUME), ERR_OK);
}

TEST(FileTransactionTest, FailedLoadLeavesTheDocument)
{
    const test::ScratchFolder folder;
    const std::string good = folder.File("good.qdr");
    SaveGoodFile(good);
    std::vector<uint8_t> bytes = test::ReadWholeFile(good);
    const std::string truncated = folder.File("truncated.qdr");
    // Cutting a single byte leaves all else intact, so the load has to notice even the smallest
    // loss at the very end.
    test::WriteWholeFile(truncated, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    // Grid flag 2.0 in the information chunk (it starts behind four tags).
    std::vector<uint8_t> badGrid = bytes;
    const std::vector<uint8_t> two = test::MakeBlock(8, {{0, 2.0}});
    // Overwrites eight bytes in place. The length and the other chunks stay valid, so the answer
    // is the geometry code and not ERR_LOAD_FAILED as for the truncated file.
    std::copy(two.begin(), two.end(), badGrid.begin() + 16 + INFO_GRID_FLAG);
    const std::string gridTwo = folder.File("grid.qdr");
    test::WriteWholeFile(gridTwo, badGrid);
    const std::string scanner = folder.File("scanner.vol");
    test::WriteWholeFile(scanner, test::NoiseBytes(20000, 93));

    VolumeDocument document;
    ASSERT_EQ(VolumeFiles::Load(document, good.c_str()), ERR_OK);
    const std::vector<uint8_t> header = HeaderOf(document);
    // The buffer's address is kept for comparison: a failed load must not swap in another buffer,
    // even one with equal content.
    const uint8_t* voxels = document.GetVoxelBuffer1();
    struct LoadCase {
        std::string Path;
        uint32_t Result;
    };
    const std::vector<LoadCase> cases{{folder.File("missing.qdr"), ERR_CANNOT_OPEN_FILE},
                                      {truncated, ERR_LOAD_FAILED},
                                      {gridTwo, ERR_BAD_GEOMETRY_KIND},
                                      {scanner, ERR_LOAD_FAILED}};
    // The same document goes through all the cases, so each load also starts from what the failed
    // one before it left behind.
    for (const LoadCase& testCase : cases) {
        SCOPED_TRACE(testCase.Path);
        EXPECT_EQ(VolumeFiles::Load(document, testCase.Path.c_str()), testCase.Result);
        EXPECT_EQ(HeaderOf(document), header);
        EXPECT_EQ(document.GetVoxelBuffer1(), voxels);
        // One byte per voxel: 4 x 4 x 4 = 64.
        EXPECT_EQ(document.OwnedVoxelBytes(1), 64u);
        EXPECT_TRUE(document.IsLoadedFromFile());
        EXPECT_FALSE(document.IsScannerFile());
    }
}

// Name is more than a label: the test compares it with fixed strings to choose the set-up, so a
// name changed here must be changed there too. The two mode cases match no branch, as Mode alone
// makes them fail.
struct SaveCase {
    const char* Name;
    int32_t Mode;
    uint32_t Result;
};

TEST(FileTransactionTest, FailedSaveChangesNothing)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("volume.qdr");
    SaveGoodFile(path);
    // Read once for all the cases, since no failed save may alter the file for the next one.
    const std::vector<uint8_t> old = test::ReadWholeFile(path);
    const std::vector<SaveCase> cases{
        {"mode 29", 29, ERR_BAD_INDEX},
        {"mode 34", 34, ERR_BAD_INDEX},
        {"data code 53", SAVE_MODE_VOLUME, ERR_BAD_RENDER_MODE},
        {"no voxel buffer 2", SAVE_MODE_VOLUME, ERR_NULL_OBJECT},
        {"voxel count above the owned buffer", SAVE_MODE_VOLUME, ERR_BAD_SIZE},
        {"slice count 257", SAVE_MODE_SLICES, ERR_BAD_COUNT},
        {"slice without data", SAVE_MODE_ALL, ERR_NULL_OBJECT},
        {"picture count 362", SAVE_MODE_PICTURES, ERR_BAD_COUNT},
        {"picture of length 0", SAVE_MODE_PICTURES, ERR_BAD_SIZE},
        {"scanner slice that does not unpack", SAVE_MODE_SLICES, ERR_IO},
    };
    for (const SaveCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const std::string name = testCase.Name;
        VolumeDocument document;
        test::FillDocument(document, test::CartesianHeader(4, 4, 4, 50.0),
                           test::PlainUserBlock(0.0, 94), 95);
        if (name == "data code 53") {
            document.ScanInfo().WriteDouble(INFO_DATA_CODE, 53.0);
        } else if (name == "no voxel buffer 2") {
            // The document was filled for data code 50, with grey voxels only. Code 51 calls for a
            // second buffer, which is not there.
            document.ScanInfo().WriteDouble(INFO_DATA_CODE, 51.0);
        } else if (name == "voxel count above the owned buffer") {
            // 63 bytes against the 4 x 4 x 4 = 64 voxels of the header, so the buffer is one
            // short.
            ASSERT_EQ(document.AdoptVoxelBuffer(1, test::NoiseBytes(63, 96)), ERR_OK);
        } else if (name == "slice count 257") {
            // No slice is stored either, yet the answer is ERR_BAD_COUNT and not the
            // ERR_NULL_OBJECT of the next case: the count has to be checked before the slices are
            // looked at.
            document.SetSlicing({SAVE_MODE_VOLUME, 257, 0, 2, 2});
        } else if (name == "slice without data") {
            document.SetSlicing({SAVE_MODE_VOLUME, 1, 0, 2, 2});
        } else if (name == "picture count 362") {
            document.SetPictureFields(362, 0);
        } else if (name == "picture of length 0") {
            document.SetPictureFields(1, 0);
            ASSERT_EQ(document.Pictures()[0].Adopt(0, 4, 4, {1, 2, 3, 4}), ERR_OK);
            // Adopt accepts the zero lengths, so it is the save that must refuse them. The entry
            // in the first picture store is valid, which leaves this one as the only reason to
            // fail.
            ASSERT_EQ(document.Pictures()[1].Adopt(0, 0, 0, {5}), ERR_OK);
        } else if (name == "scanner slice that does not unpack") {
            document.MarkLoadedFromFile(true);
            document.SetSlicing({SAVE_MODE_VOLUME, 1, 0, 2, 2});
            // Three stored bytes are to expand to four. They do not unpack, so this save fails
            // while preparing the slices, later than the cases refused by a check.
            ASSERT_EQ(document.Slices().Adopt(0, 3, 4, {9, 9, 9}), ERR_OK);
        }
        // Taken after the set-up, because some branches write to the header themselves. Only what
        // Save changes may show up.
        const std::vector<uint8_t> before = HeaderOf(document);
        EXPECT_EQ(VolumeFiles::Save(document, path.c_str(), testCase.Mode), testCase.Result);
        EXPECT_EQ(HeaderOf(document), before);
        EXPECT_EQ(test::ReadWholeFile(path), old);
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"volume.qdr"}));
    }
    VolumeDocument document;
    EXPECT_EQ(VolumeFiles::Save(document, nullptr, SAVE_MODE_VOLUME), ERR_CANNOT_OPEN_FILE);
}

TEST(FileTransactionTest, SaveOverAFolderFailsAndLeavesNoTmp)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("taken.qdr");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    VolumeDocument document;
    test::FillDocument(document, test::CartesianHeader(4, 4, 4, 50.0),
                       test::PlainUserBlock(0.0, 97), 98);
    // A file cannot be renamed onto a folder, so the save gets through its writing and fails at
    // the last step, when the temporary file already exists and has to be removed.
    EXPECT_EQ(VolumeFiles::Save(document, path.c_str(), SAVE_MODE_VOLUME), ERR_IO);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"taken.qdr"}));
    // Here the parent folder is missing, so no temporary file can be created and the code is that
    // of a failed open.
    EXPECT_EQ(VolumeFiles::Save(document, folder.File("no-folder/x.qdr").c_str(), SAVE_MODE_VOLUME),
              ERR_CANNOT_OPEN_FILE);
}

// Runs a save in which writes beyond `limit` bytes of any file fail: 0
// when it answers `expected`.
int SaveUnderFileSizeLimit(const std::string& path, rlim_t limit, uint32_t expected)
{
    VolumeDocument document;
    test::FillDocument(document, test::CartesianHeader(4, 4, 4, 50.0),
                       test::PlainUserBlock(0.0, 99), 100);
    // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit returns an
    // error that the save can report.
    signal(SIGXFSZ, SIG_IGN);
    // Sets the hard limit as well as the soft one. An unprivileged process cannot raise it again,
    // so this must not run in the test process itself.
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_FSIZE, &cap);
    return VolumeFiles::Save(document, path.c_str(), SAVE_MODE_VOLUME) == expected ? 0 : 1;
}

// The save runs in a child process, so the limit stays there.
void SaveWithFileSizeLimit(const std::string& path, rlim_t limit, uint32_t expected)
{
    // _Exit ends the child without running destructors or exit handlers, so the child cannot
    // remove the scratch folder that the parent still uses. The empty pattern accepts any error
    // output.
    EXPECT_EXIT(std::_Exit(SaveUnderFileSizeLimit(path, limit, expected)),
                ::testing::ExitedWithCode(0), "");
}

// GoogleTest runs suites whose names end in DeathTest before the others, since forking is best
// done before other tests have started threads.
TEST(FileTransactionDeathTest, WriteFailuresLeaveTheOldFile)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("volume.qdr");
    // The old file need not be a volume, as it is only compared byte for byte.
    test::WriteWholeFile(path, test::NoiseBytes(10, 101));
    // Eight bytes: the directory cannot be written.
    SaveWithFileSizeLimit(path, 8, ERR_WRITE_FAILED);
    // The same length and seed give the same noise again, so no copy of the old bytes is kept.
    EXPECT_EQ(test::ReadWholeFile(path), test::NoiseBytes(10, 101));
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"volume.qdr"}));
    // 20,000 bytes: the directory and the header fit, the user block does not.
    SaveWithFileSizeLimit(path, 20000, ERR_IO);
    EXPECT_EQ(test::ReadWholeFile(path), test::NoiseBytes(10, 101));
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"volume.qdr"}));
}

}  // namespace
}  // namespace quadrel
