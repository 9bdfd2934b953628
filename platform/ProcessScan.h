#pragma once
// The single-instance check: a scan of the process folder (/proc) for another
// instance of this program run by the same user. Of two instances the one
// that started first wins, so two simultaneous starts never both give way.
// Entries that cannot be read (vanished processes, other users' executables)
// are skipped.

#include <sys/types.h>
#include <string>
#include <string_view>

namespace quadrel {

// The id of a running process, other than ownPid, whose executable's base name
// equals name without regard to letter case, that belongs to the same user
// as ownPid and started before it (or at the same tick with a lower id);
// 0 when there is none. procRoot stands for /proc in tests.
[[nodiscard]] pid_t FindProcessByName(std::string_view name, pid_t ownPid,
                                      const std::string& procRoot = "/proc");

// The base name of the running executable (from /proc/self/exe); empty when
// the link cannot be read.
[[nodiscard]] std::string OwnExecutableName();

}  // namespace quadrel
