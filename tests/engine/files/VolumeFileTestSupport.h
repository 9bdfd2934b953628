#pragma once
// Helpers shared by the volume-file tests: a scratch folder, whole-file
// reads, block builders, deterministic voxel and image bytes, documents
// built in memory, and in-process stand-ins for the outside decompressors.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/scanner/VoxelDecompressor.h"

namespace quadrel::test {

// A private folder under $TMPDIR (else /tmp), removed with its files.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::string& Path() const;
    [[nodiscard]] std::string File(const std::string& name) const;
    // Names of the entries in the folder, sorted.
    [[nodiscard]] std::vector<std::string> Entries() const;

private:
    std::string path_;
};

struct BlockField {
    size_t Offset;
    double Value;
};

// A zero block of `bytes` bytes with little-endian doubles at the offsets.
[[nodiscard]] std::vector<uint8_t> MakeBlock(size_t bytes,
                                             std::initializer_list<BlockField> fields);
[[nodiscard]] double DoubleAt(std::span<const uint8_t> bytes, size_t offset);
[[nodiscard]] std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);
[[nodiscard]] bool FileExists(const std::string& path);

// Bytes from std::mt19937 (top byte of each draw): incompressible.
[[nodiscard]] std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed);
// Bytes with long runs: LZO1X packs them far below their size.
[[nodiscard]] std::vector<uint8_t> RunBytes(size_t count, uint32_t seed);

// A Cartesian header for nx x ny x nz voxels of a data code.
[[nodiscard]] std::vector<uint8_t> CartesianHeader(int32_t nx, int32_t ny, int32_t nz,
                                                   double dataCode);
// An acquisition-grid header: samples per line, lines, frames; its Cartesian
// extents are the same three numbers.
[[nodiscard]] std::vector<uint8_t> AcquisitionHeader(int32_t samples, int32_t lines,
                                                     int32_t frames, double dataCode);
// A user block that passes the load's checks unchanged (window 25 to 255,
// checked values 100), with `extras` at offset 312.
[[nodiscard]] std::vector<uint8_t> PlainUserBlock(double extras, uint32_t seed);

// The document takes the header (its data code's voxel buffers filled with
// noise of the header's voxel count) and the user block.
void FillDocument(VolumeDocument& document, const std::vector<uint8_t>& header,
                  const std::vector<uint8_t>& user, uint32_t seed);

// Decompressors that start no process.
class FailingDecompressor : public VoxelDecompressor {
public:
    [[nodiscard]] uint32_t RunOutsideDecompressor(int8_t flag,
                                                  const std::array<int32_t, 3>& extent,
                                                  std::span<const uint8_t> data,
                                                  std::vector<uint8_t>& out) const override;
};

// Takes the data as the expanded voxels when it holds exactly enough.
class CopyingDecompressor : public VoxelDecompressor {
public:
    [[nodiscard]] uint32_t RunOutsideDecompressor(int8_t flag,
                                                  const std::array<int32_t, 3>& extent,
                                                  std::span<const uint8_t> data,
                                                  std::vector<uint8_t>& out) const override;
};

// Loads bytes from memory as the given format.
[[nodiscard]] uint32_t LoadBytes(VolumeDocument& document, std::span<const uint8_t> bytes,
                                 VolumeFileFormat format);

}  // namespace quadrel::test
