// VolumeEngine: the box volumes (the 3D view's box resampled by the
// renderer, handed out as shares), their header, and the export of plane A's
// box as a volume file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/SavedViewRecord.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VoxelLayout.h"
#include "engine/files/VolumeFiles.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/render/BoxVolume.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

constexpr double kFormatMarker = 1.0;
constexpr double kCartesianGeometry = -1.0;
// Byte offset in the scan header where FillCartesianHeader writes the box diagonal, measured in
// voxels.
constexpr size_t kBoxDiagonal = 11152;
// The exported user block: the box at 0 (six doubles x0, y0, z0, x1, y1, z1).
constexpr size_t kExportedBox = 0;
// Symmetric, so it reads the same whether a reader takes the sixteen values by rows or by columns.
constexpr ViewMatrix kIdentityMatrix{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                     0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
// The scalar part stands first.
constexpr std::array<double, 4> kIdentityQuaternion{1.0, 0.0, 0.0, 0.0};
// Y and z are both negated, which is a half turn about x. Negating just one of them would mirror
// the frame instead of turning it.
constexpr std::array<std::array<double, 3>, 3> kExportedFrames{
    {{1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, -1.0}}};

// A share into `destination`: 1; 1108 with the destination unchanged for none.
uint32_t HandOut(std::shared_ptr<BoxVolume> share, std::shared_ptr<BoxVolume>& destination)
{
    if (!share) {
        return ERR_NULL_OBJECT;
    }
    destination = std::move(share);
    return ERR_OK;
}

}  // namespace

// Gives the renderer what a 3D extraction needs: the matrix first, then the view inputs, then the
// render box. The first failure stops the sequence, so the box is not handed over after a failed
// step. The caller must have checked renderer_ and viewGeometry_.
uint32_t VolumeEngine::HandVolumeView()
{
    ViewMatrix matrix{};
    // A snapshot in use takes the place of the live geometry, so the extraction follows the saved
    // view and BuildViewMatrix is not called.
    if (snapshotInUse_) {
        matrix = SnapshotMatrix(3);
    } else {
        const uint32_t built = viewGeometry_->BuildViewMatrix(0, kVolumeView, matrix);
        if (built != ERR_OK) {
            return built;
        }
    }
    uint32_t status = renderer_->SetTransform(matrix);
    if (status == ERR_OK) {
        status = HandViewInputs();
    }
    if (status == ERR_OK) {
        HandRenderBox();
    }
    return status;
}

uint32_t VolumeEngine::ExtractBoxVolumes()
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t status = HandVolumeView();
    if (status != ERR_OK) {
        return status;
    }
    return renderer_->ExtractBoxVolumes();
}

// Whatever status the renderer fails with, the caller gets ERR_NULL_OBJECT.
uint32_t VolumeEngine::GetBoxVolumes(std::shared_ptr<BoxVolume>& first,
                                     std::shared_ptr<BoxVolume>& second) const
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return renderer_->GetBoxVolumes(first, second) == ERR_OK ? ERR_OK : ERR_NULL_OBJECT;
}

// Without a renderer this answers ERR_NULL_OBJECT directly, where GetBoxVolumes passes on
// MissingRendererAnswer(). GetBoxVolume4 does the same.
uint32_t VolumeEngine::GetBoxVolume3(std::shared_ptr<BoxVolume>& third) const
{
    return renderer_ ? HandOut(renderer_->ShareBoxVolume3(), third) : ERR_NULL_OBJECT;
}

uint32_t VolumeEngine::GetBoxVolume4(std::shared_ptr<BoxVolume>& fourth) const
{
    return renderer_ ? HandOut(renderer_->ShareBoxVolume4(), fourth) : ERR_NULL_OBJECT;
}

// A share that a caller still holds keeps its BoxVolume object alive after this call.
uint32_t VolumeEngine::ReleaseBoxVolumes()
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    renderer_->FreeBoxVolumes();
    return ERR_OK;
}

