// The picture-table frames of scanner files: a packed and a plain frame give
// the 200 x 200 window at rows and columns 73 to 272, turned bottom-up; the
// records are checked against their tag, and a broken stream fails.
#include "engine/files/scanner/PictureFrames.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using volumegen::ByteWriter;
using volumegen::ScannerFileWriter;

// The picture window ends at row and column 272, so a frame needs at least 273 of each. These
// sizes leave a margin on both sides, and the limit cases below use 272 to fall one short.
constexpr int32_t kWidth = 280;
constexpr int32_t kRows = 275;

// Row r, column c of a frame holds (r * 7 + c * 3) mod 251.
std::vector<uint8_t> Frame()
{
    std::vector<uint8_t> frame(static_cast<size_t>(kWidth * kRows));
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kWidth; ++column) {
            // One row further changes the value by 7 and one column further by 3, modulo 251, so a
            // window cut one row or one column off mismatches at its first byte.
            frame[static_cast<size_t>(row * kWidth + column)] =
                static_cast<uint8_t>((row * 7 + column * 3) % 251);
        }
    }
    return frame;
}

TEST(PictureFramesTest, PackedAndPlainFramesGiveTheTurnedWindow)
{
    const std::vector<uint8_t> frame = Frame();
    const std::vector<uint8_t> packed = ScannerFileWriter::FrameRecord(frame, true);
    // Without this check a record that had not shrunk could slip in, and the packed path would go
    // untested.
    ASSERT_LT(packed.size(), frame.size());
    // The two records lie back to back, so the second is found only if reading steps over exactly
    // the stored bytes of the first.
    const std::vector<uint8_t> data =
        ByteWriter().Bytes(packed).Bytes(ScannerFileWriter::FrameRecord(frame, false)).Take();
    PictureTable table;
    ASSERT_EQ(PictureFrames::Read(data, 2, kWidth, table), ERR_OK);
    for (size_t entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        const PackedBlock& picture = table.Entries()[entry];
        // Both lengths are 200 x 200: the table holds the cut window, not the 77000 bytes of the
        // frame or the packed size of the record.
        EXPECT_EQ(picture.StoredLength, 40000.0);
        EXPECT_EQ(picture.UnpackedLength, 40000.0);
        ASSERT_NE(picture.Data, nullptr);
        for (int32_t row = 0; row < 200; ++row) {
            for (int32_t column = 0; column < 200; ++column) {
                // For row 0, column 0 the source is 73 * 280 + 73 = 20513, where the frame holds
                // 730 mod 251 = 228. It must appear at 199 * 200 = 39800, the start of the last
                // picture row.
                const auto at = static_cast<size_t>((73 + row) * kWidth + 73 + column);
                const uint8_t source = frame[at];
                ASSERT_EQ(picture.Data[(199 - row) * 200 + column], source)
                    << "row " << row << " column " << column;
            }
        }
    }
    // Entries past the count stay empty.
    EXPECT_EQ(table.Entries()[2].Data, nullptr);
}

TEST(PictureFramesTest, RecordsOutsideTheirLimits)
{
    const std::vector<uint8_t> frame = Frame();
    const std::vector<uint8_t> plain = ScannerFileWriter::FrameRecord(frame, false);
    // A noisy frame packs to about its own size; its stream, cut short, no
    // longer unpacks.
    const std::vector<uint8_t> noise = test::NoiseBytes(frame.size(), 3);
    std::vector<uint8_t> stream = ScannerFileWriter::Pack(noise);
    // The header below carries the shortened length, so the record agrees with its own size and
    // only the unpacking can fail. That is why this case expects ERR_IO and not ERR_LOAD_FAILED.
    stream.resize(stream.size() - 5);
    const std::vector<uint8_t> corruptRecord = ByteWriter()
                                                   .U32(static_cast<uint32_t>(stream.size()))
                                                   .U32(static_cast<uint32_t>(noise.size()))
                                                   .Bytes(stream)
                                                   .Take();
    const std::vector<uint8_t> smallFrame(static_cast<size_t>(kWidth * 272), 1);
    // Four stored bytes allow at most 256 * 4 + 64 = 1088 unpacked bytes, far below the 100000
    // claimed.
    const std::vector<uint8_t> hugeClaim = ByteWriter().U32(4).U32(100000).Fill(4, 0).Take();
    struct LimitCase {
        const char* Name;
        std::vector<uint8_t> Data;
        int32_t Count;
        int32_t Width;
        uint32_t Result;
    };
    // The record header is two 32-bit lengths, 8 bytes, so keeping 7 cuts inside it. Dropping the
    // last byte of the record instead leaves a whole header whose stored length runs past the
    // data.
    const std::vector<LimitCase> cases{
        {"no frames", {}, 0, 0, ERR_OK},
        {"count 362", plain, 362, kWidth, ERR_LOAD_FAILED},
        {"count -1", plain, -1, kWidth, ERR_LOAD_FAILED},
        {"width 100", plain, 1, 100, ERR_LOAD_FAILED},
        {"width 272", plain, 1, 272, ERR_LOAD_FAILED},
        {"second record missing", plain, 2, kWidth, ERR_LOAD_FAILED},
        {"record header cut", std::vector<uint8_t>(plain.begin(), plain.begin() + 7), 1, kWidth,
         ERR_LOAD_FAILED},
        {"record bytes cut", std::vector<uint8_t>(plain.begin(), plain.end() - 1), 1, kWidth,
         ERR_LOAD_FAILED},
        {"frame of 272 rows", ScannerFileWriter::FrameRecord(smallFrame, false), 1, kWidth,
         ERR_LOAD_FAILED},
        {"packed frame claiming above 256 x stored + 64", hugeClaim, 1, 280, ERR_LOAD_FAILED},
        {"broken stream", corruptRecord, 1, kWidth, ERR_IO},
    };
    for (const LimitCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        PictureTable table;
        EXPECT_EQ(PictureFrames::Read(testCase.Data, testCase.Count, testCase.Width, table),
                  testCase.Result);
    }
}

}  // namespace
}  // namespace quadrel
