/*
 * Searches a build tree for libsweepcast.so and returns the path of the most recently written
 * copy, or an empty string if none is found.
 */
#include "tests/viewer/support/BuiltSweepcast.h"

#include <filesystem>

namespace quadrel::testing {

std::string BuiltSweepcast(const std::string& buildRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path newest;
    fs::file_time_type newestTime;
    for (fs::recursive_directory_iterator entry(fs::path(buildRoot), error), end;
         !error && entry != end; entry.increment(error)) {
        if (entry->path().filename() == "tests" && entry->is_directory()) {
            // Keeps the search out of any tests folder, so copies below it do not count.
            entry.disable_recursion_pending();
        } else if (entry->path().filename() == "libsweepcast.so") {
            std::error_code timeError;
            const fs::file_time_type written = fs::last_write_time(entry->path(), timeError);
            // The first copy is taken whatever its time, since newestTime means nothing yet.
            if (!timeError && (newest.empty() || written > newestTime)) {
                newest = entry->path();
                newestTime = written;
            }
        }
    }
    return newest.string();
}

}  // namespace quadrel::testing
