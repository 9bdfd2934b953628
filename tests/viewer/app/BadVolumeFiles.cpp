/*
 * Builds one file per way an open can fail and pairs each with the exact text expected. Damaged
 * files are derived from the demo volumes by halving them or by overwriting one header value; the
 * others are made from scratch or left absent. The refusedByEngine mark set in a row later decides
 * whether MessageWhileShown adds its sentence about the kept volume.
 */
#include "tests/viewer/app/BadVolumeFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quadrel::testing {
namespace {

namespace fs = std::filesystem;

// The .qdr directory: a u32 count and the tags; the payloads follow in the
// directory's order, and the demo volume's first is the 16,384-byte
// information block, whose grid flag is the double at its byte 8.
constexpr size_t kGridFlagOffset = 8;
constexpr uint32_t kInfoBlockTag = 1;

std::vector<char> ReadAll(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::string& path, const std::vector<char>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read straight away.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteHalf(const std::string& from, const std::string& path)
{
    std::vector<char> bytes = ReadAll(from);
    // Integer division drops the odd byte: 1001 bytes become 500. The kept half is an unchanged
    // prefix, so the file still begins like a sound one.
    bytes.resize(bytes.size() / 2);
    WriteAll(path, bytes);
}

// The demo .qdr with its grid flag set to 0.5.
void WriteHalfwayGrid(const std::string& demoQdr, const std::string& path)
{
    std::vector<char> bytes = ReadAll(demoQdr);
    uint32_t count = 0;
    uint32_t firstTag = 0;
    // Covers the two four-byte reads below. A failed ASSERT returns from this helper alone: the
    // test is marked failed, this file is not written, and the caller still builds its table.
    ASSERT_GT(bytes.size(), 8u);
    std::memcpy(&count, bytes.data(), sizeof count);
    std::memcpy(&firstTag, bytes.data() + 4, sizeof firstTag);
    ASSERT_EQ(firstTag, kInfoBlockTag);
    // Skips the count, then four bytes per tag, then goes to the flag inside the first payload.
    // With 3 tags that is 4 + 12 + 8 = 24, so bytes 24 to 31 are replaced. The tag check above
    // matters because the sum holds only if the information block comes first.
    const size_t at = 4 + 4 * size_t{count} + kGridFlagOffset;
    ASSERT_LT(at + sizeof(double), bytes.size());
    const double half = 0.5;
    std::memcpy(bytes.data() + at, &half, sizeof half);
    WriteAll(path, bytes);
}

std::string EngineRefused(const std::string& path)
{
    return "File Open Error! The engine refused " + path +
           ": the volume file failed to load (code 1103).";
}

}  // namespace

std::string MessageWhileShown(const BadVolumeFile& file)
{
    return file.refusedByEngine ? file.message + " The volume on screen is kept." : file.message;
}

std::vector<BadVolumeFile> WriteBadVolumeFiles(const std::string& folder, const std::string& demoQdr,
                                               const std::string& demoFan)
{
    const std::string missing = folder + "/missing.qdr";
    const std::string directory = folder + "/folder.qdr";
    // Also creates the parent folder, so it must come before the first file is written there.
    fs::create_directories(directory);
    const std::string empty = folder + "/empty.qdr";
    WriteAll(empty, {});
    const std::string text = folder + "/text.vol";
    std::ofstream(text) << "a text file, not a volume\n";
    const std::string halfQdr = folder + "/truncated.qdr";
    WriteHalf(demoQdr, halfQdr);
    const std::string halfScan = folder + "/truncated.vol";
    WriteHalf(demoFan, halfScan);
    const std::string halfway = folder + "/grid-half.qdr";
    WriteHalfwayGrid(demoQdr, halfway);
    // Rows without a trailing true were stopped before the engine saw them, so their message is
    // the same whether or not a volume is shown.
    std::vector<BadVolumeFile> files{
        {"missing", missing, "File Open Error! " + missing + " does not exist."},
        {"folder", directory, "File Open Error! " + directory + " is not a regular file."},
        {"empty", empty, "File Open Error! " + empty + " is empty."},
        {"text named .vol", text, EngineRefused(text), true},
        {"truncated .qdr", halfQdr, EngineRefused(halfQdr), true},
        {"truncated scanner file", halfScan, EngineRefused(halfScan), true},
        {"grid flag 0.5", halfway,
         "File Open Error! The engine refused " + halfway +
             ": the volume's grid is of no known kind (code 1105).",
         true},
    };
    if (geteuid() != 0) {
        const std::string unreadable = folder + "/unreadable.qdr";
        fs::copy_file(demoQdr, unreadable, fs::copy_options::overwrite_existing);
        // Permissions go last, because the copy needs to write the file first.
        fs::permissions(unreadable, fs::perms::none);
        files.push_back({"unreadable", unreadable,
                         "File Open Error! " + unreadable + " cannot be read: permission denied."});
    }
    return files;
}

}  // namespace quadrel::testing
