// The library's entry: checks the arguments, then filters.
#include <cstddef>
#include <new>
#include <span>

#include "denoll/AdaptiveNoiseFilter.h"
#include "denoll/denoll.h"

extern "C" int32_t B_Image_Filter(const uint8_t* src_copy, uint8_t* dst_image,
                                  const int32_t dims[3], const void* params15)
{
    if (src_copy == nullptr || dst_image == nullptr || dims == nullptr || params15 == nullptr) {
        return 0;
    }
    const int32_t width = dims[0];
    const int32_t height = dims[1];
    // Only a single plane is accepted; any other third dimension returns 0, as do empty sizes.
    if (width < 1 || height < 1 || dims[2] != 1) {
        return 0;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The ring buffers are allocated in the constructor, so running out of memory returns 0 before
    // any target byte is written, and the exception does not cross the C interface.
    try {
        denoll::AdaptiveNoiseFilter filter(width, height,
                                           denoll::SelectBand(params15, width, height));
        filter.Run(std::span<const uint8_t>(src_copy, bytes), std::span<uint8_t>(dst_image, bytes));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}
