#pragma once
// Writes volume documents as the engine's chunked file: Save writes the
// document itself, Export a header, user block and voxel buffers its caller
// supplies together with the document's slice and picture tables.
//
// Both check everything they will write before they create any file (the
// header by the header rule, with the tables and voxels the file will hold,
// so that what is written loads, can be prepared and shows), then
// write "<path>.tmp" checking every write, and rename it over the path only
// when all of it was written and synced. Chunk order: information block,
// user block, angle tables (acquisition grid), voxels 1 to 3 (as the data
// code says), slice table, picture tables A and B (and C and D for picture
// set kind 2), user2 block and contour records (when user block offset 312
// is 1.0).
//
// A scanner-file document stores its slice images packed and top row first;
// they are written as unpacked copies turned bottom-up, and the document's
// own images are left as they are.

#include <array>
#include <cstdint>

namespace quadrel {

class VolumeDocument;

class QdrDocumentWriter {
public:
    // What Save refuses before it builds anything: 1102 a null path, 1109 a
    // mode outside 30 to 33, then the header rule's code for the document's
    // header with its tables and voxels.
    [[nodiscard]] static uint32_t CheckSave(const VolumeDocument& document, const char* path,
                                            int32_t mode);
    // See VolumeDocument::Save; CheckSave first. On success the document's
    // header takes the saved header and its save mode the mode.
    [[nodiscard]] static uint32_t Save(VolumeDocument& document, const char* path, int32_t mode);
    // See VolumeDocument::Export. On success the document's save mode takes
    // the mode written.
    [[nodiscard]] static uint32_t Export(VolumeDocument& document, const char* path,
                                         int32_t mode, const uint8_t* header,
                                         const uint8_t* userBlock,
                                         const std::array<const uint8_t*, 3>& voxels);
};

}  // namespace quadrel
