#include "engine/render/ImageResampling.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/RowGrains.h"
#include "quadrel/msg3d.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quadrel {

namespace {

// Where one destination column or row samples the source: the lower source index,
// the index of its neighbour and the 12-bit fraction toward it.
struct SourceTap {
    int32_t index;
    int32_t next;
    uint32_t fraction;
};

// The layout shared by both resamplers: the margins, and one tap per computed
// column and row. Ratios and positions follow the single-precision steps exactly:
// column x samples trunc(x x (1 / rx) x 4096), row y samples trunc(y / ry x 4096).
class ResampleLayout {
public:
    ResampleLayout(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                   int32_t destinationHeight)
    {
        const float rx = static_cast<float>(destinationWidth) / static_cast<float>(sourceWidth);
        const float ry = static_cast<float>(destinationHeight) / static_cast<float>(sourceHeight);
        const int32_t marginX = static_cast<int32_t>(rx + 0.5f);
        const int32_t marginY = static_cast<int32_t>(ry + 0.5f);
        const float inverseRx = 1.0f / rx;
        for (int32_t x = 0; x < destinationWidth - marginX; ++x) {
            const auto position = static_cast<int32_t>(static_cast<float>(x) * inverseRx * 4096.0f);
            columns_.push_back(Tap(position, sourceWidth));
        }
        for (int32_t y = 0; y < destinationHeight - marginY; ++y) {
            const auto position = static_cast<int32_t>(static_cast<float>(y) / ry * 4096.0f);
            rows_.push_back(Tap(position, sourceHeight));
        }
    }

    [[nodiscard]] const std::vector<SourceTap>& Columns() const { return columns_; }
    [[nodiscard]] const std::vector<SourceTap>& Rows() const { return rows_; }

private:
    // The neighbour index stays inside the source; inside the computed area it
    // always does, so this only guards the edge.
    static SourceTap Tap(int32_t position, int32_t size)
    {
        const int32_t index = position >> 12;
        const int32_t next = index + 1 < size ? index + 1 : size - 1;
        return {index, next, static_cast<uint32_t>(position & 4095)};
    }

    std::vector<SourceTap> columns_;
    std::vector<SourceTap> rows_;
};

// The horizontal step of one source row for every computed destination column:
// a (4096 - u) + b u, at most 255 x 4096.
void InterpolateRow(const uint8_t* row, const std::vector<SourceTap>& columns, uint32_t* out)
{
    for (size_t x = 0; x < columns.size(); ++x) {
        const SourceTap& tap = columns[x];
        out[x] = row[tap.index] * (4096u - tap.fraction) + row[tap.next] * tap.fraction;
    }
}

// Horizontally interpolated source rows, the last two kept: upsampling reads each
// source row for several destination rows.
class RowCache {
public:
    RowCache(const uint8_t* source, size_t stride, const std::vector<SourceTap>& columns)
        : source_(source), stride_(stride), columns_(columns)
    {
        for (Slot& slot : slots_) {
            slot.values.resize(columns.size());
        }
    }

    const uint32_t* Row(int32_t index)
    {
        for (Slot& slot : slots_) {
            if (slot.index == index) {
                slot.lastUse = ++clock_;
                return slot.values.data();
            }
        }
        Slot& oldest = slots_[0].lastUse <= slots_[1].lastUse ? slots_[0] : slots_[1];
        InterpolateRow(source_ + static_cast<size_t>(index) * stride_, columns_,
                       oldest.values.data());
        oldest.index = index;
        oldest.lastUse = ++clock_;
        return oldest.values.data();
    }

private:
    struct Slot {
        int32_t index = -1;
        uint64_t lastUse = 0;
        std::vector<uint32_t> values;
    };

