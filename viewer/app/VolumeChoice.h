#pragma once
// The check of a volume file before anything is sent to the library, so that
// a file the program can tell is unusable never costs the volume on screen:
// a cancelled dialog, a missing path, a path that is not a regular file, a
// file that cannot be read or is empty, and a file that has neither the
// scanner's signature nor a volume extension (.qdr, .vol or .v00, in any
// letter case) are refused. The message names the file and the reason.

#include <optional>
#include <string>
#include <string_view>

namespace quadrel {

enum class VolumeChoice { Accepted, Canceled, Missing, NotRegular, Unreadable, Empty, NotVolume };

struct VolumeCheck {
    VolumeChoice choice = VolumeChoice::Accepted;
    std::string message;  // empty for an accepted file
};

inline constexpr std::string_view kFileOpenCanceled = "File Open Canceled!";
inline constexpr std::string_view kFileOpenError = "File Open Error!";
inline constexpr std::string_view kFileFormatInvalid = "File format is invalid!";
// The open dialog's name filter.
inline constexpr std::string_view kVolumeFileFilter = "*.qdr *.vol *.v00";
// The first bytes of a scanner volume file.
inline constexpr std::string_view kScannerSignature = "TAGGEDVOL 1.0   ";

// An empty choice is a cancelled dialog.
[[nodiscard]] VolumeCheck CheckVolumeChoice(const std::optional<std::string>& path);

}  // namespace quadrel
