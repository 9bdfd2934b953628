/*
 * Holds one block of sample map entries, taken from the heap or, failing that, from anonymous
 * pages. The pointer, the count and the origin flag change together, because releasing the block
 * needs all three.
 */
#include "engine/render/SampleMapStorage.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <new>

namespace quadrel {

namespace {

size_t gHeapLimitBytes = std::numeric_limits<size_t>::max();

}  // namespace

SampleMapStorage::~SampleMapStorage()
{
    Free();
}

bool SampleMapStorage::Allocate(size_t entryCount)
{
    Free();
    // The division bounds the count so that the multiplication below cannot wrap to a small size.
    if (entryCount == 0 ||
        entryCount > std::numeric_limits<size_t>::max() / sizeof(SampleMapEntry)) {
        return false;
    }
    const size_t bytes = entryCount * sizeof(SampleMapEntry);
    if (bytes <= gHeapLimitBytes) {
        void* memory = ::operator new(bytes, std::nothrow);
        if (memory != nullptr) {
            entries_ = static_cast<SampleMapEntry*>(memory);
            entryCount_ = entryCount;
            fromPages_ = false;
            return true;
        }
    }
    // Reached when the limit forbids the heap or when operator new returned null.
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        return false;
    }
    entries_ = static_cast<SampleMapEntry*>(pages);
    entryCount_ = entryCount;
    fromPages_ = true;
    return true;
}

void SampleMapStorage::Free()
{
    if (entries_ != nullptr) {
        if (fromPages_) {
            // munmap needs the mapped length, so the count may be cleared only afterwards.
            munmap(entries_, ByteSize());
        } else {
            ::operator delete(entries_);
        }
    }
    entries_ = nullptr;
    entryCount_ = 0;
    fromPages_ = false;
}

void SampleMapStorage::SetHeapLimitForTesting(size_t bytes)
{
    gHeapLimitBytes = bytes;
}

}  // namespace quadrel
