/*
 * Builds a volume's bytes and shape together under shared ownership and turns a negative extent,
 * an overflowing size or exhausted memory into null.
 */
#include "engine/render/BoxVolume.h"

#include <limits>
#include <new>

namespace quadrel {

BoxVolume::BoxVolume(Source source, const std::array<int32_t, 3>& extents, size_t byteCount,
                     std::unique_ptr<uint8_t[]> bytes)
    : source_(source), extents_(extents), byteCount_(byteCount), bytes_(std::move(bytes))
{
}

std::shared_ptr<BoxVolume> BoxVolume::Allocate(Source source, const std::array<int32_t, 3>& extents)
{
    size_t byteCount = 1;
    for (const int32_t extent : extents) {
        if (extent < 0) {
            return nullptr;
        }
        const auto factor = static_cast<size_t>(extent);
        // Dividing the limit tests the product before it can wrap; a zero extent skips the
        // division and gives a valid empty volume.
        if (factor > 0 && byteCount > std::numeric_limits<size_t>::max() / factor) {
            return nullptr;
        }
        byteCount *= factor;
    }
    // The bytes start uninitialised, so whoever writes the volume must fill them.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[byteCount]);
    if (!bytes) {
        return nullptr;
    }
    try {
        return std::shared_ptr<BoxVolume>(
            new BoxVolume(source, extents, byteCount, std::move(bytes)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace quadrel
