// VolumeEngine: the renderer preparation, the smoothing of the volume, the
// reload and the filter levels, and the restore of a saved view.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "engine/core/OrientationRendererMaker.h"
#include "engine/core/RendererFactory.h"
#include "engine/core/SavedViewRecord.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/HeaderRule.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VoxelLayout.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/maths/GrayMap.h"
#include "engine/measure/VolumeFilter.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// The geometry code that asks for the second smoothing routine only.
constexpr double kSingleSmoothingGeometry = -2.0;
constexpr int16_t kDefaultPreset = PRESET_FIRST;
// SetUpViewGeometry uses these two as a pair: the preset code goes to the view geometry and the
// orientation renderer, the index into presetIndex_.
constexpr uint16_t kDefaultPresetIndex = 2;
constexpr int16_t kCentreAngleAxis = 1;
// The default oblique frame of a preparation: point, second point, direction.
constexpr Vec3 kObliquePoint{0.0, 0.0, 1.0};
constexpr Vec3 kObliqueSecondPoint{0.0, 0.0, 0.0};
constexpr Vec3 kObliqueDirection{0.0, 1.0, 0.0};

// Header slots are doubles; a value that TruncToInt32 refuses reads as code 0 instead of stopping
// the preparation.
int32_t CodeOf(const ScanInfoBlock& header, size_t offset)
{
    return TruncToInt32(header.ReadDouble(offset)).value_or(0);
}

}  // namespace

// Only an exact 1.0 counts. MakeRenderer fetches the angle tables on this answer; with any other
// value the renderer gets null tables with zero entries.
bool VolumeEngine::IsAcquisitionGrid() const
{
    return header_.ReadDouble(INFO_GRID_FLAG) == 1.0;
}

// An empty vector's data() need not be null, so emptiness is tested here. Callers rely on null
// meaning "no such buffer", as HandViewInputs does when it falls back to the document's colour
// channel.
uint8_t* VolumeEngine::DataOf(std::vector<uint8_t>& buffer)
{
    return buffer.empty() ? nullptr : buffer.data();
}

// Upper bound for the spans the filters read: never more than the declared volume, nor more than
// the document owns. With 800 declared bytes, 1000 owned give 800 and 500 owned give 500; 0 owned
// means no count is known and gives 800. A negative volume size counts as 0.
size_t VolumeEngine::ReadableBytes(int32_t number) const
{
    const auto volumeBytes = static_cast<size_t>(std::max(volumeByteSize_, 0));
    const size_t owned = document_ ? document_->OwnedVoxelBytes(number) : 0;
    return owned == 0 ? volumeBytes : std::min(owned, volumeBytes);
}

// ResetExtents comes first, so the header copy and the dimensions are read after the extents are
// settled. If it fails, header_, dimensions_ and both codes keep their former values.
uint32_t VolumeEngine::TakeVolumeHeader()
{
    const uint32_t status = document_->ResetExtents();
    if (status != ERR_OK) {
        return status;
    }
    header_.CopyFrom(document_->InfoBlock());
    document_->GetDimensions(&dimensions_[0], &dimensions_[1], &dimensions_[2]);
    dataCode_ = CodeOf(header_, INFO_DATA_CODE);
    geometryCode_ = CodeOf(header_, INFO_GEOMETRY_CODE);
    return ERR_OK;
}

