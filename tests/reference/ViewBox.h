#pragma once
// An inclusive box of view points: columns x0..x1, rows y0..y1, steps z0..z1.

#include <cstdint>

namespace quadrel::reference {

struct ViewBox {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t z0 = 0;
    int32_t x1 = -1;
    int32_t y1 = -1;
    int32_t z1 = -1;
};

}  // namespace quadrel::reference
