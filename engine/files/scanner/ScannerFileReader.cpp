#include "engine/files/scanner/ScannerFileReader.h"

#include <array>
#include <cstring>

#include "engine/document/BoundedReader.h"
#include "engine/document/ScannerTagList.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VoxelLayout.h"
#include "engine/files/HeaderlessVolumeReader.h"
#include "engine/files/scanner/ScanGeometryConversion.h"
#include "engine/files/scanner/ScannerTagInterpreter.h"

namespace quadrel {

namespace {

// The voxel buffers of the data code exist and hold the grey extent.
bool HoldsItsVolume(const VolumeDocument& document)
{
    const ScannerFields& scanner = document.Scanner();
    const int32_t buffers = VoxelLayout::BuffersOfDataCode(scanner.DataCode);
    if (buffers == 0) {
        return false;
    }
    const std::array<int32_t, 3>& d = scanner.GreyExtent;
    const uint64_t voxels = static_cast<uint64_t>(d[0]) * static_cast<uint64_t>(d[1]) *
                            static_cast<uint64_t>(d[2]);
    for (int32_t number = 1; number <= buffers; ++number) {
        if (document.OwnedVoxelBytes(number) != voxels) {
            return false;
        }
    }
    return true;
}

// Every counted slice and every counted picture of tables A and B has data.
bool HoldsItsTables(const VolumeDocument& document)
{
    const int32_t slices = document.Slicing().Count;
    for (int32_t index = 0; index < slices; ++index) {
        if (document.Slices().Entries()[index].Data == nullptr) {
            return false;
        }
    }
    const int32_t pictures = document.PictureCount();
    if (pictures > static_cast<int32_t>(PICTURE_TABLE_ENTRIES)) {
        return false;
    }
    for (size_t table = 0; table < 2; ++table) {
        for (int32_t index = 0; index < pictures; ++index) {
            if (document.Pictures()[table].Entries()[index].Data == nullptr) {
                return false;
            }
        }
    }
    return true;
}

uint32_t ReadTagged(BoundedReader& reader, VolumeDocument& document,
                    const VoxelDecompressor& decompressor)
{
    uint32_t status = ERR_OK;
    {
        // The list lives for the interpretation only: what a later operation
        // reads is in the document then, and the voxel tags' bytes are not
        // held twice.
        ScannerTagList tags;
        status = tags.Read(reader);
        if (status != ERR_OK) {
            return status;
        }
        document.SetTagCount(tags.Count());
        status = ScannerTagInterpreter(document, decompressor).InterpretScannerTags(tags);
    }
    if (status != ERR_OK) {
        return status;
    }
    status = ScanGeometryConversion::Convert(document);
    if (status != ERR_OK) {
        return status;
    }
    // The conversion checked the extent: D1 x D2 x D3 fits an int32.
    if (!HoldsItsVolume(document) || !HoldsItsTables(document)) {
        return ERR_LOAD_FAILED;
    }
    const std::array<int32_t, 3>& d = document.Scanner().GreyExtent;
    document.SetSizes(d[0] * d[1] * d[2], d[0] * d[1]);
    return ERR_OK;
}

}  // namespace

bool ScannerFileReader::ReadSignature(BoundedReader& reader)
{
    std::array<uint8_t, ScannerSignatureBytes> bytes{};
    if (!reader.Read(bytes)) {
        static_cast<void>(reader.Seek(reader.Size()));
        return false;
    }
    return std::memcmp(bytes.data(), SCANNER_SIGNATURE, ScannerSignatureBytes) == 0;
}

uint32_t ScannerFileReader::ReadScannerFile(BoundedReader& reader, VolumeDocument& document,
                                        const VoxelDecompressor& decompressor)
{
    document.SetTagCount(0);
    const uint32_t status = ReadSignature(reader) ? ReadTagged(reader, document, decompressor)
                                                  : HeaderlessVolumeReader::Read(reader, document);
    // A block that does not expand keeps 1124, the code of a read or
    // decompressor failure, so that a caller can tell a missing or failing
    // outside program from a malformed file (1103).
    if (status == ERR_OK || status == ERR_IO) {
        return status;
    }
    return ERR_LOAD_FAILED;
}

}  // namespace quadrel
