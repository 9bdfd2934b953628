#pragma once
// Whether Qt can open the program's window. Qt tries the platforms the
// -platform option names, else those QT_QPA_PLATFORM names, else Wayland (when
// WAYLAND_DISPLAY is set or the session is a Wayland one) and then X11, and
// aborts the process when none of them starts. The program asks first and
// ends with a message that says what to set instead.

#include <optional>
#include <span>
#include <string>

namespace quadrel {

// Why no platform Qt would try can start, for want of a display; empty when
// one can, or when one of them (offscreen and the like) needs no display.
// `arguments` are those after the program name, Qt's own options among them.
[[nodiscard]] std::optional<std::string> MissingDisplay(std::span<const std::string> arguments);

}  // namespace quadrel
