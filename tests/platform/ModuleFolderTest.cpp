// The folder of the binary the code is linked into: for this statically
// linked test program, the program's own folder.
#include "platform/ModuleFolder.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

namespace quadrel {
namespace {

TEST(ModuleFolderTest, IsTheFolderOfTheBinary)
{
    char buffer[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    ASSERT_GT(length, 0);
    const std::string program(buffer, static_cast<size_t>(length));
    EXPECT_EQ(ModuleFolder::Path(), program.substr(0, program.rfind('/')));
}

}  // namespace
}  // namespace quadrel
