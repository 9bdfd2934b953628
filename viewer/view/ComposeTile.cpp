/*
 * Turns library image buffers into 32-bit tile pixels, through a colour table, through a table
 * plus an overlay, or directly from three-byte colour. The three composers share one pattern:
 * check the sizes first, then walk the buffer rows while the output row is chosen from the bottom
 * up. Because the check covers every read and write, the loops run without bounds tests.
 */
#include "viewer/view/ComposeTile.h"

#include <cstddef>

namespace quadrel {

namespace {

// True when size is positive, the source holds size x size pixels of
// bytesPerPixel bytes and the output holds size rows of size pixels.
bool Fits(size_t sourceBytes, int32_t size, size_t bytesPerPixel, size_t outPixels,
          size_t outStride)
{
    if (size <= 0) {
        return false;
    }
    const size_t side = static_cast<size_t>(size);
    if (outStride < side) {
        return false;
    }
    // Dividing instead of multiplying keeps a large size from overflowing the source test. The
    // last output row needs only side pixels, not a full stride: side 4 with stride 10 needs 3 *
    // 10 + 4 = 34 pixels.
    return sourceBytes / bytesPerPixel / side >= side && outPixels >= (side - 1) * outStride + side;
}

// First pixel of the output row that shows buffer row `row`.
uint32_t* OutputRow(std::span<uint32_t> out, size_t outStride, size_t side, size_t row)
{
    // This is where the picture is flipped: with side 4, buffer row 0 goes to output row 3 and
    // buffer row 3 to row 0.
    return out.data() + (side - 1 - row) * outStride;
}

}  // namespace

bool ComposeGray(std::span<const uint8_t> source, int32_t size,
                 const TilePalettes::ColorTable& table, std::span<uint32_t> out, size_t outStride)
{
    if (!Fits(source.size(), size, 1, out.size(), outStride)) {
        return false;
    }
    const size_t side = static_cast<size_t>(size);
    for (size_t row = 0; row < side; ++row) {
        const uint8_t* in = source.data() + row * side;
        uint32_t* target = OutputRow(out, outStride, side, row);
        for (size_t column = 0; column < side; ++column) {
            target[column] = table[in[column]];
        }
    }
    return true;
}

bool ComposeGrayOverlay(std::span<const uint8_t> source, std::span<const uint8_t> overlay,
                        int32_t size, const TilePalettes::ColorTable& table,
                        const TilePalettes::ColorTable& overlayMask,
                        const TilePalettes::ColorTable& overlayColors, std::span<uint32_t> out,
                        size_t outStride)
{
    // Both inputs are checked before the first write, so a short overlay leaves the output
    // untouched.
    if (!Fits(source.size(), size, 1, out.size(), outStride) ||
        !Fits(overlay.size(), size, 1, out.size(), outStride)) {
        return false;
    }
    const size_t side = static_cast<size_t>(size);
    for (size_t row = 0; row < side; ++row) {
        const uint8_t* in = source.data() + row * side;
        const uint8_t* over = overlay.data() + row * side;
        uint32_t* target = OutputRow(out, outStride, side, row);
        for (size_t column = 0; column < side; ++column) {
            // A mask of all ones with colour 0 keeps the grey pixel; a mask of 0 clears it, and
            // the XOR then puts in the colour unchanged. This needs no branch per pixel.
            target[column] =
                (table[in[column]] & overlayMask[over[column]]) ^ overlayColors[over[column]];
        }
    }
    return true;
}

bool ComposeBgr(std::span<const uint8_t> source, int32_t size, std::span<uint32_t> out,
                size_t outStride)
{
    if (!Fits(source.size(), size, 3, out.size(), outStride)) {
        return false;
    }
    const size_t side = static_cast<size_t>(size);
    for (size_t row = 0; row < side; ++row) {
        const uint8_t* in = source.data() + row * side * 3;
        uint32_t* target = OutputRow(out, outStride, side, row);
        for (size_t column = 0; column < side; ++column) {
            const uint8_t* pixel = in + 3 * column;
            // The alpha byte is set to opaque here because the source has none. Bytes 10, 20, 30
            // become 0xff1e140a.
            target[column] = 0xff000000u | (static_cast<uint32_t>(pixel[2]) << 16) |
                             (static_cast<uint32_t>(pixel[1]) << 8) | pixel[0];
        }
    }
    return true;
}

}  // namespace quadrel
