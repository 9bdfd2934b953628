/*
 * Allocates every buffer up front and turns slot numbers, which start at 1, into array positions.
 */
#include "viewer/binding/TImages.h"

#include <cstddef>

namespace quadrel {

TImages::TImages()
{
    for (int32_t slot = 1; slot <= 2 * kTileCount; ++slot) {
        slots_[static_cast<size_t>(slot - 1)] = std::make_unique<TImageInfo>(kSide, kSide, 8);
    }
    for (const int32_t slot : {kVctSlot, kOhSlot}) {
        slots_[static_cast<size_t>(slot - 1)] = std::make_unique<TImageInfo>(kSide, kSide, 24);
    }
}

TImageInfo* TImages::Slot(int32_t slot)
{
    if (slot < 1 || slot > kSlotCount) {
        return nullptr;
    }
    return slots_[static_cast<size_t>(slot - 1)].get();
}

int32_t TImages::GraySlotOfTile(int32_t tile)
{
    return tile >= 0 && tile < kTileCount ? 2 * tile + 1 : 0;
}

// Tile 23 gives 2 * 23 + 2 = 48, the last 8-bit slot; the 0 for a bad tile makes Slot return null.
int32_t TImages::ColorSlotOfTile(int32_t tile)
{
    return tile >= 0 && tile < kTileCount ? 2 * tile + 2 : 0;
}

}  // namespace quadrel
