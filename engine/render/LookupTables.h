#pragma once
// Free table builders of the renderer framework: the depth attenuation ramp,
// the split of signed colour bytes, and the angle lookups that turn a direction
// (or a position) into a fractional 1-based table index in 12.4 fixed point.
// Each table is built once per renderer or per pass; the loops only index them.

#include <cstddef>
#include <cstdint>

namespace quadrel {

// Entries in an angle lookup and in the index tables built on it.
inline constexpr size_t kAngleLookupEntries = 65536;

// out[i] = trunc(exp(-1.5 i / (n - 1)) x M + 1.5) for i = 0 .. n - 1, with M = 127
// when half is non-zero, else 254: from 255 (128) down to 58 (29). n = 1 gives the
// single i = 0 entry; n < 1 leaves out untouched. Returns 1.
[[nodiscard]] uint32_t BuildDepthAttenuationTable(int32_t* out, int32_t n, uint8_t half);

// Signed colour bytes (128 neutral): positive[k] = 127 - k for k <= 127, else 0;
// negative[k] = k - 128 for k >= 128, else 0. Returns 1.
[[nodiscard]] uint32_t BuildSignedSplitTables(int32_t* positive, int32_t* negative);

// For each of the 65536 steps of the full circle (phi from 0 by additions of
// 2 pi / 65536), the fractional 1-based position of phi in the monotone table
// angles[0 .. n-1] shifted by offset, in 12.4 fixed point: the first entry is
// 16 x kLookupIndexBase, a direction outside the table (n + kLookupIndexBase) x 16.
// Ascending tables are walked from the front, descending or flat ones from the
// back. n < 1 leaves out untouched; n = 1 has no segment and marks everything
// outside.
void BuildAngleLookup(const double* angles, uint16_t* out, int32_t n, double offset);

// The same walk over a linear abscissa: the table values are positions[i] - start
// and the abscissa grows by step per entry instead of by 2 pi / 65536.
void BuildAngleLookupClamped(const double* positions, uint16_t* out, int32_t n, double step,
                             double start);

}  // namespace quadrel
