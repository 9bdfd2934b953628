#pragma once
// Finds the virtual-scan library as the build made it.

#include <string>

namespace quadrel::testing {

// The most recently written libsweepcast.so below buildRoot, leaving out the
// stand-ins under tests/ folders (a tree built before the library moved may
// still hold an older copy elsewhere); empty when there is none.
std::string BuiltSweepcast(const std::string& buildRoot);

}  // namespace quadrel::testing
