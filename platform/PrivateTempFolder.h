#pragma once
// A folder of our own under $TMPDIR (else /tmp), made with mkdtemp so no
// other process shares its file names. Destroying it removes every file left
// in it and then the folder itself, on every path.

#include <string>

namespace quadrel {

class PrivateTempFolder {
public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // False when the folder could not be made; nothing exists then.
    [[nodiscard]] bool IsReady() const;
    // The folder's path, empty when it was not made.
    [[nodiscard]] const std::string& Path() const;
    // The path of a file called `name` inside the folder.
    [[nodiscard]] std::string FilePath(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace quadrel
