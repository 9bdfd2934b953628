// Fuzz target: the slice import. The first input byte picks the format (even:
// the engine's chunked file, odd: a scanner file), the rest is the file;
// every imported slice image is then read back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/document/BoundedReader.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const auto format = data[0] % 2 == 0 ? quadrel::VolumeFileFormat::EngineChunked
                                         : quadrel::VolumeFileFormat::Scanner;
    quadrel::BoundedReader reader(std::span<const uint8_t>(data + 1, size - 1));
    quadrel::VolumeDocument document;
    if (quadrel::VolumeFiles::ImportSlicesFrom(document, reader, format) == ERR_OK) {
        quadrel::fuzz::ReadEverySliceImage(document);
    }
    return 0;
}
