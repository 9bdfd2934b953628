/*
 * Turns an RGB image into the bytes of a BMP file and puts bytes on disk through a temporary file.
 * The two functions share no state: a caller encodes first, checks that the result is not empty,
 * and then passes it to WriteFileReplacing. That check matters because an empty span is written as
 * an empty file.
 */
#include "viewer/app/BmpFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace quadrel {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

void PutLittle(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes)
{
    for (int index = 0; index < bytes; ++index) {
        out[at + static_cast<size_t>(index)] = static_cast<uint8_t>(value >> (8 * index));
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<uint8_t> EncodeBmp24(int32_t width, int32_t height, std::span<const uint8_t> rgbTopDown,
                                 size_t stride)
{
    // A BMP holds its sizes in 32-bit fields; 2^15 per side keeps them exact.
    constexpr int32_t kMaxSide = 1 << 15;
    // At the limit a row takes 3 * 32768 = 98304 bytes and the image 3221225472, which still fits
    // an unsigned 32-bit field with the headers added.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return {};
    }
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // The last row needs only its pixels, not a full stride, so an image cut off right after its
    // final pixel is accepted.
    if (stride < rowBytes ||
        rgbTopDown.size() < stride * static_cast<size_t>(height - 1) + rowBytes) {
        return {};
    }
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, padded to 16. The padding stays
    // zero from the vector's fill.
    const size_t paddedRow = (rowBytes + 3) & ~size_t{3};
    const size_t pixelBytes = paddedRow * static_cast<size_t>(height);
    const size_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + pixelBytes;
    std::vector<uint8_t> out(fileBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLittle(out, 2, static_cast<uint32_t>(fileBytes), 4);
    PutLittle(out, 10, kFileHeaderBytes + kInfoHeaderBytes, 4);
    PutLittle(out, 14, kInfoHeaderBytes, 4);
    PutLittle(out, 18, static_cast<uint32_t>(width), 4);
    PutLittle(out, 22, static_cast<uint32_t>(height), 4);
    PutLittle(out, 26, 1, 2);
    PutLittle(out, 28, 24, 2);
    PutLittle(out, 34, static_cast<uint32_t>(pixelBytes), 4);
    // 96 dots per inch.
    PutLittle(out, 38, 3780, 4);
    PutLittle(out, 42, 3780, 4);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* source = rgbTopDown.data() + stride * static_cast<size_t>(height - 1 - row);
        uint8_t* target =
            out.data() + kFileHeaderBytes + kInfoHeaderBytes + paddedRow * static_cast<size_t>(row);
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(x) * 3;
            target[at] = source[at + 2];
            target[at + 1] = source[at + 1];
            target[at + 2] = source[at];
        }
    }
    return out;
}

bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes)
{
    const std::string temporary = path + ".tmp";
    bool written = false;
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
        if (file) {
            written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                      std::fflush(file.get()) == 0;
            // release keeps FileCloser from closing the file a second time. The result of fclose
            // counts too, since an error may show up only at the close.
            written = (std::fclose(file.release()) == 0) && written;
        }
    }
    std::error_code error;
    if (written) {
        std::filesystem::rename(temporary, path, error);
        if (!error) {
            return true;
        }
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace quadrel
