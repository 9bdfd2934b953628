#include "tests/engine/files/VolumeFileTestSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "engine/document/BoundedReader.h"
#include "engine/files/VolumeFiles.h"

namespace quadrel::test {

ScratchFolder::ScratchFolder()
{
    // An empty TMPDIR counts as unset; otherwise the pattern would begin at the root folder.
    const char* root = std::getenv("TMPDIR");
    std::string pattern = std::string(root != nullptr && root[0] != '\0' ? root : "/tmp") +
                          "/quadrel-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so the pattern must be writable and holds
    // the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // Links inside are removed, never followed.
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(path_, ignored);
}

const std::string& ScratchFolder::Path() const
{
    return path_;
}

std::string ScratchFolder::File(const std::string& name) const
{
    return path_ + "/" + name;
}

std::vector<std::string> ScratchFolder::Entries() const
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same answer as an empty folder.
    DIR* directory = opendir(path_.c_str());
    if (directory == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(directory);
    // readdir promises no order, so sorting lets tests compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// Each double is written byte by byte from its bit pattern, whatever the host's byte order. For
// example 1.0 is 0x3FF0000000000000, so offset + 6 gets 0xF0, offset + 7 gets 0x3F and the other
// six bytes are 0. A field reaching past the end makes at() throw.
std::vector<uint8_t> MakeBlock(size_t bytes, std::initializer_list<BlockField> fields)
{
    std::vector<uint8_t> block(bytes, 0);
    for (const BlockField& field : fields) {
        const auto bits = std::bit_cast<uint64_t>(field.Value);
        for (size_t i = 0; i < 8; ++i) {
            block.at(field.Offset + i) = static_cast<uint8_t>(bits >> (8 * i));
        }
    }
    return block;
}

// The inverse of MakeBlock for one field. The caller must make sure that offset + 8 lies within
// the bytes, as the index is not checked.
double DoubleAt(std::span<const uint8_t> bytes, size_t offset)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) {
        bits |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

// A file that cannot be opened reads as an empty vector, so a test that must tell the two apart
// asks FileExists first.
std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well as a failed write, since writing to an unopened stream sets
    // its error state.
    if (!stream) {
        throw std::runtime_error("cannot write " + path);
    }
}

// stat follows links, so a link to a missing target counts as absent, and a folder counts as
// existing.
bool FileExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(generator() >> 24);
    }
    return bytes;
}

std::vector<uint8_t> RunBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes;
    bytes.reserve(count);
    while (bytes.size() < count) {
        const auto value = static_cast<uint8_t>(generator() >> 24);
        // The top five bits of a draw give 0 to 31, so a run is 16 to 47 bytes long. The last one
        // is cut to fit: with count 20 and a first run of 30, only 20 bytes are added.
        const size_t run = 16 + (generator() >> 27);
        bytes.insert(bytes.end(), std::min(run, count - bytes.size()), value);
    }
    return bytes;
}

// The products are formed in double from the first factor on, so large extents do not overflow
// int32_t: 2000 x 2000 x 1000 gives 4e9.
std::vector<uint8_t> CartesianHeader(int32_t nx, int32_t ny, int32_t nz, double dataCode)
{
    return MakeBlock(SCAN_INFO_BLOCK_BYTES,
                     {{INFO_GRID_FLAG, 0.0},
                      {INFO_SAMPLING_KIND, 40.0},
                      {INFO_DATA_CODE, dataCode},
                      {INFO_EXTENT_X, static_cast<double>(nx)},
                      {INFO_EXTENT_Y, static_cast<double>(ny)},
                      {INFO_EXTENT_Z, static_cast<double>(nz)},
                      {INFO_VOXEL_SIZE, 0.5},
                      {INFO_SLICE_BYTES, static_cast<double>(nx) * ny},
                      {INFO_VOXEL_COUNT, static_cast<double>(nx) * ny * nz}});
}

