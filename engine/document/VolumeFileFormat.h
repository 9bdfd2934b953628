#pragma once
// The two kinds of volume file the document reads, told apart by the path:
// the engine's own chunked file when the last three characters are "qdr" in
// any case (so "x.QDR", "x.Qdr" and "xmqdr" alike), anything else a scanner
// file (or a headerless file, decided by its first bytes).

#include <cctype>
#include <cstring>

namespace quadrel {

enum class VolumeFileFormat {
    EngineChunked,
    Scanner,
};

[[nodiscard]] inline VolumeFileFormat FormatOfPath(const char* path)
{
    constexpr const char* Extension = "qdr";
    const size_t length = path == nullptr ? 0 : std::strlen(path);
    if (length < 3) {
        return VolumeFileFormat::Scanner;
    }
    for (size_t i = 0; i < 3; ++i) {
        const auto letter = static_cast<unsigned char>(path[length - 3 + i]);
        if (std::tolower(letter) != Extension[i]) {
            return VolumeFileFormat::Scanner;
        }
    }
    return VolumeFileFormat::EngineChunked;
}

}  // namespace quadrel
