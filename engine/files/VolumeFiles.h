#pragma once
// The file operations on a volume document: load, save, export and slice
// import of the engine's chunked file and of the scanner's file.
// Transactional: a load or an import parses into a fresh document and hands
// its contents over only on success, so a failed load changes nothing; a
// save validates first and writes a whole new file or none (the old file
// stays).

#include <cstdint>

#include "engine/document/VolumeFileFormat.h"

namespace quadrel {

class BoundedReader;
class VolumeDocument;
class VoxelDecompressor;

class VolumeFiles {
public:
    // Loads a whole volume: the engine's chunked file when the last three
    // characters of the path are "qdr" in any case, else a scanner file (or,
    // without the scanner signature, a headerless file). Compressed scanner
    // blocks go to the outside decompressors (300 s each at most). On
    // success the document holds the file's contents and nothing else; on
    // failure it is unchanged. 1; 1102 no path or no readable regular file;
    // chunked files 1103, 1105, 1110, 1120, 1124 or 1125; scanner and
    // headerless files 1103, or 1124 when a block does not expand. A
    // chunked file the header rule refuses (HeaderRule, with its tables and
    // voxels) answers the rule's code, a scanner or headerless one 1103.
    [[nodiscard]] static uint32_t Load(VolumeDocument& document, const char* path);
    [[nodiscard]] static uint32_t Load(VolumeDocument& document, const char* path,
                                       const VoxelDecompressor& decompressor);
    // The same from an open reader (tests, fuzzers).
    [[nodiscard]] static uint32_t LoadFrom(VolumeDocument& document, BoundedReader& reader,
                                           VolumeFileFormat format,
                                           const VoxelDecompressor& decompressor);

    // Writes the document as a chunked file in save mode 30 to 33. Checks
    // everything first (CheckSave; then 1108 a missing table entry, 1110 a
    // bad size, 1125 a bad slice, picture or record count), then writes
    // "<path>.tmp" and renames it over the path (1102 it cannot be made, 1104
    // the count or directory cannot be written, 1124 a payload cannot be
    // written or packed, or the temporary's name is taken; see
    // AtomicFileWriter). On success the header takes the save's fields
    // (marker, mode, counts, picture size); on failure nothing changes and the
    // old file stays.
    [[nodiscard]] static uint32_t Save(VolumeDocument& document, const char* path, int32_t mode);
    // What Save refuses before it writes or changes anything: 1102 a null
    // path, 1109 the mode, then the header rule's code.
    [[nodiscard]] static uint32_t CheckSave(const VolumeDocument& document, const char* path,
                                            int32_t mode);
    // Writes a chunked file from the caller's header, user block and voxel
    // buffers with the document's slice and picture tables (the second file
    // writer). The header and user block are SCAN_INFO_BLOCK_BYTES and
    // USER_INFO_BLOCK_BYTES bytes, copied, not changed; the header is held
    // to the header rule with the given buffers and no angle tables. Codes
    // as Save, but any mode is taken (30 to 33, or none of the tables).
    [[nodiscard]] static uint32_t Export(VolumeDocument& document, const char* path, int32_t mode,
                                         const uint8_t* header, const uint8_t* userBlock,
                                         const uint8_t* voxels1, const uint8_t* voxels2,
                                         const uint8_t* voxels3);

    // The lighter loader: only the header (chunked files) and the slice
    // table. A chunked file's header is held to the header rule as an
    // offered one, with the document's tables and voxels. On failure nothing
    // changes. 1, 1102, 1103, 1105, 1110, 1120, or the rule's code.
    [[nodiscard]] static uint32_t ImportSlices(VolumeDocument& document, const char* path);
    [[nodiscard]] static uint32_t ImportSlicesFrom(VolumeDocument& document, BoundedReader& reader,
                                                   VolumeFileFormat format);
};

}  // namespace quadrel