// Picks the document's voxel buffers by data code: grey needs buffer 1, grey with colour also
// buffer 2, signed colour all three. Everything is gathered in locals and checked first, so a
// refusal leaves the size and the buffer pointers as they were. The engine only borrows these
// pointers; the document owns the voxels.
uint32_t VolumeEngine::SelectBuffers()
{
    // The work buffers take the voxel count the header rule held to the voxels,
    // not stride x frame count: the frame count (464) of a Cartesian header
    // is no extent of its grid and was never checked against the voxels.
    const uint64_t volumeBytes = VoxelLayout::DeclaredVoxelBytes(header_);
    if (volumeBytes == 0) {
        return ERR_BAD_SIZE;
    }
    uint8_t* buffer1 = document_->GetVoxelBuffer1();
    uint8_t* buffer2 = nullptr;
    uint8_t* buffer3 = nullptr;
    switch (dataCode_) {
        case DATA_CODE_GREY:
            break;
        case DATA_CODE_GREY_COLOR:
            buffer2 = document_->GetVoxelBuffer2();
            if (buffer2 == nullptr) {
                return ERR_NULL_OBJECT;
            }
            break;
        case DATA_CODE_GREY_SIGNED:
            buffer2 = document_->GetVoxelBuffer2();
            buffer3 = document_->GetVoxelBuffer3();
            if (buffer2 == nullptr || buffer3 == nullptr) {
                return ERR_NULL_OBJECT;
            }
            break;
        default:
            return ERR_BAD_RENDER_MODE;
    }
    if (buffer1 == nullptr) {
        return ERR_NULL_OBJECT;
    }
    volumeByteSize_ = static_cast<int32_t>(volumeBytes);
    // Both grey pointers start on the document's voxels. SmoothVolume and FilterVolume later move
    // only activeBuffer1_ to a work buffer, so section planes can keep reading the unsmoothed
    // grey.
    activeBuffer1_ = buffer1;
    unsmoothedBuffer1_ = buffer1;
    buffer2_ = buffer2;
    buffer3_ = buffer3;
    return ERR_OK;
}

// Needs volumeByteSize_ from SelectBuffers. The old buffers are released before the new ones are
// made, so resize fills every byte with zero and no voxel of an earlier volume survives. Buffer 3
// holds the smoothed colour channel and stays empty for a plain grey volume.
uint32_t VolumeEngine::AllocateWorkBuffers()
{
    FreeWorkBuffers();
    const auto bytes = static_cast<size_t>(volumeByteSize_);
    extraWritten_ = false;
    workBuffer1_.resize(bytes);
    workBuffer2_.resize(bytes);
    if (dataCode_ != DATA_CODE_GREY) {
        workBuffer3_.resize(bytes);
    }
    return ERR_OK;
}

// Assigning a fresh vector gives the memory back, where clear() would keep the capacity.
// activeBuffer1_ may point into workBuffer2_ at this moment; the callers here run SelectBuffers
// beforehand, which points it back at the document.
void VolumeEngine::FreeWorkBuffers()
{
    workBuffer1_ = std::vector<uint8_t>();
    workBuffer2_ = std::vector<uint8_t>();
    workBuffer3_ = std::vector<uint8_t>();
    extraWritten_ = false;
}

// Fills the work buffers from the document's voxels: buffer 1 with the result of GreyPairSecond,
// buffer 2 with that of GreyPairFirst, buffer 3 with the averaged colour channel. SelectBuffers
// and AllocateWorkBuffers must have run, since the sources and the sizes of the targets come from
// them.
uint32_t VolumeEngine::SmoothVolume()
{
    const std::span<const uint8_t> header(header_.Bytes(), SCAN_INFO_BLOCK_BYTES);
    const std::span<const uint8_t> source(unsmoothedBuffer1_, ReadableBytes(1));
    uint32_t status = ERR_OK;
    if (header_.ReadDouble(INFO_GEOMETRY_CODE) == kSingleSmoothingGeometry) {
        status = volumeFilter_->GreyPairSecond(source, workBuffer1_, header);
        if (status != ERR_OK) {
            return status;
        }
        // GreyPairFirst is left out for this geometry, so buffer 2 gets the plain grey voxels:
        // activeBuffer1_ points there at the end in either case. The shorter size limits the copy;
        // when fewer bytes are readable than the buffer holds, its tail keeps the zeros of the
        // allocation.
        std::copy_n(source.begin(), std::min(source.size(), workBuffer2_.size()),
                    workBuffer2_.begin());
    } else {
        status = volumeFilter_->GreyPairFirst(source, workBuffer2_, header);
        if (status == ERR_OK) {
            status = volumeFilter_->GreyPairSecond(source, workBuffer1_, header);
        }
        if (status != ERR_OK) {
            return status;
        }
    }
    // Which channel is averaged must match HandViewInputs, which puts buffer 3 in the place of
    // buffer2_ for grey with colour and of buffer3_ for signed colour. In the signed case buffer2_
    // is not smoothed.
    if (dataCode_ == DATA_CODE_GREY_COLOR) {
        status = volumeFilter_->Mean3x3x3(std::span<const uint8_t>(buffer2_, ReadableBytes(2)),
                                          workBuffer3_, header);
    } else if (dataCode_ == DATA_CODE_GREY_SIGNED) {
        status = volumeFilter_->Mean3x3x3(std::span<const uint8_t>(buffer3_, ReadableBytes(3)),
                                          workBuffer3_, header);
    }
    if (status != ERR_OK) {
        return status;
    }
    // Switched only after every filter succeeded. On an earlier return the 3D view still reads the
    // document's grey and the extra volume still counts as unwritten.
    activeBuffer1_ = DataOf(workBuffer2_);
    extraWritten_ = true;
    return ERR_OK;
}

