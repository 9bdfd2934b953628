/*
 * Serves bounded reads from memory or from a file through one shared position. A negative
 * descriptor_ selects the memory span; otherwise bytes come from pread at position_, so the
 * descriptor's own file offset plays no part. Seek, Skip and Read compare with the size before
 * they move, which keeps position_ at or below size_ and lets Remaining subtract without wrapping.
 * The typed reads fetch their bytes through Read and assemble them with LittleEndian.
 */
#include "engine/document/BoundedReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace quadrel {

namespace {

// Least significant byte first, whatever the byte order of the host.
template <size_t Bytes>
uint64_t LittleEndian(const std::array<uint8_t, Bytes>& bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < Bytes; ++i) {
        // The byte is widened before the shift: it would otherwise promote to int, where a shift
        // by 32 or more is undefined. Bytes 0x34, 0x12 give 0x1234.
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

}  // namespace

BoundedReader::BoundedReader(std::span<const uint8_t> bytes) : memory_(bytes), size_(bytes.size())
{
}

BoundedReader::BoundedReader(int descriptor, uint64_t size) : descriptor_(descriptor), size_(size)
{
}

BoundedReader::BoundedReader(BoundedReader&& other) noexcept
    : memory_(other.memory_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      size_(other.size_),
      position_(other.position_)
{
}

BoundedReader& BoundedReader::operator=(BoundedReader&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten without this call. On
        // self-assignment the call would close the very descriptor being kept, hence the test
        // above.
        Close();
        memory_ = other.memory_;
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = other.size_;
        position_ = other.position_;
    }
    return *this;
}

BoundedReader::~BoundedReader()
{
    Close();
}

void BoundedReader::Close()
{
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

std::optional<BoundedReader> BoundedReader::OpenFile(const char* path)
{
    if (path == nullptr) {
        return std::nullopt;
    }
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // The check is made on the open descriptor, not on the path, so the file examined is the one
    // that will be read. No reader owns the descriptor yet, so a refusal must close it here.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        close(descriptor);
        return std::nullopt;
    }
    return BoundedReader(descriptor, static_cast<uint64_t>(status.st_size));
}

uint64_t BoundedReader::Size() const
{
    return size_;
}

uint64_t BoundedReader::Position() const
{
    return position_;
}

uint64_t BoundedReader::Remaining() const
{
    return size_ - position_;
}

bool BoundedReader::Holds(uint64_t count, uint64_t itemBytes) const
{
    if (itemBytes == 0 || count == 0) {
        return true;
    }
    // Dividing avoids a product that could wrap. With 10 bytes remaining and items of 4 bytes, 10
    // / 4 = 2, so two items fit and three do not.
    return count <= Remaining() / itemBytes;
}

bool BoundedReader::Seek(uint64_t position)
{
    // The size itself is accepted: it is the end position, where nothing remains.
    if (position > size_) {
        return false;
    }
    position_ = position;
    return true;
}

bool BoundedReader::Skip(uint64_t count)
{
    // Comparing with what remains, instead of adding to position_ first, keeps a huge count from
    // wrapping round to a small position.
    if (count > Remaining()) {
        return false;
    }
    position_ += count;
    return true;
}

bool BoundedReader::Read(std::span<uint8_t> destination)
{
    if (destination.size() > Remaining()) {
        return false;
    }
    if (descriptor_ < 0) {
        // An empty span may carry a null pointer, which memcpy does not permit even for zero
        // bytes.
        if (!destination.empty()) {
            std::memcpy(destination.data(), memory_.data() + position_, destination.size());
        }
        position_ += destination.size();
        return true;
    }
    size_t done = 0;
    // pread may deliver fewer bytes than asked, so the loop continues from what has arrived.
    // position_ moves after the last piece; a failure midway can leave the destination partly
    // filled.
    while (done < destination.size()) {
        // pread never exceeds SSIZE_MAX bytes in one call.
        const size_t wanted = std::min<size_t>(destination.size() - done,
                                               std::numeric_limits<ssize_t>::max() / 2);
        const ssize_t got = pread(descriptor_, destination.data() + done, wanted,
                                  static_cast<off_t>(position_ + done));
        // A signal arrived before any byte was transferred, so the same range is asked for again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // An error, or the file became shorter than fstat said.
            return false;
        }
        done += static_cast<size_t>(got);
    }
    position_ += done;
    return true;
}

std::optional<uint8_t> BoundedReader::ReadU8()
{
    std::array<uint8_t, 1> bytes{};
    if (!Read(bytes)) {
        return std::nullopt;
    }
    return bytes[0];
}

std::optional<uint16_t> BoundedReader::ReadU16()
{
    std::array<uint8_t, 2> bytes{};
    if (!Read(bytes)) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(LittleEndian(bytes));
}

std::optional<uint32_t> BoundedReader::ReadU32()
{
    std::array<uint8_t, 4> bytes{};
    if (!Read(bytes)) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(LittleEndian(bytes));
}

std::optional<double> BoundedReader::ReadF64()
{
    std::array<uint8_t, 8> bytes{};
    if (!Read(bytes)) {
        return std::nullopt;
    }
    // The bit pattern is taken over unchanged; a static_cast would convert the integer's numeric
    // value instead.
    return std::bit_cast<double>(LittleEndian(bytes));
}

}  // namespace quadrel
