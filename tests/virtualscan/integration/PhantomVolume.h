#pragma once
// A small Cartesian phantom written to a .qdr file through the engine's own
// entry (create, scan information, volume, user block, save, release): grid
// flag 0, sampling 40, data code 50. Its values
// vary along every axis, and its first rows (y = 0, the top of the volume)
// carry a bright marker.

#include <cstdint>
#include <string>
#include <vector>

namespace sweepcast::test {

struct PhantomVolume {
    static constexpr int kSide = 64;
    static constexpr uint8_t kMarker = 255;
    static constexpr int kMarkerRows = 4;

    // The voxel at (x, y, z).
    [[nodiscard]] static uint8_t Voxel(int x, int y, int z);
    // side^3 voxels, x fastest, then y, then z.
    [[nodiscard]] static std::vector<uint8_t> Voxels(int side);

    // Writes the file; returns the engine's first result that is not 1, or 1.
    static uint32_t Write(const std::string& path, int side = kSide);
};

// What a phantom file holds: the scan information block, the grey voxels and
// the two angle tables (empty: none).
struct PhantomContents {
    std::vector<uint8_t> Header;
    std::vector<uint8_t> Grey;
    std::vector<double> LineAngles;
    std::vector<double> FrameAngles;
};

// Hands the contents to a fresh engine with a user block of the full value
// window and saves them; the engine's first result that is not 1, or 1.
uint32_t WritePhantomFile(const std::string& path, PhantomContents contents);

// A little-endian double into a block.
void PutDouble(std::vector<uint8_t>& block, size_t offset, double value);

// The scan information block of a grey Cartesian box of nx x ny x nz voxels,
// 0.5 mm each.
[[nodiscard]] std::vector<uint8_t> CartesianBoxHeader(int nx, int ny, int nz);

}  // namespace sweepcast::test
