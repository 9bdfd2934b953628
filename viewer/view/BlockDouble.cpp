/*
 * Reads a double from raw bytes by assembling its bit pattern, so neither the block's alignment
 * nor the host's byte order matters.
 */
#include "viewer/view/BlockDouble.h"

#include <bit>
#include <cmath>

namespace quadrel {

namespace {

constexpr size_t kFieldBytes = 8;

}  // namespace

double ReadBlockDouble(std::span<const uint8_t> block, size_t offset)
{
    // The size is tested first because the unsigned subtraction would wrap for a short block;
    // comparing this way also avoids overflow in offset + 8.
    if (block.size() < kFieldBytes || offset > block.size() - kFieldBytes) {
        return std::nan("");
    }
    uint64_t bits = 0;
    for (size_t index = 0; index < kFieldBytes; ++index) {
        bits |= static_cast<uint64_t>(block[offset + index]) << (8 * index);
    }
    return std::bit_cast<double>(bits);
}

}  // namespace quadrel
