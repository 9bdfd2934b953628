/*
 * Cuts a fixed square window out of each picture record and puts it into the picture table. Read
 * walks the records with one running position, checks lengths before using them, unpacks where the
 * two lengths differ and hands the frame to Window, which relies on those checks for its bounds.
 * Windows adopted before a bad record stay in the table.
 */
#include "engine/files/scanner/PictureFrames.h"

#include <algorithm>

#include "engine/document/LzoCodec.h"
#include "engine/maths/ByteOrder.h"

namespace quadrel {

namespace {

constexpr size_t RecordHeaderBytes = 8;
constexpr uint64_t MaximumExpansion = 256;
constexpr uint64_t ExpansionSlack = 64;

}  // namespace

std::vector<uint8_t> PictureFrames::Window(std::span<const uint8_t> frame, int32_t width)
{
    constexpr auto Side = static_cast<size_t>(WindowSide);
    std::vector<uint8_t> window(Side * Side);
    const auto rowBytes = static_cast<size_t>(width);
    for (size_t row = 0; row < Side; ++row) {
        // Window row 0 comes from frame row 73 and lands in the last target row. At width 300 that
        // is source offset 73 * 300 + 73 = 21973 and target offset 199 * 200 = 39800.
        const size_t source = (WindowStart + row) * rowBytes + WindowStart;
        const size_t target = (Side - 1 - row) * Side;
        std::copy_n(frame.begin() + static_cast<ptrdiff_t>(source), Side,
                    window.begin() + static_cast<ptrdiff_t>(target));
    }
    return window;
}

uint32_t PictureFrames::Read(std::span<const uint8_t> data, int32_t count, int32_t width,
                             PictureTable& table)
{
    if (count < 0 || count > static_cast<int32_t>(PICTURE_TABLE_ENTRIES)) {
        return ERR_LOAD_FAILED;
    }
    if (count > 0 && width < MinimumSide) {
        return ERR_LOAD_FAILED;
    }
    const uint64_t minimumFrame = static_cast<uint64_t>(MinimumSide) * static_cast<uint64_t>(width);
    constexpr double WindowBytes = static_cast<double>(WindowSide) * WindowSide;
    std::vector<uint8_t> expanded;
    size_t position = 0;
    for (size_t frame = 0; frame < static_cast<size_t>(count); ++frame) {
        // position never passes data.size(), so the subtraction cannot wrap.
        if (data.size() - position < RecordHeaderBytes) {
            return ERR_LOAD_FAILED;
        }
        const uint32_t stored = LoadU32(data.data() + position);
        const uint32_t expandedLength = LoadU32(data.data() + position + 4);
        position += RecordHeaderBytes;
        if (stored > data.size() - position || expandedLength < minimumFrame) {
            return ERR_LOAD_FAILED;
        }
        const std::span<const uint8_t> bytes = data.subspan(position, stored);
        position += stored;
        std::span<const uint8_t> image = bytes;
        if (stored != expandedLength) {
            // Ties the allocation to the bytes present: 1000 stored bytes allow at most 256064.
            if (expandedLength > MaximumExpansion * stored + ExpansionSlack) {
                return ERR_LOAD_FAILED;
            }
            expanded.resize(expandedLength);
            if (!LzoCodec::Unpack(bytes, expanded)) {
                return ERR_IO;
            }
            image = expanded;
        }
        // Window returns a vector of its own, so expanded can be reused for the next frame.
        static_cast<void>(table.Adopt(frame, WindowBytes, WindowBytes, Window(image, width)));
    }
    return ERR_OK;
}

}  // namespace quadrel
