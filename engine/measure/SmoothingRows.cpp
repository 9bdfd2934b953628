/*
 * Adds neighbouring bytes or partial sums along rows and turns the totals into output bytes, once
 * in plain loops and once in 32-lane vector steps. The combined portable loops call the simpler
 * ones in turn, while their vector twins do both steps in one pass and hand sums on in registers.
 * Running sums live in the caller's arrays: a slide updates what the previous row left there, so
 * full five-sums have to be in place before the first slide. The two constant tables at the end
 * gather the functions, and the processor test decides which one Best() returns. A change to the
 * arithmetic of one way has to be made in the other too, or their bytes differ.
 */
#include "engine/measure/SmoothingRows.h"

#include <immintrin.h>

#include "engine/measure/LaneDivisor.h"

namespace quadrel {

namespace {

// floor((w - 1) / 125) for w >= 1, 0 for w = 0.
uint16_t MeanOf125(uint16_t w)
{
    // The subtraction is skipped at 0, where w - 1 would wrap to 65,535 and give 524. A sum of 125
    // gives 124 / 125 = 0, 126 gives 1, and the largest, 31,875, gives 254.
    return kDivideBy125.Divide(static_cast<uint16_t>(w - (w != 0 ? 1 : 0)));
}

// ---- Portable ---------------------------------------------------------------------

void PortableNineMean(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out,
                      size_t count)
{
    // Columns run up to i + 2, so each of the three rows must hold count + 2 readable bytes.
    const auto column = [&](size_t x) { return above[x] + row[x] + below[x]; };
    for (size_t i = 0; i < count; ++i) {
        const auto sum = static_cast<uint16_t>(column(i) + column(i + 1) + column(i + 2));
        out[i] = static_cast<uint8_t>(kDivideBy9.Divide(sum));
    }
}

void PortableNineThreeMean(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                           const uint8_t* before, const uint8_t* middle, uint8_t* inPlane,
                           uint8_t* out, size_t count)
{
    // The in-plane row is complete before the slice mean reads it. before and middle are read
    // after that write, so neither may be the same row as inPlane.
    PortableNineMean(above, row, below, inPlane, count);
    for (size_t i = 0; i < count; ++i) {
        const auto sum = static_cast<uint16_t>(before[i] + middle[i] + inPlane[i]);
        out[i] = static_cast<uint8_t>(kDivideBy3.Divide(sum));
    }
}

void PortableThreeMean(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out,
                       size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(kDivideBy3.Divide(static_cast<uint16_t>(a[i] + b[i] + c[i])));
    }
}

// sums[i] = the five values first[i + k x stride], k = 0..4.
template <typename In>
void PortableFiveAlong(const In* first, size_t stride, uint16_t* sums, size_t count)
{
    // Each element needs four more strides of readable input behind it. Nested three times, the
    // sums grow from 5 x 255 = 1,275 to 6,375 and 31,875, which still fits 16 bits.
    for (size_t i = 0; i < count; ++i) {
        sums[i] = static_cast<uint16_t>(first[i] + first[i + stride] + first[i + 2 * stride] +
                                        first[i + 3 * stride] + first[i + 4 * stride]);
    }
}

// out[i] = previous[i] + plus[i] - minus[i].
template <typename In>
void PortableSlide(const uint16_t* previous, const In* plus, const In* minus, uint16_t* out,
                   size_t count)
{
    // The operands are promoted to int, so the intermediate sum cannot wrap before minus is taken
    // off. Each element is read before it is written, which lets out and previous be the same
    // array.
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint16_t>(previous[i] + plus[i] - minus[i]);
    }
}

void PortableFiveMean125(const uint16_t* sums, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const auto w =
            static_cast<uint16_t>(sums[i] + sums[i + 1] + sums[i + 2] + sums[i + 3] + sums[i + 4]);
        out[i] = static_cast<uint8_t>(MeanOf125(w));
    }
}

void PortableSlideMean125(uint16_t* sums, const uint16_t* plus, const uint16_t* minus,
                          uint8_t* out, size_t count)
{
    // All count + 4 sums are slid, not just count: the last mean reads four sums beyond its own
    // index, and those would otherwise still belong to the previous row.
    PortableSlide<uint16_t>(sums, plus, minus, sums, count + 4);
    PortableFiveMean125(sums, out, count);
}

void PortableSlideWindow128(uint16_t* window, const uint16_t* plus, const uint16_t* minus,
                            uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // The full sum goes back into the window, not the shifted one, so no rounding builds up
        // from slice to slice. A sum of 31,875 is stored as such and gives the byte 249.
        const auto sum = static_cast<uint16_t>(window[i] + plus[i] - minus[i]);
        window[i] = sum;
        out[i] = static_cast<uint8_t>(sum >> 7);
    }
}

