// The engine objects on their own: defaults, Init and Exit, the second
// engine's fresh objects, and the complete gray-window setter.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/ParallelRows.h"
#include "engine/document/VolumeDocument.h"
#include "quadrel/msg3d.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel {
namespace {

// Construction alone makes no objects. The gray map and volume filter come from Init, the document
// from Init or from a set-up call, while the two modes already have their defaults here.
TEST(VolumeEngine, NewEngineHoldsNothingAndTheDefaultModes)
{
    const VolumeEngine engine;
    EXPECT_EQ(engine.Document(), nullptr);
    EXPECT_FALSE(engine.HasGrayMap());
    EXPECT_FALSE(engine.HasVolumeFilter());
    EXPECT_EQ(engine.VctMode(), VCT_MODE_CROSS);
    EXPECT_EQ(engine.ViewSnapshotMode(), SNAPSHOT_MODE_ALONE);
}

// QUADREL_THREADS is read when an engine is made: a valid count is kept, no
// setting and every bad one give the cores the process may use.
TEST(VolumeEngine, ThreadSettingIsReadWhenTheEngineIsMade)
{
    const char* const kVariable = "QUADREL_THREADS";
    const char* saved = std::getenv(kVariable);
    // The value is copied because the pointer from getenv may go stale once setenv or unsetenv
    // changes the variable in the loop.
    const std::string kept = saved == nullptr ? std::string() : std::string(saved);
    const int32_t all = ParallelRows::UsableCores();
    // The last setting is 2^64 + 1. A parser that wrapped at 64 bits would read it as 1 and accept
    // it, so the row expects the fallback to all usable cores instead.
    const struct {
        const char* setting;
        int32_t expected;
    } cases[] = {{nullptr, all},
                 {"1", 1},
                 {"3", 3},
                 {"0", all},
                 {"-1", all},
                 {"x", all},
                 {"18446744073709551617", all}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
        if (c.setting == nullptr) {
            ASSERT_EQ(unsetenv(kVariable), 0);
        } else {
            ASSERT_EQ(setenv(kVariable, c.setting, 1), 0);
        }
        // Each case needs its own engine, made after the variable is changed, since an engine made
        // before the loop would have read the setting too early.
        const VolumeEngine engine;
        EXPECT_EQ(engine.RenderThreads(), c.expected);
    }
    // The environment belongs to the whole process, so the old state is put back for later tests.
    // The old pointer is only compared with null, which keeps "unset" apart from "set to an empty
    // string".
    if (saved == nullptr) {
        unsetenv(kVariable);
    } else {
        setenv(kVariable, kept.c_str(), 1);
    }
}

TEST(VolumeEngine, InitMakesOnlyMissingObjectsAndExitDeletesThem)
{
    VolumeEngine engine;
    EXPECT_EQ(engine.Init(), ERR_OK);
    ASSERT_NE(engine.Document(), nullptr);
    EXPECT_TRUE(engine.HasGrayMap());
    EXPECT_TRUE(engine.HasVolumeFilter());

    // A second Init keeps the document it has, contents and all.
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0x5C);
    // The 0x5C bytes mark this document. If the second Init replaced it, or GetUserInfo left the
    // zeroed copy untouched, the comparison below would fail.
    ASSERT_EQ(engine.SetUserInfo(user.data()), ERR_OK);
    EXPECT_EQ(engine.Init(), ERR_OK);
    std::vector<uint8_t> copy(USER_INFO_BLOCK_BYTES, 0);
    ASSERT_EQ(engine.GetUserInfo(copy.data()), ERR_OK);
    EXPECT_EQ(copy, user);

    EXPECT_EQ(engine.Exit(), ERR_OK);
    EXPECT_EQ(engine.Document(), nullptr);
    EXPECT_FALSE(engine.HasGrayMap());
    EXPECT_FALSE(engine.HasVolumeFilter());
    // Exit with nothing left to delete still answers ERR_OK, so a repeated Exit is allowed.
    EXPECT_EQ(engine.Exit(), ERR_OK);
}

TEST(VolumeEngine, DocumentOperationsNeedTheDocument)
{
    VolumeEngine engine;
    // These give the calls valid addresses to work on, because a null argument can be answered
    // with ERR_NULL_OBJECT too and would hide the missing document as the cause.
    std::vector<uint8_t> block(USER_INFO_BLOCK_BYTES, 0);
    void* pointer = nullptr;
    PackedBlock* table = nullptr;
    int32_t count = 0;
    double angle = 0.0;
    EXPECT_EQ(engine.GetScanInfo(block.data()), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.SetUserInfo(block.data()), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.GetUser2Info(block.data()), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.GetVolumePointer(DATA_CODE_GREY, &pointer), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.GetSliceTableRecord(&table), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.GetAngleTableCopy(AngleTableKind::Line, &angle), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.GetContourPointCount(&count), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.ReservedFileOperation(), ERR_NULL_OBJECT);
    EXPECT_EQ(engine.ClearDocument(), ERR_NULL_OBJECT);
    // 10 to 20 is a rising window within 0 to 255, so only the missing document can cause the
    // refusal.
    EXPECT_EQ(engine.SetGrayWindow(10, 20), ERR_NULL_OBJECT);
    // A refused call must not make a document as a side effect.
    EXPECT_EQ(engine.Document(), nullptr);

    // The set-up operations make the document they fill.
    std::vector<uint8_t> voxels(4, 1);
    EXPECT_EQ(engine.SetVolumeData2(voxels.data()), ERR_OK);
    ASSERT_NE(engine.Document(), nullptr);
    EXPECT_EQ(engine.GetVolumePointer(DATA_CODE_GREY_COLOR, &pointer), ERR_OK);
    // The engine answers the caller's own address, not that of a copy, so the buffer has to
    // outlive its use by the engine.
    EXPECT_EQ(pointer, voxels.data());
    // The set-up call makes the document only; the gray map still waits for Init.
    EXPECT_FALSE(engine.HasGrayMap());
}

