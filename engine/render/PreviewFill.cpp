/*
 * Averages the skipped pixels of a preview image in place, one image after the other, with one
 * shared routine for renders that start at the first row and renders that start at the last.
 * Within an image the order matters: rendered rows get their missing columns first, skipped rows
 * are then averaged from those completed rows, and the edge row is overwritten last. The colour
 * entry point only chooses which image pairs to fill and with which empty value.
 */
#include "engine/render/PreviewFill.h"

#include <cstddef>
#include <cstring>

#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// Step 1 on one rendered row of one image.
void FillRowColumns(uint8_t* row, int32_t width, uint8_t empty)
{
    // With width 5 this averages columns 1 and 3; with width 4 only column 1, because column 3 has
    // no right neighbour. The sum is formed as int, so 255 + 254 does not wrap and halves to 254.
    for (int32_t x = 1; x < width - 1; x += 2) {
        row[x] = static_cast<uint8_t>((row[x - 1] + row[x + 1]) >> 1);
    }
    // Follows the loop because at an odd width this column was rendered and column width - 2 still
    // had to read it.
    row[width - 1] = empty;
}

// Step 2 on one skipped row y, from the rows above and below.
void FillRowFromNeighbours(uint8_t* image, int32_t width, int32_t y)
{
    const size_t w = static_cast<size_t>(width);
    const uint8_t* below = image + static_cast<size_t>(y - 1) * w;
    const uint8_t* above = image + static_cast<size_t>(y + 1) * w;
    uint8_t* row = image + static_cast<size_t>(y) * w;
    for (size_t x = 0; x < w; ++x) {
        row[x] = static_cast<uint8_t>((below[x] + above[x]) >> 1);
    }
}

void FillImage(uint8_t* image, int32_t width, int32_t height, uint8_t empty, bool fromBottom)
{
    const size_t w = static_cast<size_t>(width);
    const int32_t firstRendered = fromBottom ? height - 1 : 0;
    const int32_t direction = fromBottom ? -1 : 1;
    // Testing both bounds lets one loop run either way: height 5 from the bottom visits rows 4, 2,
    // 0.
    for (int32_t y = firstRendered; y >= 0 && y < height; y += 2 * direction) {
        FillRowColumns(image + static_cast<size_t>(y) * w, width, empty);
    }
    // The bounds keep rows y - 1 and y + 1 inside the image; height 4 from the bottom averages row
    // 2 alone.
    for (int32_t y = firstRendered + direction; y >= 1 && y <= height - 2; y += 2 * direction) {
        FillRowFromNeighbours(image, width, y);
    }
    // At an odd height the edge row was rendered and has just served as a neighbour, so it may be
    // cleared only now.
    const int32_t edgeRow = fromBottom ? 0 : height - 1;
    std::memset(image + static_cast<size_t>(edgeRow) * w, empty, w);
}

uint32_t Fill(uint8_t* image, uint8_t* companion, int32_t width, int32_t height, uint8_t signedFlag,
              bool fromBottom)
{
    if (image == nullptr || companion == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (width < 1 || height < 1) {
        return ERR_OK;
    }
    const uint8_t empty = signedFlag != 0 ? 128 : 0;
    FillImage(image, width, height, empty, fromBottom);
    FillImage(companion, width, height, empty, fromBottom);
    return ERR_OK;
}

}  // namespace

uint32_t FillSkippedPixels(uint8_t* image, uint8_t* companion, int32_t width, int32_t height,
                           uint8_t signedFlag)
{
    return Fill(image, companion, width, height, signedFlag, false);
}

uint32_t FillSkippedPixelsReverse(uint8_t* image, uint8_t* companion, int32_t width, int32_t height,
                                  uint8_t signedFlag)
{
    return Fill(image, companion, width, height, signedFlag, true);
}

uint32_t FillSkippedColorPixels(const std::array<uint8_t*, 4>& images, int32_t width,
                                int32_t height, bool fourImages, bool signedFamily)
{
    const auto fill = [width, height](uint8_t* image, uint8_t* companion, bool signedFlag) {
        return FillSkippedPixels(image, companion, width, height, signedFlag ? 1 : 0);
    };
    if (!fourImages) {
        return fill(images[0], images[1], signedFamily);
    }
    if (signedFamily) {
        const uint32_t filled = fill(images[0], images[1], false);
        return filled != ERR_OK ? filled : fill(images[2], images[3], true);
    }
    const uint32_t filled = fill(images[2], images[3], false);
    return filled != ERR_OK ? filled : fill(images[0], images[1], false);
}

}  // namespace quadrel
