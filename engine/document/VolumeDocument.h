#pragma once
// The engine's loaded 3D data set: the volume header and the two user blocks,
// up to three voxel buffers, the two angle tables of an acquisition-grid
// volume, the slice table, four picture tables, the contour records, and the
// extents, region box and value window derived from them.
// Voxel buffers are borrowed from the caller when set through the setters
// below, or owned when the file loaders hand over their storage; angle
// tables, slice images and contour records are always the document's copies.
//
// The file operations on a document live in engine/files (VolumeFiles).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/document/InfoBlock.h"
#include "engine/document/PackedBlockTable.h"
#include "engine/document/ScannerFields.h"
#include "engine/document/VolumeFileFormat.h"
#include "quadrel/msg3d.h"

namespace quadrel {

// The scanner's 390 bytes of text fields, filled by the scanner import.
inline constexpr size_t ScanTextRecordBytes = 390;
using ScanTextRecord = std::array<uint8_t, ScanTextRecordBytes>;

class VolumeDocument {
public:
    // Save mode, slice count, slice value, slice rows, slice row bytes.
    struct SliceFields {
        int32_t SaveMode = SAVE_MODE_VOLUME;
        int32_t Count = 0;
        int32_t Value = 0;
        int32_t Rows = 0;
        int32_t RowBytes = 0;
    };

    VolumeDocument();
    virtual ~VolumeDocument();
    VolumeDocument(const VolumeDocument&) = delete;
    VolumeDocument& operator=(const VolumeDocument&) = delete;

    // Volume header (16,384 bytes). Copies the block in, then derives the
    // voxel count and slice size from the grid flag: 1, 1105 for a grid flag
    // other than 0 or 1 (nothing changes), 1108 for null.
    [[nodiscard]] uint32_t SetInfoBlock(const uint8_t* block);
    [[nodiscard]] uint32_t GetInfoBlock(uint8_t* out) const;
    [[nodiscard]] const uint8_t* InfoBlock() const;
    // The little-endian double at `offset` of the header; NaN beyond the block.
    [[nodiscard]] double InfoDouble(size_t offset) const;

    // User blocks (8,192 bytes each), copied in and out whole; 1108 for null.
    [[nodiscard]] uint32_t SetUserInfo(const uint8_t* block);
    [[nodiscard]] uint32_t SetUser2Info(const uint8_t* block);
    [[nodiscard]] uint32_t GetUserInfo(uint8_t* out) const;
    [[nodiscard]] uint32_t GetUser2Info(uint8_t* out) const;

    // Voxel buffers 1 (grey), 2 (colour), 3 (signed colour), each of voxel
    // count bytes. The setters borrow the caller's buffer; 1108 for null.
    // The caller guarantees the voxel count (offset 11144) of the header in
    // place when it hands a buffer over, or of the first header set after
    // when none is in place; VoxelBytes reports that guarantee.
    [[nodiscard]] uint32_t SetVoxelBuffer1(uint8_t* data);
    [[nodiscard]] uint32_t SetVoxelBuffer2(uint8_t* data);
    [[nodiscard]] uint32_t SetVoxelBuffer3(uint8_t* data);
    [[nodiscard]] uint8_t* GetVoxelBuffer1() const;
    [[nodiscard]] uint8_t* GetVoxelBuffer2() const;
    [[nodiscard]] uint8_t* GetVoxelBuffer3() const;
    // Voxel buffer `number` (1 to 3) becomes storage the document owns (the
    // file loaders' volumes). 1, 1108 for no bytes, 1109 for another number.
    [[nodiscard]] uint32_t AdoptVoxelBuffer(int32_t number, std::vector<uint8_t> voxels);

    // Angle tables in radians: index 0 the line-angle table (count at header
    // offset 472), any other index the frame-angle table (count at 464).
    static constexpr int32_t LineAngleTable = 0;
    static constexpr int32_t FrameAngleTable = 1;
    [[nodiscard]] const double* GetAngleTable(int32_t index) const;
    [[nodiscard]] size_t GetAngleTableSize(int32_t index) const;
    // Every entry table `index` holds (empty when it holds none).
    [[nodiscard]] std::span<const double> AngleEntries(int32_t index) const;
    // Replaces table 0 (line angles) or 1 (frame angles) by a copy of n
    // values; any other index changes nothing. 1, 1108 null, 1115 n below 1.
    [[nodiscard]] uint32_t SetAngleTable(int32_t index, int32_t n, const double* values);

