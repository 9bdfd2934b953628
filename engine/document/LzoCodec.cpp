/*
 * Packs byte runs with LZO1X-1 and unpacks them into buffers whose exact size the caller already
 * knows. Both directions first make sure the library has initialised and report failure if it has
 * not.
 */
#include "engine/document/LzoCodec.h"

#include <lzo/lzo1x.h>
#include <lzo/lzoconf.h>

namespace quadrel {

namespace {

// lzo_init checks the library against the headers; once per process.
bool LibraryReady()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

}  // namespace

LzoCodec::LzoCodec() : workMemory_(LZO1X_1_MEM_COMPRESS) {}

size_t LzoCodec::PackBound(size_t plainBytes)
{
    // For 1,600 plain bytes this gives 1,600 + 100 + 64 + 3 = 1,767.
    return plainBytes + plainBytes / 16 + 64 + 3;
}

bool LzoCodec::Pack(std::span<const uint8_t> plain, std::vector<uint8_t>& packed)
{
    if (!LibraryReady()) {
        return false;
    }
    // The compressor is given no output limit to obey, so the buffer must have its worst-case size
    // beforehand.
    packed.resize(PackBound(plain.size()));
    lzo_uint packedLength = packed.size();
    const int status = lzo1x_1_compress(plain.data(), plain.size(), packed.data(), &packedLength,
                                        workMemory_.data());
    if (status != LZO_E_OK || packedLength > packed.size()) {
        packed.clear();
        return false;
    }
    packed.resize(packedLength);
    return true;
}

bool LzoCodec::Unpack(std::span<const uint8_t> packed, std::span<uint8_t> destination)
{
    if (!LibraryReady()) {
        return false;
    }
    lzo_uint unpackedLength = destination.size();
    const int status = lzo1x_decompress_safe(packed.data(), packed.size(), destination.data(),
                                             &unpackedLength, nullptr);
    // A stream that decodes cleanly but ends short leaves a smaller length here, so it fails too.
    return status == LZO_E_OK && unpackedLength == destination.size();
}

}  // namespace quadrel
