#pragma once
// QDR_TAG_INFO_BLOCK: the 16,384-byte ScanInfoBlock, as one piece.

#include "engine/document/InfoBlock.h"
#include "engine/files/qdr/QdrChunk.h"

namespace quadrel {

class QdrInfoChunk : public QdrChunk {
public:
    QdrInfoChunk();

    // Copies a block of SCAN_INFO_BLOCK_BYTES bytes in.
    void Set(const uint8_t* block);
    [[nodiscard]] const ScanInfoBlock& Block() const;

    [[nodiscard]] uint32_t Write(AtomicFileWriter& file) const override;
    [[nodiscard]] uint32_t Read(BoundedReader& reader) override;

private:
    ScanInfoBlock block_;
};

}  // namespace quadrel
