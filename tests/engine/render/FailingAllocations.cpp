/*
 * Replaces the global operator new and delete of the binary with versions over malloc and free.
 * Both forms of new go through Allocate, which counts down while a FailingAllocations object is
 * alive and throws at zero. The counter is plain shared state, so guards do not nest: the inner
 * destructor disarms the outer one too.
 */
#include "tests/engine/render/FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

bool gFailureArmed = false;
size_t gAllocationsLeft = 0;

void* Allocate(std::size_t size)
{
    if (gFailureArmed) {
        if (gAllocationsLeft == 0) {
            throw std::bad_alloc();
        }
        --gAllocationsLeft;
    }
    // malloc(0) may return null, which would look like exhaustion.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace quadrel::render_test {

FailingAllocations::FailingAllocations(size_t left)
{
    gAllocationsLeft = left;
    gFailureArmed = true;
}

FailingAllocations::~FailingAllocations()
{
    gFailureArmed = false;
}

}  // namespace quadrel::render_test

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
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
