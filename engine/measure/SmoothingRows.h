#pragma once
// The inner row loops of the smoothing kernels, as a table of functions in two
// ways that give the same bytes: a portable one on the baseline instruction set,
// and one on 512-bit lanes (32 sums of 16 bits a step, row ends under a lane mask)
// that Best() picks when the processor reports AVX-512BW and AVX-512VL. All sums
// are exact integers of at most 31,875 and every division is exact (LaneDivisor),
// so nothing tells the two ways apart. `count` is the number of values written;
// the loops read no byte beyond the ones named.

#include <cstddef>
#include <cstdint>

namespace quadrel {

struct SmoothingRows {
    // out[i] = floor((the 3 x 3 bytes of above/row/below at columns i..i+2) / 9).
    void (*nineMean)(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out,
                     size_t count);
    // Both at once, for a row of the next slice and the slice mean that needs it:
    // p = nineMean's value at i, inPlane[i] = p, out[i] = floor((before[i] +
    // middle[i] + p) / 3).
    void (*nineThreeMean)(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                          const uint8_t* before, const uint8_t* middle, uint8_t* inPlane,
                          uint8_t* out, size_t count);
    // out[i] = floor((a[i] + b[i] + c[i]) / 3).
    void (*threeMean)(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out,
                      size_t count);
    // sums[i] = the five bytes first[i + k x stride], k = 0..4 (stride 1: five
    // neighbours along a row).
    void (*fiveBytes)(const uint8_t* first, size_t stride, uint16_t* sums, size_t count);
    // The same over five 16-bit values.
    void (*fiveValues)(const uint16_t* first, size_t stride, uint16_t* sums, size_t count);
    // out[i] = previous[i] + plus[i] - minus[i] over bytes plus and minus (the sums
    // stay within 16 bits); out may be previous.
    void (*slideBytes)(const uint16_t* previous, const uint8_t* plus, const uint8_t* minus,
                       uint16_t* out, size_t count);
    // The same over 16-bit values.
    void (*slideValues)(const uint16_t* previous, const uint16_t* plus, const uint16_t* minus,
                        uint16_t* out, size_t count);
    // The 5 x 5 x 5 mean of PackedSmoothB from five-row sums: w = sums[i] + ... +
    // sums[i + 4], out[i] = floor((w - 1) / 125) for w >= 1, 0 for w = 0.
    void (*fiveMean125)(const uint16_t* sums, uint8_t* out, size_t count);
    // The next row's means from the running five-row sums: sums[i] += plus[i] -
    // minus[i] for the count + 4 sums, then fiveMean125 of them.
    void (*slideMean125)(uint16_t* sums, const uint16_t* plus, const uint16_t* minus, uint8_t* out,
                         size_t count);
    // Mean5x5x5's running slice window: window[i] += plus[i] - minus[i], then
    // out[i] = window[i] >> 7.
    void (*slideWindow128)(uint16_t* window, const uint16_t* plus, const uint16_t* minus,
                           uint8_t* out, size_t count);

    // Mean5x5x5's H and D steps of one middle row at once: h[i] = previous[i] +
    // plus[i] - minus[i], then slideWindow128 with plus = h.
    void (*slideBoth)(const uint16_t* previous, const uint16_t* plus, const uint16_t* minus,
                      uint16_t* h, uint16_t* window, const uint16_t* leaving, uint8_t* out,
                      size_t count);

    [[nodiscard]] static const SmoothingRows& Portable();
    // Only where Avx512Available().
    [[nodiscard]] static const SmoothingRows& Avx512();
    [[nodiscard]] static bool Avx512Available();
    [[nodiscard]] static const SmoothingRows& Best();
};

}  // namespace quadrel
