// The outside decompressors through the fake programs: a good expansion by
// wdecomp and lwdecomp, a non-zero exit, a short output, a missing program,
// a hang killed after one second and an unusable flag each give their
// answer, and the temporary folder is left empty every time; a load whose
// block does not expand fails with 1124 and changes nothing.
#include "engine/files/scanner/OutsideDecompressor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "platform/ModuleFolder.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;
using volumegen::ScannerFileWriter;

const std::string kFakes = QUADREL_FAKE_DECOMP_DIR;

// Sets or clears an environment variable for the lifetime of the object.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        const char* old = std::getenv(name);
        if (old != nullptr) {
            old_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentOverride()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The fake's input: the mode byte, then the voxels it copies.
std::vector<uint8_t> FakeInput(uint8_t mode, const std::vector<uint8_t>& voxels)
{
    std::vector<uint8_t> input(voxels.size() + 1, mode);
    std::copy(voxels.begin(), voxels.end(), input.begin() + 1);
    return input;
}

class OutsideDecompressorTest : public ::testing::Test {
protected:
    test::ScratchFolder temporary_;
    // Made before TMPDIR points at the folder that must stay empty.
    test::ScratchFolder files_;
    EnvironmentOverride tmpdir_{"TMPDIR", temporary_.Path()};
    EnvironmentOverride programs_{"QUADREL_DECOMP_DIR", kFakes};
};

struct RunCase {
    const char* Name;
    int8_t Flag;
    uint8_t Mode;
    std::array<int32_t, 3> Extent;
    uint32_t Result;
};

TEST_F(OutsideDecompressorTest, EachOutcomeAndAnEmptyTemporaryFolder)
{
    const std::vector<uint8_t> voxels = test::NoiseBytes(24, 1);
    const std::vector<RunCase> cases{
        {"wdecomp expands", 1, 0, {4, 3, 2}, ERR_OK},
        {"lwdecomp expands", 2, 0, {2, 3, 4}, ERR_OK},
        {"non-zero exit", 1, 1, {4, 3, 2}, ERR_IO},
        {"short output", 2, 2, {4, 3, 2}, ERR_IO},
        {"flag 3", 3, 0, {4, 3, 2}, ERR_IO},
        {"flag 0", 0, 0, {4, 3, 2}, ERR_IO},
        {"flag -1", -1, 0, {4, 3, 2}, ERR_IO},
        {"extent other than the output", 1, 0, {4, 3, 3}, ERR_IO},
    };
    const OutsideDecompressor decompressor(1s);
    for (const RunCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        std::vector<uint8_t> out(5, 0xEE);
        EXPECT_EQ(decompressor.RunOutsideDecompressor(testCase.Flag, testCase.Extent,
                                                      FakeInput(testCase.Mode, voxels), out),
                  testCase.Result);
        // A failure leaves the output as it was.
        EXPECT_EQ(out, testCase.Result == ERR_OK ? voxels : std::vector<uint8_t>(5, 0xEE));
        EXPECT_TRUE(temporary_.Entries().empty());
    }
}

TEST_F(OutsideDecompressorTest, HangingProgramIsKilledAfterItsTimeout)
{
    const OutsideDecompressor decompressor(1s);
    std::vector<uint8_t> out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(decompressor.RunOutsideDecompressor(1, {4, 3, 2},
                                                  FakeInput(3, std::vector<uint8_t>(24)), out),
              ERR_IO);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 4s);
    EXPECT_TRUE(temporary_.Entries().empty());
}

TEST_F(OutsideDecompressorTest, ProgramsComeFromTheFolderNamedOrTheEngineBinarys)
{
    const std::vector<uint8_t> voxels = test::NoiseBytes(24, 2);
    std::vector<uint8_t> out(24);
    const OutsideDecompressor decompressor(1s);
    {
        const test::ScratchFolder empty;
        const EnvironmentOverride folder("QUADREL_DECOMP_DIR", empty.Path());
        EXPECT_EQ(OutsideDecompressor::ProgramFolder(), empty.Path());
        EXPECT_EQ(decompressor.RunOutsideDecompressor(1, {4, 3, 2}, FakeInput(0, voxels), out),
                  ERR_IO);
    }
    {
        // Without the variable: the folder of this test program, which holds
        // no decompressor.
        const EnvironmentOverride folder("QUADREL_DECOMP_DIR", std::nullopt);
        EXPECT_EQ(OutsideDecompressor::ProgramFolder(), ModuleFolder::Path());
        EXPECT_EQ(decompressor.RunOutsideDecompressor(1, {4, 3, 2}, FakeInput(0, voxels), out),
                  ERR_IO);
    }
    EXPECT_TRUE(temporary_.Entries().empty());
}

// A 4 x 3 x 2 scanner volume whose grey block has compression flag `flag`.
std::vector<uint8_t> ScanWithBlock(int8_t flag, const std::vector<uint8_t>& block)
{
    return ScannerFileWriter()
        .TagI16(0xC000, 1, 4)
        .TagI16(0xC000, 2, 3)
        .TagI16(0xC000, 3, 2)
        .TagByte(0x0002, 0x1000, static_cast<uint8_t>(flag))
        .Tag(0xD000, 1, block)
        .Bytes();
}

struct LoadCase {
    const char* Name;
    int8_t Flag;
    std::vector<uint8_t> Block;
    uint32_t Result;
};

TEST_F(OutsideDecompressorTest, LoadsThroughTheFakes)
{
    const std::vector<uint8_t> voxels = test::NoiseBytes(24, 3);
    const std::vector<LoadCase> cases{
        {"expanded by wdecomp", 1, FakeInput(0, voxels), ERR_OK},
        {"flag 0: taken as it is", 0, voxels, ERR_OK},
        {"non-zero exit", 1, FakeInput(1, voxels), ERR_IO},
        {"short output", 2, FakeInput(2, voxels), ERR_IO},
        {"flag 3", 3, FakeInput(0, voxels), ERR_IO},
    };
    const OutsideDecompressor decompressor(1s);
    for (const LoadCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const std::string path = files_.File("scan.vol");
        test::WriteWholeFile(path, ScanWithBlock(testCase.Flag, testCase.Block));
        VolumeDocument document;
        EXPECT_EQ(VolumeFiles::Load(document, path.c_str(), decompressor), testCase.Result);
        EXPECT_EQ(document.IsLoadedFromFile(), testCase.Result == ERR_OK);
        if (testCase.Result == ERR_OK) {
            ASSERT_EQ(document.OwnedVoxelBytes(1), 24u);
            EXPECT_TRUE(std::equal(voxels.begin(), voxels.end(), document.GetVoxelBuffer1()));
        } else {
            EXPECT_EQ(document.GetVoxelBuffer1(), nullptr);
        }
        EXPECT_TRUE(temporary_.Entries().empty());
    }
}

}  // namespace
}  // namespace quadrel
