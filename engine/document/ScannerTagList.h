#pragma once
// The tag list of a scanner volume file, as read: after the 16-byte
// signature, tags of (u16 group, u16 element, u32 length, length bytes of
// data), back to back, up to and including the first tag of length 0. At
// most 200 tags; the data of every tag is kept, owned by the list.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

class BoundedReader;

// The 16-byte signature: the 13 characters "TAGGEDVOL 1.0" and three blanks.
inline constexpr char SCANNER_SIGNATURE[] = "TAGGEDVOL 1.0   ";
inline constexpr size_t ScannerSignatureBytes = 16;

struct ScannerTag {
    uint16_t Group = 0;
    uint16_t Element = 0;
    // Exactly Length bytes.
    std::vector<uint8_t> Data;
    // The sum of (8 + length) over this tag and all tags before it: the
    // position just behind this tag, counted from the end of the signature.
    uint32_t EndPosition = 0;
};

class ScannerTagList {
public:
    static constexpr size_t Capacity = 200;
    // Group, element and length.
    static constexpr uint64_t TagHeaderBytes = 8;

    // Reads the tags from the reader's position (just behind the signature)
    // into a fresh list. ERR_OK; ERR_LOAD_FAILED for a short read, a length
    // beyond the end of the file, the end of the file before the closing
    // tag, or no closing tag among the first 200.
    [[nodiscard]] uint32_t Read(BoundedReader& reader);

    [[nodiscard]] std::span<const ScannerTag> Tags() const;
    // The tags, for a reader that takes their data over (the voxel blocks).
    [[nodiscard]] std::span<ScannerTag> Tags();
    // Tags read, the closing tag of length 0 included.
    [[nodiscard]] size_t Count() const;
    void Clear();

private:
    std::vector<ScannerTag> tags_;
};

}  // namespace quadrel
