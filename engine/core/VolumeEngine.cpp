/*
 * Covers the part of the engine that manages the document's lifetime, guards access to it and
 * drops whatever points into it. Init makes the document, gray map and filter, and Exit deletes
 * them. In between, setters and getters check that a document exists and pass its status code
 * through. The renderer and several raw pointers borrow the document's storage, so operations that
 * swap voxels, angle tables or the whole document go through ForgetDocumentStorage, after which a
 * new renderer preparation is needed before rendering.
 */
#include "engine/core/VolumeEngine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/document/HeaderRule.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "engine/glview/GlSceneBase.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/maths/GrayMap.h"
#include "engine/measure/VolumeFilter.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// Header offset of the entry count of each angle table.
size_t AngleCountOffset(AngleTableKind kind)
{
    // Any kind but Line is treated as Frame, here and in AngleTableIndex, so the count offset and
    // the table index chosen for one kind belong together.
    return kind == AngleTableKind::Line ? INFO_LINE_COUNT : INFO_FRAME_COUNT;
}

// The document's angle-table index of each kind: 0 line angles, 1 frame angles.
int32_t AngleTableIndex(AngleTableKind kind)
{
    return kind == AngleTableKind::Line ? 0 : 1;
}

}  // namespace

// Sets up only the row runner; the document, gray map and filter stay empty until Init, or for the
// document alone until a setter calls EnsureDocument.
VolumeEngine::VolumeEngine()
    : parallelRows_(ParallelRows::CountFromSetting(std::getenv("QUADREL_THREADS")))
{
}

// Defined here, not in the header, because the owned types are only forward-declared there and
// unique_ptr needs them complete to delete them.
VolumeEngine::~VolumeEngine() = default;

uint32_t VolumeEngine::Init()
{
    // With false, a repeated Init keeps the objects already there, including a document that has
    // been filled.
    CreateWorkingObjects(false);
    return ERR_OK;
}

uint32_t VolumeEngine::Exit()
{
    // Takes the renderer and the borrowed pointers down along with the document; the GL scene and
    // the orientation renderer are not among its objects and are reset separately below.
    ReleaseVolumeObjects();
    FreeWorkBuffers();
    glScene_.reset();
    orientationRenderer_.reset();
    return ERR_OK;
}


// Changes only the engine's own corners; neither the document nor the view geometry is told, and
// the view is not marked as changed.
void VolumeEngine::SetCropBox(const CropCorners& corners)
{
    cropStart_ = corners.Start;
    cropEnd_ = corners.End;
}

uint32_t VolumeEngine::SetScanInfo(const uint8_t* block)
{
    // Runs before the null test, so even a null block leaves an empty document behind and the
    // document's own status answers it.
    EnsureDocument();
    if (block != nullptr) {
        // What a load refuses no message takes: the header rule with the
        // tables the document holds; voxels and tables may still follow. A
        // refused header leaves the document's.
        ScanInfoBlock offered;
        offered.CopyFrom(block);
        const uint32_t status =
            HeaderRule::Check(offered, HeaderRule::PartsOf(*document_), HeaderScope::Offered);
        if (status != ERR_OK) {
            return status;
        }
    }
    // Does not pass through ReplaceDocumentStorage: the renderer stays, and the engine's header
    // copy keeps its old values until a preparation refreshes it.
    return document_->SetInfoBlock(block);
}

uint32_t VolumeEngine::GetScanInfo(uint8_t* destination) const
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetInfoBlock(destination);
}

uint32_t VolumeEngine::SetVolumeData(uint8_t* voxels)
{
    EnsureDocument();
    // The document is asked first and its status decides the rest: a refused buffer leaves the
    // current renderer and borrowed pointers in use.
    return ReplaceDocumentStorage(document_->SetVoxelBuffer1(voxels));
}

uint32_t VolumeEngine::SetVolumeData2(uint8_t* voxels)
{
    EnsureDocument();
    return ReplaceDocumentStorage(document_->SetVoxelBuffer2(voxels));
}

uint32_t VolumeEngine::SetVolumeSlices(uint8_t* voxels)
{
    EnsureDocument();
    return ReplaceDocumentStorage(document_->SetVoxelBuffer3(voxels));
}

