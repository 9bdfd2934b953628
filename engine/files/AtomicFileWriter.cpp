#include "engine/files/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "engine/maths/ByteOrder.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// Small fields collect here; payloads at least this large go straight to
// the file.
constexpr size_t BufferBytes = size_t{1} << 20;
// The process's open files, one link each.
constexpr const char* kOwnDescriptors = "/proc/self/fd";
// Links followed from a path before it counts as a loop (the kernel's own
// limit for a whole path).
constexpr int kMaxLinkHops = 40;
// A private file while an old file's contents may be private; any new file.
constexpr int kPrivateMode = 0600;
constexpr int kNewFileMode = 0666;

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

// Whether the kernel's rule for links in shared folders lets this process
// follow `link` (fs.protected_symlinks): in a sticky folder anyone may write,
// only a link of the follower or of the folder's owner is followed. Applied
// here whatever the system's setting, since the save resolves links itself
// and the kernel is never asked.
bool MayFollow(const std::string& link, const struct stat& linkStatus)
{
    struct stat folder {};
    if (stat(FolderOf(link).c_str(), &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || linkStatus.st_uid == geteuid() || linkStatus.st_uid == folder.st_uid;
}

// Follows every link in the last part of `path` (a relative link counts from
// the link's own folder), as an editor saves through a link; leaves the path
// itself when it names no link, or nothing yet. ERR_CANNOT_OPEN_FILE for a
// loop of links or a link that cannot be read, ERR_IO for a link the kernel
// would not follow (MayFollow).
uint32_t FollowLinks(std::string& path)
{
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return ERR_OK;
        }
        if (!MayFollow(path, status)) {
            return ERR_IO;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
            return ERR_CANNOT_OPEN_FILE;
        }
        const std::string next(target.data(), static_cast<size_t>(length));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return ERR_CANNOT_OPEN_FILE;
}

// Frees the temporary's name for this save. A stale temporary of this user
// (a regular file it owns), a link (anyone may plant one in a shared folder)
// and an empty folder go; unlink and rmdir never follow a link, so what a
// link points at is never touched. Anything else stays: false.
bool ClearStaleTemporary(const std::string& temporaryPath)
{
    struct stat status {};
    if (lstat(temporaryPath.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    if (S_ISDIR(status.st_mode)) {
        return rmdir(temporaryPath.c_str()) == 0;
    }
    const bool staleOfOurs = S_ISREG(status.st_mode) && status.st_uid == geteuid();
    if (!staleOfOurs && !S_ISLNK(status.st_mode)) {
        return false;
    }
    return unlink(temporaryPath.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(Temporary temporary) : temporary_(temporary) {}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

uint32_t AtomicFileWriter::Open(const std::string& path)
{
    if (descriptor_ >= 0 || path.empty()) {
        return ERR_CANNOT_OPEN_FILE;
    }
    std::string target = path;
    const uint32_t followed = FollowLinks(target);
    if (followed != ERR_OK) {
        return followed;
    }
    if (!MayReplace(target)) {
        return ERR_CANNOT_OPEN_FILE;
    }
    path_ = target;
    folder_ = FolderOf(path_);
    temporaryPath_ = path_ + ".tmp";
    identity_ = FileIdentity::Of(path_);
    const bool unnamed = temporary_ == Temporary::UnnamedWherePossible && OpenUnnamed();
    const uint32_t status = unnamed ? ERR_OK : OpenNamed();
    if (status != ERR_OK) {
        path_.clear();
        folder_.clear();
        temporaryPath_.clear();
        identity_.reset();
        return status;
    }
    failed_ = false;
    buffer_.clear();
    buffer_.reserve(BufferBytes);
    return ERR_OK;
}

bool AtomicFileWriter::OpenUnnamed()
{
    // Commit names the file through its /proc/self/fd link.
    if (access(kOwnDescriptors, F_OK) != 0) {
        return false;
    }
    descriptor_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, CreationMode());
    unnamed_ = descriptor_ >= 0;
    return unnamed_;
}

uint32_t AtomicFileWriter::OpenNamed()
{
    // Made afresh, never opened through a link planted at the name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        descriptor_ = open(temporaryPath_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, CreationMode());
        if (descriptor_ >= 0) {
            named_ = true;
            return ERR_OK;
        }
        if (errno != EEXIST) {
            return ERR_CANNOT_OPEN_FILE;
        }
        if (!ClearStaleTemporary(temporaryPath_)) {
            return ERR_IO;
        }
    }
    return ERR_IO;
}

int AtomicFileWriter::CreationMode() const
{
    return identity_ ? kPrivateMode : kNewFileMode;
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
        if (errno != EEXIST || !ClearStaleTemporary(temporaryPath_)) {
            return false;
        }
    }
    return false;
}

bool AtomicFileWriter::Commit()
{
    // The unnamed file takes its name only once its bytes are on disk, so a
    // save killed before then leaves nothing behind.
    if (!Flush() || (identity_ && !identity_->ApplyTo(descriptor_)) || fsync(descriptor_) != 0 ||
        (unnamed_ && !NameTemporary())) {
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
