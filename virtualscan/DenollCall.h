#pragma once
// Hands a grey image to the speckle filter: the image is copied into the
// work buffer, which the filter reads, and the filter writes the image.

#include <cstdint>
#include <span>

namespace sweepcast {

// The fifteen parameter words the filter is called with.
struct SpeckleParameters {
    uint32_t Words[15];
};
[[nodiscard]] SpeckleParameters DefaultSpeckleParameters();

// 1108 when the image or the work buffer is missing or too small; else 1,
// whatever the filter answers.
int32_t RunDenollFilter(std::span<uint8_t> image, std::span<uint8_t> workBuffer, int32_t width,
                        int32_t height);

}  // namespace sweepcast
