#pragma once
// QDR_TAG_TABLE_361_A to _D: f64 entry count P (at most 361), then P packed
// entries of one picture table. Pictures are plain in memory: each is packed
// on writing when that is shorter, and unpacked on reading, after which its
// stored length still tells the size it had in the file.

#include <vector>

#include "engine/files/qdr/QdrChunk.h"
#include "engine/files/qdr/QdrEntry.h"

namespace quadrel {

class QdrPictureChunk : public QdrChunk {
public:
    explicit QdrPictureChunk(uint32_t tag);

    // For a write: entry i with its plain bytes (U of them) lent; for a
    // read: the entries with their plain bytes owned.
    [[nodiscard]] std::vector<QdrEntry>& Entries();

    [[nodiscard]] uint32_t Write(AtomicFileWriter& file) const override;
    [[nodiscard]] uint32_t Read(BoundedReader& reader) override;

private:
    std::vector<QdrEntry> entries_;
};

}  // namespace quadrel
