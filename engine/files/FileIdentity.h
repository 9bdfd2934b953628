#pragma once
// Who may read and write a file: its permission bits, owner and group. A save
// that writes a new file and renames it over the old one hands the old
// file's identity to the new one first, so a private volume stays private
// and another user's file stays theirs. Owner and group are set where this
// process may set them (the superuser: both; any other user: a group it
// belongs to); where the group cannot be kept, the group's permission bits
// become the other users' bits, so nobody gains access the old file did not
// give.

#include <sys/types.h>

#include <optional>
#include <string>

namespace quadrel {

class FileIdentity {
public:
    // The identity of the regular file at `path` (a link is not followed);
    // empty when no regular file is there.
    [[nodiscard]] static std::optional<FileIdentity> Of(const std::string& path);

    // Gives the open file this identity, as far as this process may. False
    // when its permission bits cannot be set.
    [[nodiscard]] bool ApplyTo(int descriptor) const;

private:
    FileIdentity(mode_t mode, uid_t owner, gid_t group);

    mode_t mode_;
    uid_t owner_;
    gid_t group_;
};

}  // namespace quadrel
