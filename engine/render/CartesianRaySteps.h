#pragma once
// The ray steps of the Cartesian ray casters, shared by the grey and the
// two-channel loops: the clip of a ray to the run of steps whose inside test
// holds, the fixed-point position of one step (x1024) with its voxel base and
// trilinear sample on either sample path, and the ray of one pixel.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/CartesianRayCaster.h"
#include "engine/render/NumericsToolkit.h"

namespace quadrel::cartesian_steps {

inline int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t quotient = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) {
        --quotient;
    }
    return quotient;
}

inline int64_t CeilDiv(int64_t a, int64_t b)
{
    return -FloorDiv(-a, b);
}

// Whether one of the eight voxels of the cell at `at` is 0.
inline bool CellHasZero(const uint8_t* at, ptrdiff_t nx, ptrdiff_t sliceSize)
{
    return at[0] == 0 || at[1] == 0 || at[nx] == 0 || at[nx + 1] == 0 || at[sliceSize] == 0 ||
           at[sliceSize + 1] == 0 || at[sliceSize + nx] == 0 || at[sliceSize + nx + 1] == 0;
}

// The steps j (k = z0 + j) of one ray that lie inside the volume. A linear
// position start + delta x j is inside on one contiguous run of steps, so the
// ray is clipped once instead of testing every step; the run is exactly the set
// of steps whose inside test holds.
struct StepRange {
    int64_t first;
    int64_t last;

    [[nodiscard]] bool Empty() const { return first > last; }

    // Keeps the steps with 0 <= (start + delta j) >> 10 < size - 1.
    void Clip(int64_t start, int64_t delta, int64_t size)
    {
        const int64_t limit = (size - 1) * 1024;
        if (limit <= 0) {
            first = 1;
            last = 0;
            return;
        }
        const int64_t top = limit - 1;
        if (delta == 0) {
            if (start < 0 || start > top) {
                first = 1;
                last = 0;
            }
            return;
        }
        if (delta > 0) {
            first = std::max(first, CeilDiv(-start, delta));
            last = std::min(last, FloorDiv(top - start, delta));
        } else {
            first = std::max(first, CeilDiv(top - start, delta));
            last = std::min(last, FloorDiv(-start, delta));
        }
    }
};

// The position of one step, x1024, and the voxel it samples.
struct StepPosition {
    int32_t x;
    int32_t y;
    int32_t z;

    [[nodiscard]] ptrdiff_t Base(const CartesianRayCastInputs& in) const
    {
        return static_cast<ptrdiff_t>(x >> 10) +
               static_cast<ptrdiff_t>(y >> 10) * static_cast<ptrdiff_t>(in.nx) +
               static_cast<ptrdiff_t>(z >> 10) * static_cast<ptrdiff_t>(in.sliceSize);
    }

    // K2 with the fetch of the path: y first, then x, then z.
    template <bool kLanes>
    [[nodiscard]] int32_t Sample(const uint8_t* volume, ptrdiff_t base,
                                 const CartesianRayCastInputs& in) const
    {
#if defined(__SSE2__)
        if constexpr (kLanes) {
            return TrilinearFetch4Lanes(volume + base, in.nx, in.sliceSize, (y >> 6) & 15,
                                        (x >> 6) & 15, (z >> 6) & 15);
        }
#endif
        return TrilinearFetch4(volume + base, in.nx, 1, in.sliceSize, (y >> 6) & 15, (x >> 6) & 15,
                               (z >> 6) & 15);
    }

    // K2 of two volumes at this step (one base, one set of weights).
    template <bool kLanes>
    void SamplePair(const uint8_t* first, const uint8_t* second, ptrdiff_t base,
                    const CartesianRayCastInputs& in, int32_t& firstSample,
                    int32_t& secondSample) const
    {
#if defined(__SSE2__)
        if constexpr (kLanes) {
            TrilinearFetch4LanesPair(first + base, second + base, in.nx, in.sliceSize,
                                     (y >> 6) & 15, (x >> 6) & 15, (z >> 6) & 15, firstSample,
                                     secondSample);
            return;
        }
#endif
        firstSample = Sample<false>(first, base, in);
        secondSample = Sample<false>(second, base, in);
    }

    void Advance(const std::array<int32_t, 12>& m, int32_t steps)
    {
        x += m[2] * steps;
        y += m[6] * steps;
        z += m[10] * steps;
    }
};

// The ray of pixel (c, r) at step j of the box.
struct RayLine {
    int64_t x;
    int64_t y;
    int64_t z;

    RayLine(const CartesianRayCastInputs& in, int32_t c, int32_t r)
    {
        const auto& m = in.m;
        const int64_t k = in.box.z0;
        x = int64_t{m[0]} * c + int64_t{m[1]} * r + int64_t{m[2]} * k + m[3];
        y = int64_t{m[4]} * c + int64_t{m[5]} * r + int64_t{m[6]} * k + m[7];
        z = int64_t{m[8]} * c + int64_t{m[9]} * r + int64_t{m[10]} * k + m[11];
    }

    [[nodiscard]] StepPosition At(const std::array<int32_t, 12>& m, int64_t j) const
    {
        return {static_cast<int32_t>(x + m[2] * j), static_cast<int32_t>(y + m[6] * j),
                static_cast<int32_t>(z + m[10] * j)};
    }
};

}  // namespace quadrel::cartesian_steps
