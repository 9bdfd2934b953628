/*
 * Saves a volume document in stages: the header is checked and a working copy of it settled, a
 * list of chunk objects is built from that copy, and only then is a file opened. The helpers take
 * their counts from the working header, so a count set to zero there leaves its table out of the
 * file. Voxel, picture and record bytes are lent rather than copied, so the document and the
 * caller's buffers must stay alive and unchanged until WriteChunks returns. The document itself is
 * updated last, after the file has been committed.
 */
#include "engine/files/qdr/QdrDocumentWriter.h"

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/document/HeaderRule.h"
#include "engine/document/LzoCodec.h"
#include "engine/document/RowOrder.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VoxelLayout.h"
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
// The picture set kind that has four tables; with another kind two are written.
constexpr int32_t GreyAndColourPictures = 2;

// Replaces the caller's slice fields with the document's current ones. Export needs this for a
// document that was not loaded from a file, where these fields and not its header are the source.
void SetSliceFieldsOfHeader(ScanInfoBlock& header, const VolumeDocument::SliceFields& slicing)
{
    header.WriteDouble(INFO_SLICE_COUNT, slicing.Count);
    header.WriteDouble(INFO_SLICE_VALUE, slicing.Value);
    header.WriteDouble(INFO_SLICE_ROWS, slicing.Rows);
    header.WriteDouble(INFO_SLICE_ROW_BYTES, slicing.RowBytes);
}

// The header's voxel count of bytes from each buffer its data code names;
// the header rule has held the count and the buffers to each other. The
// code is read truncated, as the loader and the preparations read it, so a
// header they take (50.5 is grey) is saved, not refused.
void AddVoxelChunks(const ScanInfoBlock& header, const std::array<const uint8_t*, 3>& voxels,
                    ChunkList& chunks)
{
    const uint64_t bytes = VoxelLayout::DeclaredVoxelBytes(header);
    // A code that does not convert is looked up as code 0.
    const int32_t buffers =
        VoxelLayout::BuffersOfDataCode(TruncToInt32(header.ReadDouble(INFO_DATA_CODE)).value_or(0));
    for (int32_t buffer = 0; buffer < buffers; ++buffer) {
        // Voxel tags lie 0x10 apart: buffers 0, 1 and 2 get the first voxel tag plus 0, 0x10 and
        // 0x20.
        auto chunk = std::make_unique<QdrVoxelChunk>(QDR_TAG_VOXELS_1 +
                                                     static_cast<uint32_t>(buffer) * 0x10);
        chunk->Lend({voxels[static_cast<size_t>(buffer)], static_cast<size_t>(bytes)});
        chunks.push_back(std::move(chunk));
    }
}

// Both tables, as many entries as the header counts; the header rule has held
// the counts to the tables.
void AddAngleChunk(const ScanInfoBlock& header, const VolumeDocument& document, ChunkList& chunks)
{
    auto chunk = std::make_unique<QdrAngleChunk>();
    // The casts have no range test of their own, and a negative or huge double would be undefined
    // behaviour, so the header rule must have passed before this runs.
    chunk->Set(static_cast<size_t>(header.ReadDouble(INFO_LINE_COUNT)),
               static_cast<size_t>(header.ReadDouble(INFO_FRAME_COUNT)),
               {document.GetAngleTable(0), document.GetAngleTableSize(0)},
               {document.GetAngleTable(1), document.GetAngleTableSize(1)});
    chunks.push_back(std::move(chunk));
}

