#include "engine/measure/BlockMeanRows.h"

#include <immintrin.h>

#include <algorithm>

namespace quadrel {

namespace {

// Columns one strip writes; it reads one column more.
constexpr size_t kStrip = 64;

// How far ahead of the strip the far slice is fetched: the near slice was the far
// one of the previous pair and is still in the cache.
constexpr size_t kPrefetchAhead = 4096;

// The pair sums at even and odd columns of 64 columns from x0 of one row of the
// slice pair: lane i of `even` holds near + far at x0 + 2i and x0 + 2i + 1, lane i
// of `odd` at x0 + 2i + 1 and x0 + 2i + 2 (each at most 4 x 255).
struct PairSums {
    __m512i even;
    __m512i odd;
};

// The sums of the byte pairs (2i, 2i + 1) of 64 bytes from `at`, in 16-bit lane i.
__attribute__((target("avx512bw"))) __m512i BytePairSums(const uint8_t* at)
{
    return _mm512_maddubs_epi16(_mm512_loadu_si512(reinterpret_cast<const __m512i*>(at)),
                                _mm512_set1_epi8(1));
}

__attribute__((target("avx512bw"))) PairSums RowPairSums(const uint8_t* near, const uint8_t* far)
{
    return {_mm512_add_epi16(BytePairSums(near), BytePairSums(far)),
            _mm512_add_epi16(BytePairSums(near + 1), BytePairSums(far + 1))};
}

// The output row of 64 columns from the pair sums of the rows above and below:
// sums of 8 bytes, at most 2,040; the even columns' mean in the low byte of each
// 16-bit lane, the odd columns' in the high byte.
__attribute__((target("avx512bw"))) void StoreMeans(const PairSums& above, const PairSums& below,
                                                uint8_t* out)
{
    const __m512i even = _mm512_srli_epi16(_mm512_add_epi16(above.even, below.even), 3);
    const __m512i odd = _mm512_srli_epi16(_mm512_add_epi16(above.odd, below.odd), 3);
    _mm512_storeu_si512(reinterpret_cast<__m512i*>(out),
                        _mm512_or_si512(even, _mm512_slli_epi16(odd, 8)));
}

// Keeps one strip's pair sums of the row above for the next row, 64 values.
__attribute__((target("avx512bw"))) PairSums Swap(uint16_t* kept, const PairSums& below)
{
    auto* at = reinterpret_cast<__m512i*>(kept);
    const PairSums above = {_mm512_loadu_si512(at), _mm512_loadu_si512(at + 1)};
    _mm512_storeu_si512(at, below.even);
    _mm512_storeu_si512(at + 1, below.odd);
    return above;
}

// Strips of 64 columns from column 0; the last one ends at column rowLength - 2
// and may overlap the one before, writing the same bytes again. Row by row, so
// that the bytes stream through in memory order; each strip's pair sums of the
// row above wait in `pairSums` (64 values a strip, within its 2 x rowLength).
// rowLength is at least 65.
__attribute__((target("avx512bw"))) void Strips(const uint8_t* near, const uint8_t* far,
                                                uint8_t* out, size_t rows, size_t rowLength,
                                                uint16_t* pairSums)
{
    const size_t lastStrip = rowLength - 1 - kStrip;
    const size_t strips = (lastStrip + kStrip - 1) / kStrip + 1;
    const auto column = [lastStrip](size_t strip) { return std::min(strip * kStrip, lastStrip); };
    for (size_t k = 0; k < strips; ++k) {
        Swap(pairSums + k * kStrip, RowPairSums(near + column(k), far + column(k)));
    }
    for (size_t r = 0; r + 1 < rows; ++r) {
        const size_t below = (r + 1) * rowLength;
        for (size_t k = 0; k < strips; ++k) {
            const size_t at = below + column(k);
            _mm_prefetch(reinterpret_cast<const char*>(far + at + kPrefetchAhead), _MM_HINT_T0);
            const PairSums sums = RowPairSums(near + at, far + at);
            StoreMeans(Swap(pairSums + k * kStrip, sums), sums, out + r * rowLength + column(k));
        }
    }
}

}  // namespace

void BlockMeanRows::Run(const uint8_t* near, const uint8_t* far, uint8_t* out, size_t rows,
                        size_t rowLength, uint16_t* pairSums)
{
    static const bool avx512 = Avx512Available();
    if (avx512) {
        Avx512(near, far, out, rows, rowLength, pairSums);
    } else {
        Portable(near, far, out, rows, rowLength, pairSums);
    }
}

void BlockMeanRows::Portable(const uint8_t* near, const uint8_t* far, uint8_t* out, size_t rows,
                             size_t rowLength, uint16_t* pairSums)
{
    // The slice-pair sums of rows r (p) and r + 1 (q), at most 510 each.
    const auto pairRow = [&](size_t r, uint16_t* sums) {
        const uint8_t* a = near + r * rowLength;
        const uint8_t* b = far + r * rowLength;
        for (size_t x = 0; x < rowLength; ++x) {
            sums[x] = static_cast<uint16_t>(a[x] + b[x]);
        }
    };
    pairRow(0, pairSums);
    for (size_t r = 0; r + 1 < rows; ++r) {
        const uint16_t* p = pairSums + (r % 2) * rowLength;
        uint16_t* q = pairSums + ((r + 1) % 2) * rowLength;
        pairRow(r + 1, q);
        uint8_t* row = out + r * rowLength;
        for (size_t x = 0; x + 1 < rowLength; ++x) {
            const auto sum = static_cast<uint16_t>(p[x] + p[x + 1] + q[x] + q[x + 1]);
            row[x] = static_cast<uint8_t>(sum >> 3);
        }
    }
}

void BlockMeanRows::Avx512(const uint8_t* near, const uint8_t* far, uint8_t* out, size_t rows,
                           size_t rowLength, uint16_t* pairSums)
{
    if (rowLength < kStrip + 1) {
        Portable(near, far, out, rows, rowLength, pairSums);
        return;
    }
    Strips(near, far, out, rows, rowLength, pairSums);
}

bool BlockMeanRows::Avx512Available()
{
    return __builtin_cpu_supports("avx512bw") != 0;
}

}  // namespace quadrel
