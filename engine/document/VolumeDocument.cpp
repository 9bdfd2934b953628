/*
 * Holds one volume in memory: its header and user blocks, voxel buffers, angle tables, slice and
 * picture tables, and the sizes, box and value window that go with them. Accepting a header
 * derives the voxel count and slice size, and the slice table setter reads its entry count from
 * that header, so the header goes in first. ResetExtents then turns the header into extents and a
 * full box and settles the value window of a loaded file. SwapContents and TakeImport move a
 * separately filled document, or its slice part, into this one.
 */
#include "engine/document/VolumeDocument.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <utility>

#include "engine/document/LzoCodec.h"
#include "engine/document/RowOrder.h"
#include "engine/document/VoxelLayout.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

constexpr int32_t CartesianGrid = 0;
constexpr int32_t AcquisitionGrid = 1;

// Value window taken for a loaded file whose user block holds no usable one.
constexpr int32_t LoadedWindowLow = 25;
constexpr int32_t LoadedWindowHigh = 255;
constexpr int32_t ValueMax = 255;

constexpr double FactorMin = 0.2;
constexpr double FactorMax = 2.5;

// Picture size the engine records its 3D images at.
constexpr double PictureSide = 200.0;

constexpr double DegreesPerRadian = 57.29577951308232;

// Offsets of the three user-block values cleared for a volume that did not
// come from a file.
constexpr std::array<size_t, 3> UserClearedOffsets = {0, 8, 16};

// The grid flag, truncated: 0 Cartesian, 1 acquisition grid; anything else
// (also NaN, infinities and values beyond int32) is no known grid.
std::optional<int32_t> GridFlag(const ScanInfoBlock& header)
{
    // Truncation lets a flag of 1.7 pass as 1 here, while RendererTable takes only exactly 0.0 or
    // 1.0.
    const std::optional<int32_t> flag = TruncToInt32(header.ReadDouble(INFO_GRID_FLAG));
    if (!flag || (*flag != CartesianGrid && *flag != AcquisitionGrid)) {
        return std::nullopt;
    }
    return flag;
}

// A derived count: a value that no int32 holds leaves the count 0.
int32_t TruncOrZero(double value)
{
    return TruncToInt32(value).value_or(0);
}

// An extent whose last index (extent - 1) is an int32 as well.
std::optional<int32_t> Extent(double value)
{
    const std::optional<int32_t> extent = TruncToInt32(value);
    // ResetExtents subtracts 1 even from extents below 1, and the smallest int32 minus 1 would
    // overflow.
    if (!extent || *extent == std::numeric_limits<int32_t>::min()) {
        return std::nullopt;
    }
    return extent;
}

}  // namespace

VolumeDocument::VolumeDocument() = default;

VolumeDocument::~VolumeDocument() = default;

