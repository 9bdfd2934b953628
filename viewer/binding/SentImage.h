#pragma once
// What an image sender returns: the library's result code and the buffer the
// image was written into (null when there was no buffer, and so no send).

#include <cstdint>

namespace quadrel {

struct SentImage {
    int32_t result = 0;
    uint8_t* image = nullptr;
};

}  // namespace quadrel
