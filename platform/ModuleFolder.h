#pragma once
// The folder of the binary this code is linked into: the engine library
// when it is loaded as libquadrel.so, the program itself when the engine is
// linked in statically. Found with dladdr, so it does not depend on the
// current folder or on PATH.

#include <string>

namespace quadrel {

class ModuleFolder {
public:
    // The folder without a trailing separator; empty when it cannot be told.
    [[nodiscard]] static std::string Path();
};

}  // namespace quadrel
