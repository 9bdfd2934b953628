/*
 * Turns voxels made in code into files, brings an engine into a prepared state through messages,
 * and supplies the geometry and guarded buffers that results are compared with. WriteGreyQdr goes
 * through WriteQdr, whose file LoadAndPrepare can then load; the block readers and SetViewSize
 * address the engine through the same message call. The checks are EXPECTs, so a failed step marks
 * the test but the code runs on.
 */
#include "tests/engine/core/road/RoadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"

namespace quadrel::test {

namespace {

constexpr uint32_t kHeaderChunk = 0x0001;
constexpr uint32_t kUserChunk = 0x0010;
constexpr uint32_t kUser2Chunk = 0x0020;
constexpr uint32_t kAngleChunk = 0x0100;
constexpr uint32_t kVoxelChunk = 0x0200;

// The voxel chunk: its byte count as a double, then the bytes.
std::vector<uint8_t> VoxelPayload(const std::vector<uint8_t>& voxels)
{
    // A double holds counts up to 2^53 exactly. For 24 voxels the payload is 8 + 24 = 32 bytes.
    return volumegen::ByteWriter().F64(static_cast<double>(voxels.size())).Bytes(voxels).Take();
}

}  // namespace

std::vector<uint8_t> AngleTablePayload(const std::vector<double>& first,
                                       const std::vector<double>& second)
{
    volumegen::ByteWriter writer;
    for (const std::vector<double>* table : {&first, &second}) {
        // Tables of 3 and 2 angles give 8 + 24 + 8 + 16 = 56 bytes. An empty table still writes
        // its count, so the payload is never empty.
        writer.F64(static_cast<double>(table->size()));
        for (const double angle : *table) {
            writer.F64(angle);
        }
    }
    return writer.Take();
}

uint8_t GreyVolume::At(int32_t x, int32_t y, int32_t z) const
{
    // In a 4 x 3 x 2 volume, At(1, 2, 1) reads index 1 + 4 * (2 + 3 * 1) = 21. Coordinates are not
    // checked and must lie inside the volume.
    return Voxels[static_cast<size_t>(x) +
                  static_cast<size_t>(Nx) * (static_cast<size_t>(y) + static_cast<size_t>(Ny) * z)];
}

GreyVolume MakeVolume(int32_t nx, int32_t ny, int32_t nz,
                      const std::function<uint8_t(int32_t, int32_t, int32_t)>& value)
{
    GreyVolume volume{nx, ny, nz, {}};
    volume.Voxels.reserve(static_cast<size_t>(nx) * ny * nz);
    // The nesting has to match the index in At: x runs innermost, z outermost.
    for (int32_t z = 0; z < nz; ++z) {
        for (int32_t y = 0; y < ny; ++y) {
            for (int32_t x = 0; x < nx; ++x) {
                volume.Voxels.push_back(value(x, y, z));
            }
        }
    }
    return volume;
}

void WriteQdr(const std::string& path, const std::vector<uint8_t>& header,
              const std::vector<uint8_t>& user, const std::vector<uint8_t>& voxels,
              const std::vector<uint8_t>& user2, const std::vector<uint8_t>& angles)
{
    volumegen::QdrFileWriter writer;
    writer.Chunk(kHeaderChunk, header).Chunk(kUserChunk, user);
    // An empty vector means the chunk is left out altogether, not written with length zero.
    if (!user2.empty()) {
        writer.Chunk(kUser2Chunk, user2);
    }
    if (!angles.empty()) {
        writer.Chunk(kAngleChunk, angles);
    }
    writer.Chunk(kVoxelChunk, VoxelPayload(voxels));
    WriteWholeFile(path, writer.Bytes());
}

void WriteGreyQdr(const std::string& path, const GreyVolume& volume)
{
    WriteQdr(path, CartesianHeader(volume.Nx, volume.Ny, volume.Nz, DATA_CODE_GREY),
             PlainUserBlock(0.0, 1), volume.Voxels);
}

std::vector<double> Ramp(size_t count, double first, double step)
{
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i) {
        // Computed from the index rather than by repeated adding, so rounding errors do not pile
        // up along the table.
        values[i] = first + step * static_cast<double>(i);
    }
    return values;
}