// A length held as a double: a whole number from 1 up.
std::optional<size_t> EntryLength(double length)
{
    // The fraction is dropped before the test, so 512.9 gives 512 while 0.9 becomes 0 and gives no
    // length.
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
    // Keeps the index below inside the slice table. A count of zero does not reach this point,
    // because AddTableChunks then adds no slice chunk; a negative one does and is refused here.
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
        // A gap among the counted entries ends the save here, while no file has been created yet.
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
        // Outside scanner files the image is lent as it stands, packed or plain, with both its
        // lengths, so nothing is unpacked or copied.
        if (!document.IsScannerFile()) {
            entry.StoredLength = static_cast<double>(*stored);
            entry.UnpackedLength = static_cast<double>(*unpacked);
            entry.Bytes = bytes;
            continue;
        }
        // Equal lengths mark plain bytes, which only need copying. With 3000 stored and 8000
        // unpacked bytes the entry is an LZO stream, and Owned is sized to 8000 before it is
        // handed over as the target.
        if (*stored == *unpacked) {
            entry.Owned.assign(bytes.begin(), bytes.end());
        } else {
            entry.Owned.resize(*unpacked);
            if (!LzoCodec::Unpack(bytes, entry.Owned)) {
                return ERR_IO;
            }
        }
        // Rows can be swapped only in plain bytes, since a packed stream has no row boundaries;
        // this is why the unpacking comes first.
        RowOrder::Reverse(entry.Owned, slicing.Rows, slicing.RowBytes);
        // The copy is plain now, so both lengths become the unpacked one: an entry that was 3000
        // of 8000 goes on as 8000 of 8000.
        entry.StoredLength = static_cast<double>(*unpacked);
        entry.UnpackedLength = static_cast<double>(*unpacked);
        // The span points into Owned, so Owned must not be resized after this line.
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
    // Kind 2 with 5 pictures gives four chunks of 5 entries each; another kind gives two. The same
    // count applies to each table, so a picture missing from one of them fails the whole save.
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
            // The bytes handed over are plain, so both lengths are the unpacked one and the
            // table's own stored length plays no part. Packing happens later, when the chunk
            // writes itself.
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
    // Read from the working header and not from the document, because the save mode has already
    // zeroed the counts of tables that must stay out.
    const std::optional<int32_t> slices = TruncToInt32(header.ReadDouble(INFO_SLICE_COUNT));
    const std::optional<int32_t> pictures = TruncToInt32(header.ReadDouble(INFO_PICTURE_COUNT));
    if (!slices || !pictures) {
        return ERR_BAD_COUNT;
    }
    // Zero means no chunk at all, not a chunk with no entries. A negative count goes on to the
    // helper, which answers ERR_BAD_COUNT.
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

// The count and directory (1104 when they cannot be written), the payloads
// (1124), then the rename.
uint32_t WriteChunks(const char* path, const ChunkList& chunks)
{
    // Each early return below leaves before Commit, so the file already at the path is not
    // replaced by a partial one.
    AtomicFileWriter file;
    const uint32_t opened = file.Open(path);
    if (opened != ERR_OK) {
        return opened;
    }
    // The count comes first, then one tag per chunk in list order: 5 chunks make 4 + 5 x 4 = 24
    // bytes before the first payload. After a failed write the && skips the remaining tags.
    bool directoryWritten = file.WriteU32(static_cast<uint32_t>(chunks.size()));
    for (const std::unique_ptr<QdrChunk>& chunk : chunks) {
        directoryWritten = directoryWritten && file.WriteU32(chunk->Tag());
    }
    // Flushing here brings out a failure to write the directory while it can still be told apart
    // from a failed payload.
    if (!directoryWritten || !file.Flush()) {
        return ERR_WRITE_FAILED;
    }
    // The payloads must follow in the same order as their tags, since the loader pairs them by
    // position. A chunk's own error code is not passed on.
    for (const std::unique_ptr<QdrChunk>& chunk : chunks) {
        if (chunk->Write(file) != ERR_OK) {
            return ERR_IO;
        }
    }
    return file.Commit() ? ERR_OK : ERR_IO;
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
    // Each mode settles the counts of both tables, so a count the caller's header brought along
    // cannot add a table the mode leaves out.
    switch (mode) {
    case SAVE_MODE_PICTURES:
        // For a loaded document its own header describes the pictures; otherwise the values come
        // from the document's current state and the fixed picture side.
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
        // These bytes come from the document's header in both cases, because the pictures written
        // are the document's and not the caller's.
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
    // Both counts come from the document's current state, whether it was loaded or not.
    case SAVE_MODE_ALL:
        header.WriteDouble(INFO_SLICE_COUNT, document.Slicing().Count);
        header.WriteDouble(INFO_PICTURE_COUNT, document.PictureCount());
        break;
    // SAVE_MODE_VOLUME ends up here, as does a value without a case of its own: no table chunks
    // are written.
    default:
        header.WriteDouble(INFO_SLICE_COUNT, 0.0);
        header.WriteDouble(INFO_PICTURE_COUNT, 0.0);
        break;
    }
}

}  // namespace

// Changes nothing and creates no file, so it can be called alone to see whether a save would be
// refused at the start. Save can still fail afterwards, on an empty table entry or a failed write.
uint32_t QdrDocumentWriter::CheckSave(const VolumeDocument& document, const char* path,
                                      int32_t mode)
{
    if (path == nullptr) {
        return ERR_CANNOT_OPEN_FILE;
    }
    if (mode < SAVE_MODE_VOLUME || mode > SAVE_MODE_ALL) {
        return ERR_BAD_INDEX;
    }
    // The header before anything is built from it: the header rule with the
    // document's tables and voxels, so no chunk is sized from an unchecked
    // count, no byte past a handed-over buffer's promised count is written,
    // and only a file that loads, can be prepared and shows replaces the old
    // one. The fields the save sets in the written header are none the rule
    // reads.
    return HeaderRule::Check(document.ScanInfo(), HeaderRule::PartsOf(document),
                             HeaderScope::Whole);
}

