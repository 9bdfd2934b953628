// The faults that long fuzzing and hostile-file sweeps found, each through
// the entry from its input in the committed fuzz corpus
// (tests/engine/fuzz/corpus): a voxel tag that swallowed the settings tag,
// scanner spacings that are not a size, a missing spacing (loads, but gives
// no millimetre figure), a scanner file's saved preset, and a .qdr whose grid
// flag no renderer takes (loads, and the preparation's status says why it
// cannot be shown). Also: a scanner
// file keeps its voxels once, not a second time in its tag list.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"

// g++ says __SANITIZE_ADDRESS__, clang says __has_feature(address_sanitizer).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUADREL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUADREL_TEST_ASAN 1
#endif

#if defined(QUADREL_TEST_ASAN)
// The sanitizer's own count of heap bytes in use (its allocator replaces
// malloc, so mallinfo2 does not see them).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quadrel::test {
namespace {

std::string Input(const char* name)
{
    return std::string(QUADREL_FUZZ_CORPUS) + "/" + name;
}

uint32_t Load(const std::string& path)
{
    return Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(path.c_str())).Result;
}

class CommittedInputs : public EngineStateTest {};

TEST_F(CommittedInputs, ScannerFilesAreRefusedOrLoadedByTheirSpacingAndTags)
{
    struct Case {
        const char* File;
        uint32_t Load;
        // The millimetre figures: ERR_OK with a spacing, ERR_BAD_SIZE without.
        uint32_t Figures;
    };
    const std::vector<Case> cases{
        {"scanner/fan-settings.vol", ERR_OK, ERR_OK},
        // The voxel tag's length word runs over the settings tag behind it.
        {"scanner/swallowed-settings.vol", ERR_LOAD_FAILED, 0},
        {"scanner/spacing-infinite.vol", ERR_LOAD_FAILED, 0},
        {"scanner/spacing-beyond-float.vol", ERR_LOAD_FAILED, 0},
        {"scanner/spacing-nan.vol", ERR_LOAD_FAILED, 0},
        {"scanner/spacing-negative.vol", ERR_LOAD_FAILED, 0},
        {"scanner/spacing-missing.vol", ERR_OK, ERR_BAD_SIZE},
        // Three bytes where the spacing's eight belong: no spacing.
        {"scanner/spacing-unreadable.vol", ERR_OK, ERR_BAD_SIZE},
    };
    for (const Case& fileCase : cases) {
        SCOPED_TRACE(fileCase.File);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(Load(Input(fileCase.File)), fileCase.Load);
        if (fileCase.Load == ERR_OK) {
            ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Param0, 1);
            ASSERT_EQ(SetViewSize(0, 64, 64), ERR_OK);
            // It renders either way.
            EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, ERR_OK);
            double figure = -1.0;
            EXPECT_EQ(Msg3DCall(ECM_GET_MM_PER_PIXEL, 0, 0, 0, 0, nullptr, &figure).Result,
                      fileCase.Figures);
            EXPECT_EQ(Msg3DCall(ECM_GET_REF_SIZE_MM, 0, 0, 0, 0, nullptr, &figure).Result,
                      fileCase.Figures);
            EXPECT_EQ(Msg3DCall(ECM_GET_VOXEL_SIZE_MM, 0, 0, 0, 0, nullptr, &figure).Result,
                      fileCase.Figures);
            double reference = 100.0;
            EXPECT_EQ(Msg3DCall(ECM_SET_REF_SIZE_MM, 0, 0, 0, 0, &reference).Result,
                      fileCase.Figures);
            if (fileCase.Figures != ERR_OK) {
                EXPECT_EQ(figure, -1.0) << "a failed query writes no figure";
            } else {
                // 0.25 mm spacing x 1000.
                EXPECT_DOUBLE_EQ(figure, 250.0);
            }
        }
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    }
}

// The fan's settings record saves preset code 0 (index 5) under marker 130
// and no orientation frames: the first preparation opens it at that preset.
TEST_F(CommittedInputs, ScannerFileOpensAtItsSavedPreset)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Load(Input("scanner/fan-settings.vol")), ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Param0, 1);
    EXPECT_EQ(VolumeEngineProbe::PresetIndex(*gEngine), 5);
}

// Grid flag 0.5: no renderer takes the header, so the file that would load
// and then show nothing is refused at load, and the engine holds no volume:
// the preparation's status and the calls after it say so.
TEST_F(CommittedInputs, GridFlagNoRendererTakesIsRefusedAtLoad)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Load(Input("qdr/grid-flag-half.qdr")), ERR_BAD_GEOMETRY_KIND);
    const Msg3DReply prepared = Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD);
    EXPECT_EQ(prepared.Result, ERR_OK);
    for (const uint32_t subCode : {0x00u, 0x01u, 0x20u}) {
        SCOPED_TRACE(subCode);
        EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, subCode).Result, ERR_BAD_SIZE);
    }
    EXPECT_EQ(SetViewSize(0, 64, 64), ERR_BAD_SIZE);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, ERR_BAD_SIZE);
    std::vector<uint8_t> image(576 * 576);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, nullptr, image.data()).Result,
              ERR_BAD_SIZE);
}

// Heap bytes in use now.
size_t BytesInUse()
{
#if defined(QUADREL_TEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A loaded scanner file holds its voxels once: after the load the heap holds
// the 4 MiB volume and little else, not the tag list's copy of it as well.
TEST_F(CommittedInputs, ScannerFileKeepsItsVoxelsOnce)
{
    constexpr int16_t kSamples = 256;
    constexpr int16_t kLines = 128;
    constexpr int16_t kFrames = 128;
    constexpr size_t kVoxels = size_t{kSamples} * kLines * kFrames;
    const ScratchFolder folder;
    const std::string path = folder.File("big.vol");
    WriteWholeFile(path, ScannerFan(kSamples, kLines, kFrames, 5).Bytes());
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    const size_t before = BytesInUse();
    ASSERT_EQ(Load(path), ERR_OK);
    const size_t after = BytesInUse();
    EXPECT_GE(after - before, kVoxels);
    EXPECT_LT(after - before, kVoxels + kVoxels / 2);
}

}  // namespace
}  // namespace quadrel::test
