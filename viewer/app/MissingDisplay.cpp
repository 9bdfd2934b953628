#include "viewer/app/MissingDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace quadrel {

namespace {

std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// The value after Qt's option `name` (also written with two dashes); the
// last one counts, as in Qt. Empty when the option is not given.
std::string_view QtOption(std::span<const std::string> arguments, std::string_view name)
{
    std::string_view value;
    for (size_t index = 0; index + 1 < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        if (argument == name) {
            value = arguments[index + 1];
        }
    }
    return value;
}

// The platform list Qt tries, entries separated by ';'.
std::string PlatformList(std::span<const std::string> arguments)
{
    if (const std::string_view named = QtOption(arguments, "-platform"); !named.empty()) {
        return std::string(named);
    }
    if (const std::string_view named = Environment("QT_QPA_PLATFORM"); !named.empty()) {
        return std::string(named);
    }
    const bool waylandSession = !Environment("WAYLAND_DISPLAY").empty() ||
                                Environment("XDG_SESSION_TYPE") == "wayland";
    return waylandSession ? "wayland;xcb" : "xcb";
}

// A Wayland client connects to WAYLAND_DISPLAY, to the socket WAYLAND_SOCKET
// hands over, or else to wayland-0 in the runtime folder.
bool HasWaylandDisplay()
{
    if (!Environment("WAYLAND_DISPLAY").empty() || !Environment("WAYLAND_SOCKET").empty()) {
        return true;
    }
    const std::string_view runtime = Environment("XDG_RUNTIME_DIR");
    std::error_code error;
    return !runtime.empty() &&
           std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", error);
}

// Whether the platform (its name before any ':' options) can start here as
// far as its display goes: X11 needs DISPLAY or -display, Wayland a
// compositor; every other platform is left to Qt.
bool CanStart(std::string_view platform, std::span<const std::string> arguments)
{
    const std::string_view name = platform.substr(0, platform.find(':'));
    if (name == "xcb") {
        return !Environment("DISPLAY").empty() || !QtOption(arguments, "-display").empty();
    }
    if (name.starts_with("wayland")) {
        return HasWaylandDisplay();
    }
    return true;
}

}  // namespace

std::optional<std::string> MissingDisplay(std::span<const std::string> arguments)
{
    const std::string list = PlatformList(arguments);
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        const std::string_view platform = rest.substr(0, end);
        if (!platform.empty() && CanStart(platform, arguments)) {
            return std::nullopt;
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return "no display to open a window on: set DISPLAY to an X display (or WAYLAND_DISPLAY "
           "to a Wayland one), or QT_QPA_PLATFORM=offscreen for a scripted run without one";
}

}  // namespace quadrel
