#pragma once
// QDR_TAG_USER_INFO or QDR_TAG_USER2_INFO: an 8,192-byte user block, as one
// piece.

#include "engine/document/InfoBlock.h"
#include "engine/files/qdr/QdrChunk.h"

namespace quadrel {

class QdrUserChunk : public QdrChunk {
public:
    explicit QdrUserChunk(uint32_t tag);

    // Copies a block of USER_INFO_BLOCK_BYTES bytes in.
    void Set(const uint8_t* block);
    [[nodiscard]] const UserInfoBlock& Block() const;

    [[nodiscard]] uint32_t Write(AtomicFileWriter& file) const override;
    [[nodiscard]] uint32_t Read(BoundedReader& reader) override;

private:
    UserInfoBlock block_;
};

}  // namespace quadrel
