#pragma once
// Reads a scanner volume file into a fresh volume document: the 16-byte
// signature, the tag list (held only while the interpreter walks it), the
// tag interpreter, then the geometry conversion of the file's format version. A file without the signature is
// read as a headerless volume file instead. The finished document must hold
// every voxel buffer its data code names, each of D1 x D2 x D3 bytes, and
// the data of every slice and of every picture of tables A and B it counts.

#include <cstdint>

namespace quadrel {

class BoundedReader;
class VolumeDocument;
class VoxelDecompressor;

class ScannerFileReader {
public:
    // ERR_OK; ERR_IO when a voxel block does not expand or a picture frame
    // does not unpack; ERR_LOAD_FAILED for every other failure.
    [[nodiscard]] static uint32_t ReadScannerFile(BoundedReader& reader, VolumeDocument& document,
                                                const VoxelDecompressor& decompressor);
    // Whether the next 16 bytes are the scanner signature; the reader moves
    // past them (or to the end of a shorter file).
    [[nodiscard]] static bool ReadSignature(BoundedReader& reader);
};

}  // namespace quadrel
