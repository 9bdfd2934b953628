#include "engine/files/qdr/QdrDocumentWriter.h"

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/document/LzoCodec.h"
#include "engine/document/RowOrder.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VolumeFit.h"
#include "engine/document/VoxelLayout.h"
#include "engine/files/AcquisitionFileCheck.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/files/qdr/QdrAngleChunk.h"
#include "engine/files/qdr/QdrInfoChunk.h"
#include "engine/files/qdr/QdrPictureChunk.h"
#include "engine/files/qdr/QdrRecordChunk.h"
#include "engine/files/qdr/QdrSliceChunk.h"
#include "engine/files/qdr/QdrUserChunk.h"
#include "engine/files/qdr/QdrVoxelChunk.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

using ChunkList = std::vector<std::unique_ptr<QdrChunk>>;

// Format marker of a file the engine wrote.
constexpr double EngineMarker = 170.0;
// Side of the pictures the engine records.
constexpr double PictureSide = 200.0;
constexpr int32_t GreyAndColourPictures = 2;

void SetSliceFieldsOfHeader(ScanInfoBlock& header, const VolumeDocument::SliceFields& slicing)
{
    header.WriteDouble(INFO_SLICE_COUNT, slicing.Count);
    header.WriteDouble(INFO_SLICE_VALUE, slicing.Value);
    header.WriteDouble(INFO_SLICE_ROWS, slicing.Rows);
    header.WriteDouble(INFO_SLICE_ROW_BYTES, slicing.RowBytes);
}

// Voxel buffers of a data code: 50.0 one, 51.0 two, 52.0 three; empty for
// any other value.
std::optional<size_t> VoxelBuffersOf(double dataCode)
{
    if (dataCode == DATA_CODE_GREY) {
        return 1;
    }
    if (dataCode == DATA_CODE_GREY_COLOR) {
        return 2;
    }
    if (dataCode == DATA_CODE_GREY_SIGNED) {
        return 3;
    }
    return std::nullopt;
}

// The header's voxel count of bytes from each buffer the data code names.
// `ownedBytes` tells a buffer's size where it is known (0 where not).
uint32_t AddVoxelChunks(const ScanInfoBlock& header, size_t buffers,
                        const std::array<const uint8_t*, 3>& voxels,
                        const std::array<size_t, 3>& ownedBytes, ChunkList& chunks)
{
    const std::optional<int32_t> count = TruncToInt32(header.ReadDouble(INFO_VOXEL_COUNT));
    if (!count || *count < 1 ||
        VoxelLayout::Check(header, static_cast<uint64_t>(*count)) != ERR_OK) {
        return ERR_BAD_SIZE;
    }
    const auto bytes = static_cast<size_t>(*count);
    for (size_t buffer = 0; buffer < buffers; ++buffer) {
        if (voxels[buffer] == nullptr) {
            return ERR_NULL_OBJECT;
        }
        if (ownedBytes[buffer] != 0 && ownedBytes[buffer] < bytes) {
            return ERR_BAD_SIZE;
        }
        auto chunk = std::make_unique<QdrVoxelChunk>(QDR_TAG_VOXELS_1 +
                                                     static_cast<uint32_t>(buffer) * 0x10);
        chunk->Lend({voxels[buffer], bytes});
        chunks.push_back(std::move(chunk));
    }
    return ERR_OK;
}

uint32_t AddAngleChunk(const ScanInfoBlock& header, const VolumeDocument& document,
                       ChunkList& chunks)
{
    const std::optional<int32_t> lines = TruncToInt32(header.ReadDouble(INFO_LINE_COUNT));
    const std::optional<int32_t> frames = TruncToInt32(header.ReadDouble(INFO_FRAME_COUNT));
    if (!lines || !frames || *lines < 0 || *frames < 0) {
        return ERR_BAD_SIZE;
    }
    auto chunk = std::make_unique<QdrAngleChunk>();
    chunk->Set(static_cast<size_t>(*lines), static_cast<size_t>(*frames),
               {document.GetAngleTable(0), document.GetAngleTableSize(0)},
               {document.GetAngleTable(1), document.GetAngleTableSize(1)});
    chunks.push_back(std::move(chunk));
    return ERR_OK;
}

// A length held as a double: a whole number from 1 up.
std::optional<size_t> EntryLength(double length)
{
    const std::optional<int32_t> value = TruncToInt32(length);
    if (!value || *value < 1) {
        return std::nullopt;
    }
    return static_cast<size_t>(*value);
}

