#include "tests/viewer/support/BuiltSweepcast.h"

#include <filesystem>

namespace quadrel::testing {

std::string BuiltSweepcast(const std::string& buildRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(fs::path(buildRoot), error), end;
         !error && entry != end; entry.increment(error)) {
        if (entry->path().filename() == "tests" && entry->is_directory()) {
            entry.disable_recursion_pending();
        } else if (entry->path().filename() == "libsweepcast.so") {
            return entry->path().string();
        }
    }
    return {};
}

}  // namespace quadrel::testing
