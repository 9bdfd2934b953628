#pragma once
// Turning an image upside down: the scanner stores its slice images and
// volumes top row first, the engine keeps rows bottom-up.

#include <cstdint>
#include <span>

namespace quadrel {

class RowOrder {
public:
    // Exchanges row r with row n - 1 - r, n being `rows`, or fewer when the
    // image holds fewer whole rows of `rowBytes` bytes; rows beyond the image
    // are never touched. Nothing happens for rows or row bytes below 1.
    static void Reverse(std::span<uint8_t> image, int64_t rows, int64_t rowBytes);
};

}  // namespace quadrel
