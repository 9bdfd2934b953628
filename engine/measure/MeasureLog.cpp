#include "engine/measure/MeasureLog.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "engine/document/BinaryFile.h"

namespace quadrel {

namespace {

constexpr std::string_view kLogName = "Tarnel_log.txt";

// Makes each missing folder of the absolute path with mode 0700; false when the path
// does not end in a folder.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Two places with a leading zero, as the time text lays out hours, minutes and seconds.
void AppendTwoDigits(std::string& text, int value)
{
    const int clamped = value < 0 ? 0 : value % 100;
    text.push_back(static_cast<char>('0' + clamped / 10));
    text.push_back(static_cast<char>('0' + clamped % 10));
}

}  // namespace

std::string MeasureTimeStamp(const std::tm& local)
{
    static constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                              "Thu", "Fri", "Sat"};
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto pick = [](const auto& names, int index) {
        return index >= 0 && static_cast<size_t>(index) < names.size()
                   ? names[static_cast<size_t>(index)]
                   : std::string_view("???");
    };
    std::string text;
    text.append(pick(kDays, local.tm_wday));
    text.push_back(' ');
    text.append(pick(kMonths, local.tm_mon));
    // The day takes three places with its separator: " 13", "  5".
    const int day = local.tm_mday < 0 ? 0 : local.tm_mday % 100;
    text.push_back(' ');
    text.push_back(day >= 10 ? static_cast<char>('0' + day / 10) : ' ');
    text.push_back(static_cast<char>('0' + day % 10));
    text.push_back(' ');
    AppendTwoDigits(text, local.tm_hour);
    text.push_back(':');
    AppendTwoDigits(text, local.tm_min);
    text.push_back(':');
    AppendTwoDigits(text, local.tm_sec);
    text.push_back(' ');
    text.append(std::to_string(static_cast<long long>(local.tm_year) + 1900));
    text.append("\n\t");
    return text;
}

std::optional<std::string> MeasureLogPath()
{
    if (const char* chosen = std::getenv("QUADREL_MEASURE_LOG"); chosen != nullptr) {
        if (*chosen == '\0') {
            return std::nullopt;
        }
        return std::string(chosen);
    }
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        folder = std::string(state) + "/quadrel";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state/quadrel";
    } else {
        return std::nullopt;
    }
    if (!MakeFolders(folder)) {
        return std::nullopt;
    }
    return folder + "/" + std::string(kLogName);
}

std::string AppendMeasureLogRecord(const char* file, int line) noexcept
{
    try {
        std::string message = "Filename=";
        message.append(file != nullptr ? file : "");
        message.append(", Line Number=");
        message.append(std::to_string(line));
        message.push_back('\n');
        const std::optional<std::string> path = MeasureLogPath();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        if (!path || ::localtime_r(&now, &local) == nullptr) {
            return message;
        }
        const std::string stamp = MeasureTimeStamp(local);
        try {
            BinaryFile log(path->c_str(), 3, 1);
            // A record that cannot be written is lost on purpose: the site reports its
            // failure whatever the log does.
            static_cast<void>(log.WriteText(stamp.c_str()));
            static_cast<void>(log.WriteText(message.c_str()));
            static_cast<void>(log.Close());
        } catch (const std::exception&) {
            // The file cannot be opened (a missing folder, a directory, no access): no record.
        }
        return message;
    } catch (...) {
        // Out of memory while formatting: the site raises its exception with an empty message.
        return std::string();
    }
}

}  // namespace quadrel
