#pragma once
// One box volume: an owned byte buffer with its shape. Box extraction
// (bordered box, x fastest) and masked slice extraction (plane-A slices)
// write them; the renderer keeps one share of each and hands out further
// shares, so a holder's bytes stay valid whatever the renderer does next.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quadrel {

class BoxVolume {
public:
    // What wrote the volume.
    enum class Source : uint8_t {
        Box,          // the render box with a one-voxel border
        MaskedSlices  // a stack of plane-A slices
    };

    // A volume of extents x, y, z (none negative); null when memory runs out
    // or the byte count does not fit in size_t.
    [[nodiscard]] static std::shared_ptr<BoxVolume> Allocate(Source source,
                                                             const std::array<int32_t, 3>& extents);

    [[nodiscard]] uint8_t* Data() { return bytes_.get(); }
    [[nodiscard]] const uint8_t* Data() const { return bytes_.get(); }
    [[nodiscard]] size_t Bytes() const { return byteCount_; }
    [[nodiscard]] const std::array<int32_t, 3>& Extents() const { return extents_; }
    [[nodiscard]] Source WrittenBy() const { return source_; }

private:
    BoxVolume(Source source, const std::array<int32_t, 3>& extents, size_t byteCount,
              std::unique_ptr<uint8_t[]> bytes);

    Source source_;
    std::array<int32_t, 3> extents_;
    size_t byteCount_;
    std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace quadrel
