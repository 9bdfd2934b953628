#pragma once
// One view image buffer that the program owns and the library writes into:
// width x height pixels of 8 or 24 bits, zero-filled at creation, rows
// bottom-up as the library writes them. Its address is handed to the library
// in the reply record; the buffer never moves or changes size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quadrel {

class TImageInfo {
public:
    TImageInfo(int32_t width, int32_t height, int32_t bitsPerPixel);

    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }
    [[nodiscard]] int32_t BitsPerPixel() const { return bitsPerPixel_; }
    [[nodiscard]] uint8_t* Data() { return bytes_.data(); }
    [[nodiscard]] const uint8_t* Data() const { return bytes_.data(); }
    [[nodiscard]] size_t ByteCount() const { return bytes_.size(); }

private:
    int32_t height_;
    int32_t width_;
    int32_t bitsPerPixel_;
    std::vector<uint8_t> bytes_;
};

}  // namespace quadrel
