#pragma once
// Reading the words of a request the way the catalogue's handlers take them.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// w(P): the low 16 bits of a parameter word as a signed 16-bit value.
[[nodiscard]] constexpr int16_t LowWord(int32_t parameter)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(parameter) & 0xFFFFu));
}

// Axis or plane index 0, 1, 2, 3 of the sub-codes 0x00, 0x10, 0x20, 0x30.
[[nodiscard]] constexpr int32_t SubCodeIndex(uint32_t subCode)
{
    return static_cast<int32_t>(subCode >> 4);
}

// Plane code 70, 71, 72 or 73 of the sub-codes ECC_PLANE_A to ECC_PLANE_3D.
[[nodiscard]] constexpr int32_t PlaneCode(uint32_t subCode)
{
    return PLANE_A + SubCodeIndex(subCode);
}

}  // namespace quadrel