// Works on a copy of the header, so a failure at any step before the end leaves the document's
// header and save mode as they were.
uint32_t QdrDocumentWriter::Save(VolumeDocument& document, const char* path, int32_t mode)
{
    const uint32_t checked = CheckSave(document, path, mode);
    if (checked != ERR_OK) {
        return checked;
    }
    ScanInfoBlock header = document.ScanInfo();
    header.WriteDouble(INFO_SAVE_MODE, mode);
    header.WriteDouble(INFO_FORMAT_MARKER, EngineMarker);
    const bool withSlices = mode == SAVE_MODE_SLICES || mode == SAVE_MODE_ALL;
    const bool withPictures = mode == SAVE_MODE_PICTURES || mode == SAVE_MODE_ALL;
    // With 120 slices and 72 pictures, picture mode writes counts 0 and 72, and AddTableChunks
    // then adds the picture tables only.
    header.WriteDouble(INFO_SLICE_COUNT, withSlices ? document.Slicing().Count : 0);
    header.WriteDouble(INFO_PICTURE_COUNT, withPictures ? document.PictureCount() : 0);
    header.WriteDouble(INFO_PICTURE_WIDTH, PictureSide);
    header.WriteDouble(INFO_PICTURE_HEIGHT, PictureSide);
    header.WriteDouble(INFO_SLICE_VALUE, document.Slicing().Value);
    header.WriteDouble(INFO_SLICE_ROWS, document.Slicing().Rows);
    header.WriteDouble(INFO_SLICE_ROW_BYTES, document.Slicing().RowBytes);
    header.WriteDouble(INFO_PICTURE_SET_KIND, document.PictureSetKind());

    // The order of the pushes is the order in the file. The loader applies chunks in that order,
    // so with the information block first the header is in place before the voxels and tables
    // arrive.
    ChunkList chunks;
    auto info = std::make_unique<QdrInfoChunk>();
    info->Set(header.Bytes());
    chunks.push_back(std::move(info));
    auto user = std::make_unique<QdrUserChunk>(QDR_TAG_USER_INFO);
    user->Set(document.UserInfo().Bytes());
    chunks.push_back(std::move(user));
    if (header.ReadDouble(INFO_GRID_FLAG) == 1.0) {
        AddAngleChunk(header, document, chunks);
    }
    AddVoxelChunks(
        header,
        {document.GetVoxelBuffer1(), document.GetVoxelBuffer2(), document.GetVoxelBuffer3()},
        chunks);
    uint32_t status = AddTableChunks(document, header, chunks);
    if (status != ERR_OK) {
        return status;
    }
    if (document.UserInfo().ReadDouble(USER_SAVE_EXTRAS) == 1.0) {
        auto user2 = std::make_unique<QdrUserChunk>(QDR_TAG_USER2_INFO);
        user2->Set(document.User2Info().Bytes());
        chunks.push_back(std::move(user2));
        // An empty list gets no chunk, because the loader refuses a record count below 1.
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
    // From here the document's header equals the one in the file, including a count the mode set
    // to zero.
    document.ScanInfo() = header;
    VolumeDocument::SliceFields slicing = document.Slicing();
    // The fields are read, changed and set back as a whole, so only the mode differs.
    slicing.SaveMode = mode;
    document.SetSlicing(slicing);
    return ERR_OK;
}

// Writes the document's tables under the caller's header, after replacing the fields that depend
// on the mode. Unlike Save it adds no angle tables, user2 block or records, and it leaves the
// document's header alone.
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
        // The argument is then ignored: asking for all tables of a document saved in slice mode
        // writes slices only. A mode that does not convert counts as SAVE_MODE_VOLUME.
        mode = TruncToInt32(document.ScanInfo().ReadDouble(INFO_SAVE_MODE))
                   .value_or(SAVE_MODE_VOLUME);
    }
    ScanInfoBlock header;
    header.CopyFrom(headerBytes);
    // Must come before the rule, which has to see the header as it will be written.
    PrepareExportHeader(document, mode, header);

    // The header rule as for a save, with what the file will hold: no angle
    // tables, and each given buffer of the header's voxel count, as its
    // caller promises.
    HeaderParts parts;
    for (size_t buffer = 0; buffer < voxels.size(); ++buffer) {
        // A missing buffer counts as 0 bytes, so the rule can set it against the data code.
        // AddVoxelChunks does not look at the pointers itself and relies on this.
        parts.VoxelBytes[buffer] =
            voxels[buffer] != nullptr ? VoxelLayout::DeclaredVoxelBytes(header) : 0;
    }
    const uint32_t checked = HeaderRule::Check(header, parts, HeaderScope::Whole);
    if (checked != ERR_OK) {
        return checked;
    }
    ChunkList chunks;
    auto info = std::make_unique<QdrInfoChunk>();
    info->Set(header.Bytes());
    chunks.push_back(std::move(info));
    auto user = std::make_unique<QdrUserChunk>(QDR_TAG_USER_INFO);
    user->Set(userBlock);
    chunks.push_back(std::move(user));
    AddVoxelChunks(header, voxels, chunks);
    uint32_t status = AddTableChunks(document, header, chunks);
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