uint32_t VolumeDocument::SetInfoBlock(const uint8_t* block)
{
    if (block == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // A refused block changes nothing: the engine would otherwise keep
    // preparing and saving a header it has just called unusable.
    ScanInfoBlock offered;
    offered.CopyFrom(block);
    const std::optional<int32_t> gridFlag = GridFlag(offered);
    if (!gridFlag) {
        return ERR_BAD_GEOMETRY_KIND;
    }
    // Only the header and the values derived from it change; voxel buffers, angle tables and slice
    // entries held from before stay.
    scanInfo_ = offered;
    DeriveSizesFromHeader(*gridFlag);
    // A buffer set before any usable header has a guarantee of 0, and the first header that
    // declares a size fills it in. A nonzero guarantee is left alone, because a later header says
    // nothing about how much memory the caller provided earlier.
    for (uint64_t& guaranteed : guaranteedVoxelBytes_) {
        if (guaranteed == 0) {
            guaranteed = VoxelLayout::DeclaredVoxelBytes(scanInfo_);
        }
    }
    return ERR_OK;
}

// The products are formed in doubles, so one beyond int32 becomes 0 instead of overflowing: 2000 x
// 2000 x 1000 gives 4e9 and a voxel count of 0, while the slice size is still 4,000,000. The
// Cartesian branch returns before the slice fields, which then keep their earlier values.
void VolumeDocument::DeriveSizesFromHeader(int32_t gridFlag)
{
    if (gridFlag == CartesianGrid) {
        const double nx = scanInfo_.ReadDouble(INFO_EXTENT_X);
        const double ny = scanInfo_.ReadDouble(INFO_EXTENT_Y);
        const double nz = scanInfo_.ReadDouble(INFO_EXTENT_Z);
        voxelCount_ = TruncOrZero(nz * nx * ny);
        sliceSize_ = TruncOrZero(nx * ny);
        return;
    }
    const double samples = scanInfo_.ReadDouble(INFO_SAMPLES_PER_LINE);
    const double lines = scanInfo_.ReadDouble(INFO_LINE_COUNT);
    const double frames = scanInfo_.ReadDouble(INFO_FRAME_COUNT);
    voxelCount_ = TruncOrZero(samples * lines * frames);
    sliceSize_ = TruncOrZero(samples * lines);
    slicing_.Count = TruncOrZero(scanInfo_.ReadDouble(INFO_SLICE_COUNT));
    // With a count of 0 the other slice fields keep their old contents; GetSliceImage tests the
    // count before it uses them.
    if (slicing_.Count != 0) {
        slicing_.Value = TruncOrZero(scanInfo_.ReadDouble(INFO_SLICE_VALUE));
        slicing_.Rows = TruncOrZero(scanInfo_.ReadDouble(INFO_SLICE_ROWS));
        slicing_.RowBytes = TruncOrZero(scanInfo_.ReadDouble(INFO_SLICE_ROW_BYTES));
    }
}

uint32_t VolumeDocument::GetInfoBlock(uint8_t* out) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    scanInfo_.CopyTo(out);
    return ERR_OK;
}

const uint8_t* VolumeDocument::InfoBlock() const
{
    return scanInfo_.Bytes();
}

double VolumeDocument::InfoDouble(size_t offset) const
{
    return scanInfo_.ReadDouble(offset);
}

uint32_t VolumeDocument::SetUserInfo(const uint8_t* block)
{
    if (block == nullptr) {
        return ERR_NULL_OBJECT;
    }
    userInfo_.CopyFrom(block);
    return ERR_OK;
}

uint32_t VolumeDocument::SetUser2Info(const uint8_t* block)
{
    if (block == nullptr) {
        return ERR_NULL_OBJECT;
    }
    user2Info_.CopyFrom(block);
    return ERR_OK;
}

uint32_t VolumeDocument::GetUserInfo(uint8_t* out) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    userInfo_.CopyTo(out);
    return ERR_OK;
}

uint32_t VolumeDocument::GetUser2Info(uint8_t* out) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    user2Info_.CopyTo(out);
    return ERR_OK;
}