// The document's first `count` slice entries: as stored, or for a scanner
// file as unpacked copies turned bottom-up.
uint32_t AddSliceChunk(const VolumeDocument& document, int32_t count, ChunkList& chunks)
{
    if (count < 1 || count > static_cast<int32_t>(SLICE_TABLE_ENTRIES)) {
        return ERR_BAD_COUNT;
    }
    auto chunk = std::make_unique<QdrSliceChunk>();
    std::vector<QdrEntry>& entries = chunk->Entries();
    entries.resize(static_cast<size_t>(count));
    const VolumeDocument::SliceFields& slicing = document.Slicing();
    const PackedBlock* table = document.Slices().Entries();
    for (size_t index = 0; index < entries.size(); ++index) {
        const PackedBlock& block = table[index];
        if (block.Data == nullptr) {
            return ERR_NULL_OBJECT;
        }
        const std::optional<size_t> stored = EntryLength(block.StoredLength);
        const std::optional<size_t> unpacked = EntryLength(block.UnpackedLength);
        if (!stored || !unpacked) {
            return ERR_BAD_SIZE;
        }
        const std::span<const uint8_t> bytes(block.Data, *stored);
        QdrEntry& entry = entries[index];
        if (!document.IsScannerFile()) {
            entry.StoredLength = static_cast<double>(*stored);
            entry.UnpackedLength = static_cast<double>(*unpacked);
            entry.Bytes = bytes;
            continue;
        }
        if (*stored == *unpacked) {
            entry.Owned.assign(bytes.begin(), bytes.end());
        } else {
            entry.Owned.resize(*unpacked);
            if (!LzoCodec::Unpack(bytes, entry.Owned)) {
                return ERR_IO;
            }
        }
        RowOrder::Reverse(entry.Owned, slicing.Rows, slicing.RowBytes);
        entry.StoredLength = static_cast<double>(*unpacked);
        entry.UnpackedLength = static_cast<double>(*unpacked);
        entry.Bytes = entry.Owned;
    }
    chunks.push_back(std::move(chunk));
    return ERR_OK;
}

// Picture tables A and B (and C and D for grey and colour pictures), their
// first `count` entries, which hold plain pictures.
uint32_t AddPictureChunks(const VolumeDocument& document, int32_t count, ChunkList& chunks)
{
    if (count < 1 || count > static_cast<int32_t>(PICTURE_TABLE_ENTRIES)) {
        return ERR_BAD_COUNT;
    }
    const size_t tables = document.PictureSetKind() == GreyAndColourPictures ? 4 : 2;
    for (size_t table = 0; table < tables; ++table) {
        auto chunk = std::make_unique<QdrPictureChunk>(QDR_TAG_TABLE_361_A +
                                                       static_cast<uint32_t>(table) * 0x10);
        std::vector<QdrEntry>& entries = chunk->Entries();
        entries.resize(static_cast<size_t>(count));
        const PackedBlock* pictures = document.Pictures()[table].Entries();
        for (size_t index = 0; index < entries.size(); ++index) {
            if (pictures[index].Data == nullptr) {
                return ERR_NULL_OBJECT;
            }
            const std::optional<size_t> unpacked = EntryLength(pictures[index].UnpackedLength);
            if (!unpacked) {
                return ERR_BAD_SIZE;
            }
            entries[index].StoredLength = static_cast<double>(*unpacked);
            entries[index].UnpackedLength = static_cast<double>(*unpacked);
            entries[index].Bytes = {pictures[index].Data, *unpacked};
        }
        chunks.push_back(std::move(chunk));
    }
    return ERR_OK;
}

// The slice and picture tables the header counts.
uint32_t AddTableChunks(const VolumeDocument& document, const ScanInfoBlock& header,
                        ChunkList& chunks)
{
    const std::optional<int32_t> slices = TruncToInt32(header.ReadDouble(INFO_SLICE_COUNT));
    const std::optional<int32_t> pictures = TruncToInt32(header.ReadDouble(INFO_PICTURE_COUNT));
    if (!slices || !pictures) {
        return ERR_BAD_COUNT;
    }
    if (*slices != 0) {
        const uint32_t status = AddSliceChunk(document, *slices, chunks);
        if (status != ERR_OK) {
            return status;
        }
    }
    if (*pictures != 0) {
        return AddPictureChunks(document, *pictures, chunks);
    }
    return ERR_OK;
}

// The document's header before the save builds anything from it: it must fit
// the voxels and tables the document holds (VolumeFit), so no chunk is sized
// from an unchecked count and no byte past a handed-over buffer's promised
// count is written; and the loader must take it back, so a save never
// replaces a file by one that cannot be opened (1110).
uint32_t CheckSavedHeader(const VolumeDocument& document)
{
    const uint32_t fits = VolumeFit::Check(document.ScanInfo(), document);
    if (fits != ERR_OK) {
        return fits;
    }
    return AcquisitionFileCheck::Check(document) == ERR_OK ? ERR_OK : ERR_BAD_SIZE;
}

