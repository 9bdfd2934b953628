/*
 * Resolves the /proc/self/exe link and drops the file name: /opt/app/tool gives /opt/app.
 */
#include "platform/ExecutableFolder.h"

#include <filesystem>
#include <system_error>

namespace quadrel {

std::string ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return executable.parent_path().string();
}

}  // namespace quadrel
