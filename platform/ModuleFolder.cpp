/*
 * Asks the loader which binary contains this very function, makes that name absolute and cuts off
 * the file name.
 */
#include "platform/ModuleFolder.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <memory>

namespace quadrel {

std::string ModuleFolder::Path()
{
    Dl_info info{};
    // dladdr returns 0 on failure, unlike most calls.
    if (dladdr(reinterpret_cast<const void*>(&ModuleFolder::Path), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    // The loader may know the binary by a relative name; resolve it.
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(info.dli_fname, nullptr),
                                                          &free);
    if (!resolved) {
        return {};
    }
    const std::string file = resolved.get();
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // For /opt/lib/libquadrel.so the last slash is at 8, leaving /opt/lib.
    return file.substr(0, slash);
}

}  // namespace quadrel
