#pragma once
// User blocks for the tests of a stored view: doubles written at byte
// offsets, and a usable stored view record.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quadrel::testing {

void PutBlockDouble(std::span<uint8_t> block, size_t offset, double value);

// A usable record of `marker` with the zoom: identity transforms, the unit
// quaternion and orientation frames along the axes.
void PutStoredView(std::span<uint8_t> user, double marker, double zoomPercent);

}  // namespace quadrel::testing