uint32_t VolumeEngine::GetVolumePointer(int32_t dataCode, void** destination) const
{
    if (!document_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    uint8_t* voxels = document_->GetVoxelBuffer1();
    if (dataCode == DATA_CODE_GREY_COLOR) {
        voxels = document_->GetVoxelBuffer2();
    } else if (dataCode == DATA_CODE_GREY_SIGNED) {
        voxels = document_->GetVoxelBuffer3();
    }
    if (voxels == nullptr) {
        return ERR_NULL_OBJECT;
    }
    *destination = voxels;
    return ERR_OK;
}

uint32_t VolumeEngine::GetSliceTableRecord(PackedBlock** destination) const
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetSliceTableRecord(destination);
}

// No capacity is passed, so the destination must have room for as many doubles as the header
// counts.
uint32_t VolumeEngine::GetAngleTableCopy(AngleTableKind kind, double* destination) const
{
    if (destination == nullptr || !document_) {
        return ERR_NULL_OBJECT;
    }
    const int32_t index = AngleTableIndex(kind);
    const double* table = document_->GetAngleTable(index);
    if (table == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The header's count is a whole number held as a double; a count the
    // table cannot supply would read past its entries.
    const std::optional<int32_t> count =
        TruncToInt32(document_->InfoDouble(AngleCountOffset(kind)));
    // The test for values below 1 comes before the cast, since a negative count would turn into a
    // huge size_t. With a table of 512 entries, a count of 512 copies them all, while 600 answers
    // ERR_BAD_COUNT.
    if (!count || *count < 1 || static_cast<size_t>(*count) > document_->GetAngleTableSize(index)) {
        return ERR_BAD_COUNT;
    }
    std::copy_n(table, *count, destination);
    return ERR_OK;
}

uint32_t VolumeEngine::SetAngleTable(int32_t index, int32_t count, const double* values)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // A null pointer, a count below 1 or another index skips the trial and goes straight to the
    // document's setter, whose status is the answer.
    if (values != nullptr && count >= 1 &&
        (index == VolumeDocument::LineAngleTable || index == VolumeDocument::FrameAngleTable)) {
        // The header in place, which the header rule took, must pass it with
        // the new table too, with the rule's code (a load refuses the pair
        // alike); the document keeps its table. A document that holds no
        // header yet takes any table, and the header that comes next is held
        // to it.
        const ScanInfoBlock& header = document_->ScanInfo();
        HeaderParts parts = HeaderRule::PartsOf(*document_);
        // The new table is tried only when the header passes with the present tables; a header
        // that already fails cannot block a table.
        if (HeaderRule::Check(header, parts, HeaderScope::Offered) == ERR_OK) {
            // The span borrows the caller's values, so the trial copies nothing and a refusal
            // leaves the document's table untouched.
            const std::span<const double> table(values, static_cast<size_t>(count));
            (index == VolumeDocument::LineAngleTable ? parts.LineAngles : parts.FrameAngles) =
                table;
            const uint32_t status = HeaderRule::Check(header, parts, HeaderScope::Offered);
            if (status != ERR_OK) {
                return status;
            }
        }
    }
    return ReplaceDocumentStorage(document_->SetAngleTable(index, count, values));
}

uint32_t VolumeEngine::SetUserInfo(const uint8_t* block)
{
    // Unlike SetScanInfo and the voxel setters, the user block setters do not create a missing
    // document.
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->SetUserInfo(block);
}

uint32_t VolumeEngine::SetUser2Info(const uint8_t* block)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->SetUser2Info(block);
}

uint32_t VolumeEngine::GetUserInfo(uint8_t* destination) const
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetUserInfo(destination);
}

uint32_t VolumeEngine::GetUser2Info(uint8_t* destination) const
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetUser2Info(destination);
}

uint32_t VolumeEngine::SetSliceTable(const PackedBlock* entries)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->SetSliceTable(entries);
}

uint32_t VolumeEngine::ReservedFileOperation() const
{
    return document_ ? ERR_OK : ERR_NULL_OBJECT;
}

uint32_t VolumeEngine::LoadFile(const char* path)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // A fresh document takes the file, so a failed load leaves the document and
    // the loaded flag as they were (no stale user block is restored later).
    auto loaded = std::make_unique<VolumeDocument>();
    const uint32_t status = VolumeFiles::Load(*loaded, path);
    if (status != ERR_OK) {
        return status;
    }
    // Must precede the assignment below, which frees the old document while the renderer and raw
    // pointers still refer to its storage.
    ForgetDocumentStorage();
    document_ = std::move(loaded);
    fileLoaded_ = true;
    return ERR_OK;
}

