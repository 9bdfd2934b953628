#include "engine/files/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quadrel {

namespace {

// The permission bits with the special bits (set-user, set-group, sticky).
constexpr mode_t kAllModeBits = 07777;
// "Leave as it is" for fchown.
constexpr uid_t kSameOwner = static_cast<uid_t>(-1);

}  // namespace

FileIdentity::FileIdentity(mode_t mode, uid_t owner, gid_t group)
    : mode_(mode), owner_(owner), group_(group)
{
}

std::optional<FileIdentity> FileIdentity::Of(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity(status.st_mode & kAllModeBits, status.st_uid, status.st_gid);
}

bool FileIdentity::ApplyTo(int descriptor) const
{
    // Owner and group first: a change of owner clears the set-user and
    // set-group bits, which the mode below then restores where they apply.
    if (fchown(descriptor, owner_, group_) != 0) {
        static_cast<void>(fchown(descriptor, kSameOwner, group_));
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return false;
    }
    mode_t mode = mode_;
    if (status.st_uid != owner_) {
        mode &= ~static_cast<mode_t>(S_ISUID);
    }
    if (status.st_gid != group_) {
        mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
        mode |= (mode & S_IRWXO) << 3;
    }
    return fchmod(descriptor, mode) == 0;
}

}  // namespace quadrel