uint32_t VolumeEngine::CheckDocumentHeader() const
{
    return HeaderRule::Check(document_->ScanInfo(), HeaderRule::PartsOf(*document_),
                             HeaderScope::Whole);
}

VolumeEngine::TakenHeader VolumeEngine::CurrentHeader() const
{
    return {header_, dimensions_, dataCode_, geometryCode_, samplingWord_};
}

// Common exit for a refused volume: the five header-derived members go back to the state in
// before, and the status is kept so that later render calls can report it through
// MissingRendererAnswer. It returns the status it was given, so callers can return its result
// directly.
uint32_t VolumeEngine::RefuseVolume(uint32_t status, const TakenHeader& before)
{
    ForgetDocumentStorage();
    header_ = before.Header;
    dimensions_ = before.Dimensions;
    dataCode_ = before.DataCode;
    geometryCode_ = before.GeometryCode;
    samplingWord_ = before.SamplingWord;
    preparationFailure_ = status;
    return status;
}

// Tells why there is no renderer: the status of the last refused preparation, or ERR_NULL_OBJECT
// when none is on record. A successful PrepareRenderer clears the record.
uint32_t VolumeEngine::MissingRendererAnswer() const
{
    return preparationFailure_ != ERR_OK ? preparationFailure_ : ERR_NULL_OBJECT;
}

uint32_t VolumeEngine::MakeRenderer()
{
    const bool acquisition = IsAcquisitionGrid();
    // The old renderer goes before the factory is asked, so a failed Make cannot leave one that
    // was set up for the previous header.
    renderer_.reset();
    uint32_t status = RendererFactory::Instance().Make(header_, frameBlend_, renderer_);
    if (status != ERR_OK) {
        return status;
    }
    renderer_->SetParallelRows(parallelRows_);
    // The tables are borrowed from the document. They are kept in members because MakeViewObjects
    // hands the same pointers to the orientation renderer.
    angleTable0_ = acquisition ? document_->GetAngleTable(VolumeDocument::LineAngleTable) : nullptr;
    angleTable1_ =
        acquisition ? document_->GetAngleTable(VolumeDocument::FrameAngleTable) : nullptr;
    const size_t lineEntries =
        acquisition ? document_->GetAngleTableSize(VolumeDocument::LineAngleTable) : 0;
    const size_t frameEntries =
        acquisition ? document_->GetAngleTableSize(VolumeDocument::FrameAngleTable) : 0;
    status = renderer_->InitGeometry(header_.Bytes(), angleTable0_, lineEntries, angleTable1_,
                                     frameEntries, dimensions_[0], dimensions_[1], dimensions_[2]);
    if (status != ERR_OK) {
        // A renderer without its geometry must not be driven.
        renderer_.reset();
        return status;
    }
    // The main road sends no grey window or gamma: the new renderer starts
    // with the gray map of the current window and gamma.
    return RebuildGrayTables();
}