// The count and directory (1104 when they cannot be written), the payloads
// (1124), then the rename.
uint32_t WriteChunks(const char* path, const ChunkList& chunks)
{
    AtomicFileWriter file;
    const uint32_t opened = file.Open(path);
    if (opened != ERR_OK) {
        return opened;
    }
    bool directoryWritten = file.WriteU32(static_cast<uint32_t>(chunks.size()));
    for (const std::unique_ptr<QdrChunk>& chunk : chunks) {
        directoryWritten = directoryWritten && file.WriteU32(chunk->Tag());
    }
    if (!directoryWritten || !file.Flush()) {
        return ERR_WRITE_FAILED;
    }
    for (const std::unique_ptr<QdrChunk>& chunk : chunks) {
        if (chunk->Write(file) != ERR_OK) {
            return ERR_IO;
        }
    }
    return file.Commit() ? ERR_OK : ERR_IO;
}

std::array<size_t, 3> OwnedVoxelBytesOf(const VolumeDocument& document)
{
    return {document.OwnedVoxelBytes(1), document.OwnedVoxelBytes(2),
            document.OwnedVoxelBytes(3)};
}

void CopyField(ScanInfoBlock& target, const ScanInfoBlock& source, size_t offset)
{
    target.WriteDouble(offset, source.ReadDouble(offset));
}

void CopyArea(ScanInfoBlock& target, const ScanInfoBlock& source, size_t offset, size_t bytes)
{
    target.WriteBytes(offset, {source.Bytes() + offset, bytes});
}

// The header fields Export sets by mode.
void PrepareExportHeader(const VolumeDocument& document, int32_t mode, ScanInfoBlock& header)
{
    const ScanInfoBlock& own = document.ScanInfo();
    const bool loaded = document.IsLoadedFromFile();
    constexpr size_t PictureValueBytes = 40;
    constexpr size_t SliceAreaBytes = 2048;
    header.WriteDouble(INFO_SAVE_MODE, mode);
    switch (mode) {
    case SAVE_MODE_PICTURES:
        if (loaded) {
            for (const size_t offset : {INFO_PICTURE_COUNT, INFO_PICTURE_SET_KIND,
                                        INFO_PICTURE_WIDTH, INFO_PICTURE_HEIGHT}) {
                CopyField(header, own, offset);
            }
        } else {
            header.WriteDouble(INFO_PICTURE_COUNT, document.PictureCount());
            header.WriteDouble(INFO_PICTURE_SET_KIND, document.PictureSetKind());
            header.WriteDouble(INFO_PICTURE_WIDTH, PictureSide);
            header.WriteDouble(INFO_PICTURE_HEIGHT, PictureSide);
        }
        CopyArea(header, own, INFO_PICTURE_VALUES, PictureValueBytes);
        header.WriteDouble(INFO_SLICE_COUNT, 0.0);
        break;
    case SAVE_MODE_SLICES:
        if (loaded) {
            for (const size_t offset : {INFO_SLICE_COUNT, INFO_SLICE_VALUE, INFO_SLICE_ROWS,
                                        INFO_SLICE_ROW_BYTES}) {
                CopyField(header, own, offset);
            }
        } else {
            SetSliceFieldsOfHeader(header, document.Slicing());
        }
        CopyArea(header, own, INFO_SLICE_AREA_1, SliceAreaBytes);
        CopyArea(header, own, INFO_SLICE_AREA_2, SliceAreaBytes);
        header.WriteDouble(INFO_PICTURE_COUNT, 0.0);
        break;
    case SAVE_MODE_ALL:
        header.WriteDouble(INFO_SLICE_COUNT, document.Slicing().Count);
        header.WriteDouble(INFO_PICTURE_COUNT, document.PictureCount());
        break;
    default:
        header.WriteDouble(INFO_SLICE_COUNT, 0.0);
        header.WriteDouble(INFO_PICTURE_COUNT, 0.0);
        break;
    }
}

}  // namespace