// Writes the fields that depend on the box size, for the in-memory headers and for the export
// alike. The extents become doubles before they are multiplied, so a large box cannot overflow
// 32-bit integers.
void VolumeEngine::FillCartesianHeader(ScanInfoBlock& block,
                                       const std::array<int32_t, 3>& extents) const
{
    const auto x = static_cast<double>(extents[0]);
    const auto y = static_cast<double>(extents[1]);
    const auto z = static_cast<double>(extents[2]);
    block.WriteDouble(INFO_FORMAT_MARKER, kFormatMarker);
    block.WriteDouble(INFO_GRID_FLAG, 0.0);
    // A box on the acquisition grid keeps the geometry code of the loaded header; any other box is
    // marked Cartesian.
    block.WriteDouble(INFO_GEOMETRY_CODE, IsAcquisitionGrid()
                                              ? header_.ReadDouble(INFO_GEOMETRY_CODE)
                                              : kCartesianGeometry);
    block.WriteDouble(INFO_SAMPLING_KIND, static_cast<double>(SAMPLING_MAPPED_EACH));
    block.WriteDouble(INFO_DATA_CODE, header_.ReadDouble(INFO_DATA_CODE));
    block.WriteDouble(INFO_EXTENT_X, x);
    block.WriteDouble(INFO_EXTENT_Y, y);
    block.WriteDouble(INFO_EXTENT_Z, z);
    block.WriteDouble(INFO_SLICE_BYTES, x * y);
    block.WriteDouble(INFO_VOXEL_COUNT, x * y * z);
    // Distance between the centres of opposite corner voxels, plus one. Extents 4, 5, 13 give
    // sqrt(9 + 16 + 144) + 1 = 14, and a single voxel gives 1.
    block.WriteDouble(
        kBoxDiagonal,
        std::sqrt((x - 1.0) * (x - 1.0) + (y - 1.0) * (y - 1.0) + (z - 1.0) * (z - 1.0)) + 1.0);
}

// The box and the slice stack are both read through the renderer's GetBoxVolumes, so WrittenBy()
// decides whether the volumes there are the wanted kind. On failure the block, gridFlag and
// presetIndex are left untouched. CopyTo receives no length, so the caller's block must have room
// for a whole scan header.
uint32_t VolumeEngine::BuildHeaderOfBoxVolumes(bool sliceStack, uint8_t* block,
                                               uint16_t& gridFlag, uint16_t& presetIndex) const
{
    if (block == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    std::shared_ptr<BoxVolume> first;
    std::shared_ptr<BoxVolume> second;
    const BoxVolume::Source wanted =
        sliceStack ? BoxVolume::Source::MaskedSlices : BoxVolume::Source::Box;
    // The order matters: `first` may be dereferenced only once GetBoxVolumes has succeeded.
    if (renderer_->GetBoxVolumes(first, second) != ERR_OK || first->WrittenBy() != wanted) {
        return ERR_ALREADY_EXISTS;
    }
    ScanInfoBlock header;
    FillCartesianHeader(header, first->Extents());
    header.CopyTo(block);
    gridFlag = IsAcquisitionGrid() ? 1 : 0;
    presetIndex = presetIndex_;
    return ERR_OK;
}

uint32_t VolumeEngine::BuildBoxHeader(uint8_t* block, uint16_t& gridFlag,
                                      uint16_t& presetIndex) const
{
    return BuildHeaderOfBoxVolumes(false, block, gridFlag, presetIndex);
}

uint32_t VolumeEngine::BuildSliceStackHeader(uint8_t* block, uint16_t& gridFlag,
                                             uint16_t& presetIndex) const
{
    // A missing renderer passes this test on purpose of the order below: BuildHeaderOfBoxVolumes
    // then answers for it, after its null check of the block.
    if (renderer_ && !slicesExtracted_) {
        return ERR_ALREADY_EXISTS;
    }
    return BuildHeaderOfBoxVolumes(true, block, gridFlag, presetIndex);
}

// Holds the conditions that do not involve the mask. ExtractContourSlices relies on it for
// non-null renderer_ and viewGeometry_ and for a positive count.
uint32_t VolumeEngine::CheckContourSlices(int16_t count) const
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    // The test for count < 1 comes first, because a negative count cast to size_t would become a
    // huge number.
    if (count < 1 || static_cast<size_t>(count) * SCENE_SLICE_BYTES > SCENE_SLICE_STACK_MAX_BYTES) {
        return ERR_OUT_OF_RANGE;
    }
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    const uint32_t status = viewGeometry_->GetViewSize(kPlaneA, width, height, depth);
    if (status != ERR_OK) {
        return status;
    }
    // The mask comes in rows of SCENE_SLICE_SIDE bytes: a plane of the same
    // byte count but another shape would read it at the wrong width.
    if (width != SCENE_SLICE_SIDE || height != SCENE_SLICE_SIDE) {
        return ERR_BAD_SIZE;
    }
    return renderer_->ExtractsMaskedSlices() ? ERR_OK : ERR_ALREADY_EXISTS;
}

