/*
 * Builds the filter's fixed parameter block and runs the filter, once the sizes and buffers have
 * passed a check that leaves both untouched.
 */
#include "virtualscan/DenollCall.h"

#include <algorithm>
#include <bit>

#include "denoll/denoll.h"
#include "quadrel/msg3d.h"

namespace sweepcast {

namespace {

constexpr uint32_t Word(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// Keeps the float's bit pattern, not its value: 0.5f becomes 0x3F000000, where a plain cast would
// give 0.
constexpr uint32_t Word(float value)
{
    return std::bit_cast<uint32_t>(value);
}

}  // namespace

SpeckleParameters DefaultSpeckleParameters()
{
    // Three groups of five words, each an integer followed by four floats; the order is part of
    // the call.
    return {{Word(500), Word(0.9f), Word(0.7f), Word(0.2f), Word(0.2f),   //
             Word(1000), Word(0.9f), Word(0.7f), Word(0.2f), Word(0.2f),  //
             Word(2000), Word(0.9f), Word(0.5f), Word(0.0f), Word(0.0f)}};
}

int32_t RunDenollFilter(std::span<uint8_t> image, std::span<uint8_t> workBuffer, int32_t width,
                        int32_t height)
{
    // Widened before multiplying, so large sides do not overflow 32 bits.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (image.data() == nullptr || workBuffer.size() < bytes || bytes == 0) {
        return ERR_NULL_OBJECT;
    }
    std::copy_n(image.begin(), bytes, workBuffer.begin());
    const int32_t dims[3] = {width, height, 1};
    const SpeckleParameters parameters = DefaultSpeckleParameters();
    static_cast<void>(B_Image_Filter(workBuffer.data(), image.data(), dims, parameters.Words));
    return ERR_OK;
}

}  // namespace sweepcast