uint32_t QdrDocumentWriter::Save(VolumeDocument& document, const char* path, int32_t mode)
{
    if (path == nullptr) {
        return ERR_CANNOT_OPEN_FILE;
    }
    if (mode < SAVE_MODE_VOLUME || mode > SAVE_MODE_ALL) {
        return ERR_BAD_INDEX;
    }
    ScanInfoBlock header = document.ScanInfo();
    header.WriteDouble(INFO_SAVE_MODE, mode);
    header.WriteDouble(INFO_FORMAT_MARKER, EngineMarker);
    const bool withSlices = mode == SAVE_MODE_SLICES || mode == SAVE_MODE_ALL;
    const bool withPictures = mode == SAVE_MODE_PICTURES || mode == SAVE_MODE_ALL;
    header.WriteDouble(INFO_SLICE_COUNT, withSlices ? document.Slicing().Count : 0);
    header.WriteDouble(INFO_PICTURE_COUNT, withPictures ? document.PictureCount() : 0);
    header.WriteDouble(INFO_PICTURE_WIDTH, PictureSide);
    header.WriteDouble(INFO_PICTURE_HEIGHT, PictureSide);
    header.WriteDouble(INFO_SLICE_VALUE, document.Slicing().Value);
    header.WriteDouble(INFO_SLICE_ROWS, document.Slicing().Rows);
    header.WriteDouble(INFO_SLICE_ROW_BYTES, document.Slicing().RowBytes);
    header.WriteDouble(INFO_PICTURE_SET_KIND, document.PictureSetKind());

    const std::optional<size_t> buffers = VoxelBuffersOf(header.ReadDouble(INFO_DATA_CODE));
    if (!buffers) {
        return ERR_BAD_RENDER_MODE;
    }
    const uint32_t checked = CheckSavedHeader(document);
    if (checked != ERR_OK) {
        return checked;
    }
    ChunkList chunks;
    auto info = std::make_unique<QdrInfoChunk>();
    info->Set(header.Bytes());
    chunks.push_back(std::move(info));
    auto user = std::make_unique<QdrUserChunk>(QDR_TAG_USER_INFO);
    user->Set(document.UserInfo().Bytes());
    chunks.push_back(std::move(user));
    if (header.ReadDouble(INFO_GRID_FLAG) == 1.0) {
        const uint32_t status = AddAngleChunk(header, document, chunks);
        if (status != ERR_OK) {
            return status;
        }
    }
    const std::array<const uint8_t*, 3> voxels{
        document.GetVoxelBuffer1(), document.GetVoxelBuffer2(), document.GetVoxelBuffer3()};
    uint32_t status = AddVoxelChunks(header, *buffers, voxels, OwnedVoxelBytesOf(document), chunks);
    if (status != ERR_OK) {
        return status;
    }
    status = AddTableChunks(document, header, chunks);
    if (status != ERR_OK) {
        return status;
    }
    if (document.UserInfo().ReadDouble(USER_SAVE_EXTRAS) == 1.0) {
        auto user2 = std::make_unique<QdrUserChunk>(QDR_TAG_USER2_INFO);
        user2->Set(document.User2Info().Bytes());
        chunks.push_back(std::move(user2));
        if (!document.RecordBytes().empty()) {
            auto records = std::make_unique<QdrRecordChunk>();
            records->Lend(document.RecordBytes());
            chunks.push_back(std::move(records));
        }
    }
    status = WriteChunks(path, chunks);
    if (status != ERR_OK) {
        return status;
    }
    document.ScanInfo() = header;
    VolumeDocument::SliceFields slicing = document.Slicing();
    slicing.SaveMode = mode;
    document.SetSlicing(slicing);
    return ERR_OK;
}

uint32_t QdrDocumentWriter::Export(VolumeDocument& document, const char* path, int32_t mode,
                                   const uint8_t* headerBytes, const uint8_t* userBlock,
                                   const std::array<const uint8_t*, 3>& voxels)
{
    if (path == nullptr) {
        return ERR_CANNOT_OPEN_FILE;
    }
    if (headerBytes == nullptr || userBlock == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // A loaded document keeps the mode its file was saved in.
    if (document.IsLoadedFromFile()) {
        mode = TruncToInt32(document.ScanInfo().ReadDouble(INFO_SAVE_MODE))
                   .value_or(SAVE_MODE_VOLUME);
    }
    ScanInfoBlock header;
    header.CopyFrom(headerBytes);
    PrepareExportHeader(document, mode, header);

    const std::optional<size_t> buffers = VoxelBuffersOf(header.ReadDouble(INFO_DATA_CODE));
    if (!buffers) {
        return ERR_BAD_RENDER_MODE;
    }
    ChunkList chunks;
    auto info = std::make_unique<QdrInfoChunk>();
    info->Set(header.Bytes());
    chunks.push_back(std::move(info));
    auto user = std::make_unique<QdrUserChunk>(QDR_TAG_USER_INFO);
    user->Set(userBlock);
    chunks.push_back(std::move(user));
    uint32_t status = AddVoxelChunks(header, *buffers, voxels, {}, chunks);
    if (status != ERR_OK) {
        return status;
    }
    status = AddTableChunks(document, header, chunks);
    if (status != ERR_OK) {
        return status;
    }
    status = WriteChunks(path, chunks);
    if (status != ERR_OK) {
        return status;
    }
    VolumeDocument::SliceFields slicing = document.Slicing();
    slicing.SaveMode = mode;
    document.SetSlicing(slicing);
    return ERR_OK;
}

}  // namespace quadrel