uint32_t VolumeEngine::ExtractContourSlices(const uint8_t* mask, size_t maskBytes, int16_t first,
                                            int16_t count)
{
    uint32_t status = CheckContourSlices(count);
    if (status != ERR_OK) {
        return status;
    }
    if (mask == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The mask must hold exactly `count` slices; a longer one is refused just like a shorter one.
    if (maskBytes != static_cast<size_t>(count) * SCENE_SLICE_BYTES) {
        return ERR_BAD_SIZE;
    }
    ViewMatrix matrix{};
    status = viewGeometry_->BuildViewMatrix(0, kPlaneA, matrix);
    if (status == ERR_OK) {
        status = renderer_->SetTransform(matrix);
    }
    if (status == ERR_OK) {
        status = HandViewInputs();
    }
    if (status != ERR_OK) {
        return status;
    }
    // The slot's failure is the answer: a stack that was not made is never
    // reported as made.
    status = renderer_->ExtractMaskedSlices(mask, maskBytes, first, count);
    if (status != ERR_OK) {
        return status;
    }
    // Recorded only after the renderer has succeeded, because BuildSliceStackHeader takes
    // slicesExtracted_ as its permission to go on.
    sliceStack_ = SliceStack{first, count, SCENE_SLICE_SIDE, SCENE_SLICE_SIDE};
    slicesExtracted_ = true;
    // The snapshot comes last, so if saving it fails, that status is returned although the stack
    // is already made and recorded.
    return SaveViewSnapshot(0, true);
}

// Overwrites the box and the saved view in a user block the caller has filled; bytes outside those
// ranges stay as they were. The extents must be at least 1, since they are divisors here.
void VolumeEngine::FillExportedUserBlock(UserInfoBlock& user, const std::array<int32_t, 6>& box,
                                         const std::array<int32_t, 3>& extents) const
{
    for (size_t i = 0; i < box.size(); ++i) {
        user.WriteDouble(kExportedBox + i * sizeof(double), static_cast<double>(box[i]));
    }
    // Clearing has to precede the writes below, or it would wipe those that fall inside the
    // cleared range.
    user.ClearBytes(kSavedViewState, kSavedViewStateBytes);
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    double zoomPercent = 100.0;
    if (viewGeometry_->GetViewSize(kPlaneA, width, height, depth) == ERR_OK && width > 0 &&
        height > 0) {
        // The smaller ratio lets the whole x-y face of the box fit the view. A 512 x 512 view and
        // extents 256 x 128 give ratios 2 and 4, hence 200 percent. Without a usable view size the
        // zoom stays at 100.
        zoomPercent = 100.0 * std::min(static_cast<double>(width) / extents[0],
                                       static_cast<double>(height) / extents[1]);
    }
    user.WriteDouble(kSavedZoomPercent, zoomPercent);
    user.WriteDouble(kSavedMarker, kFramesMarkerHigh);
    // The exported voxels are already resampled through plane A's matrix, so the saved view adds
    // no further turn.
    for (const size_t offset : kSavedMatrices) {
        WriteDoubles(user, offset, kIdentityMatrix);
    }
    WriteDoubles(user, kSavedQuaternion, kIdentityQuaternion);
    for (size_t i = 0; i < kExportedFrames.size(); ++i) {
        WriteDoubles(user, kSavedFrames + i * kVectorBytes, kExportedFrames[i]);
    }
}

// Resamples plane A's box into buffers of its own and passes them with two fresh info blocks to
// VolumeFiles::Export. Any earlier failure returns before the file step. The call changes the
// renderer's matrix, inputs and render box; HandVolumeView sets them again before the next 3D box
// extraction.
uint32_t VolumeEngine::ExportBoxVolume(const char* path, int32_t mode)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    // Plane A's box is laid out with the 3D view's matrix: bring it up to date
    // so that an export before any 3D render does not take a stale box.
    uint32_t status = UpdateViewTransform();
    if (status != ERR_OK) {
        return status;
    }
    ViewMatrix matrix{};
    status = viewGeometry_->BuildViewMatrix(1, kPlaneA, matrix);
    if (status == ERR_OK) {
        status = renderer_->SetTransform(matrix);
    }
    if (status == ERR_OK) {
        status = HandViewInputs();
    }
    if (status != ERR_OK) {
        return status;
    }
    const std::array<int32_t, 6> box = viewGeometry_->GetRenderBounds(kPlaneA);
    std::array<int32_t, 3> extents{};
    int64_t voxels = 1;
    for (size_t axis = 0; axis < 3; ++axis) {
        // Both bounds belong to the box, hence the + 1: bounds 0 and 255 give 256 voxels. Widening
        // to 64 bits first keeps the subtraction from overflowing.
        const int64_t extent = int64_t{box[axis + 3]} - box[axis] + 1;
        if (extent < 1) {
            return ERR_BAD_SIZE;
        }
        voxels *= extent;
        // Checked after each axis, so the running product fits 64 bits before the next
        // multiplication. Extents 2048, 1024, 1024 make 2^31 voxels, one above the limit, and are
        // refused.
        if (voxels > std::numeric_limits<int32_t>::max()) {
            return ERR_BAD_SIZE;
        }
        extents[axis] = static_cast<int32_t>(extent);
    }
    // Must be the same box that sized the buffers, and set before the extraction that fills them.
    renderer_->SetRenderBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const auto channels = static_cast<size_t>(VoxelLayout::BuffersOfDataCode(dataCode_));
    // These shares own the memory that `data` points into, so they must outlive the export call.
    // Slots beyond the channel count stay null and are passed on as null.
    std::array<std::shared_ptr<BoxVolume>, 3> buffers;
    std::array<uint8_t*, 3> data{};
    for (size_t c = 0; c < channels; ++c) {
        buffers[c] = BoxVolume::Allocate(BoxVolume::Source::Box, extents);
        if (!buffers[c]) {
            return ERR_NULL_OBJECT;
        }
        data[c] = buffers[c]->Data();
    }
    status = renderer_->ExtractBoxToBuffers(data[0], data[1], data[2]);
    if (status != ERR_OK) {
        return status;
    }
    ScanInfoBlock header;
    FillCartesianHeader(header, extents);
    double mmPerPixel = 0.0;
    // The voxel size is written only when the engine can supply one; otherwise the export goes on
    // without it.
    if (GetMmPerPixel(&mmPerPixel) == ERR_OK) {
        header.WriteDouble(INFO_VOXEL_SIZE, mmPerPixel);
    }
    UserInfoBlock user = document_->UserInfo();
    FillExportedUserBlock(user, box, extents);
    return VolumeFiles::Export(*document_, path, mode, header.Bytes(), user.Bytes(), data[0],
                               data[1], data[2]);
}

}  // namespace quadrel
