/*
 * Builds a grey cube with its Cartesian header, and saves the contents of a phantom, cube or fan,
 * by driving the engine through its messages. WritePhantomFile creates an engine, sends the
 * header, voxels, any angle tables and the user block, saves, then releases the engine. The first
 * failing step decides the result.
 */
#include "tests/virtualscan/integration/PhantomVolume.h"

#include <bit>

#include "quadrel/msg3d.h"

namespace sweepcast::test {

namespace {

// The reply is local and dropped, so this suits only messages whose whole answer is the return
// code.
uint32_t Send(uint32_t msg, uint32_t cmd, int32_t p0, void* ptr)
{
    Msg3DRequest request{msg, cmd, p0, 0, 0, ptr};
    Msg3DReply reply{0, 0, 0, 0, 0, nullptr};
    return Msg3DPool(&request, &reply);
}

}  // namespace

// Stores the value low byte first whatever the host's byte order: 1.0 (0x3FF0000000000000) puts F0
// at offset + 6 and 3F at offset + 7. The caller keeps offset + 8 within the block, since the
// indexing does not check it.
void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t i = 0; i < 8; ++i) {
        block[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

uint8_t PhantomVolume::Voxel(int x, int y, int z)
{
    if (y < kMarkerRows) {
        return kMarker;
    }
    // 20 + x + y + z, at most 209 on a 64-voxel side, below the marker;
    // larger volumes wrap within 20..219.
    return static_cast<uint8_t>(20 + (x + y + z) % 200);
}

std::vector<uint8_t> PhantomVolume::Voxels(int side)
{
    std::vector<uint8_t> voxels;
    voxels.reserve(static_cast<size_t>(side) * side * side);
    // x runs fastest and z slowest, which matches the nx * ny slice stride that CartesianBoxHeader
    // writes.
    for (int z = 0; z < side; ++z) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                voxels.push_back(Voxel(x, y, z));
            }
        }
    }
    return voxels;
}

std::vector<uint8_t> CartesianBoxHeader(int nx, int ny, int nz)
{
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
    PutDouble(header, INFO_GRID_FLAG, 0.0);
    PutDouble(header, INFO_GEOMETRY_CODE, 0.0);
    PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
    PutDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
    PutDouble(header, INFO_EXTENT_X, nx);
    PutDouble(header, INFO_EXTENT_Y, ny);
    PutDouble(header, INFO_EXTENT_Z, nz);
    PutDouble(header, INFO_VOXEL_SIZE, 0.5);
    // Multiplied as doubles, so large sides cannot overflow int. A 4 x 3 x 2 box gives 12 bytes a
    // slice and 24 voxels.
    PutDouble(header, INFO_SLICE_BYTES, static_cast<double>(nx) * ny);
    PutDouble(header, INFO_VOXEL_COUNT, static_cast<double>(nx) * ny * nz);
    return header;
}

uint32_t PhantomVolume::Write(const std::string& path, int side)
{
    // The same side goes to header and voxels so that their sizes agree; the empty angle lists
    // make WritePhantomFile send no angle tables.
    return WritePhantomFile(path, PhantomContents{CartesianBoxHeader(side, side, side), Voxels(side), {}, {}});
}

uint32_t WritePhantomFile(const std::string& path, PhantomContents contents)
{
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0);
    PutDouble(user, USER_VALUE_LOW, 0.0);
    PutDouble(user, USER_VALUE_HIGH, 255.0);
    PutDouble(user, USER_CHECKED_VALUE, 100.0);
    PutDouble(user, USER_CHECKED_VALUE_2, 100.0);
    // A writable copy, because messages take a non-const pointer and path is const.
    std::string name = path;

    uint32_t result = Send(ECM_CREATE_ENGINE, 0, 0, nullptr);
    // Once a result differs from ERR_OK the remaining steps do nothing, so the first error code
    // survives to the return.
    const auto step = [&](uint32_t msg, uint32_t cmd, int32_t p0, void* ptr) {
        if (result == ERR_OK) {
            result = Send(msg, cmd, p0, ptr);
        }
    };
    step(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, contents.Header.data());
    step(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, contents.Grey.data());
    if (!contents.LineAngles.empty()) {
        step(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST, static_cast<int32_t>(contents.LineAngles.size()),
             contents.LineAngles.data());
    }
    if (!contents.FrameAngles.empty()) {
        step(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
             static_cast<int32_t>(contents.FrameAngles.size()), contents.FrameAngles.data());
    }
    step(ECM_SET_USER_INFO, 0, 0, user.data());
    step(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, name.data());
    // Runs after a failed step too, and its own result is dropped so that it cannot replace the
    // one being returned.
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
    return result;
}

}  // namespace sweepcast::test