// Must follow MakeRenderer, which sets the angle tables used here. The view offset starts as the
// middle of the voxel grid, counted from 0: 512 voxels along an axis give (512 - 1) * 0.5 = 255.5.
// GetVectorC can replace it. Without an orientation renderer the grid middle stands, and the
// failures of that renderer do not stop the preparation.
void VolumeEngine::MakeViewObjects()
{
    viewGeometry_ = std::make_unique<ViewGeometry>();
    orientationRenderer_ = MakeOrientationRenderer();
    OrientationRenderer::Vector centre{(dimensions_[0] - 1) * 0.5, (dimensions_[1] - 1) * 0.5,
                                       (dimensions_[2] - 1) * 0.5};
    if (orientationRenderer_) {
        static_cast<void>(
            orientationRenderer_->BuildGeometry(header_.Bytes(), angleTable0_, angleTable1_));
        static_cast<void>(orientationRenderer_->GetVectorC(centre));
    }
    viewGeometry_->SetViewOffset(centre[0], centre[1], centre[2]);
}

// Gives the view geometry the crop box, header and dimensions of the current volume, then the
// default oblique planes and preset. The first failing step ends the chain. Both kinds of
// preparation run it, so a saved view or a centre angle has to be applied afterwards.
uint32_t VolumeEngine::SetUpViewGeometry()
{
    document_->GetBoxMin(&cropStart_[0], &cropStart_[1], &cropStart_[2]);
    document_->GetBoxMax(&cropEnd_[0], &cropEnd_[1], &cropEnd_[2]);
    uint32_t status = viewGeometry_->SetBoxMin(cropStart_[0], cropStart_[1], cropStart_[2]);
    if (status == ERR_OK) {
        status = viewGeometry_->SetBoxMax(cropEnd_[0], cropEnd_[1], cropEnd_[2]);
    }
    if (status == ERR_OK) {
        status = viewGeometry_->AttachVolumeHeader(&header_);
    }
    // From here ExecutePlane asks the view geometry for its matrices again instead of taking them
    // from a snapshot slot.
    snapshotInUse_ = false;
    if (status == ERR_OK) {
        status = viewGeometry_->SetVolumeDims(dimensions_[0], dimensions_[1], dimensions_[2]);
    }
    if (status != ERR_OK) {
        return status;
    }
    viewGeometry_->ResetRotation();
    status =
        viewGeometry_->DefineObliquePlanes(kObliquePoint, kObliqueSecondPoint, kObliqueDirection);
    if (status != ERR_OK) {
        return status;
    }
    status = viewGeometry_->ApplyPreset(kDefaultPreset);
    if (orientationRenderer_) {
        static_cast<void>(orientationRenderer_->SetPreset(kDefaultPreset));
    }
    presetIndex_ = kDefaultPresetIndex;
    return status;
}

// Turns the planes and the volume by the same negated centre angle, so they stay aligned: a centre
// angle of 30 degrees becomes -30 for both. Other geometry codes, or a document that cannot give
// the angle, leave the view unturned.
void VolumeEngine::RotateByCentreAngle()
{
    if (geometryCode_ != 1 && geometryCode_ != 2) {
        return;
    }
    double degrees = 0.0;
    if (document_->GetCentreAngleDegrees(&degrees) != ERR_OK) {
        return;
    }
    static_cast<void>(viewGeometry_->RotatePlanes(kCentreAngleAxis, -degrees));
    static_cast<void>(viewGeometry_->SetVolumeRotationStep(kCentreAngleAxis, -degrees));
}

