#pragma once
// The load button's check of the file the user chose, before anything is
// sent to the library: a cancelled dialog, a missing file and a file that is
// not a volume (by its extension: .qdr, .vol or .v00, in any letter case) are
// refused with the program's fixed message texts.

#include <optional>
#include <string>
#include <string_view>

namespace quadrel {

enum class VolumeChoice { Accepted, Canceled, Missing, InvalidFormat };

inline constexpr std::string_view kFileOpenCanceled = "File Open Canceled!";
inline constexpr std::string_view kFileOpenError = "File Open Error!";
inline constexpr std::string_view kFileFormatInvalid = "File format is invalid!";
// The open dialog's name filter.
inline constexpr std::string_view kVolumeFileFilter = "*.qdr *.vol *.v00";

// An empty choice is a cancelled dialog.
[[nodiscard]] VolumeChoice CheckVolumeChoice(const std::optional<std::string>& path);
// The message shown for a refused choice; empty for an accepted one.
[[nodiscard]] std::string_view MessageFor(VolumeChoice choice);

}  // namespace quadrel