// Borrows the caller's memory: only the pointer is stored, so the buffer must outlive its use
// through this document. The slot is not checked here; the three public setters pass 0, 1 and 2.
uint32_t VolumeDocument::SetVoxelBuffer(size_t slot, uint8_t* data)
{
    if (data == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Storage the slot owned stays until the slot adopts new storage or the
    // document goes, so a caller may hand back a buffer it got from here.
    voxelBuffers_[slot] = data;
    // A bare pointer carries no size, so the header in force at this moment stands as the promise
    // of how many bytes lie behind it. VoxelBytes relies on this value.
    guaranteedVoxelBytes_[slot] = VoxelLayout::DeclaredVoxelBytes(scanInfo_);
    return ERR_OK;
}

uint32_t VolumeDocument::SetVoxelBuffer1(uint8_t* data)
{
    return SetVoxelBuffer(0, data);
}

uint32_t VolumeDocument::SetVoxelBuffer2(uint8_t* data)
{
    return SetVoxelBuffer(1, data);
}

uint32_t VolumeDocument::SetVoxelBuffer3(uint8_t* data)
{
    return SetVoxelBuffer(2, data);
}

uint8_t* VolumeDocument::GetVoxelBuffer1() const
{
    return voxelBuffers_[0];
}

uint8_t* VolumeDocument::GetVoxelBuffer2() const
{
    return voxelBuffers_[1];
}

uint8_t* VolumeDocument::GetVoxelBuffer3() const
{
    return voxelBuffers_[2];
}

// Takes ownership of the storage. The number counts from 1 where the slots count from 0, and a
// refused call leaves the slot as it was.
uint32_t VolumeDocument::AdoptVoxelBuffer(int32_t number, std::vector<uint8_t> voxels)
{
    if (voxels.empty()) {
        return ERR_NULL_OBJECT;
    }
    if (number < 1 || number > static_cast<int32_t>(voxelBuffers_.size())) {
        return ERR_BAD_INDEX;
    }
    const auto slot = static_cast<size_t>(number - 1);
    // This frees the storage the slot owned before, so pointers handed out for it earlier end
    // here. The buffer pointer is taken from the member after the move, and OwnedVoxelBytes later
    // compares the two to tell owned memory from borrowed.
    ownedVoxels_[slot] = std::move(voxels);
    voxelBuffers_[slot] = ownedVoxels_[slot].data();
    return ERR_OK;
}

// Index 0 is the line table and every other index the frame table. The two writers check the index
// themselves before they come here; the getters do not, so index 5 reads the frame angles.
std::vector<double>& VolumeDocument::AngleTable(int32_t index)
{
    return index == 0 ? lineAngles_ : frameAngles_;
}

const std::vector<double>& VolumeDocument::AngleTable(int32_t index) const
{
    return index == 0 ? lineAngles_ : frameAngles_;
}

// The pointer leads into the stored vector and holds only until that table is replaced.
const double* VolumeDocument::GetAngleTable(int32_t index) const
{
    const std::vector<double>& table = AngleTable(index);
    return table.empty() ? nullptr : table.data();
}

size_t VolumeDocument::GetAngleTableSize(int32_t index) const
{
    return AngleTable(index).size();
}

std::span<const double> VolumeDocument::AngleEntries(int32_t index) const
{
    return AngleTable(index);
}

// Copies n values, so the caller keeps its own array. An index other than 0 or 1 is ignored and
// still answers ERR_OK, whereas AdoptAngleTable reports ERR_BAD_INDEX.
uint32_t VolumeDocument::SetAngleTable(int32_t index, int32_t n, const double* values)
{
    if (values == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (n < 1) {
        return ERR_BAD_PARAMETER;
    }
    if (index != 0 && index != 1) {
        return ERR_OK;
    }
    // The copy is complete before the swap, so a failed allocation leaves the old table in place.
    try {
        std::vector<double> copy(values, values + n);
        AngleTable(index).swap(copy);
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

uint32_t VolumeDocument::GetSliceTableRecord(PackedBlock** out)
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    *out = slices_.Entries();
    return ERR_OK;
}

// The number of entries to read comes from the header, not from the caller: the array must hold at
// least as many entries as the slice count set there.
uint32_t VolumeDocument::SetSliceTable(const PackedBlock* entries)
{
    if (entries == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<int32_t> count = TruncToInt32(scanInfo_.ReadDouble(INFO_SLICE_COUNT));
    if (!count) {
        return ERR_BAD_COUNT;
    }
    // A count of 0 is answered like a missing table; a negative count or one above the table's
    // fixed size is a bad count.
    if (*count == 0) {
        return ERR_NULL_OBJECT;
    }
    if (*count < 0 || *count > static_cast<int32_t>(SliceTable::Size)) {
        return ERR_BAD_COUNT;
    }
    // The images are copied: a caller that frees its images after the call
    // must not leave the engine reading freed memory at the next save.
    return slices_.CopyEntries(entries, static_cast<size_t>(*count));
}

uint32_t VolumeDocument::GetSliceHeader(int32_t out[5]) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // SetInfoBlock never sets SaveMode; it arrives with a whole set of slice fields through
    // SetSlicing, TakeImport or SwapContents.
    out[0] = slicing_.SaveMode;
    out[1] = slicing_.Count;
    out[2] = slicing_.Value;
    out[3] = slicing_.Rows;
    out[4] = slicing_.RowBytes;
    return ERR_OK;
}

SliceTable& VolumeDocument::Slices()
{
    return slices_;
}

const SliceTable& VolumeDocument::Slices() const
{
    return slices_;
}

// Keeps the members and the header's picture slots in step, and records the fixed picture size
// along with them.
void VolumeDocument::SetPictureTableCounts(int32_t count, int32_t kind)
{
    pictureCount_ = count;
    pictureSetKind_ = kind;
    scanInfo_.WriteDouble(INFO_PICTURE_COUNT, static_cast<double>(count));
    scanInfo_.WriteDouble(INFO_PICTURE_SET_KIND, static_cast<double>(kind));
    scanInfo_.WriteDouble(INFO_PICTURE_WIDTH, PictureSide);
    scanInfo_.WriteDouble(INFO_PICTURE_HEIGHT, PictureSide);
}

int32_t VolumeDocument::PictureCount() const
{
    return pictureCount_;
}

int32_t VolumeDocument::PictureSetKind() const
{
    return pictureSetKind_;
}

void VolumeDocument::GetPictureTableA(PackedBlock** out)
{
    if (out != nullptr) {
        *out = pictures_[0].Entries();
    }
}

void VolumeDocument::GetPictureTableB(PackedBlock** out)
{
    if (out != nullptr) {
        *out = pictures_[1].Entries();
    }
}

void VolumeDocument::GetPictureTableC(PackedBlock** out)
{
    if (out != nullptr) {
        *out = pictures_[2].Entries();
    }
}

void VolumeDocument::GetPictureTableD(PackedBlock** out)
{
    if (out != nullptr) {
        *out = pictures_[3].Entries();
    }
}

std::array<PictureTable, 4>& VolumeDocument::Pictures()
{
    return pictures_;
}

const std::array<PictureTable, 4>& VolumeDocument::Pictures() const
{
    return pictures_;
}

// Shared by both box corners. An axis outside 0 to 2 changes nothing, and the value is not
// compared with the extents or the opposite corner.
uint32_t VolumeDocument::SetAxis(Triple& corner, int16_t axis, int32_t value)
{
    switch (axis) {
    case 0:
        corner.X = value;
        return ERR_OK;
    case 1:
        corner.Y = value;
        return ERR_OK;
    case 2:
        corner.Z = value;
        return ERR_OK;
    default:
        return ERR_BAD_INDEX;
    }
}

// Null pointers are skipped, so a caller may ask for a single coordinate.
void VolumeDocument::GetTriple(const Triple& triple, int32_t* x, int32_t* y, int32_t* z)
{
    if (x != nullptr) {
        *x = triple.X;
    }
    if (y != nullptr) {
        *y = triple.Y;
    }
    if (z != nullptr) {
        *z = triple.Z;
    }
}

uint32_t VolumeDocument::SetBoxMin(int16_t axis, int32_t value)
{
    return SetAxis(boxMin_, axis, value);
}

uint32_t VolumeDocument::SetBoxMax(int16_t axis, int32_t value)
{
    return SetAxis(boxMax_, axis, value);
}

void VolumeDocument::GetBoxMin(int32_t* x, int32_t* y, int32_t* z) const
{
    GetTriple(boxMin_, x, y, z);
}

void VolumeDocument::GetBoxMax(int32_t* x, int32_t* y, int32_t* z) const
{
    GetTriple(boxMax_, x, y, z);
}

// These are the extents ResetExtents last derived; a new header does not show here until it has
// run again.
void VolumeDocument::GetDimensions(int32_t* x, int32_t* y, int32_t* z) const
{
    GetTriple(extent_, x, y, z);
}

// Writes the window to the members and the user block together, so the two agree. The bounds must
// differ: 10 and 10 is refused, 10 and 11 is taken.
uint32_t VolumeDocument::SetValueRange(int32_t low, int32_t high)
{
    if (low < 0 || high < 0 || high <= low) {
        return ERR_OUT_OF_RANGE;
    }
    valueLow_ = low;
    valueHigh_ = high;
    userInfo_.WriteDouble(USER_VALUE_LOW, static_cast<double>(low));
    userInfo_.WriteDouble(USER_VALUE_HIGH, static_cast<double>(high));
    return ERR_OK;
}

void VolumeDocument::GetValueRange(int32_t* low, int32_t* high) const
{
    if (low != nullptr) {
        *low = valueLow_;
    }
    if (high != nullptr) {
        *high = valueHigh_;
    }
}

// Both ends of the range are accepted, and a refused factor leaves the last one in force.
uint32_t VolumeDocument::SetFactor(double factor)
{
    // Written as a range test that NaN fails.
    if (!(factor >= FactorMin && factor <= FactorMax)) {
        return ERR_OUT_OF_RANGE;
    }
    factor_ = factor;
    return ERR_OK;
}

double VolumeDocument::GetFactor() const
{
    return factor_;
}

// Replaces the whole set of records with a copy. The copy is built before the swap, so a failed
// allocation keeps the old set.
uint32_t VolumeDocument::SetRecords(int32_t n, const uint8_t* records)
{
    if (n < 1 || records == nullptr) {
        return ERR_BAD_COUNT;
    }
    try {
        std::vector<uint8_t> copy(records,
                                  records + static_cast<size_t>(n) * CONTOUR_RECORD_BYTES);
        records_.swap(copy);
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

// A capacity below 1 means no limit, and the caller then vouches that the buffer holds every
// record. With 5 records held, capacity 3 copies 3 and capacity 0 copies all 5.
uint32_t VolumeDocument::GetRecords(uint8_t* out, int32_t capacity, int32_t& copied) const
{
    // Set before the null check, so a refused call reports 0 copied as well.
    copied = 0;
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const size_t held = records_.size() / CONTOUR_RECORD_BYTES;
    const size_t count = capacity < 1 ? held : std::min(held, static_cast<size_t>(capacity));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) {
        std::memcpy(out, records_.data(), count * CONTOUR_RECORD_BYTES);
    }
    copied = static_cast<int32_t>(count);
    return ERR_OK;
}

uint32_t VolumeDocument::GetRecordCount(int32_t* out) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // At most an int32 count of records was ever copied in.
    *out = static_cast<int32_t>(records_.size() / CONTOUR_RECORD_BYTES);
    return ERR_OK;
}

// The result is 90 degrees less the middle line's angle: a middle angle of pi/3 gives 30 degrees.
// An empty line table is answered like a null pointer.
uint32_t VolumeDocument::GetCentreAngleDegrees(double* out) const
{
    if (out == nullptr || lineAngles_.empty()) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<int32_t> lines = TruncToInt32(scanInfo_.ReadDouble(INFO_LINE_COUNT));
    // The line count comes from the header and the table was set separately, so the count must fit
    // the table before it is used to index it.
    if (!lines || *lines < 1 || static_cast<size_t>(*lines) > lineAngles_.size()) {
        return ERR_BAD_COUNT;
    }
    // The middle line: one entry for an odd count, the mean of the two
    // middle entries for an even one; angles in radians.
    const auto half = static_cast<size_t>(*lines / 2);
    // Four lines give half = 2 and the mean of entries 1 and 2; five lines also give half = 2, and
    // entry 2 is the middle itself.
    const double middle = *lines % 2 == 0 ? (lineAngles_[half - 1] + lineAngles_[half]) / 2.0
                                          : lineAngles_[half];
    *out = (std::numbers::pi / 2.0 - middle) * DegreesPerRadian;
    return ERR_OK;
}

// Needs the header in place first and, for a loaded file, also the user block and the loaded mark,
// because the last step depends on both.
uint32_t VolumeDocument::ResetExtents()
{
    const std::optional<int32_t> gridFlag = GridFlag(scanInfo_);
    if (!gridFlag) {
        return ERR_BAD_GEOMETRY_KIND;
    }
    if (*gridFlag == CartesianGrid) {
        // A Cartesian volume also answers in the acquisition slots, in
        // reverse axis order: frames = nz, lines = ny, samples = nx.
        scanInfo_.WriteDouble(INFO_FRAME_COUNT, scanInfo_.ReadDouble(INFO_EXTENT_Z));
        scanInfo_.WriteDouble(INFO_LINE_COUNT, scanInfo_.ReadDouble(INFO_EXTENT_Y));
        scanInfo_.WriteDouble(INFO_SAMPLES_PER_LINE, scanInfo_.ReadDouble(INFO_EXTENT_X));
    }
    const std::optional<int32_t> nx = Extent(scanInfo_.ReadDouble(INFO_EXTENT_X));
    const std::optional<int32_t> ny = Extent(scanInfo_.ReadDouble(INFO_EXTENT_Y));
    const std::optional<int32_t> nz = Extent(scanInfo_.ReadDouble(INFO_EXTENT_Z));
    if (!nx || !ny || !nz) {
        return ERR_BAD_SIZE;
    }
    // Stored before the size test below, so GetDimensions shows the extents even when they are
    // then refused; the box is left alone in that case.
    extent_ = {*nx, *ny, *nz};
    // One positive extent is enough to go on.
    if (*nx < 1 && *ny < 1 && *nz < 1) {
        return ERR_BAD_SIZE;
    }
    boxMin_ = {};
    // The box corners are inclusive: extents 256, 128 and 64 give 255, 127 and 63, and an extent
    // of 0 gives -1.
    boxMax_ = {*nx - 1, *ny - 1, *nz - 1};
    // A volume that did not come from a file keeps its current value window; only the three
    // user-block values are cleared.
    if (loadedFromFile_) {
        TakeValueWindowFromUserBlock();
    } else {
        for (const size_t offset : UserClearedOffsets) {
            userInfo_.WriteDouble(offset, 0.0);
        }
    }
    return ERR_OK;
}

// A file may carry any window (up to 65,535), which would run the gray map past its
// 256 entries: only 0 <= low < high <= 255 is taken, else the loaded default.
void VolumeDocument::TakeValueWindowFromUserBlock()
{
    const std::optional<int32_t> low = TruncToInt32(userInfo_.ReadDouble(USER_VALUE_LOW));
    const std::optional<int32_t> high = TruncToInt32(userInfo_.ReadDouble(USER_VALUE_HIGH));
    // Stored values 30 and 200 are taken as they are; 0 and 300, or 200 and 200, give 25 and 255
    // instead. Only the members change, and the user block keeps what the file held.
    if (low && high && *low >= 0 && *low < *high && *high <= ValueMax) {
        valueLow_ = *low;
        valueHigh_ = *high;
        return;
    }
    valueLow_ = LoadedWindowLow;
    valueHigh_ = LoadedWindowHigh;
}

int32_t VolumeDocument::VoxelCount() const
{
    return voxelCount_;
}

int32_t VolumeDocument::SliceSize() const
{
    return sliceSize_;
}

// The loaded mark decides how ResetExtents treats the user block; the scanner mark makes
// GetSliceImage turn its images over.
void VolumeDocument::MarkLoadedFromFile(bool scannerFile)
{
    loadedFromFile_ = true;
    scannerFile_ = scannerFile;
}

bool VolumeDocument::IsLoadedFromFile() const
{
    return loadedFromFile_;
}

bool VolumeDocument::IsScannerFile() const
{
    return scannerFile_;
}

void VolumeDocument::SetScannerValue(uint16_t value)
{
    scannerValue_ = value;
}

uint16_t VolumeDocument::ScannerValue() const
{
    return scannerValue_;
}

// Writes one slice image to the caller's buffer, which must hold rows x row bytes as
// GetSliceHeader reports them. The entry's lengths are checked first, then the data is unpacked or
// copied, and a scanner image is turned over last.
uint32_t VolumeDocument::GetSliceImage(int32_t index, uint8_t* out) const
{
    if (slicing_.Count < 1) {
        return ERR_NO_SLICE_DATA;
    }
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The count derived from the header is not limited to the table's size, so the index has to
    // pass both bounds before it reaches the entries.
    if (index < 0 || index >= slicing_.Count || index >= static_cast<int32_t>(SliceTable::Size)) {
        return ERR_BAD_INDEX;
    }
    const PackedBlock& entry = slices_.Entries()[index];
    if (entry.Data == nullptr) {
        return ERR_NO_SLICE_DATA;
    }
    const std::optional<int32_t> stored = TruncToInt32(entry.StoredLength);
    const std::optional<int32_t> unpacked = TruncToInt32(entry.UnpackedLength);
    // The caller's buffer holds rows x row bytes; an image claiming more is
    // not written at all.
    const int64_t capacity = slicing_.Rows < 1 || slicing_.RowBytes < 1
                                 ? 0
                                 : static_cast<int64_t>(slicing_.Rows) * slicing_.RowBytes;
    // With rows or row bytes below 1 the capacity is 0, and only an empty image gets through.
    if (!stored || !unpacked || *stored < 0 || *unpacked < 0 || *unpacked > capacity) {
        return ERR_IO;
    }
    const std::span<uint8_t> image(out, static_cast<size_t>(*unpacked));
    // Equal lengths mark an image stored as it is; any difference between them means LZO data.
    if (*stored != *unpacked) {
        if (!LzoCodec::Unpack({entry.Data, static_cast<size_t>(*stored)}, image)) {
            return ERR_IO;
        }
    } else if (!image.empty()) {
        std::memcpy(image.data(), entry.Data, image.size());
    }
    // The flip works on the whole rows the image really holds: with 100 rows declared and 80
    // unpacked, row 0 changes places with row 79.
    if (scannerFile_) {
        RowOrder::Reverse(image, slicing_.Rows, slicing_.RowBytes);
    }
    return ERR_OK;
}

// Replaces every table entry with an empty one, but leaves the slice count and the other slice
// fields as they are.
uint32_t VolumeDocument::ReleaseSliceData()
{
    static_cast<void>(ReleaseChunks());
    if (slicing_.Count < 1) {
        return ERR_OK;
    }
    for (size_t index = 0; index < SliceTable::Size; ++index) {
        static_cast<void>(slices_.Adopt(index, 0.0, 0.0, {}));
    }
    return ERR_OK;
}

uint32_t VolumeDocument::ReleaseChunks()
{
    return ERR_OK;
}

// Writing through this reference bypasses SetInfoBlock: the voxel count, slice size and slice
// fields do not follow. Code that fills the header this way sets them with SetSizes and
// SetSlicing.
ScanInfoBlock& VolumeDocument::ScanInfo()
{
    return scanInfo_;
}

const ScanInfoBlock& VolumeDocument::ScanInfo() const
{
    return scanInfo_;
}

UserInfoBlock& VolumeDocument::UserInfo()
{
    return userInfo_;
}

const UserInfoBlock& VolumeDocument::UserInfo() const
{
    return userInfo_;
}

User2InfoBlock& VolumeDocument::User2Info()
{
    return user2Info_;
}

const User2InfoBlock& VolumeDocument::User2Info() const
{
    return user2Info_;
}

ScannerFields& VolumeDocument::Scanner()
{
    return scanner_;
}

const ScannerFields& VolumeDocument::Scanner() const
{
    return scanner_;
}

ScanTextRecord& VolumeDocument::ScanText()
{
    return scanText_;
}

const ScanTextRecord& VolumeDocument::ScanText() const
{
    return scanText_;
}

size_t VolumeDocument::TagCount() const
{
    return tagCount_;
}

void VolumeDocument::SetTagCount(size_t count)
{
    tagCount_ = count;
}

void VolumeDocument::SetSizes(int32_t voxelCount, int32_t sliceSize)
{
    voxelCount_ = voxelCount;
    sliceSize_ = sliceSize;
}

const VolumeDocument::SliceFields& VolumeDocument::Slicing() const
{
    return slicing_;
}

void VolumeDocument::SetSlicing(const SliceFields& fields)
{
    slicing_ = fields;
}

// Sets the members alone and leaves the header's picture slots untouched, unlike
// SetPictureTableCounts.
void VolumeDocument::SetPictureFields(int32_t count, int32_t kind)
{
    pictureCount_ = count;
    pictureSetKind_ = kind;
}

// Takes the vector over without copying. An empty one is accepted and clears the table, after
// which GetAngleTable returns null.
uint32_t VolumeDocument::AdoptAngleTable(int32_t index, std::vector<double> values)
{
    if (index != 0 && index != 1) {
        return ERR_BAD_INDEX;
    }
    AngleTable(index) = std::move(values);
    return ERR_OK;
}

// Nonzero only while the slot's pointer is the start of its own storage. Once SetVoxelBuffer
// points the slot elsewhere, the old storage may still be held but its size says nothing about the
// current buffer.
size_t VolumeDocument::OwnedVoxelBytes(int32_t number) const
{
    if (number < 1 || number > static_cast<int32_t>(voxelBuffers_.size())) {
        return 0;
    }
    const auto slot = static_cast<size_t>(number - 1);
    const std::vector<uint8_t>& owned = ownedVoxels_[slot];
    if (owned.empty() || voxelBuffers_[slot] != owned.data()) {
        return 0;
    }
    return owned.size();
}

// Asks the surest source first: the real size of owned storage, then the guarantee noted for the
// slot, then what the current header declares. A buffer guaranteed for 1,000,000 bytes therefore
// stays at that size even if a later header declares 8,000,000.
uint64_t VolumeDocument::VoxelBytes(int32_t number) const
{
    const size_t owned = OwnedVoxelBytes(number);
    if (owned != 0) {
        return owned;
    }
    if (number < 1 || number > static_cast<int32_t>(voxelBuffers_.size()) ||
        voxelBuffers_[static_cast<size_t>(number - 1)] == nullptr) {
        return 0;
    }
    const uint64_t guaranteed = guaranteedVoxelBytes_[static_cast<size_t>(number - 1)];
    return guaranteed != 0 ? guaranteed : VoxelLayout::DeclaredVoxelBytes(scanInfo_);
}

std::span<const uint8_t> VolumeDocument::RecordBytes() const
{
    return records_;
}

// A field added to the class needs a line here too, or it stays behind and describes the other
// document's volume.
void VolumeDocument::SwapContents(VolumeDocument& other) noexcept
{
    using std::swap;
    swap(scanInfo_, other.scanInfo_);
    swap(scanText_, other.scanText_);
    swap(userInfo_, other.userInfo_);
    swap(user2Info_, other.user2Info_);
    // The buffer pointers and the owned storage must change sides together. Swapping vectors
    // exchanges their storage without moving the bytes, so a pointer into owned voxels remains
    // valid and still matches its owner.
    swap(voxelBuffers_, other.voxelBuffers_);
    swap(ownedVoxels_, other.ownedVoxels_);
    swap(guaranteedVoxelBytes_, other.guaranteedVoxelBytes_);
    swap(lineAngles_, other.lineAngles_);
    swap(frameAngles_, other.frameAngles_);
    slices_.Swap(other.slices_);
    swap(tagCount_, other.tagCount_);
    for (size_t table = 0; table < pictures_.size(); ++table) {
        pictures_[table].Swap(other.pictures_[table]);
    }
    swap(records_, other.records_);
    swap(scanner_, other.scanner_);
    swap(loadedFromFile_, other.loadedFromFile_);
    swap(scannerFile_, other.scannerFile_);
    swap(scannerValue_, other.scannerValue_);
    swap(voxelCount_, other.voxelCount_);
    swap(sliceSize_, other.sliceSize_);
    swap(slicing_, other.slicing_);
    swap(pictureCount_, other.pictureCount_);
    swap(pictureSetKind_, other.pictureSetKind_);
    swap(boxMin_, other.boxMin_);
    swap(boxMax_, other.boxMax_);
    swap(extent_, other.extent_);
    swap(valueLow_, other.valueLow_);
    swap(valueHigh_, other.valueHigh_);
    swap(factor_, other.factor_);
}

// Takes over just the slice part of an imported file; voxels, angle tables, user blocks and
// pictures of this document stay. Only the chunked engine format also brings its header and the
// sizes that belong to it, while the other formats bring their tag count.
void VolumeDocument::TakeImport(VolumeDocument& imported, VolumeFileFormat format) noexcept
{
    if (format == VolumeFileFormat::EngineChunked) {
        scanInfo_ = imported.scanInfo_;
        voxelCount_ = imported.voxelCount_;
        sliceSize_ = imported.sliceSize_;
    } else {
        tagCount_ = imported.tagCount_;
    }
    slicing_ = imported.slicing_;
    // Swapped rather than copied, so the imported document is left holding this one's former
    // slices.
    slices_.Swap(imported.slices_);
    loadedFromFile_ = true;
    scannerFile_ = format == VolumeFileFormat::Scanner;
}

}  // namespace quadrel
