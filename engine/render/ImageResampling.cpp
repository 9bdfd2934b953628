#include "engine/render/ImageResampling.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/CheckedConversion.h"
#include "quadrel/msg3d.h"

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

// ((a (4096 - u) + b u)(4096 - v) + (c (4096 - u) + e u) v) >> 24, in unsigned 32
// bits: the largest sum, 255 x 2^24, fits.
inline uint8_t Bilinear(uint32_t a, uint32_t b, uint32_t c, uint32_t e, uint32_t u, uint32_t v)
{
    const uint32_t top = a * (4096u - u) + b * u;
    const uint32_t bottom = c * (4096u - u) + e * u;
    return static_cast<uint8_t>((top * (4096u - v) + bottom * v) >> 24);
}

// Writes the destination row by row; sample(rowTap, columnTap) gives one pixel.
template <typename Sample>
void Resample(const ResampleLayout& layout, uint8_t* destination, int32_t destinationWidth,
              int32_t destinationHeight, Sample sample)
{
    const size_t width = static_cast<size_t>(destinationWidth);
    const auto& columns = layout.Columns();
    const auto& rows = layout.Rows();
    for (size_t y = 0; y < rows.size(); ++y) {
        uint8_t* line = destination + y * width;
        for (size_t x = 0; x < columns.size(); ++x) {
            line[x] = sample(rows[y], columns[x]);
        }
        std::memset(line + columns.size(), 0, width - columns.size());
    }
    const size_t computedRows = rows.size();
    std::memset(destination + computedRows * width, 0,
                (static_cast<size_t>(destinationHeight) - computedRows) * width);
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

uint32_t ResampleBilinear(const uint8_t* source, uint8_t* destination, int32_t sourceWidth,
                          int32_t sourceHeight, int32_t destinationWidth,
                          int32_t destinationHeight)
{
    if (destination == nullptr || source == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t sizes = CheckSizes(sourceWidth, sourceHeight, destinationWidth,
                                      destinationHeight);
    if (sizes != ERR_OK || destinationWidth < 1 || destinationHeight < 1) {
        return sizes;
    }
    try {
        const ResampleLayout layout(sourceWidth, sourceHeight, destinationWidth,
                                    destinationHeight);
        const size_t stride = static_cast<size_t>(sourceWidth);
        Resample(layout, destination, destinationWidth, destinationHeight,
                 [&](const SourceTap& row, const SourceTap& column) {
                 const uint8_t* upper = source + static_cast<size_t>(row.index) * stride;
                 const uint8_t* lower = source + static_cast<size_t>(row.next) * stride;
                 return Bilinear(upper[column.index], upper[column.next], lower[column.index],
                                 lower[column.next], column.fraction, row.fraction);
             });
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

uint32_t BlendResampledImages(const uint8_t* first, const uint8_t* second, uint8_t* destination,
                              int32_t sourceWidth, int32_t sourceHeight,
                              int32_t destinationWidth, int32_t destinationHeight, double weight)
{
    if (destination == nullptr || first == nullptr || second == nullptr) {
        return ERR_NULL_OBJECT;
    }
    int32_t w = 0;
    if (!BlendWeight(weight, &w)) {
        return ERR_OUT_OF_RANGE;
    }
    const uint32_t sizes = CheckSizes(sourceWidth, sourceHeight, destinationWidth,
                                      destinationHeight);
    if (sizes != ERR_OK || destinationWidth < 1 || destinationHeight < 1) {
        return sizes;
    }
    try {
    const ResampleLayout layout(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    const size_t stride = static_cast<size_t>(sourceWidth);
    const auto firstWeight = static_cast<uint32_t>(1024 - w);
    const auto secondWeight = static_cast<uint32_t>(w);
    const auto blend = [&](size_t offset) {
        return (first[offset] * firstWeight + second[offset] * secondWeight) >> 10;
    };
    Resample(layout, destination, destinationWidth, destinationHeight,
             [&](const SourceTap& row, const SourceTap& column) {
                 const size_t upper = static_cast<size_t>(row.index) * stride;
                 const size_t lower = static_cast<size_t>(row.next) * stride;
                 const auto left = static_cast<size_t>(column.index);
                 const auto right = static_cast<size_t>(column.next);
                 return Bilinear(blend(upper + left), blend(upper + right), blend(lower + left),
                                 blend(lower + right), column.fraction, row.fraction);
             });
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

}  // namespace quadrel
