#include "engine/files/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "engine/maths/ByteOrder.h"

namespace quadrel {

namespace {

// Small fields collect here; payloads at least this large go straight to
// the file.
constexpr size_t BufferBytes = size_t{1} << 20;

}  // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Open(const std::string& path)
{
    if (descriptor_ >= 0 || path.empty()) {
        return false;
    }
    temporaryPath_ = path + ".tmp";
    descriptor_ = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        temporaryPath_.clear();
        return false;
    }
    path_ = path;
    failed_ = false;
    buffer_.clear();
    buffer_.reserve(BufferBytes);
    return true;
}

bool AtomicFileWriter::Write(std::span<const uint8_t> bytes)
{
    if (failed_ || descriptor_ < 0) {
        return false;
    }
    if (buffer_.size() + bytes.size() <= BufferBytes) {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return true;
    }
    if (!Flush()) {
        return false;
    }
    if (bytes.size() >= BufferBytes) {
        return WriteDirect(bytes);
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return true;
}

bool AtomicFileWriter::WriteU32(uint32_t value)
{
    std::array<uint8_t, 4> bytes{};
    StoreU32(bytes.data(), value);
    return Write(bytes);
}

bool AtomicFileWriter::WriteF64(double value)
{
    std::array<uint8_t, 8> bytes{};
    StoreF64(bytes.data(), value);
    return Write(bytes);
}

bool AtomicFileWriter::Flush()
{
    if (failed_ || descriptor_ < 0) {
        return false;
    }
    const bool written = WriteDirect(buffer_);
    buffer_.clear();
    return written;
}

bool AtomicFileWriter::WriteDirect(std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            failed_ = true;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (!Flush() || fsync(descriptor_) != 0) {
        Discard();
        return false;
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0 || std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return false;
    }
    temporaryPath_.clear();
    return true;
}

void AtomicFileWriter::Discard()
{
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryPath_.empty()) {
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    buffer_.clear();
}

}  // namespace quadrel
