#pragma once
// One channel of the volume being cut: the caller's source (borrowed, never
// written), the working copy the renderer cuts and the backup that keeps the
// state before the last cut (both owned). The copies only grow: the bytes in
// use are those of the last Attach, and a smaller attach keeps the larger buffers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

// Which copy of every channel is shown to the renderer.
enum class CutShown : uint8_t {
    Working,
    Backup,
    Source,
};

class CutChannel {
public:
    // Grows both copies to at least byteSize bytes. False when memory runs out;
    // the bytes in use are unchanged either way.
    [[nodiscard]] bool Reserve(size_t byteSize);
    // Borrows source (at least byteSize bytes; Reserve first) and copies its first
    // byteSize bytes into the working copy and the backup.
    void Attach(std::span<const uint8_t> source, size_t byteSize);
    void CopyBackupToWorking();
    void CopySourceToWorking();
    void CopyWorkingToBackup();
    // The first byte of the shown copy; null when nothing is attached.
    [[nodiscard]] const uint8_t* Shown(CutShown shown) const;
    // As Shown for the owned copies; null for the source, which is the caller's.
    [[nodiscard]] uint8_t* WritableShown(CutShown shown);
    // Frees both copies and forgets the source.
    void Release();

private:
    std::span<const uint8_t> source_;
    std::vector<uint8_t> working_;
    std::vector<uint8_t> backup_;
    size_t bytes_ = 0;
};

}  // namespace quadrel
