/*
 * Builds a box of bytes that depend on one chosen coordinate, then returns the shared phantom
 * writer's result for it.
 */
#include "tests/virtualscan/integration/RampPhantom.h"

#include <vector>

#include "tests/virtualscan/integration/PhantomVolume.h"

namespace sweepcast::test {

uint32_t RampPhantom::Write(const std::string& path) const
{
    const auto [nx, ny, nz] = Extents;
    std::vector<uint8_t> voxels;
    voxels.reserve(static_cast<size_t>(nx) * ny * nz);
    // x stays innermost because voxels are stored x fastest.
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                const std::array<int, 3> at{x, y, z};
                // The last index of 64 gives 10 + 3 * 63 = 199, which fits a byte.
                voxels.push_back(static_cast<uint8_t>(kBase + kRise * at[static_cast<size_t>(Axis)]));
            }
        }
    }
    return WritePhantomFile(path, PhantomContents{CartesianBoxHeader(nx, ny, nz), std::move(voxels), {}, {}});
}

}  // namespace sweepcast::test
