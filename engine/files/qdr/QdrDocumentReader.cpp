/*
 * Builds a document from a chunked file in two stages: the directory gives one empty chunk per
 * tag, then each chunk is read and applied before the next one is read. Order in the file matters,
 * because the header sets the sizes and counts that voxels, slices and pictures are tested
 * against, so it must stand before them. LoadState notes what has arrived, and a final check
 * compares it with what the header promises. Both entry points write into the given document as
 * they go, so after a failure it is partly filled and has to be discarded.
 */
#include "engine/files/qdr/QdrDocumentReader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VoxelLayout.h"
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

constexpr uint32_t MinimumChunkCount = 2;
constexpr uint64_t TagBytes = 4;

// Picture count when the header's is unusable: recording off.
constexpr int32_t PicturesOff = 100;

constexpr double WindowLowDefault = 25.0;
constexpr double WindowHighDefault = 255.0;
constexpr double WindowMax = 255.0;
constexpr double CheckedValueMin = 20.0;
constexpr double CheckedValueMax = 250.0;
constexpr double CheckedValueDefault = 100.0;

using ChunkList = std::vector<std::unique_ptr<QdrChunk>>;

// The count and the directory: one fresh chunk per tag, in directory order.
uint32_t ReadDirectory(BoundedReader& reader, ChunkList& chunks)
{
    const std::optional<uint32_t> count = reader.ReadU32();
    // A count of 3 needs 12 more bytes. Testing this first keeps a corrupt count from driving the
    // loop below.
    if (!count || *count < MinimumChunkCount || !reader.Holds(*count, TagBytes)) {
        return ERR_LOAD_FAILED;
    }
    std::vector<uint32_t> seen;
    for (uint32_t index = 0; index < *count; ++index) {
        const std::optional<uint32_t> tag = reader.ReadU32();
        // A tag may occur once only, so no chunk can replace what an earlier one applied. Create
        // knows 13 tags, which keeps this list short enough for a linear search.
        if (!tag || std::find(seen.begin(), seen.end(), *tag) != seen.end()) {
            return ERR_LOAD_FAILED;
        }
        std::unique_ptr<QdrChunk> chunk = QdrChunk::Create(*tag);
        if (!chunk) {
            return ERR_LOAD_FAILED;
        }
        seen.push_back(*tag);
        chunks.push_back(std::move(chunk));
    }
    return ERR_OK;
}

// 2.7 gives 2; NaN or 3e9, which no int32_t can hold, gives the fallback. A fallback of 0 lets an
// unusable voxel count or slice size end as ERR_BAD_SIZE in ApplyHeader.
int32_t TruncOr(double value, int32_t fallback)
{
    return TruncToInt32(value).value_or(fallback);
}

// What the applied chunks have given so far.
struct LoadState {
    bool HasHeader = false;
    // Index 0 to 2 stands for QDR_TAG_VOXELS_1 to QDR_TAG_VOXELS_3.
    std::array<bool, 3> HasVoxels{};
    bool HasSlices = false;
    // Index 0 to 3 stands for QDR_TAG_TABLE_361_A to QDR_TAG_TABLE_361_D.
    std::array<bool, 4> HasPictures{};
};

