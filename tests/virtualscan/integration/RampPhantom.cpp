#include "tests/virtualscan/integration/RampPhantom.h"

#include <array>
#include <vector>

#include "tests/virtualscan/integration/PhantomVolume.h"

namespace sweepcast::test {

uint32_t RampPhantom::Write(const std::string& path) const
{
    std::vector<uint8_t> voxels;
    voxels.reserve(static_cast<size_t>(kSide) * kSide * kSide);
    for (int z = 0; z < kSide; ++z) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const std::array<int, 3> at{x, y, z};
                voxels.push_back(static_cast<uint8_t>(kBase + kRise * at[static_cast<size_t>(Axis)]));
            }
        }
    }
    return WritePhantomFile(path, PhantomContents{CartesianCubeHeader(kSide), std::move(voxels), {}, {}});
}

}  // namespace sweepcast::test
