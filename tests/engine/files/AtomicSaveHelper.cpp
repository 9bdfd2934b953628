// Saves one text through AtomicFileWriter, so a test can save as another
// user (under setpriv): atomic_save_helper <path> <unnamed|named> <text>.
// Exits 0 when the save succeeded, else its result code less 1100 (1102 ->
// 2, 1124 -> 24), and 99 for wrong arguments.
#include <cstdint>
#include <span>
#include <string>

#include "engine/files/AtomicFileWriter.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int kBadArguments = 99;
constexpr uint32_t kCodeBase = 1100;

uint32_t Save(const std::string& path, quadrel::AtomicFileWriter::Temporary temporary,
              const std::string& text)
{
    quadrel::AtomicFileWriter writer(temporary);
    const uint32_t opened = writer.Open(path);
    if (opened != ERR_OK) {
        return opened;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    return writer.Write(bytes) && writer.Commit() ? ERR_OK : ERR_IO;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        return kBadArguments;
    }
    const std::string kind = argv[2];
    if (kind != "unnamed" && kind != "named") {
        return kBadArguments;
    }
    const uint32_t status =
        Save(argv[1],
             kind == "named" ? quadrel::AtomicFileWriter::Temporary::Named
                             : quadrel::AtomicFileWriter::Temporary::UnnamedWherePossible,
             argv[3]);
    return status == ERR_OK ? 0 : static_cast<int>(status - kCodeBase);
}
