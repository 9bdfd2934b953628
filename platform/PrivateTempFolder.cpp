/*
 * Makes a uniquely named folder on construction and removes it with its files on destruction. An
 * empty path_ marks a failed creation, which IsReady reports and the destructor skips.
 */
#include "platform/PrivateTempFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace quadrel {

namespace {

std::string TempRoot()
{
    const char* root = std::getenv("TMPDIR");
    if (root == nullptr || root[0] == '\0') {
        return "/tmp";
    }
    return root;
}

// Every entry of the folder but "." and "..": the files a run left there.
std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(directory);
    return names;
}

}  // namespace

PrivateTempFolder::PrivateTempFolder()
{
    std::string pattern = TempRoot() + "/quadrel-XXXXXX";
    // mkdtemp replaces the six X characters in place and creates the folder with access for its
    // owner only.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (path_.empty()) {
        return;
    }
    // Names are collected before the first unlink, so the folder is not changed while being read.
    for (const std::string& name : EntriesOf(path_)) {
        unlink(FilePath(name).c_str());
    }
    // rmdir removes only an empty folder, so the files go first.
    rmdir(path_.c_str());
}

bool PrivateTempFolder::IsReady() const
{
    return !path_.empty();
}

const std::string& PrivateTempFolder::Path() const
{
    return path_;
}

std::string PrivateTempFolder::FilePath(const std::string& name) const
{
    // Needs IsReady: with an empty path_ the result would lie in the root folder.
    return path_ + "/" + name;
}

}  // namespace quadrel
