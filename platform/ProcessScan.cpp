/*
 * Gathers the executable name, user id and start time of a process from its folder under procRoot,
 * first for ownPid and then for the numbered entries of the root, and returns the first entry that
 * matches and ranks as older. The readers report failure as an empty string or nullopt, and
 * ReadFacts turns one failed part into no facts at all, so a process that exits halfway through is
 * passed over. No state is kept between calls.
 */
#include "platform/ProcessScan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace quadrel {
namespace {

namespace fs = std::filesystem;

// What the scan needs to know of one process.
struct ProcessFacts {
    std::string executableName;
    uint64_t uid = 0;
    uint64_t startTicks = 0;
};

// The whole text must be digits that fit 64 bits: "123" gives 123, while "self", "12a", "-1" and
// an empty string give nullopt. FindProcessByName relies on this to tell process folders from the
// other entries.
std::optional<uint64_t> ParseNumber(std::string_view text)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::string BaseNameOfLink(const fs::path& link)
{
    std::error_code error;
    std::string target = fs::read_symlink(link, error).string();
    if (error) {
        return {};
    }
    // The kernel marks an executable replaced on disk; the name still counts.
    constexpr std::string_view kDeleted = " (deleted)";
    // The suffix goes before the base name is taken: "/opt/app (deleted)" becomes "/opt/app" and
    // then "app".
    if (target.ends_with(kDeleted)) {
        target.resize(target.size() - kDeleted.size());
    }
    return fs::path(target).filename().string();
}

// The real user id: the first number of the "Uid:" line of status.
std::optional<uint64_t> ReadUid(const fs::path& folder)
{
    std::ifstream status(folder / "status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Uid:")) {
            std::istringstream fields(line.substr(4));
            std::string uid;
            fields >> uid;
            return ParseNumber(uid);
        }
    }
    return std::nullopt;
}

// Field 22 of stat, the start time in clock ticks after boot. The command
// name (field 2) may hold spaces and parentheses, so counting starts after
// its last closing parenthesis.
std::optional<uint64_t> ReadStartTicks(const fs::path& folder)
{
    std::ifstream statFile(folder / "stat");
    std::string text;
    std::getline(statFile, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // The text after the parenthesis begins with field 3, so the loop reads twenty fields and
    // leaves the 22nd in field.
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    return ParseNumber(field);
}

std::optional<ProcessFacts> ReadFacts(const fs::path& folder)
{
    ProcessFacts facts;
    facts.executableName = BaseNameOfLink(folder / "exe");
    const std::optional<uint64_t> uid = ReadUid(folder);
    const std::optional<uint64_t> start = ReadStartTicks(folder);
    if (facts.executableName.empty() || !uid || !start) {
        return std::nullopt;
    }
    facts.uid = *uid;
    facts.startTicks = *start;
    return facts;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

pid_t FindProcessByName(std::string_view name, pid_t ownPid, const std::string& procRoot)
{
    const fs::path root(procRoot);
    const std::optional<ProcessFacts> own = ReadFacts(root / std::to_string(ownPid));
    // Without its own user id and start time there is nothing to compare with; the caller gets the
    // same 0 as for no match.
    if (!own) {
        return 0;
    }
    std::error_code error;
    for (fs::directory_iterator entry(root, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional<uint64_t> id = ParseNumber(entry->path().filename().string());
        // The upper limit is checked before the id is narrowed to pid_t below, so the cast keeps
        // its value.
        if (!id || *id == static_cast<uint64_t>(ownPid) || *id > INT32_MAX) {
            continue;
        }
        const std::optional<ProcessFacts> other = ReadFacts(entry->path());
        if (!other || other->uid != own->uid || !EqualIgnoringCase(other->executableName, name)) {
            continue;
        }
        const pid_t otherPid = static_cast<pid_t>(*id);
        // The tie rule makes exactly one of two instances give way: with equal ticks and ids 100
        // and 101, only 101 sees the other as first.
        const bool startedFirst = other->startTicks < own->startTicks ||
                                  (other->startTicks == own->startTicks && otherPid < ownPid);
        if (startedFirst) {
            return otherPid;
        }
    }
    return 0;
}

std::string OwnExecutableName()
{
    // Uses the same link reading as the scan, so the result can be compared with the names found
    // there.
    return BaseNameOfLink("/proc/self/exe");
}

}  // namespace quadrel
