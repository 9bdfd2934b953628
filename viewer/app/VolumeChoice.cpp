#include "viewer/app/VolumeChoice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace quadrel {

VolumeChoice CheckVolumeChoice(const std::optional<std::string>& path)
{
    if (!path || path->empty()) {
        return VolumeChoice::Canceled;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error)) {
        return VolumeChoice::Missing;
    }
    std::string extension = std::filesystem::path(*path).extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 3> kVolumeExtensions{".qdr", ".vol", ".v00"};
    if (std::ranges::find(kVolumeExtensions, extension) == kVolumeExtensions.end()) {
        return VolumeChoice::InvalidFormat;
    }
    return VolumeChoice::Accepted;
}

std::string_view MessageFor(VolumeChoice choice)
{
    switch (choice) {
        case VolumeChoice::Canceled:
            return kFileOpenCanceled;
        case VolumeChoice::Missing:
            return kFileOpenError;
        case VolumeChoice::InvalidFormat:
            return kFileFormatInvalid;
        case VolumeChoice::Accepted:
            break;
    }
    return {};
}

}  // namespace quadrel
