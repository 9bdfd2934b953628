#pragma once
// QDR_TAG_RECORD_LIST: f64 record count R, then R contour records of
// CONTOUR_RECORD_BYTES (16) bytes each.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/files/qdr/QdrChunk.h"

namespace quadrel {

class QdrRecordChunk : public QdrChunk {
public:
    QdrRecordChunk();

    // Lends whole records to be written; the caller keeps them alive until
    // the chunk is written.
    void Lend(std::span<const uint8_t> records);
    // The records' bytes (count x 16).
    [[nodiscard]] std::span<const uint8_t> Records() const;
    [[nodiscard]] int32_t Count() const;

    [[nodiscard]] uint32_t Write(AtomicFileWriter& file) const override;
    [[nodiscard]] uint32_t Read(BoundedReader& reader) override;

private:
    std::span<const uint8_t> records_;
    std::vector<uint8_t> owned_;
};

}  // namespace quadrel
