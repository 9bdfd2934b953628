#pragma once
// Index and plane helpers of the automatic contour search: reflection of an
// index into 0..n-1 and the combination of two float planes into a mask.

#include <cstdint>
#include <span>

namespace quadrel {

// Reflection about the end samples, which are not repeated (-1 -> 1, n -> n - 2), applied
// until the index lies in 0..n-1; n = 1 gives 0. Throws qexInvalidArgument for n below 1.
[[nodiscard]] int32_t MirrorIndexEven(int64_t index, int32_t count);
// Reflection that repeats the upper end sample but not the lower (-1 -> 1, n -> n - 1),
// applied until the index lies in 0..n-1. Throws qexInvalidArgument for n below 1.
[[nodiscard]] int32_t MirrorIndexOdd(int64_t index, int32_t count);

// out = 255 where both a and b are non-zero numbers, 0 where either is 0 or not a number,
// over the first height x width values (all three spans must hold them; throws
// qexInvalidArgument otherwise).
void CombineMasks(std::span<const float> a, std::span<const float> b, std::span<float> out,
                  int32_t height, int32_t width);

// Copies width x height floats (throws qexInvalidArgument when a span is shorter).
void CopyFloatPlane(std::span<const float> source, std::span<float> destination, int32_t width,
                    int32_t height);

}  // namespace quadrel
