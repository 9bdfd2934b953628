#pragma once
// The view image buffer set: 50 buffers of 576 x 576 pixels, numbered 1 to 50.
// Slot 2k+1 holds the grey image of tile k (k = 0..23) and slot 2k+2 its
// colour-channel image, both 8 bits per pixel; slots 1 and 2 also hold the two
// oblique images. Slot 49 (VCT) and slot 50 (OH) hold 24-bit BGR images.

#include <array>
#include <cstdint>
#include <memory>

#include "viewer/binding/TImageInfo.h"

namespace quadrel {

class TImages {
public:
    static constexpr int32_t kSide = 576;
    static constexpr int32_t kSlotCount = 50;
    static constexpr int32_t kTileCount = 24;
    static constexpr int32_t kVctSlot = 49;
    static constexpr int32_t kOhSlot = 50;

    // Creates slots 1 to 48 in order, then 49 and 50.
    TImages();

    // The buffer of slot 1..50, or null for any other number.
    [[nodiscard]] TImageInfo* Slot(int32_t slot);
    // Slots of tile 0..23; 0 for any other tile.
    [[nodiscard]] static int32_t GraySlotOfTile(int32_t tile);
    [[nodiscard]] static int32_t ColorSlotOfTile(int32_t tile);

private:
    std::array<std::unique_ptr<TImageInfo>, kSlotCount> slots_;
};

}  // namespace quadrel
