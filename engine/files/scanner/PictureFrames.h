#pragma once
// The picture-table frames of a scanner file (group 0xE400): one record per
// frame, {u32 stored length, u32 expanded length, stored bytes}, back to back.
// Equal lengths: the bytes are the frame; different lengths: an LZO1X stream
// of exactly the expanded length. Each frame is a grey image of `width`
// bytes per row, top row first; the engine keeps the 200 x 200 window at
// rows and columns 73 to 272, turned bottom-up.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/document/PackedBlockTable.h"

namespace quadrel {

class PictureFrames {
public:
    static constexpr int32_t WindowSide = 200;
    static constexpr int32_t WindowStart = 73;
    // Rows and bytes per row a frame must have to hold the window.
    static constexpr int32_t MinimumSide = WindowStart + WindowSide;

    // Fills entries 0 to count - 1 of `table` with the windows of the first
    // `count` records of `data`, each {40000, 40000, picture}. ERR_OK;
    // ERR_LOAD_FAILED for a count above 361, a width below 273, a record
    // beyond the data, a frame of fewer than 273 rows, or a packed frame
    // claiming more than 256 x stored + 64 bytes; ERR_IO for a frame that
    // does not unpack.
    [[nodiscard]] static uint32_t Read(std::span<const uint8_t> data, int32_t count,
                                       int32_t width, PictureTable& table);

    // The window of one whole frame of `width` bytes per row.
    [[nodiscard]] static std::vector<uint8_t> Window(std::span<const uint8_t> frame,
                                                     int32_t width);
};

}  // namespace quadrel