void PortableSlideBoth(const uint16_t* previous, const uint16_t* plus, const uint16_t* minus,
                       uint16_t* h, uint16_t* window, const uint16_t* leaving, uint8_t* out,
                       size_t count)
{
    // h is overwritten first and then enters the window as its plus row. leaving is read
    // afterwards, so it must be a different row from h, or the window would lose the values just
    // added.
    PortableSlide<uint16_t>(previous, plus, minus, h, count);
    PortableSlideWindow128(window, h, leaving, out, count);
}

// ---- 512-bit lanes ----------------------------------------------------------------
// Each loop takes 32 values a step. Whole steps load and store whole vectors; the
// last step's lane mask covers only the values left, so masked-off bytes are
// neither read nor written. Sums along a row (shifted by 1..4 values) are taken
// from two neighbouring vectors in registers rather than reloaded at an offset,
// so that no load waits for the stores just made.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl")
#endif

constexpr size_t kLanes = 32;

__mmask32 LanesLeft(size_t left)
{
    // A full step is handled apart because shifting a 32-bit value by 32 is undefined. With 5
    // values left the mask is 32 - 1 = 31, the five lowest lanes.
    return left >= kLanes ? ~__mmask32{0} : static_cast<__mmask32>((1U << left) - 1U);
}

// Up to 32 bytes (`left` of them, all 32 from 32 on) widened to 16-bit lanes; 0
// in the lanes beyond.
__m512i Load(const uint8_t* at, size_t left)
{
    if (left >= kLanes) {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    }
    return _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(LanesLeft(left), at));
}

// The overload on the element type lets the templates below take bytes and 16-bit sums through the
// same call, both arriving as 16-bit lanes.
__m512i Load(const uint16_t* at, size_t left)
{
    if (left >= kLanes) {
        return _mm512_loadu_si512(at);
    }
    return _mm512_maskz_loadu_epi16(LanesLeft(left), at);
}

void Store(uint16_t* at, size_t left, __m512i values)
{
    if (left >= kLanes) {
        _mm512_storeu_si512(at, values);
    } else {
        _mm512_mask_storeu_epi16(at, LanesLeft(left), values);
    }
}

// The low byte of each lane.
void StoreBytes(uint8_t* at, size_t left, __m512i values)
{
    // This conversion truncates and does not saturate, matching the portable cast to uint8_t: a
    // lane of 300 would store 44 in both ways.
    const __m256i bytes = _mm512_maskz_cvtepi16_epi8(~__mmask32{0}, values);
    if (left >= kLanes) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
    } else {
        _mm256_mask_storeu_epi8(at, LanesLeft(left), bytes);
    }
}

// Lanes k..k+31 of the 64 lanes of `current` followed by `next`.
template <int K>
__m512i Shifted(__m512i current, __m512i next)
{
    // The align instruction moves whole 32-bit elements, that is pairs of lanes, so it serves even
    // shifts only: K = 2 moves by one element.
    if constexpr (K % 2 == 0) {
        return _mm512_maskz_alignr_epi32(~__mmask16{0}, next, current, K / 2);
    } else {
        // Indices 0..31 pick from current and 32..63 from next. The arguments run from the highest
        // lane down, so the final K is lane 0; for K = 1 the top lane takes index 32, the first of
        // next.
        const __m512i lanes = _mm512_set_epi16(
            K + 31, K + 30, K + 29, K + 28, K + 27, K + 26, K + 25, K + 24, K + 23, K + 22, K + 21,
            K + 20, K + 19, K + 18, K + 17, K + 16, K + 15, K + 14, K + 13, K + 12, K + 11, K + 10,
            K + 9, K + 8, K + 7, K + 6, K + 5, K + 4, K + 3, K + 2, K + 1, K);
        return _mm512_permutex2var_epi16(current, lanes, next);
    }
}

template <const LaneDivisor& By>
__m512i Divide(__m512i x)
{
    // Keeps the upper 16 bits of the 32-bit product, so with the shift below the result is x times
    // the multiplier divided by 2^(16 + shift), rounded down. The cast to short only carries the
    // bit pattern; the multiplication is unsigned.
    const __m512i high = _mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<short>(By.multiplier)));
    if constexpr (By.shift == 0) {
        return high;
    } else {
        return _mm512_srli_epi16(high, By.shift);
    }
}

// The values left from `at` of a row of `count`, none when at is beyond it.
size_t Left(size_t count, size_t at)
{
    // The test comes first because the unsigned difference would wrap to a huge count and select a
    // full vector load.
    return at < count ? count - at : 0;
}

