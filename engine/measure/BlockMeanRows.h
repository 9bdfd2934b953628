#pragma once
// The 2 x 2 x 2 means of one pair of neighbouring slices, the inner loop of Mean8
// and PackedSmoothA: out(r, x) = floor((the 8 bytes near/far(r..r+1, x..x+1)) / 8)
// for rows 0..rows-2 and columns 0..rowLength-2, rows rowLength bytes apart in
// all three buffers; the last row and column of `out` are not written. `pairSums`
// is scratch of 2 x rowLength values.
//
// Two ways give the same bytes: a portable one on the baseline instruction set,
// and one on 512-bit lanes that Run takes when the processor reports AVX-512BW. Both
// sum exact integers, so no rounding tells them apart.

#include <cstddef>
#include <cstdint>

namespace quadrel {

class BlockMeanRows {
public:
    static void Run(const uint8_t* near, const uint8_t* far, uint8_t* out, size_t rows,
                    size_t rowLength, uint16_t* pairSums);

    static void Portable(const uint8_t* near, const uint8_t* far, uint8_t* out, size_t rows,
                         size_t rowLength, uint16_t* pairSums);
    // Only where Avx512Available().
    static void Avx512(const uint8_t* near, const uint8_t* far, uint8_t* out, size_t rows,
                       size_t rowLength, uint16_t* pairSums);
    [[nodiscard]] static bool Avx512Available();
};

}  // namespace quadrel
