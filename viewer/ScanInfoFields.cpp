/*
 * Assembles eight bytes, low byte first, into a double and rounds it half to even, so a stored 2.5
 * reads as 2 and 3.5 as 4.
 */
#include "viewer/ScanInfoFields.h"

#include <bit>

#include "viewer/RoundHalfEven.h"

namespace quadrel {

int32_t ReadRoundedField(std::span<const uint8_t> block, size_t offset)
{
    if (block.size() < offset + 8) {
        return 0;
    }
    uint64_t bits = 0;
    for (size_t index = 0; index < 8; ++index) {
        bits |= static_cast<uint64_t>(block[offset + index]) << (8 * index);
    }
    return RoundHalfEven(std::bit_cast<double>(bits)).value_or(0);
}

}  // namespace quadrel
