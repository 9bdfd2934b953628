#pragma once
// QDR_TAG_SLICE_TABLE: f64 entry count S (at most 256), then S packed
// entries. Slice images stay as stored: a packed entry is read and written
// byte for byte; a plain entry is packed on writing when that is shorter.

#include <vector>

#include "engine/files/qdr/QdrChunk.h"
#include "engine/files/qdr/QdrEntry.h"

namespace quadrel {

class QdrSliceChunk : public QdrChunk {
public:
    QdrSliceChunk();

    // For a write: entry i with its stored bytes (K of them) lent; for a
    // read: the entries with their stored bytes owned.
    [[nodiscard]] std::vector<QdrEntry>& Entries();

    [[nodiscard]] uint32_t Write(AtomicFileWriter& file) const override;
    [[nodiscard]] uint32_t Read(BoundedReader& reader) override;

private:
    std::vector<QdrEntry> entries_;
};

}  // namespace quadrel
