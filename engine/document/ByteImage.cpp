/*
 * Stores the image in one vector, with pixel (row, column) at row x columns_ + column. Allocate
 * sets the sizes and the buffer together, and the index arithmetic elsewhere depends on their
 * agreement. CopyCentred works out the overlap of source and image separately for rows and columns
 * with CentreSpan, then writes through SetPixel, so the copied pixels pass the same index check as
 * single writes.
 */
#include "engine/document/ByteImage.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/exceptions/qexException.h"

namespace quadrel {

namespace {

// Where a span of sourceSize pixels lands in a span of targetSize pixels, centred:
// the first target index, the first source index and the number of pixels copied.
struct CentredSpan {
    int32_t targetStart;
    int32_t sourceStart;
    int32_t count;
};

// Halving rounds down, which leaves the odd pixel at the far end. A target of 7 and a source of 4
// give target start 1, with one pixel free before and two after; a target of 4 and a source of 7
// give source start 1. Equal sizes take the second return with both starts 0.
CentredSpan CentreSpan(int32_t targetSize, int32_t sourceSize)
{
    if (targetSize > sourceSize) {
        return {(targetSize - sourceSize) / 2, 0, sourceSize};
    }
    return {0, (sourceSize - targetSize) / 2, targetSize};
}

}  // namespace

ByteImage::ByteImage(int32_t rows, int32_t columns)
{
    Allocate(rows, columns);
}

void ByteImage::Allocate(int32_t rows, int32_t columns)
{
    if (rows < 0 || columns < 0) {
        throw qex::qexInvalidArgument();
    }
    // The new buffer is built before any member changes, so a failed allocation leaves the old
    // image whole. The sizes are widened before multiplying, since 50,000 x 50,000 exceeds int32.
    std::vector<uint8_t> pixels(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0);
    pixels_ = std::move(pixels);
    rows_ = rows;
    columns_ = columns;
}

void ByteImage::CheckIndex(int32_t row, int32_t column) const
{
    if (pixels_.empty()) {
        throw qex::qexNullPoint();
    }
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        throw qex::qexException();
    }
}

void ByteImage::SetPixel(int32_t row, int32_t column, int32_t value)
{
    // The parameter is wider than a pixel so that a bad value can be seen here; narrowed to a byte
    // first, 256 would pass as 0.
    if (value < 0 || value > 255) {
        throw qex::qexOutOfRange();
    }
    CheckIndex(row, column);
    const size_t index =
        static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    pixels_[index] = static_cast<uint8_t>(value);
}

void ByteImage::Fill(uint8_t value)
{
    std::fill(pixels_.begin(), pixels_.end(), value);
}

void ByteImage::CopyCentred(const uint8_t* source, int32_t sourceRows, int32_t sourceColumns)
{
    if (sourceRows < 0 || sourceColumns < 0) {
        throw qex::qexInvalidArgument();
    }
    // A null source without pixels is accepted: one of the spans then has count 0, so the loops
    // below do not read it and the image ends up all zero.
    if (source == nullptr && sourceRows > 0 && sourceColumns > 0) {
        throw qex::qexNullPoint();
    }
    const CentredSpan rowSpan = CentreSpan(rows_, sourceRows);
    const CentredSpan columnSpan = CentreSpan(columns_, sourceColumns);
    // This supplies the zero padding around a smaller source. The source must not lie in this
    // image's own buffer, as it would be cleared before being copied.
    Fill(0);
    for (int32_t row = 0; row < rowSpan.count; ++row) {
        const size_t sourceRow = static_cast<size_t>(rowSpan.sourceStart + row);
        for (int32_t column = 0; column < columnSpan.count; ++column) {
            const size_t sourceColumn = static_cast<size_t>(columnSpan.sourceStart + column);
            SetPixel(rowSpan.targetStart + row, columnSpan.targetStart + column,
                     source[sourceRow * static_cast<size_t>(sourceColumns) + sourceColumn]);
        }
    }
}

int32_t ByteImage::GetWidth() const
{
    return columns_;
}

int32_t ByteImage::GetHeight() const
{
    return rows_;
}

double ByteImage::MeanNonZero() const
{
    // A 32-bit sum could overflow after about 16.8 million pixels of 255.
    uint64_t sum = 0;
    uint64_t count = 0;
    for (const uint8_t pixel : pixels_) {
        if (pixel != 0) {
            sum += pixel;
            ++count;
        }
    }
    if (count == 0) {
        return 0.0;
    }
    return static_cast<double>(sum) / static_cast<double>(count);
}

std::span<const uint8_t> ByteImage::Pixels() const
{
    return pixels_;
}

}  // namespace quadrel
