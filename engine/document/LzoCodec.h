#pragma once
// LZO1X packing and unpacking of the volume files' packed entries. Packing
// uses LZO1X-1 with its own work memory (LZO1X_1_MEM_COMPRESS bytes, kept by
// the codec so a run of entries reuses it). Unpacking is the bounds-checked
// decoder: it never writes past the destination, and it succeeds only when
// the stream is whole and fills the destination exactly. The library is
// initialised once per process.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

class LzoCodec {
public:
    LzoCodec();

    // The packed form of `plain` into `packed` (resized to its length).
    // False on a packing error.
    [[nodiscard]] bool Pack(std::span<const uint8_t> plain, std::vector<uint8_t>& packed);

    // Unpacks one stream into exactly `destination.size()` bytes. False for
    // a broken stream, one that would need more room, or one that ends short.
    [[nodiscard]] static bool Unpack(std::span<const uint8_t> packed,
                                     std::span<uint8_t> destination);

    // Worst-case packed size of `plainBytes` bytes: U + U/16 + 64 + 3.
    [[nodiscard]] static size_t PackBound(size_t plainBytes);

private:
    std::vector<uint8_t> workMemory_;
};

}  // namespace quadrel