    // The slice table's address (256 entries); 1108 for null out.
    [[nodiscard]] uint32_t GetSliceTableRecord(PackedBlock** out);
    // Copies the header's slice count of caller entries, each with a copy of
    // its stored-length bytes, so the caller may free its images at once.
    // 1108 for null or a slice count of 0; 1125 for a slice count below 0,
    // above 256 or not finite; otherwise as SliceTable::CopyEntries. Nothing
    // changes on failure.
    [[nodiscard]] uint32_t SetSliceTable(const PackedBlock* entries);
    // Save mode, slice count, slice value, slice rows, slice row bytes; 1108 null.
    [[nodiscard]] uint32_t GetSliceHeader(int32_t out[5]) const;
    [[nodiscard]] SliceTable& Slices();
    [[nodiscard]] const SliceTable& Slices() const;

    // Picture count and set kind, also written to the header with the
    // engine's picture size of 200 x 200.
    void SetPictureTableCounts(int32_t count, int32_t kind);
    [[nodiscard]] int32_t PictureCount() const;
    [[nodiscard]] int32_t PictureSetKind() const;
    // Addresses of picture tables A and B (grey primary and companion) and C
    // and D (colour primary and companion), 361 entries each.
    void GetPictureTableA(PackedBlock** out);
    void GetPictureTableB(PackedBlock** out);
    void GetPictureTableC(PackedBlock** out);
    void GetPictureTableD(PackedBlock** out);
    // Tables A to D as indexes 0 to 3.
    [[nodiscard]] std::array<PictureTable, 4>& Pictures();
    [[nodiscard]] const std::array<PictureTable, 4>& Pictures() const;

    // Region box corners in voxels; axis 0, 1, 2 is x, y, z, others 1109.
    [[nodiscard]] uint32_t SetBoxMin(int16_t axis, int32_t value);
    [[nodiscard]] uint32_t SetBoxMax(int16_t axis, int32_t value);
    void GetBoxMin(int32_t* x, int32_t* y, int32_t* z) const;
    void GetBoxMax(int32_t* x, int32_t* y, int32_t* z) const;
    // Extent nx, ny, nz in voxels, as set by ResetExtents.
    void GetDimensions(int32_t* x, int32_t* y, int32_t* z) const;

    // Value window. Only an accepted window (0 <= low < high) is stored and
    // written to the user block; a refused one changes nothing. 1, 1111.
    [[nodiscard]] uint32_t SetValueRange(int32_t low, int32_t high);
    void GetValueRange(int32_t* low, int32_t* high) const;

    // Gamma factor of the grey map, valid 0.2 to 2.5; a refused one is not
    // stored. 1, 1111.
    [[nodiscard]] uint32_t SetFactor(double factor);
    [[nodiscard]] double GetFactor() const;

    // Contour records of 16 bytes each. SetRecords replaces them by a copy of
    // n records: 1, 1125 for n below 1 or null (the old records stay),
    // 1108 when memory runs out. GetRecords copies at most `capacity` records
    // (all of them for a capacity below 1) and reports how many it copied.
    [[nodiscard]] uint32_t SetRecords(int32_t n, const uint8_t* records);
    [[nodiscard]] uint32_t GetRecords(uint8_t* out, int32_t capacity, int32_t& copied) const;
    [[nodiscard]] uint32_t GetRecordCount(int32_t* out) const;

    // Degrees between the volume's middle scan line and the perpendicular.
    // 1, 1108 for null out or no line-angle table, 1125 for a line count that
    // is below 1 or beyond the table.
    [[nodiscard]] uint32_t GetCentreAngleDegrees(double* out) const;

    // Extents and region box from the header, value window from the user
    // block for a loaded file. 1, 1105 bad grid flag, 1110 bad extents.
    [[nodiscard]] uint32_t ResetExtents();

    [[nodiscard]] int32_t VoxelCount() const;
    [[nodiscard]] int32_t SliceSize() const;

    // Origin of the contents: set by the file loaders at the end of a load.
    void MarkLoadedFromFile(bool scannerFile);
    [[nodiscard]] bool IsLoadedFromFile() const;
    [[nodiscard]] bool IsScannerFile() const;

    // Scanner value carried with scanner files (30 until an import sets it).
    void SetScannerValue(uint16_t value);
    [[nodiscard]] uint16_t ScannerValue() const;

    // Exchanges everything with `other`: the file loaders parse into a fresh
    // document and hand its contents over only when the whole file was read.
    void SwapContents(VolumeDocument& other) noexcept;
    // Takes over what an import read into `imported`: the header and sizes
    // (chunked files), the slice fields and table and the origin flags.
    void TakeImport(VolumeDocument& imported, VolumeFileFormat format) noexcept;

