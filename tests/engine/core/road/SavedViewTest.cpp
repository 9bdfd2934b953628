// The view saved in a volume file's user block, restored by the first
// preparation after the load, as the orientation renderer and the engine see
// it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SavedViewRecord.h"
#include "tests/engine/core/road/SpyFixture.h"

namespace quadrel::test {
namespace {

using Strings = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Log text for the frames UserBlock writes: the nine doubles as three unit vectors, then doubles 9
// to 11 as B and 12 to 14 as A. Change it together with the frames array there.
const std::string kFrames = "SetFrames (1, 0, 0) (0, 1, 0) (0, 0, 1) B (0.5, 0, 0) A (0, 0.5, 0)";
// Expected in place of kFrames when the marker lies outside 170 to 180 but the record still
// counts, as with 130, 169 and 181.
const std::string kFromRecord = "SetVectorsFromRecord 2.000000 own";

// The defaults form a usable record, so a case changes just the fields it is about. Marker 175
// lies inside the range that carries frames, and below the 180 from which the engine rotation is
// read.
struct Record {
    double Marker = 175.0;
    double Zoom = 100.0;
    double Preset = 2.0;
    // A value of 1 keeps the preset but drops the frames.
    double Reset = 0.0;
    double RotationSwitch = 0.0;
    std::array<double, 4> Quaternion{1.0, 0.0, 0.0, 0.0};
    // Zeroes the three unit vectors (doubles 0 to 8) and leaves B and A as they are.
    bool ZeroFrames = false;
};

std::vector<uint8_t> UserBlock(const Record& record)
{
    std::vector<uint8_t> user = PlainUserBlock(record.RotationSwitch, 31);
    PutDouble(user, kSavedMarker, record.Marker);
    PutDouble(user, kSavedZoomPercent, record.Zoom);
    PutDouble(user, kSavedPresetIndex, record.Preset);
    PutDouble(user, kSavedResetFlag, record.Reset);
    // Every saved matrix gets the same content, diag(2, 2, 2, 1).
    for (const size_t offset : kSavedMatrices) {
        for (size_t entry = 0; entry < 16; ++entry) {
            // In a 4 x 4 matrix stored flat, entries 0, 5, 10 and 15 are the diagonal; 15 is the
            // corner that stays 1.
            const bool diagonal = entry % 5 == 0;
            PutDouble(user, offset + entry * 8, diagonal ? (entry == 15 ? 1.0 : 2.0) : 0.0);
        }
    }
    for (size_t index = 0; index < 4; ++index) {
        PutDouble(user, kSavedQuaternion + index * 8, record.Quaternion[index]);
    }
    const std::array<double, 15> frames{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0, 0, 0, 0.5, 0};
    for (size_t index = 0; index < frames.size(); ++index) {
        PutDouble(user, kSavedFrames + index * 8,
                  record.ZeroFrames && index < 9 ? 0.0 : frames[index]);
    }
    return user;
}

// Each case writes a file, loads and prepares it, then compares what the spy logged in
// orientationCalls_. LoadWith clears that log, so RestoreCalls speaks for the latest load.
class SavedViewRestore : public SpyFixture {
protected:
    // Loads a 16^3 volume with the record and prepares it as the program does.
    void LoadWith(const Record& record, const std::vector<uint8_t>& user2 = {})
    {
        const GreyVolume volume = MakeVolume(
            16, 16, 16, [](int32_t x, int32_t, int32_t) { return static_cast<uint8_t>(x); });
        const std::string path = folder_.File("saved.qdr");
        WriteQdr(path, CartesianHeader(16, 16, 16, DATA_CODE_GREY), UserBlock(record),
                 volume.Voxels, user2);
        // Tests call this in a loop; calls left from the case before would stand where
        // RestoreCalls expects the preparation's two.
        orientationCalls_.clear();
        const Msg3DReply reply = LoadAndPrepare(path);
        // A failed ASSERT leaves this helper alone; the calling test goes on to its own checks.
        ASSERT_EQ(reply.Result, ERR_OK);
    }

    // The calls after the preparation's own (geometry, preset 100).
    [[nodiscard]] Strings RestoreCalls() const
    {
        // Works on a copy, so the log itself stays whole.
        Strings calls = orientationCalls_;
        const Strings prepared{"BuildGeometry cartesian", "SetPreset 100"};
        EXPECT_TRUE(std::equal(prepared.begin(), prepared.end(), calls.begin()));
        // With the default record the log holds SetPreset 100 twice, once from the preparation and
        // once from the restore. Dropping the first two entries leaves the restore's own.
        calls.erase(calls.begin(), calls.begin() + 2);
        return calls;
    }

