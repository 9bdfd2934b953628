#pragma once
// Where a fixed-point position samples a byte volume on a Cartesian grid: the
// inside test and the trilinear sample site that every Cartesian section plane
// and box walk shares with the ray casters. Positions are voxel coordinates x1024
// (1024 = one voxel); x = X >> 10 (arithmetic) and so on. A position is inside
// when 0 <= x < nx - 1, 0 <= y < ny - 1 and 0 <= z < nz - 1, so all eight voxels
// of its cell exist. Its site is the base voxel x + y nx + z S and the 4-bit
// weights (X >> 6) & 15, ... (bits 6 to 9 of each coordinate).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/NumericsToolkit.h"

namespace quadrel {

// The grid of a Cartesian byte volume: nx voxels per row (the fastest axis), ny
// rows per slice, nz slices of sliceSize voxels each (at least nx x ny).
struct CartesianGrid {
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
};

// The cell of an inside position: its base voxel and 4-bit weights.
struct CartesianSite {
    ptrdiff_t base = 0;
    int32_t wx = 0;
    int32_t wy = 0;
    int32_t wz = 0;
};

class CartesianSiteFinder {
public:
    explicit CartesianSiteFinder(const CartesianGrid& grid)
        : grid_(grid), limitX_(Limit(grid.nx)), limitY_(Limit(grid.ny)), limitZ_(Limit(grid.nz))
    {
    }

    [[nodiscard]] const CartesianGrid& Grid() const { return grid_; }

    // Whether a coordinate (x1024) on `axis` (0 x, 1 y, 2 z) lies inside, as Find
    // tests it.
    [[nodiscard]] bool InsideOn(size_t axis, int32_t coordinate) const
    {
        const uint32_t limits[3] = {limitX_, limitY_, limitZ_};
        return static_cast<uint32_t>(coordinate) < limits[axis];
    }

    // Voxels from one cell to the next along `axis`.
    [[nodiscard]] ptrdiff_t Stride(size_t axis) const
    {
        return axis == 0 ? 1 : axis == 1 ? ptrdiff_t{grid_.nx} : ptrdiff_t{grid_.sliceSize};
    }

    // True, with the site, when the position (x1024) is inside.
    [[nodiscard]] bool Find(int32_t x, int32_t y, int32_t z, CartesianSite& site) const
    {
        // A negative coordinate becomes at least 2^31 and so fails its limit.
        if (static_cast<uint32_t>(x) >= limitX_ || static_cast<uint32_t>(y) >= limitY_ ||
            static_cast<uint32_t>(z) >= limitZ_) {
            return false;
        }
        site.base = static_cast<ptrdiff_t>(x >> 10) +
                    static_cast<ptrdiff_t>(y >> 10) * static_cast<ptrdiff_t>(grid_.nx) +
                    static_cast<ptrdiff_t>(z >> 10) * static_cast<ptrdiff_t>(grid_.sliceSize);
        site.wx = (x >> 6) & 15;
        site.wy = (y >> 6) & 15;
        site.wz = (z >> 6) & 15;
        return true;
    }

    // Walks `count` positions from (x, y, z), moving by `step` (x1024) each time:
    // sampler.Inside(index, site) for an inside position, sampler.Outside(index)
    // for any other, index counting up from `index`.
    template <typename Sampler>
    void Walk(const Sampler& sampler, int32_t x, int32_t y, int32_t z,
              const std::array<int32_t, 3>& step, int32_t count, size_t index) const
    {
        for (int32_t i = 0; i < count; ++i, ++index) {
            CartesianSite site;
            if (Find(x, y, z, site)) {
                sampler.Inside(index, site);
            } else {
                sampler.Outside(index);
            }
            x += step[0];
            y += step[1];
            z += step[2];
        }
    }

    // The trilinear sample (0..255) of `volume` at an inside site: along y, then x,
    // then z, as TrilinearFetch4 fixes it. Volumes sampled at one position share
    // its site.
    [[nodiscard]] int32_t Sample(const uint8_t* volume, const CartesianSite& site) const
    {
        return TrilinearFetch4(volume + site.base, grid_.nx, 1, grid_.sliceSize, site.wy, site.wx,
                               site.wz);
    }

private:
    // (n - 1) x 1024, the first coordinate past the last inside cell, held in
    // 0..2^31 so that the unsigned test above also refuses negative coordinates.
    static uint32_t Limit(int32_t n)
    {
        const int64_t limit = (int64_t{n} - 1) * 1024;
        return static_cast<uint32_t>(std::clamp<int64_t>(limit, 0, int64_t{1} << 31));
    }

    CartesianGrid grid_;
    uint32_t limitX_;
    uint32_t limitY_;
    uint32_t limitZ_;
};

}  // namespace quadrel