// Rebuilds the view stored with a loaded file, or falls back to the centre angle when there is no
// readable record. The order matters: matrices first, then the optional reset, the preset, the
// zoom, and last the orientation frames.
void VolumeEngine::RestoreSavedView()
{
    const std::optional<SavedView> saved = ReadSavedView(document_->UserInfo());
    if (!saved) {
        RotateByCentreAngle();
        return;
    }
    // Slot 2 of the snapshots is overwritten with the saved view; its four pairs are then loaded
    // into the view geometry one by one.
    ViewSnapshot& slot = snapshots_[2];
    for (size_t index = 0; index < slot.Transforms.size(); ++index) {
        slot.Transforms[index].Reset();
        slot.Companions[index].SetMatrix(saved->Matrices[index]);
        slot.Companions[index].SetOrientation(saved->Quaternion);
    }
    viewGeometry_->LoadTransformPair0(slot.Transforms[0], slot.Companions[0]);
    viewGeometry_->LoadTransformPair1(slot.Transforms[1], slot.Companions[1]);
    viewGeometry_->LoadTransformPair2(slot.Transforms[2], slot.Companions[2]);
    viewGeometry_->LoadTransformPair3(slot.Transforms[3], slot.Companions[3]);
    // With ResetView the loaded transforms are dropped for a reset view turned by the centre
    // angle, and the saved frames further down are skipped. The preset and the zoom still come
    // from the record.
    if (saved->ResetView) {
        viewGeometry_->Reset();
        RotateByCentreAngle();
    }
    if (const std::optional<int16_t> preset = PresetOfIndex(saved->PresetIndex)) {
        static_cast<void>(viewGeometry_->ApplyPreset(*preset));
        if (orientationRenderer_) {
            static_cast<void>(orientationRenderer_->SetPreset(*preset));
        }
        presetIndex_ = static_cast<uint16_t>(*saved->PresetIndex);
    } else {
        static_cast<void>(viewGeometry_->ApplyPreset(kDefaultPreset));
    }
    // The record holds percent, the engine a factor: 150 becomes 1.5. The engine, the camera and
    // the view geometry must all get the same value.
    zoom_ = saved->ZoomPercent * 0.01;
    camera_.Zoom = zoom_;
    static_cast<void>(viewGeometry_->SetZoom(zoom_));
    // Placed after SetPreset so that the recorded frames have the last word. A marker without
    // saved frames takes its vectors from the first saved matrix instead.
    if (!saved->ResetView && orientationRenderer_) {
        if (HasSavedFrames(saved->Marker)) {
            static_cast<void>(
                orientationRenderer_->SetFrames(saved->Frames, saved->VectorB, saved->VectorA));
        } else {
            static_cast<void>(orientationRenderer_->SetVectorsFromRecord(
                saved->Matrices[0], document_->IsScannerFile()));
        }
    }
    if (saved->Marker >= kFramesMarkerHigh && saved->RotationSwitch) {
        engineRotation_ = ReadEngineRotation(document_->User2Info());
    }
}

// Checks the header, prepares the working set, and either clears the recorded failure or undoes
// the header changes through RefuseVolume.
uint32_t VolumeEngine::PrepareRenderer(uint32_t)
{
    if (!document_ || !volumeFilter_) {
        return ERR_NULL_OBJECT;
    }
    // The renderers step through the voxels by the header's numbers, which a
    // caller may have changed since the voxels came: a header that does not
    // fit them gets no renderer at all, and a refused preparation leaves the
    // header copy as it was.
    const TakenHeader before = CurrentHeader();
    uint32_t status = CheckDocumentHeader();
    if (status == ERR_OK) {
        status = PrepareWorkingSet();
    }
    if (status != ERR_OK) {
        return RefuseVolume(status, before);
    }
    preparationFailure_ = ERR_OK;
    return status;
}

