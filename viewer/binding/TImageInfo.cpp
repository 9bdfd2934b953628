/*
 * Allocates the zeroed pixels, widening each factor before multiplying: 576 x 576 at 24 bits takes
 * 995,328 bytes.
 */
#include "viewer/binding/TImageInfo.h"

#include <cstddef>

namespace quadrel {

TImageInfo::TImageInfo(int32_t width, int32_t height, int32_t bitsPerPixel)
    : height_(height),
      width_(width),
      bitsPerPixel_(bitsPerPixel),
      bytes_(static_cast<size_t>(width) * static_cast<size_t>(height) *
                 static_cast<size_t>(bitsPerPixel / 8),
             0)
{
}

}  // namespace quadrel
