#pragma once
// Running out of memory on purpose: a test binary that links
// quadrel_failing_allocations has its global operator new (throwing and
// nothrow forms) replaced by one that can be told to fail after a number of
// allocations. Link it into its own binary only: the replacement is global.

#include <cstddef>

namespace quadrel::test {

// Arms the failure for the lifetime of the object: the allocation after `left`
// successful ones fails (std::bad_alloc, or null from the nothrow forms), and
// so does every one after it.
class FailingAllocations {
public:
    explicit FailingAllocations(size_t left);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace quadrel::test
