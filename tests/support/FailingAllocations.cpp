/*
 * Replaces the global allocation operators with malloc and free behind a switch that a
 * FailingAllocations object turns on. While it is on, each allocation from any thread uses up one
 * of a shared count, and requests fail once the count is zero. Both globals serve the whole
 * process, so only one such object should live at a time: the first destroyed disarms the failure
 * for all.
 */
#include "tests/support/FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic: the engine's workers allocate beside the test's thread.
std::atomic<bool> gFailureArmed{false};
std::atomic<size_t> gAllocationsLeft{0};

// Takes one allocation from those left; false when none is left.
bool TakeAllocation()
{
    // A plain decrement at zero would wrap to a huge count. The exchange lowers only a value seen
    // to be non-zero, and on failure reloads `left` for another try.
    size_t left = gAllocationsLeft.load();
    while (left != 0) {
        if (gAllocationsLeft.compare_exchange_weak(left, left - 1)) {
            return true;
        }
    }
    return false;
}

void* Allocate(std::size_t size)
{
    if (gFailureArmed.load() && !TakeAllocation()) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, but operator new must return a usable pointer even for size 0.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t size) noexcept
{
    // An exception leaving this noexcept function would end the process, so it becomes null here.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace quadrel::test {

FailingAllocations::FailingAllocations(size_t left)
{
    // The count is set before arming; otherwise a worker could meet the armed flag with an old
    // count and fail too early.
    gAllocationsLeft.store(left);
    gFailureArmed.store(true);
}

FailingAllocations::~FailingAllocations()
{
    gFailureArmed.store(false);
}

}  // namespace quadrel::test

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}

void operator delete(void* memory) noexcept
{
    // Memory from the operators above comes from malloc, so every delete form must use free, which
    // accepts null.
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
