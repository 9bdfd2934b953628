#pragma once
// The part of a view that the volume's crop box covers, in requested-size
// pixels: columns x0..x1 and rows y0..y1.

#include <cstdint>

namespace quadrel {

struct VisibleRect {
    int32_t x0 = 0;
    int32_t x1 = 0;
    int32_t y0 = 0;
    int32_t y1 = 0;
};

}  // namespace quadrel
