#pragma once
// The bytes the benchmarks' fixtures are made of: seeded noise, the scan
// information block of a Cartesian cube, and little-endian doubles in a block.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quadrel::bench {

// A little-endian double at its byte offset in a block.
void PutDouble(std::vector<uint8_t>& block, size_t offset, double value);

// The scan information block of a Cartesian cube of side^3 voxels (grid flag 0,
// one sampling per voxel) of the given data code.
[[nodiscard]] std::vector<uint8_t> CartesianHeader(int32_t side, int32_t dataCode);

// `count` bytes of seeded noise: each the top byte of one std::mt19937 draw.
[[nodiscard]] std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed);

// A ball of value `height` at its centre falling off quadratically to 0 at `radius`.
struct Blob {
    double x, y, z, radius, height;
};

// A side^3 volume, x fastest: at each voxel the highest blob value plus the top
// five bits of one std::mt19937 draw (seeded), clamped to 255.
[[nodiscard]] std::vector<uint8_t> BlobVolume(int32_t side, std::initializer_list<Blob> blobs,
                                              uint32_t seed);

}  // namespace quadrel::bench
