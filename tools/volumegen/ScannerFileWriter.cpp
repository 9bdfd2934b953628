/*
 * Builds the file in memory as one growing byte buffer. The typed methods turn a value into bytes
 * and hand them to Tag, which puts the header in front and appends the result to tags_; Bytes then
 * sets the signature before that buffer and the closing tag after it. FrameRecord and SliceRecord
 * only return bytes, which reach the file when a caller passes them on as tag data.
 */
#include "tools/volumegen/ScannerFileWriter.h"

#include <lzo/lzo1x.h>

#include <stdexcept>

#include "tools/volumegen/ByteWriter.h"

namespace quadrel::volumegen {

namespace {

constexpr std::string_view Signature = "TAGGEDVOL 1.0   ";

// Frames and slices share this layout: stored size, full size, data. In a plain record the two
// sizes are equal.
std::vector<uint8_t> Record(std::span<const uint8_t> bytes, bool packed)
{
    ByteWriter record;
    if (packed) {
        const std::vector<uint8_t> stored = ScannerFileWriter::Pack(bytes);
        record.U32(static_cast<uint32_t>(stored.size()))
            .U32(static_cast<uint32_t>(bytes.size()))
            .Bytes(stored);
    } else {
        record.U32(static_cast<uint32_t>(bytes.size()))
            .U32(static_cast<uint32_t>(bytes.size()))
            .Bytes(bytes);
    }
    return record.Take();
}

}  // namespace

ScannerFileWriter& ScannerFileWriter::Tag(uint16_t group, uint16_t element,
                                          std::span<const uint8_t> data)
{
    ByteWriter tag;
    tag.U16(group).U16(element).U32(static_cast<uint32_t>(data.size())).Bytes(data);
    tags_.insert(tags_.end(), tag.Data().begin(), tag.Data().end());
    return *this;
}

ScannerFileWriter& ScannerFileWriter::TagByte(uint16_t group, uint16_t element, uint8_t value)
{
    // The temporary ByteWriter lives until the end of the full expression, so its bytes are still
    // there while Tag copies them.
    return Tag(group, element, ByteWriter().U8(value).Data());
}

ScannerFileWriter& ScannerFileWriter::TagI16(uint16_t group, uint16_t element, int16_t value)
{
    return Tag(group, element, ByteWriter().I16(value).Data());
}

ScannerFileWriter& ScannerFileWriter::TagU16(uint16_t group, uint16_t element, uint16_t value)
{
    return Tag(group, element, ByteWriter().U16(value).Data());
}

ScannerFileWriter& ScannerFileWriter::TagI32(uint16_t group, uint16_t element, int32_t value)
{
    return Tag(group, element, ByteWriter().I32(value).Data());
}

ScannerFileWriter& ScannerFileWriter::TagF64(uint16_t group, uint16_t element, double value)
{
    return Tag(group, element, ByteWriter().F64(value).Data());
}

ScannerFileWriter& ScannerFileWriter::TagF64s(uint16_t group, uint16_t element,
                                              std::span<const double> values)
{
    ByteWriter data;
    for (const double value : values) {
        data.F64(value);
    }
    return Tag(group, element, data.Data());
}

ScannerFileWriter& ScannerFileWriter::TagText(uint16_t group, uint16_t element,
                                              std::string_view text)
{
    return Tag(group, element, ByteWriter().Text(text).Data());
}

ScannerFileWriter& ScannerFileWriter::TagHeaderOnly(uint16_t group, uint16_t element,
                                                    uint32_t length)
{
    // The length goes out as given and tags_ gets just the header, so a reader that follows the
    // length runs into the next tag or past the end.
    ByteWriter tag;
    tag.U16(group).U16(element).U32(length);
    tags_.insert(tags_.end(), tag.Data().begin(), tag.Data().end());
    return *this;
}

std::vector<uint8_t> ScannerFileWriter::Bytes(bool closingTag) const
{
    ByteWriter file;
    file.Text(Signature).Bytes(tags_);
    if (closingTag) {
        // Written to the output and not to tags_, so more tags can be added after a call to Bytes.
        file.U16(0).U16(0).U32(0);
    }
    return file.Take();
}

bool ScannerFileWriter::WriteFile(const std::string& path) const
{
    return WriteFileBytes(path, Bytes());
}

std::vector<uint8_t> ScannerFileWriter::Pack(std::span<const uint8_t> plain)
{
    if (lzo_init() != LZO_E_OK) {
        throw std::runtime_error("lzo_init failed");
    }
    std::vector<uint8_t> workMemory(LZO1X_1_MEM_COMPRESS);
    // Data that does not compress grows under LZO1X, and lzo1x_1_compress does not check the room
    // it has, so the buffer takes the worst case: 1600 plain bytes get 1600 + 100 + 67 = 1767.
    std::vector<uint8_t> packed(plain.size() + plain.size() / 16 + 64 + 3);
    lzo_uint length = packed.size();
    if (lzo1x_1_compress(plain.data(), plain.size(), packed.data(), &length,
                         workMemory.data()) != LZO_E_OK) {
        throw std::runtime_error("lzo1x_1_compress failed");
    }
    packed.resize(length);
    return packed;
}

std::vector<uint8_t> ScannerFileWriter::FrameRecord(std::span<const uint8_t> frame, bool packed)
{
    return Record(frame, packed);
}

std::vector<uint8_t> ScannerFileWriter::SliceRecord(std::span<const uint8_t> image, bool packed)
{
    return Record(image, packed);
}

}  // namespace quadrel::volumegen