uint32_t ApplyHeader(const QdrInfoChunk& chunk, VolumeDocument& document, bool import)
{
    // Stored first, because the voxel layout check and CheckLoaded later read the header from the
    // document.
    document.ScanInfo() = chunk.Block();
    const ScanInfoBlock& header = document.ScanInfo();
    // Only 0.0 and 1.0 name a grid the renderer factory has a class for; a
    // flag such as 0.5 would load and then never prepare, so it is refused
    // here rather than truncated.
    const double grid = header.ReadDouble(INFO_GRID_FLAG);
    // NaN differs from both values and is refused as well.
    if (grid != 0.0 && grid != 1.0) {
        return ERR_BAD_GEOMETRY_KIND;
    }
    const int32_t voxelCount = TruncOr(header.ReadDouble(INFO_VOXEL_COUNT), 0);
    const int32_t sliceSize = TruncOr(header.ReadDouble(INFO_SLICE_BYTES), 0);
    document.SetSizes(voxelCount, sliceSize);

    // The slice fields are taken also without slices, so that a file saved
    // again carries the same header.
    VolumeDocument::SliceFields slicing = document.Slicing();
    // The count is not bounded here and may be negative or too large; ApplySlices tests it before
    // it is used as an index.
    slicing.Count = TruncOr(header.ReadDouble(INFO_SLICE_COUNT), 0);
    slicing.Value = TruncOr(header.ReadDouble(INFO_SLICE_VALUE), 0);
    slicing.Rows = TruncOr(header.ReadDouble(INFO_SLICE_ROWS), 0);
    slicing.RowBytes = TruncOr(header.ReadDouble(INFO_SLICE_ROW_BYTES), 0);
    // Otherwise the save mode stays as the document had it, since the fields were copied from
    // there.
    if (import && slicing.Count != 0) {
        slicing.SaveMode = TruncOr(header.ReadDouble(INFO_SAVE_MODE), SAVE_MODE_VOLUME);
    }
    document.SetSlicing(slicing);

    if (!import) {
        // A picture count outside 0 to 361 (or no number) turns recording off.
        const double pictures = header.ReadDouble(INFO_PICTURE_COUNT);
        // The range is tested before truncation, so 361.5 is refused although it would truncate to
        // 361. NaN fails both comparisons and also turns recording off.
        if (pictures >= 0.0 && pictures <= static_cast<double>(PICTURE_TABLE_ENTRIES)) {
            document.SetPictureFields(TruncOr(pictures, 0),
                                      TruncOr(header.ReadDouble(INFO_PICTURE_SET_KIND),
                                              PicturesOff));
        } else {
            document.SetPictureFields(0, PicturesOff);
        }
    }
    // Tested last, so the fields above are already stored when a header is refused.
    if (voxelCount < 1 || sliceSize < 1) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

void ApplyUserBlock(const QdrUserChunk& chunk, VolumeDocument& document)
{
    UserInfoBlock& user = document.UserInfo();
    user = chunk.Block();
    const double low = user.ReadDouble(USER_VALUE_LOW);
    // Written as a negated range test so that NaN gets the defaults too. The pair is replaced
    // together: low -1 with high 200 becomes 25 and 255.
    if (!(low >= 0.0 && low <= WindowMax)) {
        user.WriteDouble(USER_VALUE_LOW, WindowLowDefault);
        user.WriteDouble(USER_VALUE_HIGH, WindowHighDefault);
    }
    const double checked = user.ReadDouble(USER_CHECKED_VALUE);
    // Both ends belong to the range: 20 stays, while 19.9 or NaN sets both fields to 100.
    if (!(checked >= CheckedValueMin && checked <= CheckedValueMax)) {
        user.WriteDouble(USER_CHECKED_VALUE, CheckedValueDefault);
        user.WriteDouble(USER_CHECKED_VALUE_2, CheckedValueDefault);
    }
}

uint32_t ApplyVoxels(QdrVoxelChunk& chunk, VolumeDocument& document, LoadState& state)
{
    // Both tests need the header applied already, as the voxel count and the layout come from it.
    if (document.VoxelCount() < 1 ||
        VoxelLayout::Check(document.ScanInfo(), chunk.Voxels().size()) != ERR_OK) {
        return ERR_BAD_SIZE;
    }
    // Voxel tags lie 0x10 apart and buffers are numbered from 1: 0x0210 - 0x0200 is 0x10, which
    // gives buffer 2. HasVoxels counts from 0, hence the number - 1 below.
    const auto number = static_cast<int32_t>((chunk.Tag() - QDR_TAG_VOXELS_1) / 0x10 + 1);
    const uint32_t status = document.AdoptVoxelBuffer(number, chunk.TakeVoxels());
    if (status != ERR_OK) {
        return ERR_BAD_SIZE;
    }
    state.HasVoxels[static_cast<size_t>(number - 1)] = true;
    return ERR_OK;
}

uint32_t ApplySlices(QdrSliceChunk& chunk, VolumeDocument& document, LoadState& state)
{
    const int32_t count = document.Slicing().Count;
    std::vector<QdrEntry>& entries = chunk.Entries();
    // The header's count decides, not the chunk's: with a count of 5, four entries are refused,
    // while of eight the first five are adopted and the rest go with the chunk. The test also
    // keeps every index below SLICE_TABLE_ENTRIES. A slice chunk under a header that counts no
    // slices is refused.
    if (count < 1 || count > static_cast<int32_t>(SLICE_TABLE_ENTRIES) ||
        entries.size() < static_cast<size_t>(count)) {
        return ERR_NO_SLICE_DATA;
    }
    for (size_t index = 0; index < static_cast<size_t>(count); ++index) {
        QdrEntry& entry = entries[index];
        static_cast<void>(document.Slices().Adopt(index, entry.StoredLength,
                                                  entry.UnpackedLength, std::move(entry.Owned)));
    }
    state.HasSlices = true;
    return ERR_OK;
}

uint32_t ApplyPictures(QdrPictureChunk& chunk, VolumeDocument& document, LoadState& state)
{
    const int32_t count = document.PictureCount();
    std::vector<QdrEntry>& entries = chunk.Entries();
    // The same rule as for slices. Since ApplyHeader sets the count to 0 when recording is off, a
    // picture chunk in such a file fails here.
    if (count < 1 || count > static_cast<int32_t>(PICTURE_TABLE_ENTRIES) ||
        entries.size() < static_cast<size_t>(count)) {
        return ERR_NO_SLICE_DATA;
    }
    // Tag 0x0430 gives 0x30 / 0x10, table 3.
    const size_t table = (chunk.Tag() - QDR_TAG_TABLE_361_A) / 0x10;
    for (size_t index = 0; index < static_cast<size_t>(count); ++index) {
        QdrEntry& entry = entries[index];
        static_cast<void>(document.Pictures()[table].Adopt(
            index, entry.StoredLength, entry.UnpackedLength, std::move(entry.Owned)));
    }
    state.HasPictures[table] = true;
    return ERR_OK;
}

uint32_t ApplyRecords(const QdrRecordChunk& chunk, VolumeDocument& document)
{
    // A file without records leaves the chunk out, which CheckLoaded accepts; a chunk that is
    // present must hold at least one.
    if (chunk.Count() < 1) {
        return ERR_BAD_COUNT;
    }
    return document.SetRecords(chunk.Count(), chunk.Records().data());
}

// The casts rely on QdrChunk::Create pairing each tag with the same class, so the two switches
// must change together.
uint32_t Apply(QdrChunk& chunk, VolumeDocument& document, LoadState& state)
{
    switch (chunk.Tag()) {
    case QDR_TAG_INFO_BLOCK:
        state.HasHeader = true;
        return ApplyHeader(static_cast<QdrInfoChunk&>(chunk), document, false);
    case QDR_TAG_USER_INFO:
        ApplyUserBlock(static_cast<QdrUserChunk&>(chunk), document);
        return ERR_OK;
    case QDR_TAG_USER2_INFO:
        document.User2Info() = static_cast<QdrUserChunk&>(chunk).Block();
        return ERR_OK;
    case QDR_TAG_ANGLE_TABLES: {
        auto& angles = static_cast<QdrAngleChunk&>(chunk);
        // Table 0 holds the line angles and table 1 the frame angles. Their sizes are not compared
        // with the header here but in CheckLoaded, once all chunks are in.
        static_cast<void>(document.AdoptAngleTable(0, angles.TakeLineAngles()));
        static_cast<void>(document.AdoptAngleTable(1, angles.TakeFrameAngles()));
        return ERR_OK;
    }
    case QDR_TAG_VOXELS_1:
    case QDR_TAG_VOXELS_2:
    case QDR_TAG_VOXELS_3:
        return ApplyVoxels(static_cast<QdrVoxelChunk&>(chunk), document, state);
    case QDR_TAG_SLICE_TABLE:
        return ApplySlices(static_cast<QdrSliceChunk&>(chunk), document, state);
    case QDR_TAG_RECORD_LIST:
        return ApplyRecords(static_cast<QdrRecordChunk&>(chunk), document);
    // Only the four picture tables arrive here, as Create refuses unknown tags. A tag added there
    // needs its own case above, or its chunk would be cast to the wrong class.
    default:
        return ApplyPictures(static_cast<QdrPictureChunk&>(chunk), document, state);
    }
}

// Voxel buffers the data code names: 1 for grey, 1 and 2 for grey and
// colour, 1 to 3 for grey and signed colour.
size_t VoxelBuffersOfDataCode(const ScanInfoBlock& header)
{
    // A code that does not convert equals neither constant and so asks for the grey buffer alone.
    const std::optional<int32_t> code = TruncToInt32(header.ReadDouble(INFO_DATA_CODE));
    if (code == DATA_CODE_GREY_COLOR) {
        return 2;
    }
    if (code == DATA_CODE_GREY_SIGNED) {
        return 3;
    }
    return 1;
}

bool AngleTableHolds(const VolumeDocument& document, int32_t index, size_t countOffset)
{
    const std::optional<int32_t> count = TruncToInt32(document.ScanInfo().ReadDouble(countOffset));
    // A table may be longer than its count: 130 angles satisfy a count of 128. A negative or
    // unusable count fails.
    return count && *count >= 0 &&
           document.GetAngleTableSize(index) >= static_cast<size_t>(*count);
}

// The document as a whole: a header, the voxel buffers its data code names,
// the angles an acquisition grid needs, and the data of every counted slice
// and picture.
uint32_t CheckLoaded(const VolumeDocument& document, const LoadState& state)
{
    if (!state.HasHeader) {
        return ERR_LOAD_FAILED;
    }
    const ScanInfoBlock& header = document.ScanInfo();
    for (size_t buffer = 0; buffer < VoxelBuffersOfDataCode(header); ++buffer) {
        if (!state.HasVoxels[buffer]) {
            return ERR_BAD_SIZE;
        }
    }
    // ApplyHeader let only 0.0 and 1.0 through, so truncation loses nothing here.
    if (TruncToInt32(header.ReadDouble(INFO_GRID_FLAG)) == 1 &&
        (!AngleTableHolds(document, 0, INFO_LINE_COUNT) ||
         !AngleTableHolds(document, 1, INFO_FRAME_COUNT))) {
        return ERR_BAD_SIZE;
    }
    // A negative count also promises slices, and ApplySlices refuses it, so it cannot pass with or
    // without a slice chunk.
    if (document.Slicing().Count != 0 && !state.HasSlices) {
        return ERR_NO_SLICE_DATA;
    }
    if (document.PictureCount() != 0) {
        // Set kind 2 needs all four tables, any other kind just the first two.
        const size_t tables = document.PictureSetKind() == 2 ? 4 : 2;
        for (size_t table = 0; table < tables; ++table) {
            if (!state.HasPictures[table]) {
                return ERR_NO_SLICE_DATA;
            }
        }
    }
    return ERR_OK;
}

bool ImportApplies(uint32_t tag)
{
    return tag == QDR_TAG_INFO_BLOCK || tag == QDR_TAG_SLICE_TABLE;
}

}  // namespace

