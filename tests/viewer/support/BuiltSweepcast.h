#pragma once
// Finds the virtual-scan library as the build made it.

#include <string>

namespace quadrel::testing {

// The first libsweepcast.so below buildRoot, leaving out the stand-ins under
// tests/ folders; empty when there is none.
std::string BuiltSweepcast(const std::string& buildRoot);

}  // namespace quadrel::testing
