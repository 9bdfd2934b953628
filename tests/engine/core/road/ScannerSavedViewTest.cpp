// The view a scanner file carries (its settings record: marker 130, a preset
// and the probe's matrix, no orientation frames) restored through the entry
// by the first preparation after the load; and a .qdr of marker 175 whose
// frames are zero, which still counts as no saved view.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/SavedViewRecord.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel::test {
namespace {

constexpr int16_t kSamples = 20;
constexpr int16_t kLines = 8;
constexpr int16_t kFrames = 6;
// Settings record: the preset code (u32 at 352) and the stored 3 x 3 matrix
// (rows of three doubles at 64, 88, 112).
constexpr size_t kRecordBytes = 524;
constexpr size_t kRecordPreset = 352;
constexpr std::array<size_t, 3> kRecordRows{64, 88, 112};
// The u32 at 12 picks the reset flag: 4 clears it, so the saved orientation
// is restored rather than reset.
constexpr size_t kRecordViewKind = 12;
constexpr uint8_t kRestoreOrientation = 4;

// A fan of format version 1 whose settings record holds the preset code and
// the identity matrix.
std::vector<uint8_t> ScannerFileWithView(uint32_t presetCode)
{
    std::vector<uint8_t> record(kRecordBytes, 0);
    for (size_t row = 0; row < kRecordRows.size(); ++row) {
        PutDouble(record, kRecordRows[row] + row * 8, 1.0);
    }
    for (size_t byte = 0; byte < 4; ++byte) {
        record[kRecordPreset + byte] = static_cast<uint8_t>(presetCode >> (8 * byte));
    }
    record[kRecordViewKind] = kRestoreOrientation;
    return ScannerFan(kSamples, kLines, kFrames, 4).Tag(0xF000, 1, record).Bytes();
}

double At(const std::vector<uint8_t>& block, size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

class ScannerSavedView : public EngineStateTest {
protected:
    ScratchFolder folder_;
};

// Preset code c of the record gives index (c + 5) mod 6 for c below 6; the
// index selects the preset 103, 104, 100, 102, 105, 101. Code 0 pairs rows 0
// and 1 of the matrix and turns them by pi: diag(-1, -1, 1), a half turn
// about z, whose quaternion (0, 0, 0, 1) is stored inverted as (0, 0, 0, -1).
TEST_F(ScannerSavedView, OpensAtTheSavedPresetAndMatrix)
{
    struct Case {
        uint32_t Code;
        double Index;
        std::array<double, 4> Quaternion;
    };
    // Code 4 pairs rows 0 and 2: diag(-1, 1, -1), a half turn about y:
    // (0, 0, 1, 0), stored as (0, 0, -1, 0).
    const std::vector<Case> cases{
        {0, 5.0, {0.0, 0.0, 0.0, -1.0}},
        {4, 3.0, {0.0, 0.0, -1.0, 0.0}},
    };
    for (const Case& viewCase : cases) {
        SCOPED_TRACE(viewCase.Code);
        const std::string path = folder_.File("view.vol");
        WriteWholeFile(path, ScannerFileWithView(viewCase.Code));
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(path.c_str())).Result,
                  ERR_OK);
        std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES);
        ASSERT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_USER, 0, 0, 0, nullptr, user.data()).Result,
                  ERR_OK);
        ASSERT_EQ(At(user, kSavedMarker), 130.0);
        ASSERT_EQ(At(user, kSavedPresetIndex), viewCase.Index);
        ASSERT_EQ(At(user, kSavedFrames), 0.0);
        const std::vector<uint8_t> imported = user;

        const Msg3DReply prepared = Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD);
        ASSERT_EQ(prepared.Result, ERR_OK);
        EXPECT_EQ(prepared.Param0, 1);
        EXPECT_EQ(VolumeEngineProbe::PresetIndex(*gEngine), viewCase.Index);

        // The view saved again (from the view geometry) carries the same
        // preset index, the first matrix and the quaternion the file holds.
        const std::string saved = folder_.File("again.qdr");
        ASSERT_EQ(Msg3DCall(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, 0, 0,
                            const_cast<char*>(saved.c_str()))
                      .Result,
                  ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_USER, 0, 0, 0, nullptr, user.data()).Result,
                  ERR_OK);
        EXPECT_EQ(At(user, kSavedPresetIndex), viewCase.Index);
        for (size_t entry = 0; entry < 16; ++entry) {
            EXPECT_EQ(At(user, kSavedMatrices[0] + entry * 8),
                      At(imported, kSavedMatrices[0] + entry * 8))
                << entry;
        }
        for (size_t index = 0; index < 4; ++index) {
            EXPECT_NEAR(At(user, kSavedQuaternion + index * 8), viewCase.Quaternion[index], 1e-12)
                << index;
        }
        std::array<double, 4> orientation{};
        ASSERT_EQ(Msg3DCall(ECM_GET_VIEW_VECTORS, 0, 0, 0, 0, nullptr, orientation.data()).Result,
                  ERR_OK);
        for (size_t index = 0; index < 4; ++index) {
            EXPECT_NEAR(orientation[index], viewCase.Quaternion[index], 1e-12) << index;
        }
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    }
}

// A .qdr record of marker 175 carries frames; zero frames make it unusable,
// so the preparation keeps the default view (preset index 2, no rotation).
TEST_F(ScannerSavedView, MarkerWithFramesAndZeroFramesStaysAbsent)
{
    const GreyVolume volume =
        MakeVolume(8, 8, 8, [](int32_t x, int32_t, int32_t) { return static_cast<uint8_t>(x); });
    std::vector<uint8_t> user = PlainUserBlock(0.0, 31);
    PutDouble(user, kSavedMarker, 175.0);
    PutDouble(user, kSavedPresetIndex, 5.0);
    PutDouble(user, kSavedZoomPercent, 200.0);
    for (const size_t offset : kSavedMatrices) {
        for (size_t entry = 0; entry < 16; entry += 5) {
            PutDouble(user, offset + entry * 8, 1.0);
        }
    }
    // A half turn about z as the orientation quaternion; the frames zero.
    PutDouble(user, kSavedQuaternion + 24, 1.0);
    for (size_t index = 0; index < 15; ++index) {
        PutDouble(user, kSavedFrames + index * 8, 0.0);
    }
    const std::string path = folder_.File("zero-frames.qdr");
    WriteQdr(path, CartesianHeader(8, 8, 8, DATA_CODE_GREY), user, volume.Voxels);
    ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    EXPECT_EQ(VolumeEngineProbe::PresetIndex(*gEngine), 2);
    EXPECT_DOUBLE_EQ(VolumeEngineProbe::Zoom(*gEngine), 1.0);
    std::array<double, 4> orientation{};
    ASSERT_EQ(Msg3DCall(ECM_GET_VIEW_VECTORS, 0, 0, 0, 0, nullptr, orientation.data()).Result,
              ERR_OK);
    EXPECT_EQ(orientation, (std::array<double, 4>{1.0, 0.0, 0.0, 0.0}));
}

}  // namespace
}  // namespace quadrel::test
