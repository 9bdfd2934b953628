#pragma once
// Reads a volume file front to back without ever trusting its counts: every
// read names its byte count and succeeds only when that many bytes remain.
// The source is an open regular file (its size taken from fstat, bytes read
// straight into the caller's destination) or a span of memory the caller
// keeps alive (tests, fuzzers). Fields are decoded with an explicit byte
// order; nothing is overlaid on the bytes. Move-only: one reader owns one
// file descriptor and closes it once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quadrel {

class BoundedReader {
public:
    // A reader over bytes the caller keeps alive for the reader's lifetime.
    explicit BoundedReader(std::span<const uint8_t> bytes);
    BoundedReader(BoundedReader&& other) noexcept;
    BoundedReader& operator=(BoundedReader&& other) noexcept;
    BoundedReader(const BoundedReader&) = delete;
    BoundedReader& operator=(const BoundedReader&) = delete;
    ~BoundedReader();

    // Opens a regular file for reading; empty for a null path, a file that
    // cannot be opened, or anything but a regular file.
    [[nodiscard]] static std::optional<BoundedReader> OpenFile(const char* path);

    [[nodiscard]] uint64_t Size() const;
    [[nodiscard]] uint64_t Position() const;
    [[nodiscard]] uint64_t Remaining() const;
    // True when `count` items of `itemBytes` bytes each still remain (no
    // overflow for any count).
    [[nodiscard]] bool Holds(uint64_t count, uint64_t itemBytes) const;

    // Moves to `position` (at most the size); false, unmoved, beyond it.
    [[nodiscard]] bool Seek(uint64_t position);
    [[nodiscard]] bool Skip(uint64_t count);

    // Fills the whole destination; false when fewer bytes remain or the
    // file cannot be read (the position is then unspecified, the reader is
    // to be given up).
    [[nodiscard]] bool Read(std::span<uint8_t> destination);

    // Little-endian fields.
    [[nodiscard]] std::optional<uint8_t> ReadU8();
    [[nodiscard]] std::optional<uint16_t> ReadU16();
    [[nodiscard]] std::optional<uint32_t> ReadU32();
    [[nodiscard]] std::optional<double> ReadF64();

private:
    BoundedReader(int descriptor, uint64_t size);
    void Close();

    std::span<const uint8_t> memory_;
    int descriptor_ = -1;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

}  // namespace quadrel