    ScratchFolder folder_;
};

TEST_F(SavedViewRestore, MarkersAndResetFlag)
{
    struct Case {
        const char* Name;
        Record Fields;
        Strings Calls;
        // The engine's factor is the saved percentage over 100, held within 0.25 and 4: 200 gives
        // 2.0, 1000 gives 4.0 and 10 gives 0.25. Zero, negative and NaN percentages leave 1.0.
        double Zoom;
    };
    // Starts from the default record and applies one change; the parameter is generic because each
    // lambda has its own type.
    const auto with = [](auto change) {
        Record record;
        change(record);
        return record;
    };
    const std::vector<Case> cases{
        {"marker 120: nothing",
         with([](Record& r) {
             r.Marker = 120.0;
             // A zoom other than 100 shows that an ignored record is ignored whole: were it partly
             // applied, the factor would be 2.0 instead of 1.0.
             r.Zoom = 200.0;
         }),
         {},
         1.0},
        {"marker 130: rebuilt from the record",
         with([](Record& r) {
             r.Marker = 130.0;
             r.Zoom = 200.0;
         }),
         {"SetPreset 100", kFromRecord},
         2.0},
        {"marker 175: frames", with([](Record&) {}), {"SetPreset 100", kFrames}, 1.0},
        {"marker 170: frames",
         with([](Record& r) { r.Marker = 170.0; }),
         {"SetPreset 100", kFrames},
         1.0},
        {"marker 180: frames",
         with([](Record& r) { r.Marker = 180.0; }),
         {"SetPreset 100", kFrames},
         1.0},
        {"marker 181: rebuilt",
         with([](Record& r) { r.Marker = 181.0; }),
         {"SetPreset 100", kFromRecord},
         1.0},
        {"reset flag: no frames", with([](Record& r) { r.Reset = 1.0; }), {"SetPreset 100"}, 1.0},
        {"marker NaN: nothing", with([](Record& r) { r.Marker = kNaN; }), {}, 1.0},
        {"zoom 0", with([](Record& r) { r.Zoom = 0.0; }), {"SetPreset 100", kFrames}, 1.0},
        {"zoom -50", with([](Record& r) { r.Zoom = -50.0; }), {"SetPreset 100", kFrames}, 1.0},
        {"zoom NaN", with([](Record& r) { r.Zoom = kNaN; }), {"SetPreset 100", kFrames}, 1.0},
        {"zoom 1000 clamped",
         with([](Record& r) { r.Zoom = 1000.0; }),
         {"SetPreset 100", kFrames},
         4.0},
        {"zoom 10 clamped",
         with([](Record& r) { r.Zoom = 10.0; }),
         {"SetPreset 100", kFrames},
         0.25},
        {"zero quaternion: absent",
         with([](Record& r) {
             r.Quaternion = {0.0, 0.0, 0.0, 0.0};
             r.Zoom = 200.0;
         }),
         {},
         1.0},
        {"NaN quaternion: absent",
         with([](Record& r) {
             // One NaN component is enough to make the record count as absent.
             r.Quaternion = {kNaN, 0.0, 0.0, 0.0};
         }),
         {},
         1.0},
        {"marker 175, zero frame vectors: absent",
         with([](Record& r) {
             r.ZeroFrames = true;
             r.Zoom = 200.0;
         }),
         {},
         1.0},
        {"marker 180, zero frame vectors: absent",
         with([](Record& r) {
             // 180 is the last marker that carries frames, so zero frames still make the record
             // unusable here, while 181 below is rebuilt.
             r.Marker = 180.0;
             r.ZeroFrames = true;
             r.Zoom = 200.0;
         }),
         {},
         1.0},
        // Markers outside 170-180 carry no frames (the scanner import writes
        // 130 and nothing at the frames' offset): rebuilt from the matrix.
        {"marker 130, zero frame vectors: rebuilt from the record",
         with([](Record& r) {
             r.Marker = 130.0;
             r.ZeroFrames = true;
             r.Zoom = 200.0;
         }),
         {"SetPreset 100", kFromRecord},
         2.0},
        {"marker 169, zero frame vectors: rebuilt from the record",
         with([](Record& r) {
             r.Marker = 169.0;
             r.ZeroFrames = true;
         }),
         {"SetPreset 100", kFromRecord},
         1.0},
        {"marker 181, zero frame vectors: rebuilt from the record",
         with([](Record& r) {
             r.Marker = 181.0;
             r.ZeroFrames = true;
         }),
         {"SetPreset 100", kFromRecord},
         1.0},
    };
    for (const Case& restoreCase : cases) {
        SCOPED_TRACE(restoreCase.Name);
        LoadWith(restoreCase.Fields);
        EXPECT_EQ(RestoreCalls(), restoreCase.Calls);
        // The zero quaternion case expects 1.0 right after a case that ended at 0.25, so no zoom
        // may carry over from the previous load.
        EXPECT_DOUBLE_EQ(VolumeEngineProbe::Zoom(*gEngine), restoreCase.Zoom);
    }
}

TEST_F(SavedViewRestore, PresetIndexes)
{
    // The position is the saved index and the value the preset it selects: index 0 gives 103,
    // index 2 gives 100.
    const std::array<int16_t, 6> presets{103, 104, 100, 102, 105, 101};
    for (size_t index = 0; index < presets.size(); ++index) {
        SCOPED_TRACE(index);
        Record record;
        record.Preset = static_cast<double>(index);
        LoadWith(record);
        EXPECT_EQ(RestoreCalls(),
                  (Strings{"SetPreset " + std::to_string(presets[index]), kFrames}));
        EXPECT_EQ(VolumeEngineProbe::PresetIndex(*gEngine), index);
    }
    // NaN and 1e300 have no integer value, and converting them is undefined in C++, so the range
    // has to be settled on the double.
    for (const double invalid : {7.0, -1.0, kNaN, 1e300}) {
        SCOPED_TRACE(invalid);
        Record record;
        record.Preset = invalid;
        LoadWith(record);
        // The view geometry alone takes preset 100.
        EXPECT_EQ(RestoreCalls(), (Strings{kFrames}));
        // Index 2 is the place of preset 100 in the table above. The frames are still restored,
        // but the orientation renderer gets no second SetPreset.
        EXPECT_EQ(VolumeEngineProbe::PresetIndex(*gEngine), 2);
    }
}

// The rotation comes from the second user block, and is taken when the switch is 1 and the marker
// is at least 180.
TEST_F(SavedViewRestore, EngineRotationRecord)
{
    struct Case {
        const char* Name;
        double Marker;
        double Switch;
        std::array<double, 4> Stored;
        std::array<double, 4> Expected;
    };
    const std::array<double, 4> unit{1.0, 0.0, 0.0, 0.0};
    // Four halves have squares that sum to 1, so this is a valid rotation and clearly not the unit
    // one.
    const std::array<double, 4> turned{0.5, 0.5, 0.5, 0.5};
    // The first row sits exactly on the lower limit of 180, and the last one falls below it with
    // everything else in order.
    const std::vector<Case> cases{
        {"taken", 180.0, 1.0, turned, turned},
        {"zeros become the unit quaternion", 185.0, 1.0, {0, 0, 0, 0}, unit},
        {"NaN becomes the unit quaternion", 185.0, 1.0, {kNaN, 0, 0, 0}, unit},
        {"switch off", 185.0, 0.0, turned, unit},
        {"marker below 180", 175.0, 1.0, turned, unit},
    };
    for (const Case& rotationCase : cases) {
        SCOPED_TRACE(rotationCase.Name);
        Record record;
        record.Marker = rotationCase.Marker;
        record.RotationSwitch = rotationCase.Switch;
        std::vector<uint8_t> user2(USER_INFO_BLOCK_BYTES, 0);
        for (size_t index = 0; index < 4; ++index) {
            PutDouble(user2, kSavedEngineRotation + index * 8, rotationCase.Stored[index]);
        }
        LoadWith(record, user2);
        // Compared exactly: the stored halves have to arrive without rounding.
        EXPECT_EQ(VolumeEngineProbe::EngineRotation(*gEngine), rotationCase.Expected);
    }
}

// A failed load keeps the document and does not ask for a restore.
TEST_F(SavedViewRestore, NothingIsRestoredAfterAFailedLoad)
{
    HandOver(16, 16, 16, DATA_CODE_GREY);
    Record record;
    record.Zoom = 300.0;
    std::vector<uint8_t> user = UserBlock(record);
    // The document now holds a record that would restore if asked, so the failed load is what has
    // to prevent it.
    ASSERT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0, 0, 0, 0, user.data()).Result, ERR_OK);
    const std::string missing = folder_.File("missing.qdr");
    EXPECT_NE(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(missing.c_str())).Result,
              ERR_OK);
    // Param0 tells whether a view was restored; 0 means none was.
    const Msg3DReply reply = Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD);
    EXPECT_EQ(reply.Param0, 0);
    // RestoreCalls also checks the preparation's two calls, so an empty result means that it ran
    // and restored nothing.
    EXPECT_EQ(RestoreCalls(), Strings{});
    // A restore would have left 3.0 here, from the saved 300 percent.
    EXPECT_DOUBLE_EQ(VolumeEngineProbe::Zoom(*gEngine), 1.0);
}

}  // namespace
}  // namespace quadrel::test
