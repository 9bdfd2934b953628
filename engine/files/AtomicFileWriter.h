#pragma once
// Writes a file so that it appears whole or not at all: the bytes go to
// "<path>.tmp", every write is checked, and only Commit flushes, fsyncs and
// renames the finished file over the path. A writer destroyed without a
// successful Commit removes its .tmp, so a failed save leaves the old file
// byte-identical and no stray file behind. Neither copyable nor movable: one
// writer, one file.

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

    // Creates (or empties) "<path>.tmp". False when it cannot, or when this
    // writer already has a file.
    [[nodiscard]] bool Open(const std::string& path);

    // Buffered writes; false once any write has failed (the failure sticks).
    [[nodiscard]] bool Write(std::span<const uint8_t> bytes);
    [[nodiscard]] bool WriteU32(uint32_t value);
    [[nodiscard]] bool WriteF64(double value);
    // Hands the buffered bytes to the file; false on a write error.
    [[nodiscard]] bool Flush();

    // Flushes, fsyncs, closes and renames the .tmp over the path. False on
    // any failure; the .tmp is then removed and the old file stays.
    [[nodiscard]] bool Commit();

private:
    [[nodiscard]] bool WriteDirect(std::span<const uint8_t> bytes);
    void Discard();

    std::string path_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    bool failed_ = false;
    std::vector<uint8_t> buffer_;
};

}  // namespace quadrel
