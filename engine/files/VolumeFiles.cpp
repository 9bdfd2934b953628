/*
 * Opens a volume file, picks the chunked or the scanner reader by format, and moves what was
 * parsed into the caller's document. Load and import share one path: the reader fills a fresh
 * document, the header rule is applied where it is due, and only the last step, SwapContents or
 * TakeImport, touches the caller's document. A new check therefore belongs before that step. Save,
 * CheckSave and Export pass straight on to the chunked writer.
 */
#include "engine/files/VolumeFiles.h"

#include <memory>
#include <optional>

#include "engine/document/BoundedReader.h"
#include "engine/document/HeaderRule.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/qdr/QdrDocumentReader.h"
#include "engine/files/qdr/QdrDocumentWriter.h"
#include "engine/files/scanner/OutsideDecompressor.h"
#include "engine/files/scanner/ScannerFileReader.h"
#include "engine/files/scanner/ScannerSliceImport.h"

namespace quadrel {

uint32_t VolumeFiles::Load(VolumeDocument& document, const char* path)
{
    // Lent by reference for this one load, so nothing may keep a pointer to it after the call
    // returns.
    const OutsideDecompressor decompressor(OutsideDecompressor::EngineTimeout);
    return Load(document, path, decompressor);
}

uint32_t VolumeFiles::Load(VolumeDocument& document, const char* path,
                           const VoxelDecompressor& decompressor)
{
    // The path is opened before its ending is looked at, so an unreadable path answers
    // ERR_CANNOT_OPEN_FILE for either format.
    std::optional<BoundedReader> reader = BoundedReader::OpenFile(path);
    if (!reader) {
        return ERR_CANNOT_OPEN_FILE;
    }
    return LoadFrom(document, *reader, FormatOfPath(path), decompressor);
}

uint32_t VolumeFiles::LoadFrom(VolumeDocument& document, BoundedReader& reader,
                               VolumeFileFormat format, const VoxelDecompressor& decompressor)
{
    // A reader that fails halfway leaves its partial contents here, and they are freed on return.
    auto loaded = std::make_unique<VolumeDocument>();
    const bool scanner = format == VolumeFileFormat::Scanner;
    const uint32_t status = scanner
                                ? ScannerFileReader::ReadScannerFile(reader, *loaded, decompressor)
                                : QdrDocumentReader::Load(reader, *loaded);
    if (status != ERR_OK) {
        return status;
    }
    // A file loads only when it can be prepared and shown: the header rule,
    // with the file's tables and voxels. A scanner file's refusal is its
    // import's, 1103, like every other.
    const uint32_t shows =
        HeaderRule::Check(loaded->ScanInfo(), HeaderRule::PartsOf(*loaded), HeaderScope::Whole);
    if (shows != ERR_OK) {
        return scanner ? ERR_LOAD_FAILED : shows;
    }
    // Marked on the fresh document, so a refused load never marks the caller's.
    loaded->MarkLoadedFromFile(scanner);
    document.SwapContents(*loaded);
    return ERR_OK;
}

uint32_t VolumeFiles::Save(VolumeDocument& document, const char* path, int32_t mode)
{
    return QdrDocumentWriter::Save(document, path, mode);
}

uint32_t VolumeFiles::CheckSave(const VolumeDocument& document, const char* path, int32_t mode)
{
    return QdrDocumentWriter::CheckSave(document, path, mode);
}

uint32_t VolumeFiles::Export(VolumeDocument& document, const char* path, int32_t mode,
                             const uint8_t* header, const uint8_t* userBlock,
                             const uint8_t* voxels1, const uint8_t* voxels2, const uint8_t* voxels3)
{
    return QdrDocumentWriter::Export(document, path, mode, header, userBlock,
                                     {voxels1, voxels2, voxels3});
}

uint32_t VolumeFiles::ImportSlices(VolumeDocument& document, const char* path)
{
    std::optional<BoundedReader> reader = BoundedReader::OpenFile(path);
    if (!reader) {
        return ERR_CANNOT_OPEN_FILE;
    }
    return ImportSlicesFrom(document, *reader, FormatOfPath(path));
}

uint32_t VolumeFiles::ImportSlicesFrom(VolumeDocument& document, BoundedReader& reader,
                                       VolumeFileFormat format)
{
    auto imported = std::make_unique<VolumeDocument>();
    const uint32_t status = format == VolumeFileFormat::Scanner
                                ? ScannerSliceImport::Read(reader, *imported)
                                : QdrDocumentReader::Import(reader, *imported);
    if (status != ERR_OK) {
        return status;
    }
    // A chunked file's header replaces the document's: it is held to the
    // rule as ECM_SET_SCAN_INFO holds an offered header, with the tables and
    // voxels the document keeps.
    if (format == VolumeFileFormat::EngineChunked) {
        // The import applies only a header and slices, so the imported document has no voxels or
        // angle tables of its own to check against; the caller's must be passed here, unlike in
        // LoadFrom.
        const uint32_t taken = HeaderRule::Check(
            imported->ScanInfo(), HeaderRule::PartsOf(document), HeaderScope::Offered);
        if (taken != ERR_OK) {
            return taken;
        }
    }
    // The format goes along because the two imports bring different things: a chunked file a
    // header and slices, a scanner file slices only.
    document.TakeImport(*imported, format);
    return ERR_OK;
}

}  // namespace quadrel
