#pragma once
// Reads the engine's chunked volume file into a volume document: the chunk
// count (at least 2), the directory, then each chunk's payload in directory
// order, each applied as soon as it is read. Every tag must be one of the
// format's and may occur once; the chunks apply in directory order, and the
// document they leave is checked as a whole at the end. The caller hands in
// a fresh document and keeps it only on success.

#include <cstdint>

namespace quadrel {

class BoundedReader;
class VolumeDocument;

class QdrDocumentReader {
public:
    // The whole file. 1; 1103 a short file, a count below 2, an unknown or
    // repeated tag, a bad payload count, or no information chunk; 1105 a
    // grid flag other than 0 or 1; 1110 a voxel count, slice size, voxel
    // chunk or angle table that does not fit the header (or a voxel buffer
    // the data code needs is missing); 1120 a slice or picture count the
    // table cannot hold or the file does not supply; 1124 a picture that
    // does not unpack; 1125 a record count below 1.
    [[nodiscard]] static uint32_t Load(BoundedReader& reader, VolumeDocument& document);
    // Only the information chunk (header, sizes, slice fields and, with
    // slices, the save mode) and the slice table; the chunks after the last
    // of these are not read. 1, 1103, 1105, 1110, 1120.
    [[nodiscard]] static uint32_t Import(BoundedReader& reader, VolumeDocument& document);
};

}  // namespace quadrel