// While firstPrepare_ holds, buffers, renderer and view objects are built anew. ExecutePlane,
// RenderVolume and ResamplePlane clear the flag; from then on a preparation keeps those objects
// and only sets the view up again.
uint32_t VolumeEngine::PrepareWorkingSet()
{
    uint32_t status = TakeVolumeHeader();
    if (status != ERR_OK) {
        return status;
    }
    if (firstPrepare_) {
        samplingWord_ = static_cast<uint16_t>(CodeOf(header_, INFO_SAMPLING_KIND));
        status = SelectBuffers();
        if (status != ERR_OK) {
            return status;
        }
        if (smoothing_) {
            status = AllocateWorkBuffers();
            // For other sampling kinds the work buffers are allocated but stay zeroed.
            // FilterVolume refuses to work without them, so the allocation does not depend on this
            // test.
            if (status == ERR_OK && samplingWord_ == SAMPLING_MAPPED_EACH) {
                status = SmoothVolume();
            }
            if (status != ERR_OK) {
                return status;
            }
        } else {
            // Work buffers of an earlier volume do not fit this one.
            FreeWorkBuffers();
        }
        status = MakeRenderer();
        if (status != ERR_OK) {
            return status;
        }
        MakeViewObjects();
    } else {
        // A repeated preparation builds no view geometry of its own, so one must exist already.
        if (!viewGeometry_) {
            return ERR_NULL_OBJECT;
        }
        viewGeometry_->ResetRotation();
        if (orientationRenderer_) {
            static_cast<void>(orientationRenderer_->SaveFrames());
        }
    }
    const uint32_t setUp = SetUpViewGeometry();
    if (setUp != ERR_OK) {
        return setUp;
    }
    // A saved view is applied only on a full preparation of a loaded file. Later preparations
    // return to the default view turned by the centre angle.
    if (firstPrepare_ && fileLoaded_) {
        RestoreSavedView();
    } else {
        RotateByCentreAngle();
    }
    if (firstPrepare_) {
        // A new renderer and view geometry: the sizes the caller gave.
        ReapplyViewSizes();
    }
    slicesExtracted_ = false;
    // Makes the next BuildCartesianVolume pass 1 to the renderer for a changed view.
    viewChanged_ = true;
    return status;
}

// Turns smoothing off, so a full preparation frees the work buffers and the view starts on the
// document's own voxels. The loaded flag is written before preparing and is therefore valid even
// when the preparation fails.
uint32_t VolumeEngine::PrepareAfterLoad(int32_t& fileLoaded)
{
    fileLoaded = fileLoaded_ ? 1 : 0;
    smoothing_ = false;
    return PrepareRenderer(0);
}

// Prepares the volume again with smoothing on. If an image was already rendered, the smoothing has
// to happen here, because PrepareWorkingSet skips the buffers once firstPrepare_ is cleared.
// Afterwards a pending camera is put back on top of the fresh view setup.
uint32_t VolumeEngine::ReloadVolume(uint32_t flags)
{
    if (!document_ || !volumeFilter_) {
        return ERR_NULL_OBJECT;
    }
    // Checked before the smoothing below reads the voxels by the header; a
    // refusal anywhere in the reload leaves the header copy of before it.
    const TakenHeader before = CurrentHeader();
    const uint32_t fits = CheckDocumentHeader();
    if (fits != ERR_OK) {
        return RefuseVolume(fits, before);
    }
    if (!smoothing_ && !firstPrepare_) {
        // Taken as the preparation takes it, not copied as it stands: a
        // Cartesian header's acquisition slots (464, 472, 480), which the
        // smoothing reads, come from its checked extents, not from the caller.
        uint32_t status = TakeVolumeHeader();
        samplingWord_ = static_cast<uint16_t>(CodeOf(header_, INFO_SAMPLING_KIND));
        if (status == ERR_OK) {
            status = SelectBuffers();
        }
        if (status == ERR_OK) {
            status = AllocateWorkBuffers();
        }
        if (status == ERR_OK && samplingWord_ == SAMPLING_MAPPED_EACH) {
            status = SmoothVolume();
        }
        if (status != ERR_OK) {
            return RefuseVolume(status, before);
        }
        // Keeps the next reload from smoothing again, and makes a later full preparation allocate
        // work buffers.
        smoothing_ = true;
    }
    if (renderer_) {
        renderer_->SetPlaneInvert(0);
    }
    const uint32_t status = PrepareRenderer(flags);
    if (status != ERR_OK) {
        // PrepareRenderer restores only the header it found on entry, which may be the one taken a
        // few steps above. This call goes back to the header from before the reload.
        return RefuseVolume(status, before);
    }
    // Applied after the preparation because SetUpViewGeometry has just reset the rotation and
    // applied the default preset. Zoom is in percent here too, so 250 becomes 2.5. Going back to
    // the normal mode makes sure the camera is applied once only.
    if (mode3d_ == VIEW3D_MODE_CAMERA_PENDING && viewGeometry_) {
        if (orientationRenderer_) {
            static_cast<void>(orientationRenderer_->SetVectors(camera_.Vectors));
        }
        viewGeometry_->SetTransform5(camera_.Transforms[0]);
        viewGeometry_->SetTransform6(camera_.Transforms[1]);
        viewGeometry_->SetTransform7(camera_.Transforms[2]);
        viewGeometry_->SetTransform8(camera_.Transforms[3]);
        zoom_ = camera_.ZoomPercent * 0.01;
        static_cast<void>(viewGeometry_->SetZoom(zoom_));
        mode3d_ = VIEW3D_MODE_NORMAL;
    }
    return status;
}

