#pragma once
// The tables the renderers index, built here a second time straight from their
// formulas, so that a fault in the engine's own builders shows up in every
// comparison against a reference: the contrast curves, the depth attenuation
// ramp, the grey and colour opacity ramps, the line and frame lookups of an
// acquisition grid and the preview fill. Plain loops, no shared code.

#include <array>
#include <cstdint>
#include <vector>

namespace quadrel::reference {

using ByteCurve = std::array<uint8_t, 256>;
using OpacityRamp = std::array<int32_t, 256>;

// Entries of a line or frame lookup: one per 16-bit index.
inline constexpr int32_t kLookupEntries = 65536;

// trunc(value) as a 32-bit integer; `fallback` when value is not finite or lies
// outside the 32-bit range.
[[nodiscard]] int32_t TruncOr(double value, int32_t fallback);

// Two power segments meeting at the knee (kneeX, kneeY) in percent, with the
// gamma g: out[0] = 0, out[255] = 255.
[[nodiscard]] ByteCurve GammaCurve(double g, double kneeX, double kneeY);

// n entries trunc(exp(-1.5 i / (n - 1)) x M + 1.5), M = 127 (half) or 254; one
// entry of the i = 0 value for n = 1; empty for n < 1.
[[nodiscard]] std::vector<int32_t> DepthAttenuation(int32_t n, bool half);

// The grey opacity ramp of the value window low..high climbing by factor / 255
// per entry from 1/255, zero below the window and flat (at least 102) above it.
[[nodiscard]] OpacityRamp GrayRamp(int32_t low, int32_t high, double factor);

// The colour opacity ramp from `start` up to the colour range end (at least
// start + 1), climbing by slope / 255 per entry from 1/255.
[[nodiscard]] OpacityRamp ColorRamp(int32_t start, double slope, int32_t end);

// The same ramp for signed colour (128 neutral), mirrored about the middle of
// the table, climbing by 2 slope / 127 per step from 1/127.
[[nodiscard]] OpacityRamp SignedColorRamp(int32_t start, double slope, int32_t end);

// Line lookup of a fan (geometries 1, 2, 4): entry k holds the 12.4 line position
// of the direction atan(k as signed 16-bit / 1024) + pi/2 among the line angles;
// (lines + 1) x 16 outside the fan.
[[nodiscard]] std::vector<uint16_t> LineLookupBySlope(const std::vector<double>& lineAngles);

// Line lookup of lateral positions (geometries 0, 3): entry k holds the 12.4 line
// position about k / 32 units from the smaller end of the line positions.
[[nodiscard]] std::vector<uint16_t> LineLookupByPosition(const std::vector<double>& linePositions,
                                                         int32_t largestExtent);

// Frame lookup (geometries 0, 1, 4): entry k holds the 12.4 frame position of the
// angle atan(k as signed 16-bit / 1024) counted from the middle frame.
[[nodiscard]] std::vector<uint16_t> FrameLookupBySlope(const std::vector<double>& frameAngles);

// The preview fill of one width x height image rendered on rows 0, 2, 4, ...
// and on even columns: odd columns take the mean of their neighbours, odd rows
// the mean of the rows above and below, the last column and the last row `empty`.
void FillFromTop(uint8_t* image, int32_t width, int32_t height, uint8_t empty);

// The preview fill of a two-channel pass (primary, companion, colour primary,
// colour companion): modes 20-22 (not fourImages) the first pair, empty 128 for
// the signed family; modes 25-29 grey-and-colour the colour pair, then the first
// pair; signed the first pair, then the colour pair with empty 128.
void FillTwoChannelPreview(const std::array<uint8_t*, 4>& images, int32_t width, int32_t height,
                           bool fourImages, bool signedFamily);

}  // namespace quadrel::reference
