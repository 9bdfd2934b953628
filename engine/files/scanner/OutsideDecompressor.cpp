/*
 * Expands a compressed voxel block by passing it through files to a separate program.
 * RunOutsideDecompressor picks the program by the flag, writes the input into a temporary folder,
 * runs the program under the timeout and reads its output back. The caller's vector is assigned at
 * the very end, so a failure leaves it unchanged.
 */
#include "engine/files/scanner/OutsideDecompressor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "platform/ChildProcess.h"
#include "platform/ModuleFolder.h"
#include "platform/PrivateTempFolder.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

constexpr const char* InputName = "comp.tmp";
constexpr const char* OutputName = "expanded.tmp";

// Writes all bytes to a new file; false on any failure.
bool WriteNewFile(const std::string& path, std::span<const uint8_t> bytes)
{
    // O_EXCL fails on a name that already exists instead of writing into that file, 0600 limits
    // access to this user, and O_CLOEXEC keeps the descriptor out of programs started later.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    size_t done = 0;
    bool written = true;
    // write may take fewer bytes than asked for, so each round goes on from done; a call
    // interrupted by a signal is repeated.
    while (done < bytes.size()) {
        const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as a failure too, since a round without progress could repeat for ever.
        if (wrote <= 0) {
            written = false;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    // close stands first so that it also runs after a failed write, and its result counts because
    // some write errors are reported only then.
    return close(descriptor) == 0 && written;
}

// The product of the three extents when each is at least 1.
std::optional<uint64_t> VoxelsOf(const std::array<int32_t, 3>& extent)
{
    uint64_t product = 1;
    for (const int32_t side : extent) {
        if (side < 1) {
            return std::nullopt;
        }
        product *= static_cast<uint64_t>(side);
    }
    return product;
}

}  // namespace

OutsideDecompressor::OutsideDecompressor(std::chrono::milliseconds timeout) : timeout_(timeout)
{
}

std::string OutsideDecompressor::ProgramFolder()
{
    const char* folder = std::getenv("QUADREL_DECOMP_DIR");
    if (folder != nullptr && folder[0] != '\0') {
        return folder;
    }
    return ModuleFolder::Path();
}

uint32_t OutsideDecompressor::RunOutsideDecompressor(int8_t flag,
                                                     const std::array<int32_t, 3>& extent,
                                                     std::span<const uint8_t> data,
                                                     std::vector<uint8_t>& out) const
{
    // The flag decides the program before anything is written.
    const char* program = nullptr;
    if (flag == 1) {
        program = "wdecomp";
    } else if (flag == 2) {
        program = "lwdecomp";
    } else {
        return ERR_IO;
    }
    const std::optional<uint64_t> voxels = VoxelsOf(extent);
    const std::string folder = ProgramFolder();
    // With an empty folder the path built below would be "/wdecomp", at the root of the file
    // system.
    if (!voxels || folder.empty()) {
        return ERR_IO;
    }
    const PrivateTempFolder temporary;
    if (!temporary.IsReady()) {
        return ERR_IO;
    }
    const std::string input = temporary.FilePath(InputName);
    const std::string output = temporary.FilePath(OutputName);
    if (!WriteNewFile(input, data)) {
        return ERR_IO;
    }
    std::vector<std::string> arguments{input, output};
    // Flag 2 also passes the sizes: extent {4, 5, 6} adds "4", "5" and "6".
    if (flag == 2) {
        for (const int32_t side : extent) {
            arguments.push_back(std::to_string(side));
        }
    }
    const ChildProcess::Result result =
        ChildProcess::Run(folder + "/" + program, arguments, timeout_);
    if (result.How != ChildProcess::Outcome::Exited || result.ExitCode != 0) {
        return ERR_IO;
    }
    std::optional<BoundedReader> expanded = BoundedReader::OpenFile(output.c_str());
    // The size is compared before the buffer is allocated, so memory is taken only for a file of
    // the expected length.
    if (!expanded || expanded->Size() != *voxels) {
        return ERR_IO;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(*voxels));
    if (!expanded->Read(bytes)) {
        return ERR_IO;
    }
    out = std::move(bytes);
    return ERR_OK;
}

}  // namespace quadrel
