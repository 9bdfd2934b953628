#pragma once
// A Cartesian volume of one, two or three channels as the bytes of a .qdr
// file: the scan information block, a user block the load keeps as written,
// and one voxel chunk per channel the data code names: grey (50); grey and
// colour (51); grey, colour gate and signed colour (52). Also a coloured-ball
// volume of each data code for tests that look at colour through the whole
// stack.

#include <cstdint>
#include <vector>

namespace quadrel::volumegen {

struct CartesianChannelVolume {
    int32_t Nx = 0;
    int32_t Ny = 0;
    int32_t Nz = 0;
    // 50, 51 or 52.
    int32_t DataCode = 50;
    // Voxels of each channel, x fastest, then y, then z.
    std::vector<uint8_t> Grey;
    // The colour channel of data code 51, the colour gate of data code 52.
    std::vector<uint8_t> Colour;
    // The signed colour channel of data code 52 (128 is neutral).
    std::vector<uint8_t> Signed;
    // The user block's grey window.
    int32_t WindowLow = 0;
    int32_t WindowHigh = 255;
};

// The .qdr bytes: header, user block, then the voxel chunks of the channels
// the data code names, each chunk as filled in (an empty channel writes an
// empty chunk, which the load refuses).
[[nodiscard]] std::vector<uint8_t> CartesianQdrBytes(const CartesianChannelVolume& volume);

// A grey volume (values vary along every axis, within 20..219) with a ball
// of colour around the centre, radius a third of the smallest extent. Data
// code 51: colour 60 + (x + 2y + 3z) % 190 inside the ball, 0 outside.
// Data code 52: gate 200 inside, 0 outside; signed bytes low side (below
// 128) in the ball's upper half (small y), high side (above 128) in its
// lower half, 128 outside. Data code 50: the grey volume alone.
[[nodiscard]] CartesianChannelVolume ColouredBallVolume(int32_t nx, int32_t ny, int32_t nz,
                                                        int32_t dataCode);
// Whether (x, y, z) lies inside the coloured ball of ColouredBallVolume.
[[nodiscard]] bool InsideColouredBall(int32_t nx, int32_t ny, int32_t nz, int32_t x, int32_t y,
                                      int32_t z);

}  // namespace quadrel::volumegen
