#pragma once
// Builds a scanner volume file: the 16-byte signature "TAGGEDVOL 1.0   ",
// then tags of (u16 group, u16 element, u32 length, data) in the order they
// are added, closed by a tag of length 0. Any tag can be written, also ones
// that break the format (for hostile-input tests).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quadrel::volumegen {

class ScannerFileWriter {
public:
    ScannerFileWriter& Tag(uint16_t group, uint16_t element, std::span<const uint8_t> data);
    ScannerFileWriter& TagByte(uint16_t group, uint16_t element, uint8_t value);
    ScannerFileWriter& TagI16(uint16_t group, uint16_t element, int16_t value);
    ScannerFileWriter& TagU16(uint16_t group, uint16_t element, uint16_t value);
    ScannerFileWriter& TagI32(uint16_t group, uint16_t element, int32_t value);
    ScannerFileWriter& TagF64(uint16_t group, uint16_t element, double value);
    ScannerFileWriter& TagF64s(uint16_t group, uint16_t element, std::span<const double> values);
    ScannerFileWriter& TagText(uint16_t group, uint16_t element, std::string_view text);
    // A tag header claiming `length` bytes with no data behind it.
    ScannerFileWriter& TagHeaderOnly(uint16_t group, uint16_t element, uint32_t length);

    // The signature, every tag and (unless left off) the closing tag.
    [[nodiscard]] std::vector<uint8_t> Bytes(bool closingTag = true) const;
    [[nodiscard]] bool WriteFile(const std::string& path) const;

    // One picture-table frame record: {u32 stored, u32 expanded, stored
    // bytes}; packed with LZO1X-1 when `packed`, else plain.
    [[nodiscard]] static std::vector<uint8_t> FrameRecord(std::span<const uint8_t> frame,
                                                          bool packed);
    // One slice-table record: {u32 stored, u32 full, stored bytes}, packed
    // like a frame record.
    [[nodiscard]] static std::vector<uint8_t> SliceRecord(std::span<const uint8_t> image,
                                                          bool packed);
    // The LZO1X-1 form of `plain`.
    [[nodiscard]] static std::vector<uint8_t> Pack(std::span<const uint8_t> plain);

private:
    std::vector<uint8_t> tags_;
};

}  // namespace quadrel::volumegen
