// SecondVolumeEngine: life cycle, hand-over, preparation, view changes and
// the 3D render through the cut mask.

#include "engine/core/SecondVolumeEngine.h"

#include <algorithm>
#include <utility>

#include "engine/document/HeaderRule.h"
#include "engine/document/VolumeDocument.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/render/AxisCutRenderer.h"
#include "engine/render/BoxVolume.h"
#include "engine/render/CartesianAxisRenderer50.h"
#include "engine/render/CartesianAxisRenderer51.h"
#include "engine/render/CartesianAxisRenderer52.h"

namespace quadrel {

namespace {

// RenderThroughMask sends this selector down the grey-only path for two-channel data; the two
// below pass CheckSelector as well and take the general cut render.
constexpr int16_t kSelectorGreyChannel = COLOR_SELECT_GREY;
constexpr int16_t kSelectorBothChannels = COLOR_SELECT_BOTH_1;
constexpr int16_t kSelectorBothChannelsAlt = COLOR_SELECT_BOTH_2;

}  // namespace

// cutMask_ stays null until Init, so RenderVolume and the cut operations answer ERR_NULL_OBJECT
// before that.
SecondVolumeEngine::SecondVolumeEngine() = default;

SecondVolumeEngine::~SecondVolumeEngine()
{
    // Virtual dispatch stops at this class during destruction, and the qualified name says so. The
    // status is dropped because a destructor cannot answer one.
    static_cast<void>(SecondVolumeEngine::Exit());
}

// ---- Life cycle ----

uint32_t SecondVolumeEngine::Init()
{
    CreateWorkingObjects(true);
    // The fresh mask has no images yet: AttachCutMask has to follow the volumes and the
    // preparation before RenderVolume gets past TakeCutImages.
    cutMask_ = std::make_unique<CutMask>();
    return ERR_OK;
}

uint32_t SecondVolumeEngine::Exit()
{
    // The document borrows the bytes of the shares in volumes_, so it goes first and the shares
    // last; dropping the shares earlier could leave it pointing at freed memory. The test on
    // cutMask_ lets the destructor run Exit again after an explicit one.
    ReleaseVolumeObjects();
    if (cutMask_) {
        cutMask_->Release();
        cutMask_.reset();
    }
    volumes_ = {};
    return ERR_OK;
}

// ---- Hand-over ----

uint32_t SecondVolumeEngine::SetVolumeHeader(const uint8_t* block, uint16_t gridFlag,
                                             uint16_t orientation)
{
    // These describe the volume this one was cut from, not the grid of the header handed in, which
    // CheckHandOver requires to be Cartesian. They are stored even if the header is then refused,
    // and later steer the A/C plane swap and the mask fix-up.
    sourceGridFlag_ = gridFlag;
    sourceOrientation_ = orientation;
    return SetScanInfo(block);
}

uint32_t SecondVolumeEngine::SetVolumeData(std::shared_ptr<BoxVolume> grey,
                                           std::shared_ptr<BoxVolume> companion)
{
    // Tested before anything changes, so a refusal leaves the old volumes, mask buffers and plane
    // matrices in force.
    if (!Document() || !grey || !companion) {
        return ERR_NULL_OBJECT;
    }
    // The cut mask's copies were made from the old volume; the plane
    // matrices belong to the old volume's view.
    if (cutMask_) {
        cutMask_->Release();
    }
    planes_ = {};
    // Data() has to be read before the move empties grey. The new array also clears slots 2 and 3,
    // so SetVolumeData2 and SetVolumeSlices must come after this call or their colour volumes are
    // lost.
    const uint32_t status = VolumeEngine::SetVolumeData(grey->Data());
    volumes_ = {std::move(grey), std::move(companion), nullptr, nullptr};
    return status;
}

uint32_t SecondVolumeEngine::SetVolumeData2(std::shared_ptr<BoxVolume> colour)
{
    if (!colour) {
        return ERR_NULL_OBJECT;
    }
    // The pointer goes to the document and the share to slot 2, whatever the status, so the bytes
    // live as long as the document may read them. For DATA_CODE_GREY_COLOR this is the channel the
    // cut works on.
    const uint32_t status = VolumeEngine::SetVolumeData2(colour->Data());
    volumes_[2] = std::move(colour);
    return status;
}

uint32_t SecondVolumeEngine::SetVolumeSlices(std::shared_ptr<BoxVolume> secondColour)
{
    if (!secondColour) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t status = VolumeEngine::SetVolumeSlices(secondColour->Data());
    // Slot 3 is the cut's colour channel for DATA_CODE_GREY_SIGNED; slot 2 then goes to the
    // renderer beside it.
    volumes_[3] = std::move(secondColour);
    return status;
}

// ---- Preparation ----

uint32_t SecondVolumeEngine::CheckHandOver(const ScanInfoBlock& header,
                                           const std::array<std::shared_ptr<BoxVolume>, 4>& volumes)
{
    // Only the axis renderers of a Cartesian grid render here.
    if (header.ReadDouble(INFO_GRID_FLAG) != 0.0) {
        return ERR_BAD_GEOMETRY_KIND;
    }
    // The grey volume and its companion are read alike: buffer 1 holds the
    // smaller of the two.
    const auto bytesOf = [](const std::shared_ptr<BoxVolume>& volume) -> uint64_t {
        // A missing volume counts as 0 bytes, which leaves it to the header rule to decide whether
        // the data code can do without it.
        return volume ? volume->Bytes() : 0;
    };
    HeaderParts parts;
    // With a grey volume of 1000000 bytes and a companion of 900000, buffer 1 counts as 900000, so
    // a header that passes fits both.
    parts.VoxelBytes = {std::min(bytesOf(volumes[0]), bytesOf(volumes[1])), bytesOf(volumes[2]),
                        bytesOf(volumes[3])};
    return HeaderRule::Check(header, parts, HeaderScope::Whole);
}

uint32_t SecondVolumeEngine::MakeAxisRenderer()
{
    std::unique_ptr<VolumeRendererBase>& renderer = RendererOwner();
    // The old renderer goes first, so an unknown data code or a failed InitGeometry leaves none
    // behind and RenderVolume answers ERR_NULL_OBJECT instead of drawing with the former volume's
    // renderer.
    renderer.reset();
    switch (DataCode()) {
        case DATA_CODE_GREY:
            renderer = std::make_unique<CartesianAxisRenderer50>(FrameBlend());
            break;
        case DATA_CODE_GREY_COLOR:
            renderer = std::make_unique<CartesianAxisRenderer51>(FrameBlend());
            break;
        case DATA_CODE_GREY_SIGNED:
            renderer = std::make_unique<CartesianAxisRenderer52>(FrameBlend());
            break;
        default:
            return ERR_BAD_RENDER_MODE;
    }
    renderer->SetParallelRows(RowRunner());
    const std::array<int32_t, 3>& dims = Dimensions();
    const uint32_t status = renderer->InitGeometry(HeaderCopy().Bytes(), nullptr, 0, nullptr, 0,
                                                   dims[0], dims[1], dims[2]);
    if (status != ERR_OK) {
        renderer.reset();
    }
    return status;
}

uint32_t SecondVolumeEngine::PrepareRenderer(uint32_t)
{
    if (!Document() || !HasVolumeFilter()) {
        return ERR_NULL_OBJECT;
    }
    // The shares are checked against the document's header before TakeVolumeHeader, so a header
    // that asks for more bytes than the volumes hold never reaches the geometry or the renderer.
    uint32_t status = CheckHandOver(Document()->ScanInfo(), volumes_);
    if (status == ERR_OK) {
        status = TakeVolumeHeader();
    }
    if (status != ERR_OK) {
        return status;
    }
    CropCorners crop;
    Document()->GetBoxMin(&crop.Start[0], &crop.Start[1], &crop.Start[2]);
    Document()->GetBoxMax(&crop.End[0], &crop.End[1], &crop.End[2]);
    SetCropBox(crop);
    // Built in a local and installed only when each of its steps has succeeded; a refused box or
    // size never replaces the engine's geometry with a half-made one.
    auto geometry = std::make_unique<ViewGeometry>();
    const std::array<int32_t, 3>& dims = Dimensions();
    status = geometry->AttachVolumeHeader(&HeaderCopy());
    if (status == ERR_OK) {
        status = geometry->SetBoxMin(crop.Start[0], crop.Start[1], crop.Start[2]);
    }
    if (status == ERR_OK) {
        status = geometry->SetBoxMax(crop.End[0], crop.End[1], crop.End[2]);
    }
    if (status != ERR_OK) {
        return status;
    }
    // The centre of the voxel indexes, not of the count: 256 voxels run from 0 to 255, so the
    // centre is 127.5, and a single voxel gives 0.
    geometry->SetViewOffset((dims[0] - 1) * 0.5, (dims[1] - 1) * 0.5, (dims[2] - 1) * 0.5);
    status = geometry->SetVolumeDims(dims[0], dims[1], dims[2]);
    if (status != ERR_OK) {
        return status;
    }
    ViewGeometryOwner() = std::move(geometry);
    // Matrices built by the former geometry do not fit the new one. BuildPlaneMatrixA, B and C
    // must run again before RenderMaskedView accepts a plane.
    planes_ = {};
    return MakeAxisRenderer();
}

// ---- View changes ----

void SecondVolumeEngine::KeepCutChangedOnlyWhenHeld()
{
    // RenderVolume passes cutChanged_ on as the cut flag. Without hold, a view change or one good
    // render drops it; with hold, later renders keep getting 1.
    if (!cutHold_) {
        cutChanged_ = false;
    }
}

uint32_t SecondVolumeEngine::RotateView(int32_t axis, double degrees)
{
    KeepCutChangedOnlyWhenHeld();
    return VolumeEngine::RotateView(axis, degrees);
}

uint32_t SecondVolumeEngine::SetZoomPercent(int32_t percent)
{
    KeepCutChangedOnlyWhenHeld();
    ViewGeometry* geometry = Geometry();
    if (geometry == nullptr) {
        return ERR_NULL_OBJECT;
    }
    MarkViewChanged();
    // 150 percent becomes 1.5; the engine's own factor and the geometry get the same value.
    const double zoom = percent * 0.01;
    SetZoomFactor(zoom);
    return geometry->SetZoom(zoom);
}

uint32_t SecondVolumeEngine::TranslateView(int32_t axis, int32_t pixels)
{
    KeepCutChangedOnlyWhenHeld();
    return VolumeEngine::TranslateView(axis, pixels);
}

// ---- Plane matrices ----

uint32_t SecondVolumeEngine::BuildPlaneMatrix(int32_t planeCode, bool build)
{
    ViewGeometry* geometry = Geometry();
    if (geometry == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The callers pass kPlaneA, kPlaneB or kPlaneC, so the index stays within 0 to 2: plane 72
    // lands in slot 2. Another code would index outside the array.
    PlaneMatrix& plane = planes_[static_cast<size_t>(planeCode - kPlaneA)];
    ViewMatrix matrix{};
    // Built into a local, so a failed build leaves the slot's earlier matrix and its Built mark as
    // they were.
    const uint32_t status =
        geometry->BuildViewMatrix(build ? 1 : 0, static_cast<int16_t>(planeCode), matrix);
    if (status == ERR_OK) {
        plane = PlaneMatrix{matrix, true};
    }
    return status;
}

uint32_t SecondVolumeEngine::BuildPlaneMatrixA(bool build)
{
    // The swap here and in BuildPlaneMatrixC must stay a pair, so that the three calls together
    // fill three different slots. RenderMaskedView finds its slot through a fix-up that depends on
    // the same grid flag.
    return BuildPlaneMatrix(sourceGridFlag_ == 1 ? kPlaneC : kPlaneA, build);
}

uint32_t SecondVolumeEngine::BuildPlaneMatrixB(bool build)
{
    return BuildPlaneMatrix(kPlaneB, build);
}

uint32_t SecondVolumeEngine::BuildPlaneMatrixC(bool build)
{
    return BuildPlaneMatrix(sourceGridFlag_ == 1 ? kPlaneA : kPlaneC, build);
}

// ---- 3D render through the mask ----

uint32_t SecondVolumeEngine::TakeCutImages(CutImages& images, MaskView& mask)
{
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint8_t* third = nullptr;
    // RenderMaskedView refuses this state before it gets here, so the read-only branch serves
    // RenderVolume alone, which then passes erase 0.
    if (cutMask_->GetSourceShown()) {
        // The sources are the first engine's box volumes: the renderer gets
        // them for reading only, every render then passes erase 0.
        const uint8_t* source1 = nullptr;
        const uint8_t* source2 = nullptr;
        const uint8_t* source3 = nullptr;
        if (cutMask_->GetImages(source1, source2, source3) != ERR_OK) {
            return ERR_NULL_OBJECT;
        }
        first = const_cast<uint8_t*>(source1);
        second = const_cast<uint8_t*>(source2);
        third = const_cast<uint8_t*>(source3);
    } else if (cutMask_->GetWritableImages(first, second, third) != ERR_OK) {
        return ERR_NULL_OBJECT;
    }
    if (cutMask_->GetMask() == nullptr) {
        return ERR_NULL_OBJECT;
    }
    images = CutImages{first, second, DataCode() == DATA_CODE_GREY ? nullptr : third};
    // These are pointers into the cut mask's buffers, not copies; they must not be used after its
    // Release.
    mask = MaskView{cutMask_->GetMask(), cutMask_->Width(), cutMask_->Height()};
    return ERR_OK;
}

uint32_t SecondVolumeEngine::CheckSelector(int16_t selector) const
{
    // Grey data has no colour channel to choose, so it accepts any selector. The other two codes
    // refuse 63, for example, with ERR_BAD_COLOR_SELECTOR.
    switch (DataCode()) {
        case DATA_CODE_GREY:
            return ERR_OK;
        case DATA_CODE_GREY_COLOR:
        case DATA_CODE_GREY_SIGNED:
            return selector == kSelectorGreyChannel || selector == kSelectorBothChannels ||
                           selector == kSelectorBothChannelsAlt
                       ? ERR_OK
                       : ERR_BAD_COLOR_SELECTOR;
        default:
            return ERR_BAD_RENDER_MODE;
    }
}

uint32_t SecondVolumeEngine::HandCutView(const CutImages& images)
{
    // Renderer and geometry are used without a test here; both callers check them first.
    VolumeRendererBase& renderer = *Renderer();
    ViewMatrix matrix{};
    uint32_t status = Geometry()->BuildVolumeViewMatrix(matrix);
    if (status == ERR_OK) {
        status = renderer.SetTransform(matrix);
    }
    if (status != ERR_OK) {
        return status;
    }
    switch (DataCode()) {
        case DATA_CODE_GREY:
            status = renderer.SetInputsGrey(images.First, images.Second);
            break;
        case DATA_CODE_GREY_COLOR:
            status = renderer.SetInputsColor(images.First, images.Second, images.Third);
            break;
        case DATA_CODE_GREY_SIGNED:
            // The cut mask holds box volume 4 as its colour channel for this code, so box volume 3
            // comes straight from the share, or as null when none was handed over.
            status = renderer.SetInputsSignedColor(images.First, images.Second,
                                                   volumes_[2] ? volumes_[2]->Data() : nullptr,
                                                   images.Third);
            break;
        default:
            return ERR_BAD_RENDER_MODE;
    }
    if (status == ERR_OK) {
        HandRenderBox();
    }
    return status;
}

uint32_t SecondVolumeEngine::RenderThroughMask(uint32_t flags, uint8_t cutFlag, MaskView mask,
                                               int32_t eraseFlag, int16_t selector)
{
    VolumeRendererBase& renderer = *Renderer();
    // For colour data the grey selector needs the separate entry of AxisCutRenderer; a renderer
    // without that interface answers ERR_UNKNOWN_GEOMETRY. Grey data takes the general call
    // whatever the selector.
    if (DataCode() != DATA_CODE_GREY && selector == kSelectorGreyChannel) {
        auto* grey = dynamic_cast<AxisCutRenderer*>(&renderer);
        return grey != nullptr
                   ? grey->RenderGreyWithCut(flags, cutFlag, mask, cutAmount_, eraseFlag)
                   : ERR_UNKNOWN_GEOMETRY;
    }
    return renderer.RenderWithCut(flags, cutFlag, mask, cutAmount_, eraseFlag);
}

uint32_t SecondVolumeEngine::RenderVolume(uint32_t flags, int16_t selector)
{
    if (!cutMask_ || Renderer() == nullptr || Geometry() == nullptr) {
        return ERR_NULL_OBJECT;
    }
    CutImages images;
    MaskView mask{};
    // Images, selector and view run in this order and the first failure skips the rest, so a bad
    // selector is refused before the renderer gets new inputs.
    uint32_t status = TakeCutImages(images, mask);
    if (status == ERR_OK) {
        status = CheckSelector(selector);
    }
    if (status == ERR_OK) {
        status = HandCutView(images);
    }
    if (status != ERR_OK) {
        return status;
    }
    // The sources belong to the first engine's box volumes: never erased.
    const int32_t eraseFlag = cutMask_->GetSourceShown() ? 0 : applyFlag_;
    status = RenderThroughMask(flags, cutChanged_ ? 1 : 0, mask, eraseFlag, selector);
    // A failed render returns with the cut-changed flag and the mask untouched, so the next
    // attempt passes the same cut.
    if (status != ERR_OK) {
        return status;
    }
    KeepCutChangedOnlyWhenHeld();
    // An erasing render has used up the drawing; leaving it would apply it again at the next
    // render. With erase flag 0 the mask stays, as after a stroke in mode 67, until SetCutApply(1)
    // lets a render erase.
    if (eraseFlag == 1) {
        cutMask_->ClearMask();
    }
    return status;
}

}  // namespace quadrel