// The nine-byte means of `count` columns from column 0, 32 at a time: each step
// calls done(i, means) with the means of columns i..i+31 in 16-bit lanes.
template <typename Done>
void NineMeans(const uint8_t* above, const uint8_t* row, const uint8_t* below, size_t count,
               const Done& done)
{
    // Column sums of the three rows from column x, count + 2 columns in all.
    const auto columns = [&](size_t x) {
        // The two extra columns feed the last two means. For count = 32 the block at 32 still has
        // 2 columns; for count = 30 the first block holds all 32 and the next is zero.
        const size_t left = Left(count + 2, x);
        if (left == 0) {
            return _mm512_setzero_si512();
        }
        return _mm512_add_epi16(_mm512_add_epi16(Load(above + x, left), Load(row + x, left)),
                                Load(below + x, left));
    };
    __m512i current = columns(0);
    for (size_t i = 0; i < count; i += kLanes) {
        // The means at i + 30 and i + 31 need columns from the following block, so it is made one
        // step ahead and then carried over as current; no column is summed twice.
        const __m512i next = columns(i + kLanes);
        const __m512i sum = _mm512_add_epi16(
            _mm512_add_epi16(current, Shifted<1>(current, next)), Shifted<2>(current, next));
        done(i, Divide<kDivideBy9>(sum));
        current = next;
    }
}

void Avx512NineMean(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out,
                    size_t count)
{
    NineMeans(above, row, below, count,
              [&](size_t i, __m512i means) { StoreBytes(out + i, count - i, means); });
}

void Avx512NineThreeMean(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                         const uint8_t* before, const uint8_t* middle, uint8_t* inPlane,
                         uint8_t* out, size_t count)
{
    NineMeans(above, row, below, count, [&](size_t i, __m512i means) {
        const size_t left = count - i;
        StoreBytes(inPlane + i, left, means);
        // The new in-plane means are used straight from the register, already widened to 16 bits,
        // instead of being read back from inPlane.
        const __m512i sum = _mm512_add_epi16(
            _mm512_add_epi16(Load(before + i, left), Load(middle + i, left)), means);
        StoreBytes(out + i, left, Divide<kDivideBy3>(sum));
    });
}

void Avx512ThreeMean(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out,
                     size_t count)
{
    for (size_t i = 0; i < count; i += kLanes) {
        const size_t left = count - i;
        const __m512i sum = _mm512_add_epi16(
            _mm512_add_epi16(Load(a + i, left), Load(b + i, left)), Load(c + i, left));
        StoreBytes(out + i, left, Divide<kDivideBy3>(sum));
    }
}

// previous + plus - minus at value `at`, `left` values.
template <typename In>
__m512i Slid(const uint16_t* previous, const In* plus, const In* minus, size_t at, size_t left)
{
    // Lanes wrap modulo 65,536, so the result is exact whenever the final sum fits 16 bits, as it
    // does in the portable form.
    return _mm512_sub_epi16(_mm512_add_epi16(Load(previous + at, left), Load(plus + at, left)),
                            Load(minus + at, left));
}

template <typename In>
void Avx512FiveAlong(const In* first, size_t stride, uint16_t* sums, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes) {
        const size_t left = count - i;
        const In* at = first + i;
        const __m512i sum = _mm512_add_epi16(
            _mm512_add_epi16(_mm512_add_epi16(Load(at, left), Load(at + stride, left)),
                             _mm512_add_epi16(Load(at + 2 * stride, left),
                                              Load(at + 3 * stride, left))),
            Load(at + 4 * stride, left));
        Store(sums + i, left, sum);
    }
}

template <typename In>
void Avx512Slide(const uint16_t* previous, const In* plus, const In* minus, uint16_t* out,
                 size_t count)
{
    for (size_t i = 0; i < count; i += kLanes) {
        const size_t left = count - i;
        // All three inputs of the step are loaded before its store, so out may be exactly
        // previous. An overlap at an offset would feed slid values into later steps.
        const __m512i sum = Slid(previous, plus, minus, i, left);
        Store(out + i, left, sum);
    }
}

// The 5 x 5 x 5 means of `count` columns from the blocks of 32 five-row sums that
// block(at) gives from sum `at` on (count + 4 sums in all; 0 past them).
template <typename Block>
void FiveMeans125(uint8_t* out, size_t count, const Block& block)
{
    // block is called once for each start 0, 32, 64 and so on, in rising order, and the last call
    // reaches past sum count + 3. Avx512SlideMean125 relies on this, as its block also updates the
    // sums: a repeated call would slide them twice.
    __m512i current = block(0);
    for (size_t i = 0; i < count; i += kLanes) {
        const __m512i next = block(i + kLanes);
        const __m512i w = _mm512_add_epi16(
            _mm512_add_epi16(_mm512_add_epi16(current, Shifted<1>(current, next)),
                             _mm512_add_epi16(Shifted<2>(current, next), Shifted<3>(current, next))),
            Shifted<4>(current, next));
        // The saturating subtraction leaves 0 at 0, the same case that MeanOf125 tests for; a
        // wrapping one would turn an all-black window into a large mean.
        const __m512i below = _mm512_subs_epu16(w, _mm512_set1_epi16(1));
        StoreBytes(out + i, count - i, Divide<kDivideBy125>(below));
        current = next;
    }
}

