#include "viewer/view/ScanInfoFields.h"

#include <bit>
#include <cmath>

#include "viewer/numbers/RoundHalfEven.h"

namespace quadrel {

namespace {

constexpr size_t kFieldBytes = 8;

// NaN when the block is too short.
double ReadField(std::span<const uint8_t> block, size_t offset)
{
    if (block.size() < offset + kFieldBytes) {
        return std::nan("");
    }
    uint64_t bits = 0;
    for (size_t index = 0; index < kFieldBytes; ++index) {
        bits |= static_cast<uint64_t>(block[offset + index]) << (8 * index);
    }
    return std::bit_cast<double>(bits);
}

}  // namespace

int32_t ReadRoundedField(std::span<const uint8_t> block, size_t offset)
{
    return RoundHalfEven(ReadField(block, offset)).value_or(0);
}

bool IsAcquisitionGrid(std::span<const uint8_t> block)
{
    return ReadField(block, kGridFlagOffset) == 1.0;
}

bool HasCutPlanes(std::span<const uint8_t> block)
{
    if (!IsAcquisitionGrid(block)) {
        return false;
    }
    const double geometry = std::trunc(ReadField(block, kGeometryOffset));
    return geometry == 0.0 || geometry == 1.0 || geometry == 4.0;
}

}  // namespace quadrel
