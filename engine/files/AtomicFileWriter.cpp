#include "engine/files/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/maths/ByteOrder.h"

namespace quadrel {

namespace {

// Small fields collect here; payloads at least this large go straight to
// the file.
constexpr size_t BufferBytes = size_t{1} << 20;
// The process's open files, one link each.
constexpr const char* kOwnDescriptors = "/proc/self/fd";

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An existing target this process may not write (a read-only file) is not
// replaced behind its owner's back; a missing one may be created.
bool MayReplace(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    return access(path.c_str(), W_OK) == 0;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Open(const std::string& path)
{
    if (descriptor_ >= 0 || path.empty() || !MayReplace(path)) {
        return false;
    }
    path_ = path;
    folder_ = FolderOf(path);
    temporaryPath_ = path + ".tmp";
    if (!OpenUnnamed() && !OpenNamed()) {
        path_.clear();
        folder_.clear();
        temporaryPath_.clear();
        return false;
    }
    failed_ = false;
    buffer_.clear();
    buffer_.reserve(BufferBytes);
    return true;
}

bool AtomicFileWriter::OpenUnnamed()
{
    // Commit names the file through its /proc/self/fd link.
    if (access(kOwnDescriptors, F_OK) != 0) {
        return false;
    }
    descriptor_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = descriptor_ >= 0;
    return unnamed_;
}

bool AtomicFileWriter::OpenNamed()
{
    // Empties a stale temporary of an earlier save, if there is one.
    descriptor_ = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    named_ = descriptor_ >= 0;
    return named_;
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

bool AtomicFileWriter::NameTemporary()
{
    const std::string self = std::string(kOwnDescriptors) + "/" + std::to_string(descriptor_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporaryPath_.c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
            named_ = true;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
        // A temporary left by an earlier save that was killed at its end.
        unlink(temporaryPath_.c_str());
    }
    return false;
}

bool AtomicFileWriter::Commit()
{
    if (!Flush() || fsync(descriptor_) != 0 || (unnamed_ && !NameTemporary())) {
        Discard();
        return false;
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0 || std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        Discard();
        return false;
    }
    named_ = false;
    unnamed_ = false;
    // The rename is durable once the folder is.
    const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool durable = folder >= 0 && fsync(folder) == 0;
    if (folder >= 0) {
        close(folder);
    }
    return durable;
}

void AtomicFileWriter::Discard()
{
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    if (named_) {
        unlink(temporaryPath_.c_str());
        named_ = false;
    }
    unnamed_ = false;
    buffer_.clear();
}

}  // namespace quadrel
