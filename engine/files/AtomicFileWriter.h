#pragma once
// Writes a file so that it appears whole or not at all. The bytes go to an
// unnamed file in the target's folder (O_TMPFILE) where the file system has
// one, else to "<path>.tmp"; every write is checked. Only Commit flushes and
// fsyncs the file, then gives it the name "<path>.tmp" (linkat, for the
// unnamed file), renames it over the path and fsyncs the folder, so a save
// that answered success survives a power loss. A process killed while
// writing or syncing leaves nothing behind with the unnamed file (only a kill
// between the naming and the rename leaves "<path>.tmp", which the next save
// clears). A writer destroyed without a
// successful Commit removes what it wrote, so a failed save leaves the old
// file byte-identical. An existing target the caller may not write (a
// read-only file) is refused, as an editor refuses it.
//
// The saved file keeps the old file's identity: a path that names a link is
// saved into the file the link points at (the link stays a link) where the
// kernel would let this process follow it: in a sticky folder anyone may
// write, only a link owned by the saver or by the folder's owner is followed,
// whatever the system's fs.protected_symlinks says; and the
// new file takes the old one's permission bits, owner and group before it
// replaces it (FileIdentity). "<path>.tmp" is only ever made afresh
// (O_EXCL | O_NOFOLLOW), so a link planted there is never followed. What
// already holds that name is cleared only when it is a stale temporary of
// this user (a regular file it owns, left by a save killed at its end), a
// link or an empty folder; anything else refuses the save and stays.
// Neither copyable nor movable: one writer, one file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/files/FileIdentity.h"

namespace quadrel {

class AtomicFileWriter {
public:
    // Where the bytes wait for Commit. Named takes "<path>.tmp" straight
    // away, as on a file system without unnamed files.
    enum class Temporary { UnnamedWherePossible, Named };

    explicit AtomicFileWriter(Temporary temporary = Temporary::UnnamedWherePossible);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the unnamed file or "<path>.tmp". 1 when it did;
    // ERR_CANNOT_OPEN_FILE (1102) for an empty path, a target this process
    // may not write, a loop of links, a folder where no file can be made, or
    // a writer that already has a file; ERR_IO (1124) for a link the kernel
    // would not follow, or when "<path>.tmp" is held by something that is
    // not cleared (see above).
    [[nodiscard]] uint32_t Open(const std::string& path);

    // Buffered writes; false once any write has failed (the failure sticks).
    [[nodiscard]] bool Write(std::span<const uint8_t> bytes);
    [[nodiscard]] bool WriteU32(uint32_t value);
    [[nodiscard]] bool WriteF64(double value);
    // Hands the buffered bytes to the file; false on a write error.
    [[nodiscard]] bool Flush();

    // Flushes the file, gives it the old file's identity, fsyncs it, names
    // it "<path>.tmp", renames it over the path and fsyncs the folder.
    // False on any failure; the temporary is then removed and the old file
    // stays (a failed folder fsync comes after the rename: the new file is in
    // place but not known to be durable).
    [[nodiscard]] bool Commit();

    // Whether the file being written has no name yet (O_TMPFILE).
    [[nodiscard]] bool IsUnnamed() const { return unnamed_; }

private:
    [[nodiscard]] bool WriteDirect(std::span<const uint8_t> bytes);
    [[nodiscard]] bool OpenUnnamed();
    [[nodiscard]] uint32_t OpenNamed();
    // Gives the unnamed file the temporary name, clearing a stale one.
    [[nodiscard]] bool NameTemporary();
    // Read and write for the saver alone while an old file's contents may
    // be private; a new file is made as any other (0666 less the umask).
    [[nodiscard]] int CreationMode() const;
    void Discard();

    Temporary temporary_;
    // The file the path names once its links are followed.
    std::string path_;
    std::string folder_;
    std::string temporaryPath_;
    // The identity of the file being replaced; empty for a new file.
    std::optional<FileIdentity> identity_;
    int descriptor_ = -1;
    // The file has no name until Commit links it.
    bool unnamed_ = false;
    // temporaryPath_ names a file this writer made.
    bool named_ = false;
    bool failed_ = false;
    std::vector<uint8_t> buffer_;
};

}  // namespace quadrel
