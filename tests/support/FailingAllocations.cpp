#include "tests/support/FailingAllocations.h"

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
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t size) noexcept
{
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
    gAllocationsLeft = left;
    gFailureArmed = true;
}

FailingAllocations::~FailingAllocations()
{
    gFailureArmed = false;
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

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