    const uint8_t* source_;
    size_t stride_;
    const std::vector<SourceTap>& columns_;
    std::array<Slot, 2> slots_;
    uint64_t clock_ = 0;
};

// ((a (4096 - u) + b u)(4096 - v) + (c (4096 - u) + e u) v) >> 24 for every pixel, in
// unsigned 32 bits: the largest sum, 255 x 2^24, fits. The last margin columns and
// rows are 0. The computed lines are shared out by `runner`, each range with its
// own row cache.
void ResampleImage(const ResampleLayout& layout, const uint8_t* source, int32_t sourceWidth,
                   uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                   const ParallelRows& runner)
{
    const size_t width = static_cast<size_t>(destinationWidth);
    const auto& columns = layout.Columns();
    const auto& rows = layout.Rows();
    const auto computedRows = static_cast<int32_t>(rows.size());
    runner.Run(computedRows, LinesPerRange(destinationWidth), [&](int32_t first, int32_t end) {
        RowCache cache(source, static_cast<size_t>(sourceWidth), columns);
        for (auto y = static_cast<size_t>(first); y < static_cast<size_t>(end); ++y) {
            const uint32_t v = rows[y].fraction;
            const uint32_t* upper = cache.Row(rows[y].index);
            const uint32_t* lower = cache.Row(rows[y].next);
            uint8_t* line = destination + y * width;
            for (size_t x = 0; x < columns.size(); ++x) {
                line[x] = static_cast<uint8_t>((upper[x] * (4096u - v) + lower[x] * v) >> 24);
            }
            std::memset(line + columns.size(), 0, width - columns.size());
        }
    });
    std::memset(destination + rows.size() * width, 0,
                (static_cast<size_t>(destinationHeight) - rows.size()) * width);
}

uint32_t CheckSizes(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                    int32_t destinationHeight)
{
    if (sourceWidth > kMaxResampleSide || sourceHeight > kMaxResampleSide ||
        destinationWidth > kMaxResampleSide || destinationHeight > kMaxResampleSide) {
        return ERR_OUT_OF_RANGE;
    }
    if (destinationWidth < 1 || destinationHeight < 1) {
        return ERR_OK;
    }
    if (sourceWidth < 1 || sourceHeight < 1) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

}  // namespace

bool BlendWeight(double weight, int32_t* fixedWeight)
{
    if (!(weight >= 0.0 && weight <= 1.0)) {
        return false;
    }
    *fixedWeight = TruncToInt32(weight * 1024.0).value_or(0);
    return true;
}

namespace {

// out = (a x (1024 - weight) + b x weight) >> 10 over count pixels.
void BlendPixels(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, int32_t weight)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Each 16-bit pair (a, b) times (1024 - W, W), summed to 32 bits: exactly the
    // scalar products.
    const __m128i weights = _mm_set1_epi32(static_cast<int32_t>(
        (static_cast<uint32_t>(weight) << 16) | static_cast<uint32_t>(1024 - weight)));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low = _mm_unpacklo_epi8(va, vb);
        const __m128i high = _mm_unpackhi_epi8(va, vb);
        const __m128i p0 =
            _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(low, zero), weights), 10);
        const __m128i p1 =
            _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(low, zero), weights), 10);
        const __m128i p2 =
            _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(high, zero), weights), 10);
        const __m128i p3 =
            _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(high, zero), weights), 10);
        const __m128i words = _mm_packs_epi32(p0, p1);
        const __m128i words2 = _mm_packs_epi32(p2, p3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words2));
    }
#endif
    const int32_t aWeight = 1024 - weight;
    for (; i < count; ++i) {
        out[i] = static_cast<uint8_t>((a[i] * aWeight + b[i] * weight) >> 10);
    }
}

}  // namespace

void BlendImages(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, int32_t weight,
                 const ParallelRows& rows)
{
    // Pieces of kPointsPerRange pixels, the last one shorter.
    const size_t piece = static_cast<size_t>(kPointsPerRange);
    const auto pieces = static_cast<int32_t>((count + piece - 1) / piece);
    rows.Run(pieces, 1, [&](int32_t first, int32_t end) {
        const size_t begin = static_cast<size_t>(first) * piece;
        const size_t stop = std::min(static_cast<size_t>(end) * piece, count);
        BlendPixels(a + begin, b + begin, out + begin, stop - begin, weight);
    });
}

uint32_t ResampleBilinear(const uint8_t* source, uint8_t* destination, int32_t sourceWidth,
                          int32_t sourceHeight, int32_t destinationWidth, int32_t destinationHeight,
                          const ParallelRows& rows)
{
    if (destination == nullptr || source == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t sizes =
        CheckSizes(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    if (sizes != ERR_OK || destinationWidth < 1 || destinationHeight < 1) {
        return sizes;
    }
    try {
        const ResampleLayout layout(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
        ResampleImage(layout, source, sourceWidth, destination, destinationWidth, destinationHeight,
                      rows);
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

uint32_t BlendResampledImages(const uint8_t* first, const uint8_t* second, uint8_t* destination,
                              int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                              int32_t destinationHeight, double weight, const ParallelRows& rows)
{
    if (destination == nullptr || first == nullptr || second == nullptr) {
        return ERR_NULL_OBJECT;
    }
    int32_t w = 0;
    if (!BlendWeight(weight, &w)) {
        return ERR_OUT_OF_RANGE;
    }
    const uint32_t sizes =
        CheckSizes(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    if (sizes != ERR_OK || destinationWidth < 1 || destinationHeight < 1) {
        return sizes;
    }
    try {
        // Blending each neighbour before the bilinear step gives the same bytes as
        // blending the source once: every blended value depends on its pixel alone.
        const size_t sourcePixels =
            static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight);
        std::vector<uint8_t> blended(sourcePixels);
        BlendImages(first, second, blended.data(), sourcePixels, w, rows);
        const ResampleLayout layout(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
        ResampleImage(layout, blended.data(), sourceWidth, destination, destinationWidth,
                      destinationHeight, rows);
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

}  // namespace quadrel
