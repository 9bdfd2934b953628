/*
 * Serialises a volume of one to three channels into .qdr bytes and generates a matching test
 * volume. ColouredBallVolume fills the channels in one pass over the grid, asking
 * InsideColouredBall where colour belongs; CartesianQdrBytes then writes the header chunk, the
 * user chunk and the voxel chunks through QdrFileWriter. Both sides take the channel count from
 * ChannelsOf, so the channels filled are the ones written.
 */
#include "tools/volumegen/CartesianChannelVolume.h"

#include <algorithm>
#include <array>

#include "quadrel/msg3d.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"

namespace quadrel::volumegen {

namespace {

constexpr uint32_t kHeaderChunk = 0x0001;
constexpr uint32_t kUserChunk = 0x0010;
constexpr std::array<uint32_t, 3> kVoxelChunks{0x0200, 0x0210, 0x0220};

constexpr double kVoxelSizeMm = 0.5;
constexpr double kCheckedValue = 100.0;

constexpr uint8_t kGateOn = 200;
constexpr uint8_t kNeutral = 128;

std::vector<uint8_t> VoxelPayload(const std::vector<uint8_t>& voxels)
{
    // The voxel count goes first as an eight-byte double, so an empty channel still yields a
    // payload holding the count 0.
    return ByteWriter().F64(static_cast<double>(voxels.size())).Bytes(voxels).Take();
}

size_t ChannelsOf(int32_t dataCode)
{
    // Any code other than the two named here falls back to grey alone.
    return dataCode == DATA_CODE_GREY_SIGNED ? 3 : dataCode == DATA_CODE_GREY_COLOR ? 2 : 1;
}

}  // namespace

std::vector<uint8_t> CartesianQdrBytes(const CartesianChannelVolume& volume)
{
    // Multiplying as double avoids int32_t overflow: 50000 by 50000 is already 2.5 billion. The
    // header's counts come from the extents, not from the vectors, so a channel of another length
    // disagrees with them.
    const double slice = static_cast<double>(volume.Nx) * volume.Ny;
    const std::array<QdrFileWriter::Field, 9> headerFields{{
        {INFO_GRID_FLAG, 0.0},
        {INFO_SAMPLING_KIND, static_cast<double>(SAMPLING_MAPPED_EACH)},
        {INFO_DATA_CODE, static_cast<double>(volume.DataCode)},
        {INFO_EXTENT_X, static_cast<double>(volume.Nx)},
        {INFO_EXTENT_Y, static_cast<double>(volume.Ny)},
        {INFO_EXTENT_Z, static_cast<double>(volume.Nz)},
        {INFO_VOXEL_SIZE, kVoxelSizeMm},
        {INFO_SLICE_BYTES, slice},
        {INFO_VOXEL_COUNT, slice * volume.Nz},
    }};
    const std::array<QdrFileWriter::Field, 4> userFields{{
        {USER_VALUE_LOW, static_cast<double>(volume.WindowLow)},
        {USER_VALUE_HIGH, static_cast<double>(volume.WindowHigh)},
        {USER_CHECKED_VALUE, kCheckedValue},
        {USER_CHECKED_VALUE_2, kCheckedValue},
    }};
    QdrFileWriter writer;
    writer.Chunk(kHeaderChunk, QdrFileWriter::Block(SCAN_INFO_BLOCK_BYTES, headerFields))
        .Chunk(kUserChunk, QdrFileWriter::Block(USER_INFO_BLOCK_BYTES, userFields));
    // Must stay in the order of kVoxelChunks, because one index selects both the chunk id and the
    // channel.
    const std::array<const std::vector<uint8_t>*, 3> channels{&volume.Grey, &volume.Colour,
                                                              &volume.Signed};
    for (size_t channel = 0; channel < ChannelsOf(volume.DataCode); ++channel) {
        writer.Chunk(kVoxelChunks[channel], VoxelPayload(*channels[channel]));
    }
    return writer.Bytes();
}

bool InsideColouredBall(int32_t nx, int32_t ny, int32_t nz, int32_t x, int32_t y, int32_t z)
{
    const int64_t radius = std::min({nx, ny, nz}) / 3;
    // Twice the distance from the centre ((n - 1) / 2 on each axis), in whole numbers.
    const int64_t dx = 2 * int64_t{x} - (nx - 1);
    const int64_t dy = 2 * int64_t{y} - (ny - 1);
    const int64_t dz = 2 * int64_t{z} - (nz - 1);
    // Offsets are doubled, hence the factor 4. In a 9x9x9 grid the radius is 3: x = 7 on the
    // central row gives 36 <= 36, inside, while x = 8 gives 64, outside. A smallest extent of 1 or
    // 2 makes the radius 0, leaving at most a voxel exactly on the centre.
    return dx * dx + dy * dy + dz * dz <= 4 * radius * radius;
}

CartesianChannelVolume ColouredBallVolume(int32_t nx, int32_t ny, int32_t nz, int32_t dataCode)
{
    CartesianChannelVolume volume;
    volume.Nx = nx;
    volume.Ny = ny;
    volume.Nz = nz;
    volume.DataCode = dataCode;
    const size_t channels = ChannelsOf(dataCode);
    const size_t count =
        static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
    volume.Grey.reserve(count);
    for (int32_t z = 0; z < nz; ++z) {
        for (int32_t y = 0; y < ny; ++y) {
            for (int32_t x = 0; x < nx; ++x) {
                volume.Grey.push_back(static_cast<uint8_t>(20 + (3 * x + 5 * y + 7 * z) % 200));
                if (channels == 1) {
                    continue;
                }
                const bool inside = InsideColouredBall(nx, ny, nz, x, y, z);
                if (channels == 2) {
                    volume.Colour.push_back(
                        inside ? static_cast<uint8_t>(60 + (x + 2 * y + 3 * z) % 190) : 0);
                    continue;
                }
                volume.Colour.push_back(inside ? kGateOn : 0);
                const int32_t magnitude = 20 + (x + z) % 100;
                // With an odd ny the middle row counts as lower half: for ny = 9 and y = 4, 8 < 8
                // is false.
                const bool upperHalf = 2 * y < ny - 1;
                // The magnitude runs from 20 to 119, so the sides span 8 to 107 and 148 to 247,
                // never meeting neutral or wrapping. For x + z = 30 it is 50, giving 77 or 178.
                volume.Signed.push_back(!inside     ? kNeutral
                                        : upperHalf ? static_cast<uint8_t>(127 - magnitude)
                                                    : static_cast<uint8_t>(128 + magnitude));
            }
        }
    }
    return volume;
}

}  // namespace quadrel::volumegen
