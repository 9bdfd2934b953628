#pragma once
// The input volumes a cut writes into, with their grid, and the one cell erase
// every data code shares. A position (x1024) is inside when 0 <= x >> 10 < nx - 1
// (y, z likewise); its cell is the eight voxels b, b + 1, b + nx, b + nx + 1 and
// the same one slice on (b = (x >> 10) + (y >> 10) nx + (z >> 10) sliceSize). An
// erased voxel reads 0 in the grey and extra volumes; with a colour volume (data
// code 51) 0 there too; with a signed colour volume (data code 52) the neutral
// 128 there (the gate volume is not touched). Voxels other than b at or past
// voxelCount are left alone.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quadrel {

struct CutVolumes {
    uint8_t* grey = nullptr;
    // The extra volume, or the grey volume when there is none.
    uint8_t* extra = nullptr;
    // Data code 51: the colour volume; else null.
    uint8_t* color = nullptr;
    // Data code 52: the signed colour volume; else null.
    uint8_t* signedColor = nullptr;
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    // Voxels per slice, at least nx x ny.
    int32_t sliceSize = 0;
    int64_t voxelCount = 0;

    [[nodiscard]] bool Inside(int64_t x, int64_t y, int64_t z) const
    {
        return x >= 0 && (x >> 10) < nx - 1 && y >= 0 && (y >> 10) < ny - 1 && z >= 0 &&
               (z >> 10) < nz - 1;
    }

    // Erases the cell of an inside position.
    void EraseCell(int64_t x, int64_t y, int64_t z) const
    {
        const int64_t b = (x >> 10) + (y >> 10) * nx + (z >> 10) * int64_t{sliceSize};
        const int64_t s = sliceSize;
        EraseVoxel(b);
        for (const int64_t offset : {s, int64_t{1}, s + 1, int64_t{nx}, nx + s, int64_t{nx} + 1,
                                     nx + s + 1}) {
            if (b + offset < voxelCount) {
                EraseVoxel(b + offset);
            }
        }
    }

private:
    void EraseVoxel(int64_t index) const
    {
        const auto at = static_cast<size_t>(index);
        grey[at] = 0;
        extra[at] = 0;
        if (color != nullptr) {
            color[at] = 0;
        }
        if (signedColor != nullptr) {
            signedColor[at] = 128;
        }
    }
};

}  // namespace quadrel