uint32_t QdrDocumentReader::Load(BoundedReader& reader, VolumeDocument& document)
{
    ChunkList chunks;
    const uint32_t directoryStatus = ReadDirectory(reader, chunks);
    if (directoryStatus != ERR_OK) {
        return directoryStatus;
    }
    LoadState state;
    for (const std::unique_ptr<QdrChunk>& chunk : chunks) {
        // Reading is what moves the reader to the next payload, so the chunks must be taken in
        // directory order.
        const uint32_t readStatus = chunk->Read(reader);
        if (readStatus != ERR_OK) {
            return readStatus;
        }
        const uint32_t applyStatus = Apply(*chunk, document, state);
        if (applyStatus != ERR_OK) {
            return applyStatus;
        }
    }
    return CheckLoaded(document, state);
}

uint32_t QdrDocumentReader::Import(BoundedReader& reader, VolumeDocument& document)
{
    ChunkList chunks;
    const uint32_t directoryStatus = ReadDirectory(reader, chunks);
    if (directoryStatus != ERR_OK) {
        return directoryStatus;
    }
    // Chunks behind the last one the import applies are not needed.
    const auto last = std::find_if(chunks.rbegin(), chunks.rend(),
                                   [](const std::unique_ptr<QdrChunk>& chunk) {
                                       return ImportApplies(chunk->Tag());
                                   });
    // base() is one past the chunk found: for header, user block, slices, voxels it points at the
    // voxels, which are dropped unread. If no chunk applies, it is the start of the list,
    // everything is erased, and the missing header is reported below.
    chunks.erase(last.base(), chunks.end());

    LoadState state;
    for (const std::unique_ptr<QdrChunk>& chunk : chunks) {
        // Chunks between the applied ones are read too, as nothing else tells where the next
        // payload starts.
        const uint32_t readStatus = chunk->Read(reader);
        if (readStatus != ERR_OK) {
            return readStatus;
        }
        uint32_t applyStatus = ERR_OK;
        if (chunk->Tag() == QDR_TAG_INFO_BLOCK) {
            state.HasHeader = true;
            // The import flag leaves the picture fields alone and takes the save mode when there
            // are slices.
            applyStatus = ApplyHeader(static_cast<QdrInfoChunk&>(*chunk), document, true);
        } else if (chunk->Tag() == QDR_TAG_SLICE_TABLE) {
            applyStatus = ApplySlices(static_cast<QdrSliceChunk&>(*chunk), document, state);
        }
        if (applyStatus != ERR_OK) {
            return applyStatus;
        }
    }
    // Voxels and angles are not asked for here, as the import does not apply them.
    if (!state.HasHeader) {
        return ERR_LOAD_FAILED;
    }
    if (document.Slicing().Count != 0 && !state.HasSlices) {
        return ERR_NO_SLICE_DATA;
    }
    return ERR_OK;
}

}  // namespace quadrel