// Runs one filter level on the document's grey voxels and points activeBuffer1_ at the buffer with
// the result. It works only for precomputed sampling and needs work buffers 1 and 2, which exist
// only after a preparation or reload with smoothing.
uint32_t VolumeEngine::FilterVolume(int32_t level)
{
    if (!document_ || !volumeFilter_) {
        return ERR_NULL_OBJECT;
    }
    if (header_.ReadDouble(INFO_SAMPLING_KIND) != static_cast<double>(SAMPLING_PRECOMPUTED)) {
        return ERR_BAD_INDEX;
    }
    // The filters read the voxels by the header a preparation held to them;
    // after a refused one the document's header and voxels may not agree.
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    uint8_t* buffer1 = document_->GetVoxelBuffer1();
    if (buffer1 == nullptr) {
        return ERR_NULL_OBJECT;
    }
    unsmoothedBuffer1_ = buffer1;
    if (workBuffer1_.empty() || workBuffer2_.empty()) {
        return ERR_NULL_OBJECT;
    }
    const FilterLevelVolumes volumes{std::span<const uint8_t>(buffer1, ReadableBytes(1)),
                                     workBuffer1_, workBuffer2_};
    // Starting from Source means that a level which leaves this untouched makes the view read the
    // document's voxels.
    FilterLevelGrey grey = FilterLevelGrey::Source;
    const uint32_t status = volumeFilter_->ApplyLevel(
        level, volumes, std::span<const uint8_t>(header_.Bytes(), SCAN_INFO_BLOCK_BYTES), grey);
    // ExtraInput hands out work buffer 1 only when this flag is set, so a level that does not
    // write the buffer must not set it.
    if (status == ERR_OK && VolumeFilter::LevelWritesWork1(level)) {
        extraWritten_ = true;
    }
    switch (grey) {
        case FilterLevelGrey::Source:
            activeBuffer1_ = buffer1;
            break;
        case FilterLevelGrey::Work1:
            activeBuffer1_ = DataOf(workBuffer1_);
            break;
        case FilterLevelGrey::Work2:
            activeBuffer1_ = DataOf(workBuffer2_);
            break;
    }
    return status;
}

// Takes ownership and destroys the former filter. After a null filter, PrepareRenderer,
// ReloadVolume and FilterVolume answer ERR_NULL_OBJECT.
void VolumeEngine::ReplaceVolumeFilter(std::unique_ptr<VolumeFilter> filter)
{
    volumeFilter_ = std::move(filter);
}

}  // namespace quadrel
