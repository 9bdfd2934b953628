/*
 * Tests a chosen path in a fixed order: that a choice was made, that stat finds a regular file,
 * that it opens and has content, and that its first bytes or its extension mark a volume. The
 * first test to fail ends the check, usually through Refuse, which joins headline, path and reason
 * into one sentence. A path that passes them all gets a default VolumeCheck, which means accepted.
 */
#include "viewer/app/VolumeChoice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quadrel {
namespace {

VolumeCheck Refuse(VolumeChoice choice, std::string_view headline, const std::string& path,
                   std::string_view reason)
{
    return {choice, std::string(headline) + " " + path + " " + std::string(reason) + "."};
}

// The system's text for an error number, starting in lower case.
std::string ErrorText(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty()) {
        // The inner cast is needed because tolower is undefined for a negative char.
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

VolumeCheck Unreadable(const std::string& path, int error)
{
    return Refuse(VolumeChoice::Unreadable, kFileOpenError, path,
                  "cannot be read: " + ErrorText(error));
}

bool HasVolumeExtension(const std::string& path)
{
    // Only the last extension counts: "a.vol.txt" yields ".txt" and "A.VOL" becomes ".vol".
    std::string extension = std::filesystem::path(path).extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 3> kVolumeExtensions{".qdr", ".vol", ".v00"};
    return std::ranges::find(kVolumeExtensions, extension) != kVolumeExtensions.end();
}

// Closes the descriptor when the check is done.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~OpenFile()
    {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    [[nodiscard]] int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

VolumeCheck CheckVolumeChoice(const std::optional<std::string>& path)
{
    if (!path || path->empty()) {
        return {VolumeChoice::Canceled, std::string(kFileOpenCanceled)};
    }
    struct stat status{};
    if (stat(path->c_str(), &status) != 0) {
        // ENOTDIR means that a parent in the path is not a directory, so nothing can exist there.
        if (errno == ENOENT || errno == ENOTDIR) {
            return Refuse(VolumeChoice::Missing, kFileOpenError, *path, "does not exist");
        }
        return Unreadable(*path, errno);
    }
    // This comes before the open because opening a FIFO for reading would block until a writer
    // appears.
    if (!S_ISREG(status.st_mode)) {
        return Refuse(VolumeChoice::NotRegular, kFileOpenError, *path, "is not a regular file");
    }
    const OpenFile file(*path);
    if (file.Descriptor() < 0) {
        return Unreadable(*path, errno);
    }
    std::array<char, kScannerSignature.size()> head{};
    const ssize_t count = read(file.Descriptor(), head.data(), head.size());
    if (count < 0) {
        return Unreadable(*path, errno);
    }
    if (count == 0) {
        return Refuse(VolumeChoice::Empty, kFileOpenError, *path, "is empty");
    }
    // The view is cut to the bytes read, so a 5-byte file cannot equal the 16-byte signature and
    // passes only by its extension.
    const bool signature = std::string_view(head.data(), static_cast<size_t>(count)) ==
                           kScannerSignature;
    if (!signature && !HasVolumeExtension(*path)) {
        return Refuse(VolumeChoice::NotVolume, kFileFormatInvalid, *path, "is not a volume file");
    }
    return {};
}

}  // namespace quadrel
