#pragma once
// A checked 2D array of bytes (rows x columns, row by row, zero-filled) for the
// measurement and segmentation code. Misuse throws from the qex family and
// leaves the image unchanged. There is no pixel buffer while either size is 0.

#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

class ByteImage {
public:
    // Throws qexInvalidArgument for a negative size.
    ByteImage(int32_t rows, int32_t columns);

    // Replaces sizes and buffer with a new zero-filled one; throws qexInvalidArgument
    // (nothing changed) for a negative size.
    void Allocate(int32_t rows, int32_t columns);
    // Throws qexNullPoint without a buffer, qexException for a row or column outside the image.
    void CheckIndex(int32_t row, int32_t column) const;
    // Throws qexOutOfRange for a value outside 0..255 (before the index is looked at), then
    // as CheckIndex.
    void SetPixel(int32_t row, int32_t column, int32_t value);
    void Fill(uint8_t value);
    // Clears the image, then copies the source (sourceRows x sourceColumns, row by row)
    // centred: a larger source is cropped, a smaller one padded, the odd pixel of a
    // difference going to the far side. Throws qexInvalidArgument for a negative source
    // size and qexNullPoint for a null source with pixels, before changing anything.
    void CopyCentred(const uint8_t* source, int32_t sourceRows, int32_t sourceColumns);

    [[nodiscard]] int32_t GetWidth() const;
    [[nodiscard]] int32_t GetHeight() const;
    // Mean of the pixels that are not 0; 0.0 when there are none.
    [[nodiscard]] double MeanNonZero() const;
    // rows x columns bytes, row by row; empty without a buffer.
    [[nodiscard]] std::span<const uint8_t> Pixels() const;

private:
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace quadrel
