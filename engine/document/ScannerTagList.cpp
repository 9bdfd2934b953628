/*
 * Parses tags into a local vector and hands it to the member only once the closing zero-length tag
 * is read, so a failed read leaves the earlier list intact.
 */
#include "engine/document/ScannerTagList.h"

#include <optional>
#include <utility>

#include "engine/document/BoundedReader.h"
#include "quadrel/msg3d.h"

namespace quadrel {

uint32_t ScannerTagList::Read(BoundedReader& reader)
{
    std::vector<ScannerTag> tags;
    uint64_t position = 0;
    while (tags.size() < Capacity) {
        const std::optional<uint16_t> group = reader.ReadU16();
        const std::optional<uint16_t> element = reader.ReadU16();
        const std::optional<uint32_t> length = reader.ReadU32();
        // Checked before the resize, so a length above what the reader reports as remaining never
        // drives an allocation.
        if (!group || !element || !length || *length > reader.Remaining()) {
            return ERR_LOAD_FAILED;
        }
        ScannerTag tag;
        tag.Group = *group;
        tag.Element = *element;
        tag.Data.resize(*length);
        if (!reader.Read(tag.Data)) {
            return ERR_LOAD_FAILED;
        }
        // Tags of 4 and then 0 data bytes end at positions 12 and 20.
        position += TagHeaderBytes + *length;
        // The whole list lies inside a file whose size fits the reader; a
        // list longer than 4 GiB cannot be told by a 32-bit end position.
        if (position > UINT32_MAX) {
            return ERR_LOAD_FAILED;
        }
        tag.EndPosition = static_cast<uint32_t>(position);
        tags.push_back(std::move(tag));
        if (*length == 0) {
            tags_ = std::move(tags);
            return ERR_OK;
        }
    }
    // Reached after 200 tags that all carry data; a closing tag in place 200 is still accepted.
    return ERR_LOAD_FAILED;
}

std::span<const ScannerTag> ScannerTagList::Tags() const
{
    return tags_;
}

std::span<ScannerTag> ScannerTagList::Tags()
{
    return tags_;
}

size_t ScannerTagList::Count() const
{
    return tags_.size();
}

void ScannerTagList::Clear()
{
    tags_.clear();
}

}  // namespace quadrel
