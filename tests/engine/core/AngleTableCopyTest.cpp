// The two angle tables through the entry: ECM_SET_ANGLE_TABLE ECC_ANGLE_TABLE_FIRST
// and ECM_GET_INFO ECC_INFO_ANGLE_TABLE_1 address the line-angle table, whose
// count is the header's double at INFO_LINE_COUNT; ECC_ANGLE_TABLE_SECOND and
// ECC_INFO_ANGLE_TABLE_2 the frame-angle table, counted at INFO_FRAME_COUNT.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using test::Msg3DCall;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class AngleTableCopy : public test::EngineStateTest {
protected:
    static constexpr int32_t kLineCount = 3;
    static constexpr int32_t kFrameCount = 5;
    static constexpr double kSamples = 4.0;

    void SetUp() override
    {
        test::EngineStateTest::SetUp();
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        // An acquisition-grid header whose two angle counts differ, so a
        // swapped table would show.
        header_.assign(SCAN_INFO_BLOCK_BYTES, 0);
        test::FillPattern(header_, 31);
        test::WriteSoundFields(header_, 1.0);
        ASSERT_EQ(SetLineCount(kLineCount), ERR_OK);
    }

    uint32_t SetScanInfo(std::vector<uint8_t>& block)
    {
        return Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, block.data()).Result;
    }

    // The header with `lineCount` lines of kSamples samples in kFrameCount
    // frames (stride and voxel count to match); the answer of ECM_SET_SCAN_INFO.
    uint32_t SetLineCount(double lineCount)
    {
        std::vector<uint8_t> header = header_;
        test::PutDouble(header, INFO_LINE_COUNT, lineCount);
        test::PutDouble(header, INFO_FRAME_COUNT, kFrameCount);
        test::PutDouble(header, INFO_SLICE_BYTES, kSamples * lineCount);
        test::PutDouble(header, INFO_VOXEL_COUNT, kSamples * lineCount * kFrameCount);
        const uint32_t result = SetScanInfo(header);
        if (result == ERR_OK) {
            header_ = header;
        }
        return result;
    }

    static uint32_t SetTable(uint32_t subCode, int32_t count, const double* values)
    {
        return Msg3DCall(ECM_SET_ANGLE_TABLE, subCode, count, 0, 0,
                         const_cast<double*>(values))
            .Result;
    }

    struct CopyResult {
        uint32_t Result = 0;
        std::vector<double> Values;
    };

    // The copy into a buffer of eight doubles that start as -9.
    static CopyResult Copy(uint32_t subCode)
    {
        CopyResult copy{0, std::vector<double>(8, -9.0)};
        copy.Result = Msg3DCall(ECM_GET_INFO, subCode, 0, 0, 0, nullptr, copy.Values.data()).Result;
        return copy;
    }

    const std::array<double, 3> lineAngles_{0.25, 0.5, 0.75};
    const std::array<double, 5> frameAngles_{-1.0, -0.5, 0.0, 0.5, 1.0};
    std::vector<uint8_t> header_;
};

TEST_F(AngleTableCopy, LineAndFrameTablesAreCopiedByTheirOwnCounts)
{
    ASSERT_EQ(SetTable(ECC_ANGLE_TABLE_FIRST, kLineCount, lineAngles_.data()), ERR_OK);
    ASSERT_EQ(SetTable(ECC_ANGLE_TABLE_SECOND, kFrameCount, frameAngles_.data()), ERR_OK);

    const CopyResult line = Copy(ECC_INFO_ANGLE_TABLE_1);
    EXPECT_EQ(line.Result, ERR_OK);
    EXPECT_EQ(line.Values, (std::vector<double>{0.25, 0.5, 0.75, -9.0, -9.0, -9.0, -9.0, -9.0}));
    const CopyResult frame = Copy(ECC_INFO_ANGLE_TABLE_2);
    EXPECT_EQ(frame.Result, ERR_OK);
    EXPECT_EQ(frame.Values, (std::vector<double>{-1.0, -0.5, 0.0, 0.5, 1.0, -9.0, -9.0, -9.0}));
}

TEST_F(AngleTableCopy, RefusedTablesAndCopiesChangeNothing)
{
    ASSERT_EQ(SetTable(ECC_ANGLE_TABLE_FIRST, kLineCount, lineAngles_.data()), ERR_OK);
    const std::vector<double> untouched(8, -9.0);

    // A count of 0 or below, or no values, is refused; the table stays.
    EXPECT_EQ(SetTable(ECC_ANGLE_TABLE_FIRST, 0, frameAngles_.data()), ERR_BAD_PARAMETER);
    EXPECT_EQ(SetTable(ECC_ANGLE_TABLE_FIRST, -2, frameAngles_.data()), ERR_BAD_PARAMETER);
    EXPECT_EQ(SetTable(ECC_ANGLE_TABLE_SECOND, 0, frameAngles_.data()), ERR_BAD_PARAMETER);
    EXPECT_EQ(SetTable(ECC_ANGLE_TABLE_FIRST, 2, nullptr), ERR_NULL_OBJECT);
    const CopyResult kept = Copy(ECC_INFO_ANGLE_TABLE_1);
    EXPECT_EQ(kept.Result, ERR_OK);
    EXPECT_EQ(kept.Values[2], 0.75);

    // No frame-angle table yet.
    const CopyResult noTable = Copy(ECC_INFO_ANGLE_TABLE_2);
    EXPECT_EQ(noTable.Result, ERR_NULL_OBJECT);
    EXPECT_EQ(noTable.Values, untouched);
    // No destination.
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_ANGLE_TABLE_1).Result, ERR_NULL_OBJECT);

    // Line counts no volume has (a header needs 2 to 2,047 whole lines) are
    // refused with the header, which keeps its count of 3.
    for (const double badCount : {0.0, 0.9, 1.0, 2.7, -1.0, kNaN, 1e12}) {
        SCOPED_TRACE(badCount);
        EXPECT_EQ(SetLineCount(badCount), ERR_BAD_SIZE);
        EXPECT_EQ(Copy(ECC_INFO_ANGLE_TABLE_1).Values[2], 0.75);
    }
    // A count the line table cannot supply (a longer table may still come):
    // nothing copied.
    ASSERT_EQ(SetLineCount(4.0), ERR_OK);
    const CopyResult refused = Copy(ECC_INFO_ANGLE_TABLE_1);
    EXPECT_EQ(refused.Result, ERR_BAD_COUNT);
    EXPECT_EQ(refused.Values, untouched);
    // A count below the table's entries copies that many.
    ASSERT_EQ(SetLineCount(2.0), ERR_OK);
    const CopyResult shorter = Copy(ECC_INFO_ANGLE_TABLE_1);
    EXPECT_EQ(shorter.Result, ERR_OK);
    EXPECT_EQ(shorter.Values,
              (std::vector<double>{0.25, 0.5, -9.0, -9.0, -9.0, -9.0, -9.0, -9.0}));
}

}  // namespace
}  // namespace quadrel