// INFO_VOXEL_SIZE is not among the fields, so unlike in a Cartesian header it stays 0.
std::vector<uint8_t> AcquisitionHeader(int32_t samples, int32_t lines, int32_t frames,
                                       double dataCode)
{
    return MakeBlock(SCAN_INFO_BLOCK_BYTES,
                     {{INFO_GRID_FLAG, 1.0},
                      {INFO_GEOMETRY_CODE, 1.0},
                      {INFO_SAMPLING_KIND, 40.0},
                      {INFO_DATA_CODE, dataCode},
                      {INFO_EXTENT_X, static_cast<double>(samples)},
                      {INFO_EXTENT_Y, static_cast<double>(lines)},
                      {INFO_EXTENT_Z, static_cast<double>(frames)},
                      {INFO_SAMPLES_PER_LINE, static_cast<double>(samples)},
                      {INFO_LINE_COUNT, static_cast<double>(lines)},
                      {INFO_FRAME_COUNT, static_cast<double>(frames)},
                      {INFO_SLICE_BYTES, static_cast<double>(samples) * lines},
                      {INFO_VOXEL_COUNT, static_cast<double>(samples) * lines * frames}});
}

std::vector<uint8_t> PlainUserBlock(double extras, uint32_t seed)
{
    std::vector<uint8_t> user = NoiseBytes(USER_INFO_BLOCK_BYTES, seed);
    const std::vector<uint8_t> fields = MakeBlock(
        USER_INFO_BLOCK_BYTES, {{USER_VALUE_LOW, 25.0},
                                {USER_VALUE_HIGH, 255.0},
                                {USER_CHECKED_VALUE, 100.0},
                                {USER_CHECKED_VALUE_2, 100.0},
                                {USER_SAVE_EXTRAS, extras}});
    // Only these eight-byte fields replace the noise. A field added to the block above must be
    // listed here too, or its place keeps random bytes.
    for (const size_t offset : {size_t{USER_VALUE_LOW}, size_t{USER_VALUE_HIGH},
                                size_t{USER_CHECKED_VALUE}, size_t{USER_CHECKED_VALUE_2},
                                size_t{USER_SAVE_EXTRAS}}) {
        std::copy_n(fields.begin() + static_cast<ptrdiff_t>(offset), 8,
                    user.begin() + static_cast<ptrdiff_t>(offset));
    }
    return user;
}

void FillDocument(VolumeDocument& document, const std::vector<uint8_t>& header,
                  const std::vector<uint8_t>& user, uint32_t seed)
{
    if (document.SetInfoBlock(header.data()) != ERR_OK ||
        document.SetUserInfo(user.data()) != ERR_OK) {
        throw std::runtime_error("bad fixture blocks");
    }
    const auto voxels = static_cast<size_t>(DoubleAt(header, INFO_VOXEL_COUNT));
    const double code = DoubleAt(header, INFO_DATA_CODE);
    // Code 52 takes three buffers, 51 two and any other code one. Each buffer gets its own seed,
    // so with seed 5 and code 52 the seeds are 6, 7 and 8 and the contents differ.
    const int32_t buffers = code == 52.0 ? 3 : code == 51.0 ? 2 : 1;
    for (int32_t number = 1; number <= buffers; ++number) {
        if (document.AdoptVoxelBuffer(number, NoiseBytes(voxels, seed + number)) != ERR_OK) {
            throw std::runtime_error("bad fixture voxels");
        }
    }
}

uint32_t FailingDecompressor::RunOutsideDecompressor(int8_t, const std::array<int32_t, 3>&,
                                                     std::span<const uint8_t>,
                                                     std::vector<uint8_t>&) const
{
    return ERR_IO;
}

// Each extent is widened before multiplying. An extent of 4 x 3 x 2 accepts exactly 24 bytes with
// flag 1 or 2; anything else gets ERR_IO and leaves the output untouched.
uint32_t CopyingDecompressor::RunOutsideDecompressor(int8_t flag,
                                                     const std::array<int32_t, 3>& extent,
                                                     std::span<const uint8_t> data,
                                                     std::vector<uint8_t>& out) const
{
    const auto voxels = static_cast<size_t>(extent[0]) * static_cast<size_t>(extent[1]) *
                        static_cast<size_t>(extent[2]);
    if ((flag != 1 && flag != 2) || data.size() != voxels) {
        return ERR_IO;
    }
    out.assign(data.begin(), data.end());
    return ERR_OK;
}

// Every request the load makes to the outside decompressor fails with ERR_IO, so this suits files
// that load without one.
uint32_t LoadBytes(VolumeDocument& document, std::span<const uint8_t> bytes,
                   VolumeFileFormat format)
{
    BoundedReader reader(bytes);
    const FailingDecompressor decompressor;
    return VolumeFiles::LoadFrom(document, reader, format, decompressor);
}

}  // namespace quadrel::test