volumegen::ScannerFileWriter ScannerFan(int16_t samples, int16_t lines, int16_t frames,
                                        uint32_t seed)
{
    constexpr double kWidth = 0.8;
    // Angles run from pi/2 - 0.4 to pi/2 + 0.4 with both ends included, so 5 frames are 0.2 apart.
    // Frames and lines must each be at least 2, because the step divides by one less.
    const double first = std::numbers::pi / 2.0 - kWidth / 2.0;
    volumegen::ScannerFileWriter file;
    file.TagI16(0x0001, 0x0100, 0x10)
        .TagI16(0xC000, 1, samples)
        .TagI16(0xC000, 2, lines)
        .TagI16(0xC000, 3, frames)
        .TagF64(0xC100, 1, 0.3)
        .TagF64(0xC200, 1, 20.0)
        .TagF64(0xC200, 2, 8.0)
        .TagF64s(0xC300, 1, Ramp(static_cast<size_t>(frames), first, kWidth / (frames - 1)))
        .TagF64s(0xC300, 2, Ramp(static_cast<size_t>(lines), first, kWidth / (lines - 1)))
        .TagByte(0xC400, 1, 0)
        .Tag(0xD000, 1, NoiseBytes(static_cast<size_t>(samples) * lines * frames, seed));
    return file;
}

Msg3DReply LoadAndPrepare(const std::string& path)
{
    EXPECT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    // The message parameter is a non-const pointer, hence the cast. The load needs the engine
    // created above, and the preparation needs the loaded file.
    EXPECT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(path.c_str())).Result, ERR_OK);
    const Msg3DReply reply = Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD);
    EXPECT_EQ(reply.Param0, 1);
    return reply;
}

uint32_t SetViewSize(int32_t index, int32_t width, int32_t height)
{
    // Index 2 sends sub-code 0x20 and so addresses plane 72.
    return Msg3DCall(ECM_SET_VIEW_SIZE, static_cast<uint32_t>(index) * 0x10u, width, height).Result;
}

// The image part is filled with the canary as well, so UntouchedFrom may also start inside it and
// show where writing stopped.
CanaryBuffer::CanaryBuffer(size_t bytes) : bytes_(bytes + kTail, kCanary) {}

std::vector<uint8_t> CanaryBuffer::Image(size_t count) const
{
    return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count)};
}

bool CanaryBuffer::UntouchedFrom(size_t from) const
{
    return std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.end(),
                       [](uint8_t byte) { return byte == kCanary; });
}

namespace {

template <typename Block>
Block EngineBlock(uint32_t subCode)
{
    // The buffer has exactly the block's size, so Block must be the type that belongs to subCode.
    // If the call fails without writing, the block is filled from zeros.
    std::vector<uint8_t> bytes(Block::Size);
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, subCode, 0, 0, 0, nullptr, bytes.data()).Result, ERR_OK);
    Block block;
    block.CopyFrom(bytes.data());
    return block;
}

}  // namespace

ScanInfoBlock EngineHeader()
{
    return EngineBlock<ScanInfoBlock>(ECC_INFO_SCAN);
}

UserInfoBlock EngineUserBlock()
{
    return EngineBlock<UserInfoBlock>(ECC_INFO_USER);
}

ReferenceGeometry::ReferenceGeometry(const ScanInfoBlock& header, int32_t nx, int32_t ny, int32_t nz)
    : header_(header)
{
    EXPECT_EQ(geometry_.SetBoxMin(0, 0, 0), ERR_OK);
    // The box maximum is the last voxel index, so a width of 64 gives 63.
    EXPECT_EQ(geometry_.SetBoxMax(nx - 1, ny - 1, nz - 1), ERR_OK);
    // The header is passed by address, so the geometry gets this object's own copy, not the
    // caller's. header_ is declared before geometry_ and therefore outlives it.
    EXPECT_EQ(geometry_.AttachVolumeHeader(&header_), ERR_OK);
    EXPECT_EQ(geometry_.SetVolumeDims(nx, ny, nz), ERR_OK);
    geometry_.ResetRotation();
    EXPECT_EQ(geometry_.DefineObliquePlanes({0.0, 0.0, 1.0}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}),
              ERR_OK);
    EXPECT_EQ(geometry_.ApplyPreset(PRESET_FIRST), ERR_OK);
    // The centre lies between voxels when an extent is even: 64 gives 31.5.
    geometry_.SetViewOffset((nx - 1) * 0.5, (ny - 1) * 0.5, (nz - 1) * 0.5);
}

}  // namespace quadrel::test
