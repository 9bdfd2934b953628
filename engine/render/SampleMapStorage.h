#pragma once
// Owns the volume sample map's entries. The map can be large (one entry per
// voxel of the render box), so when the heap refuses it the entries come from
// anonymous page mappings instead; the storage remembers which allocator it used
// and the byte size, and gives the memory back the same way. Not copyable.

#include <cstddef>
#include <cstdint>

#include "engine/render/SampleMapEntry.h"

namespace quadrel {

class SampleMapStorage {
public:
    SampleMapStorage() = default;
    ~SampleMapStorage();
    SampleMapStorage(const SampleMapStorage&) = delete;
    SampleMapStorage& operator=(const SampleMapStorage&) = delete;

    // Frees what is held, then allocates entryCount entries (contents undefined):
    // from the heap, or from the page allocator when the heap refuses. False, with
    // nothing held, when both refuse or entryCount is 0.
    [[nodiscard]] bool Allocate(size_t entryCount);
    // Gives the entries back to the allocator they came from.
    void Free();

    [[nodiscard]] SampleMapEntry* Entries() { return entries_; }
    [[nodiscard]] const SampleMapEntry* Entries() const { return entries_; }
    [[nodiscard]] size_t EntryCount() const { return entryCount_; }
    // True when the entries are page mappings rather than heap memory.
    [[nodiscard]] bool FromPages() const { return fromPages_; }
    [[nodiscard]] size_t ByteSize() const { return entryCount_ * sizeof(SampleMapEntry); }

    // Test hook: heap requests above this many bytes are refused, so that the page
    // fallback runs. SIZE_MAX (the default) lets the heap decide alone.
    static void SetHeapLimitForTesting(size_t bytes);

private:
    SampleMapEntry* entries_ = nullptr;
    size_t entryCount_ = 0;
    bool fromPages_ = false;
};

}  // namespace quadrel
