// Fuzz target: headerless volume files. The input is the file's header
// fields and voxels (u16 nx, ny, nz, u8 kind, u32 voxel size, both
// big-endian, then the voxel bytes), so that short inputs reach every part
// of the reader behind its 16,384-byte header.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file =
        quadrel::fuzz::HeaderlessFileOf(std::span<const uint8_t>(data, size));
    quadrel::BoundedReader reader(file);
    quadrel::VolumeDocument document;
    const quadrel::fuzz::RefusingDecompressor decompressor;
    static_cast<void>(quadrel::VolumeFiles::LoadFrom(
        document, reader, quadrel::VolumeFileFormat::Scanner, decompressor));
    return 0;
}
