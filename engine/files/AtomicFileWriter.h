#pragma once
// Writes a file so that it appears whole or not at all. The bytes go to an
// unnamed file in the target's folder (O_TMPFILE) where the file system has
// one, else to "<path>.tmp"; every write is checked. Only Commit flushes and
// fsyncs the file, gives it the name "<path>.tmp" (linkat, for the unnamed
// file), renames it over the path and fsyncs the folder, so a save that
// answered success survives a power loss. A process killed while writing
// leaves nothing behind with the unnamed file; a "<path>.tmp" left by an
// earlier save killed at its end is removed by the next save of the path. A
// writer destroyed without a successful Commit removes what it wrote, so a
// failed save leaves the old file byte-identical. An existing target the
// caller may not write (a read-only file) is refused, as an editor refuses
// it. Neither copyable nor movable: one writer, one file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quadrel {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the unnamed file, or (or empties) "<path>.tmp". False when it
    // cannot, when the path names a file this process may not write, or when
    // this writer already has a file.
    [[nodiscard]] bool Open(const std::string& path);

    // Buffered writes; false once any write has failed (the failure sticks).
    [[nodiscard]] bool Write(std::span<const uint8_t> bytes);
    [[nodiscard]] bool WriteU32(uint32_t value);
    [[nodiscard]] bool WriteF64(double value);
    // Hands the buffered bytes to the file; false on a write error.
    [[nodiscard]] bool Flush();

    // Flushes and fsyncs the file, names it "<path>.tmp", renames it over
    // the path and fsyncs the folder. False on any failure; the temporary is
    // then removed and the old file stays (a failed folder fsync comes after
    // the rename: the new file is in place but not known to be durable).
    [[nodiscard]] bool Commit();

    // Whether the file being written has no name yet (O_TMPFILE).
    [[nodiscard]] bool IsUnnamed() const { return unnamed_; }

private:
    [[nodiscard]] bool WriteDirect(std::span<const uint8_t> bytes);
    [[nodiscard]] bool OpenUnnamed();
    [[nodiscard]] bool OpenNamed();
    // Gives the unnamed file the temporary name; a stale file of that name
    // is replaced.
    [[nodiscard]] bool NameTemporary();
    void Discard();

    std::string path_;
    std::string folder_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    // The file has no name until Commit links it.
    bool unnamed_ = false;
    // temporaryPath_ names a file this writer made.
    bool named_ = false;
    bool failed_ = false;
    std::vector<uint8_t> buffer_;
};

}  // namespace quadrel
