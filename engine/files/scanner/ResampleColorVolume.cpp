/*
 * Resizes each slice of a colour volume by bilinear blending in integer arithmetic. Steps is
 * worked out once per axis, as the source positions are the same in every slice; the main loop
 * then blends along the columns in two source rows and blends those two results.
 */
#include "engine/files/scanner/ResampleColorVolume.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// These three belong together: 4096 is 1 << 12, and the mask keeps the 12 bits below it.
constexpr float FixedOne = 4096.0F;
constexpr int32_t FractionBits = 12;
constexpr int32_t FractionMask = 0xFFF;

// Source index and weight of each target position along one axis.
struct Step {
    int32_t Index;
    int32_t NextIndex;
    int32_t Weight;
};

// From 4 samples to 8, inverse is 0.5 and position 3 gives 3 * 0.5 * 4096 = 6144: index 1 and
// weight 2048, halfway between samples 1 and 2.
std::vector<Step> Steps(int32_t sourceSide, int32_t targetSide)
{
    const float ratio = static_cast<float>(static_cast<double>(targetSide) / sourceSide);
    const float inverse = 1.0F / ratio;
    std::vector<Step> steps(static_cast<size_t>(targetSide));
    for (int32_t position = 0; position < targetSide; ++position) {
        // position / ratio stays below the source side, so the product fits
        // an int32 for sides up to 2^19; a larger one is held at the edge.
        const float scaled = static_cast<float>(position) * inverse * FixedOne;
        const int32_t fixed = TruncToInt32(scaled).value_or(std::numeric_limits<int32_t>::max());
        // At the last sample both indices are equal, so the weight has no effect there.
        const int32_t index = std::min(fixed >> FractionBits, sourceSide - 1);
        steps[static_cast<size_t>(position)] = {index, std::min(index + 1, sourceSide - 1),
                                                fixed & FractionMask};
    }
    return steps;
}

// Weight 0 gives first; 100 and 200 at weight 2048 give 100 + 50 = 150. The shift rounds a
// negative product down, so 0 and 1 at weight 1 already give 1. The result stays between the two
// inputs.
int32_t Blend(int32_t first, int32_t second, int32_t weight)
{
    return first - (((first - second) * weight) >> FractionBits);
}

}  // namespace

void ResampleColorVolume(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t c1,
                         int32_t c2, int32_t d1, int32_t d2, int32_t slices)
{
    const std::vector<Step> columns = Steps(c1, d1);
    const std::vector<Step> rows = Steps(c2, d2);
    const auto sourceSlice = static_cast<size_t>(c1) * static_cast<size_t>(c2);
    const auto targetSlice = static_cast<size_t>(d1) * static_cast<size_t>(d2);
    const auto width = static_cast<size_t>(c1);
    for (size_t slice = 0; slice < static_cast<size_t>(slices); ++slice) {
        const uint8_t* from = source.data() + slice * sourceSlice;
        uint8_t* to = target.data() + slice * targetSlice;
        for (size_t y = 0; y < rows.size(); ++y) {
            const uint8_t* upper = from + static_cast<size_t>(rows[y].Index) * width;
            const uint8_t* lower = from + static_cast<size_t>(rows[y].NextIndex) * width;
            for (size_t x = 0; x < columns.size(); ++x) {
                const Step& column = columns[x];
                const int32_t a = Blend(upper[column.Index], upper[column.NextIndex],
                                        column.Weight);
                const int32_t b = Blend(lower[column.Index], lower[column.NextIndex],
                                        column.Weight);
                to[y * static_cast<size_t>(d1) + x] =
                    static_cast<uint8_t>(Blend(a, b, rows[y].Weight) & 0xFF);
            }
        }
    }
}

}  // namespace quadrel