TEST(VolumeEngine, VolumePointerByDataCode)
{
    VolumeEngine engine;
    ASSERT_EQ(engine.Init(), ERR_OK);
    std::array<uint8_t, 3> grey{};
    std::array<uint8_t, 3> colour{};
    std::array<uint8_t, 3> signedColour{};
    ASSERT_EQ(engine.SetVolumeData(grey.data()), ERR_OK);
    ASSERT_EQ(engine.SetVolumeData2(colour.data()), ERR_OK);
    ASSERT_EQ(engine.SetVolumeSlices(signedColour.data()), ERR_OK);
    struct PointerCase {
        int32_t DataCode;
        const uint8_t* Expected;
    };
    // Three separate arrays make each buffer recognisable by its address. The codes 0 and 53 are
    // also answered with the first buffer.
    const std::array<PointerCase, 5> kCases{{
        {DATA_CODE_GREY, grey.data()},
        {DATA_CODE_GREY_COLOR, colour.data()},
        {DATA_CODE_GREY_SIGNED, signedColour.data()},
        {0, grey.data()},
        {53, grey.data()},
    }};
    for (const PointerCase& testCase : kCases) {
        SCOPED_TRACE(testCase.DataCode);
        // Starting from null in each pass keeps an address left by the previous case from passing
        // as this one's answer.
        void* pointer = nullptr;
        EXPECT_EQ(engine.GetVolumePointer(testCase.DataCode, &pointer), ERR_OK);
        EXPECT_EQ(pointer, testCase.Expected);
    }
}

// The last two fields are the window the document must hold after the call, whether the call was
// accepted or refused.
struct GrayWindowCase {
    int32_t Low;
    int32_t High;
    uint32_t Result;
    int32_t DocumentLow;
    int32_t DocumentHigh;
};

TEST(VolumeEngine, GrayWindowIsCheckedByTheEngineThenTheDocument)
{
    // Below 0 or above 255 the engine refuses; a window that is not rising
    // passes the engine and is refused by the document. A refused window
    // leaves the document's window as it was.
    constexpr std::array<GrayWindowCase, 6> kCases{{
        {-1, 100, ERR_OUT_OF_RANGE, 0, 255},
        {0, 256, ERR_OUT_OF_RANGE, 0, 255},
        {10, 200, ERR_OK, 10, 200},
        {10, 10, ERR_OUT_OF_RANGE, 10, 200},
        {200, 100, ERR_OUT_OF_RANGE, 10, 200},
        {0, 255, ERR_OK, 0, 255},
    }};
    // One engine serves all rows, so their order matters: {10, 10} expects 10 to 200 because the
    // row before it set that window. The first two rows expect the initial 0 to 255.
    VolumeEngine engine;
    ASSERT_EQ(engine.Init(), ERR_OK);
    for (const GrayWindowCase& testCase : kCases) {
        SCOPED_TRACE(testing::Message() << testCase.Low << ", " << testCase.High);
        EXPECT_EQ(engine.SetGrayWindow(testCase.Low, testCase.High), testCase.Result);
        // No row expects -1, so outputs that GetValueRange left unwritten would fail.
        int32_t low = -1;
        int32_t high = -1;
        engine.Document()->GetValueRange(&low, &high);
        EXPECT_EQ(low, testCase.DocumentLow);
        EXPECT_EQ(high, testCase.DocumentHigh);
    }
}

// Unlike the first engine's Init, which keeps an existing document, this one replaces it, so data
// set before a repeated Init is lost.
TEST(VolumeEngine, SecondEngineInitAlwaysMakesFreshObjects)
{
    SecondVolumeEngine second;
    EXPECT_EQ(second.Init(), ERR_OK);
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES);
    test::FillPattern(header, 71);
    // The sound fields are written over the pattern, so this step has to follow the fill.
    test::WriteSoundFields(header, 0.0);
    ASSERT_EQ(second.SetScanInfo(header.data()), ERR_OK);

    EXPECT_EQ(second.Init(), ERR_OK);
    // The copy starts as 0xEE, so the all-zero result shows both that GetScanInfo wrote the whole
    // block and that the patterned header is gone.
    std::vector<uint8_t> copy(SCAN_INFO_BLOCK_BYTES, 0xEE);
    ASSERT_EQ(second.GetScanInfo(copy.data()), ERR_OK);
    EXPECT_EQ(copy, std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0));
    EXPECT_TRUE(second.HasGrayMap());
    EXPECT_TRUE(second.HasVolumeFilter());

    EXPECT_EQ(second.Exit(), ERR_OK);
    EXPECT_EQ(second.Document(), nullptr);
    EXPECT_FALSE(second.HasGrayMap());
    EXPECT_FALSE(second.HasVolumeFilter());
}

}  // namespace
}  // namespace quadrel