void Avx512FiveMean125(const uint16_t* sums, uint8_t* out, size_t count)
{
    FiveMeans125(out, count, [&](size_t at) {
        const size_t left = Left(count + 4, at);
        return left == 0 ? _mm512_setzero_si512() : Load(sums + at, left);
    });
}

void Avx512SlideMean125(uint16_t* sums, const uint16_t* plus, const uint16_t* minus, uint8_t* out,
                        size_t count)
{
    FiveMeans125(out, count, [&](size_t at) {
        const size_t left = Left(count + 4, at);
        if (left == 0) {
            return _mm512_setzero_si512();
        }
        // The slid block is stored for the next row and returned at once, so the window sums use
        // the new values without waiting on memory. For count = 30 there are 34 sums: 32 slid by
        // the first call and 2 by the second.
        const __m512i sum = Slid(sums, plus, minus, at, left);
        Store(sums + at, left, sum);
        return sum;
    });
}

void Avx512SlideWindow128(uint16_t* window, const uint16_t* plus, const uint16_t* minus,
                          uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes) {
        const size_t left = count - i;
        // Unlike the five-sums along a row, each output here depends on its own column alone, so
        // exactly count values are touched and no following block is needed.
        const __m512i sum = Slid(window, plus, minus, i, left);
        Store(window + i, left, sum);
        StoreBytes(out + i, left, _mm512_srli_epi16(sum, 7));
    }
}

void Avx512SlideBoth(const uint16_t* previous, const uint16_t* plus, const uint16_t* minus,
                     uint16_t* h, uint16_t* window, const uint16_t* leaving, uint8_t* out,
                     size_t count)
{
    for (size_t i = 0; i < count; i += kLanes) {
        const size_t left = count - i;
        const __m512i row = Slid(previous, plus, minus, i, left);
        Store(h + i, left, row);
        // The fresh row sum enters the window from the register. leaving is loaded after h has
        // been stored, so the rule that they are separate rows holds here as well.
        const __m512i sum = _mm512_sub_epi16(_mm512_add_epi16(Load(window + i, left), row),
                                             Load(leaving + i, left));
        Store(window + i, left, sum);
        StoreBytes(out + i, left, _mm512_srli_epi16(sum, 7));
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Entries are matched to the struct's members by position. nineMean and threeMean share one
// signature, as do slideMean125 and slideWindow128, so swapping either pair would still compile
// and give wrong bytes.
constexpr SmoothingRows kPortable = {
    &PortableNineMean,
    &PortableNineThreeMean,
    &PortableThreeMean,
    &PortableFiveAlong<uint8_t>,
    &PortableFiveAlong<uint16_t>,
    &PortableSlide<uint8_t>,
    &PortableSlide<uint16_t>,
    &PortableFiveMean125,
    &PortableSlideMean125,
    &PortableSlideWindow128,
    &PortableSlideBoth,
};

// Same order as the portable table. Building it only takes addresses; no 512-bit instruction runs
// until an entry is called.
constexpr SmoothingRows kAvx512 = {
    &Avx512NineMean,
    &Avx512NineThreeMean,
    &Avx512ThreeMean,
    &Avx512FiveAlong<uint8_t>,
    &Avx512FiveAlong<uint16_t>,
    &Avx512Slide<uint8_t>,
    &Avx512Slide<uint16_t>,
    &Avx512FiveMean125,
    &Avx512SlideMean125,
    &Avx512SlideWindow128,
    &Avx512SlideBoth,
};

}  // namespace

const SmoothingRows& SmoothingRows::Portable()
{
    return kPortable;
}

const SmoothingRows& SmoothingRows::Avx512()
{
    // No processor test is made here. Calling an entry on a processor without these instructions
    // ends in an illegal-instruction fault, so the caller has to ask Avx512Available() first.
    return kAvx512;
}

bool SmoothingRows::Avx512Available()
{
    // Both are needed: BW for the arithmetic on 16-bit lanes, VL for the masked 256-bit byte loads
    // and stores at row ends. The foundation set is not asked for separately, since BW builds on
    // it.
    return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}

const SmoothingRows& SmoothingRows::Best()
{
    // The processor is asked on the first call only. Initialisation of a local static is
    // thread-safe, so several threads may call this at once and get the same table.
    static const bool avx512 = Avx512Available();
    return avx512 ? kAvx512 : kPortable;
}

}  // namespace quadrel