    // Slice image `index` into `out`, which holds slice rows x slice row
    // bytes bytes: unpacked when packed, rows turned for a scanner file.
    // 1; 1120 no slices or no data for the entry; 1109 an index outside the
    // slice count; 1124 an image larger than rows x row bytes (nothing is
    // written) or one that does not unpack; 1108 null out.
    [[nodiscard]] uint32_t GetSliceImage(int32_t index, uint8_t* out) const;
    // Frees the slice images; their entries become empty. 1.
    [[nodiscard]] uint32_t ReleaseSliceData();
    // The document owns every buffer it loaded, so there are no chunk
    // objects to release. 1.
    [[nodiscard]] uint32_t ReleaseChunks();

    // ---- Fields the file loaders fill ----
    [[nodiscard]] ScanInfoBlock& ScanInfo();
    [[nodiscard]] const ScanInfoBlock& ScanInfo() const;
    [[nodiscard]] UserInfoBlock& UserInfo();
    [[nodiscard]] const UserInfoBlock& UserInfo() const;
    [[nodiscard]] User2InfoBlock& User2Info();
    [[nodiscard]] const User2InfoBlock& User2Info() const;
    [[nodiscard]] ScannerFields& Scanner();
    [[nodiscard]] const ScannerFields& Scanner() const;
    [[nodiscard]] ScanTextRecord& ScanText();
    [[nodiscard]] const ScanTextRecord& ScanText() const;
    // Tags the last scanner-file read took from its list, the closing tag
    // included. The list itself (the voxel tag's bytes among them) is the
    // reader's and goes when the tags are interpreted.
    [[nodiscard]] size_t TagCount() const;
    void SetTagCount(size_t count);
    // Voxel count and slice size (bytes of one slice) as a loader derives them.
    void SetSizes(int32_t voxelCount, int32_t sliceSize);
    [[nodiscard]] const SliceFields& Slicing() const;
    void SetSlicing(const SliceFields& fields);
    // Picture count and set kind, leaving the header alone.
    void SetPictureFields(int32_t count, int32_t kind);
    // Table 0 (line angles) or 1 (frame angles) takes `values`, which may be
    // empty. 1, 1109 for another index.
    [[nodiscard]] uint32_t AdoptAngleTable(int32_t index, std::vector<double> values);
    // Bytes of voxel buffer `number` (1 to 3) when the document owns it; 0
    // for a borrowed, missing or unknown buffer.
    [[nodiscard]] size_t OwnedVoxelBytes(int32_t number) const;
    // Bytes voxel buffer `number` (1 to 3) holds: the owned storage's size,
    // else the count its caller guaranteed, else the current header's voxel
    // count; 0 for a missing buffer or another number.
    [[nodiscard]] uint64_t VoxelBytes(int32_t number) const;
    // The contour records' bytes.
    [[nodiscard]] std::span<const uint8_t> RecordBytes() const;

private:
    struct Triple {
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Z = 0;
    };

    [[nodiscard]] uint32_t SetVoxelBuffer(size_t slot, uint8_t* data);
    [[nodiscard]] std::vector<double>& AngleTable(int32_t index);
    [[nodiscard]] const std::vector<double>& AngleTable(int32_t index) const;
    [[nodiscard]] static uint32_t SetAxis(Triple& corner, int16_t axis, int32_t value);
    static void GetTriple(const Triple& triple, int32_t* x, int32_t* y, int32_t* z);
    void DeriveSizesFromHeader(int32_t gridFlag);
    void TakeValueWindowFromUserBlock();

    // Every member below is exchanged by SwapContents.
    ScanInfoBlock scanInfo_;
    ScanTextRecord scanText_{};
    UserInfoBlock userInfo_;
    User2InfoBlock user2Info_;

    // Borrowed, or pointing into ownedVoxels_ of the same slot.
    std::array<uint8_t*, 3> voxelBuffers_{};
    std::array<std::vector<uint8_t>, 3> ownedVoxels_;
    // Bytes the caller guaranteed for a borrowed buffer; 0 until known.
    std::array<uint64_t, 3> guaranteedVoxelBytes_{};

    std::vector<double> lineAngles_;
    std::vector<double> frameAngles_;

    SliceTable slices_;
    size_t tagCount_ = 0;
    std::array<PictureTable, 4> pictures_;
    // Whole records of CONTOUR_RECORD_BYTES bytes each.
    std::vector<uint8_t> records_;
    ScannerFields scanner_;

    bool loadedFromFile_ = false;
    bool scannerFile_ = false;
    uint16_t scannerValue_ = 30;

    int32_t voxelCount_ = 0;
    int32_t sliceSize_ = 0;
    SliceFields slicing_;
    int32_t pictureCount_ = 0;
    // 100: frame recording off.
    int32_t pictureSetKind_ = 100;

    Triple boxMin_;
    Triple boxMax_;
    Triple extent_;

    int32_t valueLow_ = 0;
    int32_t valueHigh_ = 255;
    double factor_ = 0.0;
};

}  // namespace quadrel
