// Fuzz target: scanner files (and, without the signature, headerless ones),
// loaded from memory with a decompressor that refuses every block.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/document/BoundedReader.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quadrel::BoundedReader reader(std::span<const uint8_t>(data, size));
    quadrel::VolumeDocument document;
    const quadrel::fuzz::RefusingDecompressor decompressor;
    if (quadrel::VolumeFiles::LoadFrom(document, reader, quadrel::VolumeFileFormat::Scanner,
                                       decompressor) == ERR_OK) {
        quadrel::fuzz::ReadEverySliceImage(document);
    }
    return 0;
}
