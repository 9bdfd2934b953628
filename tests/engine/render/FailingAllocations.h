#pragma once
// Running out of memory on purpose: a test binary that links
// FailingAllocations.cpp has its global operator new replaced by one that can be
// told to fail after a number of allocations.

#include <cstddef>

namespace quadrel::render_test {

// Arms the failure for the lifetime of the object: the allocation after `left`
// successful ones throws std::bad_alloc, and so does every one after it.
class FailingAllocations {
public:
    explicit FailingAllocations(size_t left);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace quadrel::render_test