uint32_t VolumeEngine::ImportVolume(const char* path)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // Imports into the existing document and leaves fileLoaded_ alone; parts 1 and 2 then read the
    // slices, and part 3 releases them.
    return VolumeFiles::ImportSlices(*document_, path);
}

uint32_t VolumeEngine::ImportVolumePart1(int32_t* destination) const
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetSliceHeader(destination);
}

uint32_t VolumeEngine::ImportVolumePart2(int32_t index, uint8_t* destination) const
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetSliceImage(index, destination);
}

uint32_t VolumeEngine::ImportVolumePart3()
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // The status is taken before Exit, which deletes the document; a second call therefore answers
    // ERR_NULL_OBJECT.
    const uint32_t status = document_->ReleaseSliceData();
    static_cast<void>(Exit());
    return status;
}

uint32_t VolumeEngine::ClearDocument()
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // Same order as in LoadFile: drop the borrowers first, then free the old document by replacing
    // it.
    ForgetDocumentStorage();
    document_ = std::make_unique<VolumeDocument>();
    fileLoaded_ = false;
    return ERR_OK;
}

uint32_t VolumeEngine::SetContourPoints(int32_t count, const uint8_t* records)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->SetRecords(count, records);
}

uint32_t VolumeEngine::GetContourPointCount(int32_t* count) const
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetRecordCount(count);
}

uint32_t VolumeEngine::GetContourPoints(uint8_t* destination, int32_t capacity,
                                        int32_t& copied) const
{
    // Zeroed before the document check, so the caller reads 0 records when there is no document.
    copied = 0;
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    return document_->GetRecords(destination, capacity, copied);
}


void VolumeEngine::LeaveSecondEngineViewMode()
{
    viewSnapshotMode_ = SNAPSHOT_MODE_ALONE;
}

// The pointer is borrowed: LoadFile, ClearDocument and Exit delete the document it refers to, so
// fetch it again after any of them.
VolumeDocument* VolumeEngine::Document() const
{
    return document_.get();
}

bool VolumeEngine::HasGrayMap() const
{
    return grayMap_ != nullptr;
}

bool VolumeEngine::HasVolumeFilter() const
{
    return volumeFilter_ != nullptr;
}

int16_t VolumeEngine::VctMode() const
{
    return vctMode_;
}

uint16_t VolumeEngine::ViewSnapshotMode() const
{
    return viewSnapshotMode_;
}

bool VolumeEngine::IsFileLoaded() const
{
    return fileLoaded_;
}

bool VolumeEngine::IsFirstPrepare() const
{
    return firstPrepare_;
}

// Replacing the document here does not drop pointers into the old one; a caller passing true has
// to call ForgetDocumentStorage first.
void VolumeEngine::CreateWorkingObjects(bool replaceExisting)
{
    if (replaceExisting || !document_) {
        document_ = std::make_unique<VolumeDocument>();
    }
    if (replaceExisting || !grayMap_) {
        grayMap_ = std::make_unique<GrayMap>();
    }
    if (replaceExisting || !volumeFilter_) {
        volumeFilter_ = std::make_unique<VolumeFilter>(parallelRows_);
    }
}

void VolumeEngine::ForgetDocumentStorage()
{
    // The renderer goes first because it holds pointers into the document and a reference to the
    // frame blending, whose tables are dropped next.
    renderer_.reset();
    frameBlend_.DropTables();
    angleTable0_ = nullptr;
    angleTable1_ = nullptr;
    activeBuffer1_ = nullptr;
    buffer2_ = nullptr;
    buffer3_ = nullptr;
    unsmoothedBuffer1_ = nullptr;
    firstPrepare_ = true;
    // Clears the earlier failure code, so a call without a renderer answers ERR_NULL_OBJECT again
    // instead of the reason an older volume was refused.
    preparationFailure_ = ERR_OK;
}

// Callers pass the document setter's result as the argument, so the setter has already run when
// this starts.
uint32_t VolumeEngine::ReplaceDocumentStorage(uint32_t status)
{
    if (status == ERR_OK) {
        ForgetDocumentStorage();
    }
    return status;
}

void VolumeEngine::EnsureDocument()
{
    if (!document_) {
        document_ = std::make_unique<VolumeDocument>();
    }
}

void VolumeEngine::ReleaseVolumeObjects()
{
    // Comes before the document is reset, so that the renderer is gone while the storage it points
    // to still exists.
    ForgetDocumentStorage();
    document_.reset();
    viewGeometry_.reset();
    grayMap_.reset();
    volumeFilter_.reset();
    renderer_.reset();
}

}  // namespace quadrel
