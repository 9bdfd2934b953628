#include "viewer/view/TVSMode.h"

#include <QEvent>
#include <algorithm>
#include <span>

#include "viewer/binding/TImages.h"
#include "viewer/view/BufferSpan.h"
#include "viewer/view/ScanInfoFields.h"
#include "viewer/view/StoredViewState.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace quadrel {
namespace {

constexpr size_t kColorImageBytes = kPlaneImageBytes * 3;
constexpr int32_t kPlaneCount = TImageIndexManager::kPlaneCount;
constexpr int32_t kMinZoom = 100;
constexpr int32_t kMaxZoom = 400;
constexpr int32_t kMaxDegrees = 180;
constexpr int32_t kDefaultPagingStep = TIndexPlane::kDefaultStep;
// ICM_GET_REF_SIZE_MM and ICM_GET_MM_PER_PIXEL answer millimetres x 1000.
constexpr double kMicrometresPerMillimetre = 1000.0;

size_t ModeIndex(ViewMode mode)
{
    return static_cast<size_t>(mode);
}

}  // namespace

// The multi-slice mode as a mode manager, so that every mode switch runs the
// same way.
class TVSMode::MultiSliceManager final : public ViewModeManager {
public:
    explicit MultiSliceManager(TVSMode& view) : view_(view) {}
    void Leave() override { view_.LeaveMultiSlice(); }
    void Enter() override { view_.EnterMultiSlice(); }
    void Render() override { view_.RenderPage(); }

private:
    TVSMode& view_;
};

TVSMode::TVSMode(QWidget* parent)
    : QWidget(parent),
      binding_(std::make_unique<TVSMDllWrapper>(true)),
      postProcess_(std::make_unique<TPostProcess>(*binding_)),
      vctPalette_(LinearGrayPalette())
{
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::black);
    setPalette(background);

    palettes_.SetGrayPalette(vctPalette_);
    for (size_t index = 0; index < tiles_.size(); ++index) {
        tiles_[index] = new TVSMImage(palettes_, this);
        tiles_[index]->installEventFilter(this);
    }
    for (int32_t plane = 0; plane < kPlaneCount; ++plane) {
        paging_.Plane(plane)->OnCurrentChanged = [this](TIndexPlane& sender) {
            OnCurrentChanged(sender.Current());
        };
    }
    paging_.SetActivePlane(planeType_);
    postProcess_->OnRequestRender = [this](TPostProcess&) { RenderCurrentMode(); };
    managers_[ModeIndex(ViewMode::MultiSlice)] = std::make_unique<MultiSliceManager>(*this);
    auto oblique = std::make_unique<TVsModeObliqueManager>(*this);
    oblique_ = oblique.get();
    managers_[ModeIndex(ViewMode::Oblique)] = std::move(oblique);
    layout_.OnChange = [this](TLayoutSetting&) { OnLOSetChange(); };
    PlaceTiles();
}

TVSMode::~TVSMode()
{
    // The tiles go with the widget; no callback may reach this object then.
    layout_.OnChange = nullptr;
    postProcess_->OnRequestRender = nullptr;
}

LoadOutcome TVSMode::LoadFile(const std::string& path)
{
    if (!binding_->IsLoaded()) {
        DropVolume();
        return {LoadStage::NoLibrary, static_cast<int32_t>(ERR_NULL_OBJECT), false};
    }
    if (volumeValid_) {
        // The library's load replaces its volume only when the file loads, so
        // a refused file costs nothing of what is shown.
        binding_->SendFileLoad(path);
        const int32_t tried = binding_->Reply().Result;
        if (tried != static_cast<int32_t>(ERR_OK)) {
            return {LoadStage::Refused, tried, true};
        }
    }
    if (loadedOnce_) {
        binding_->ResetStatus();
        binding_->SendReleaseVirtualScan();
    }
    binding_->SendCreateVirtualScan();
    binding_->SendInitVirtualScan();
    for (TVSMImage* tile : tiles_) {
        tile->unsetCursor();
    }
    binding_->SendFileLoad(path);
    loadedOnce_ = true;
    const int32_t loaded = binding_->Reply().Result;
    if (loaded != static_cast<int32_t>(ERR_OK)) {
        DropVolume();
        return {LoadStage::Refused, loaded, false};
    }
    volumeValid_ = true;
    ReadScanFields();
    binding_->SendGetUserInfo(userInfo_);
    // The second user block goes only one way, from the library to the
    // program: no ICM_SET_USER2_INFO is sent. Before this read the program
    // holds no block of this volume, only the previous volume's or zeros, and
    // sending that would overwrite the block the file filled, whose rotation
    // record and centre move the engine reads when it restores the stored
    // view at preparation. The program never changes the block, so it never
    // writes it back either.
    binding_->SendGetUser2Info(user2Info_);
    ApplyScanPalette();
    TakeStoredView();
    const int32_t setUp = InitializeView();
    if (setUp != static_cast<int32_t>(ERR_OK)) {
        return {LoadStage::NotDisplayable, setUp, false};
    }
    return {};
}

int32_t TVSMode::InitializeView()
{
    if (!volumeValid_) {
        return static_cast<int32_t>(ERR_NULL_OBJECT);
    }
    switching_ = true;
    if (renderedOnce_) {
        binding_->SendExitMSV();
    }
    int32_t columns = layout_.Columns();
    int32_t rows = layout_.Rows();
    if (mode_ != ViewMode::MultiSlice) {
        managers_[ModeIndex(mode_)]->Leave();
        mode_ = ViewMode::MultiSlice;
        // The multi-slice page comes back in the layout it was left in.
        columns = savedColumns_;
        rows = savedRows_;
    }

    ReadScanFields();
    binding_->SendGetUserInfo(userInfo_);
    ApplyScanPalette();
    binding_->SendSetVCTColorPalette(static_cast<int32_t>(vctPalette_.size()), vctPalette_.data());
    binding_->SendGetUser2Info(user2Info_);

    binding_->SendInitMSV();
    const int32_t prepared = binding_->Reply().Result;
    if (prepared != static_cast<int32_t>(ERR_OK)) {
        // The library cannot prepare the volume's views: nothing would show.
        switching_ = false;
        DropVolume();
        return prepared;
    }
    binding_->SendSetVScanMode(static_cast<int32_t>(ViewMode::MultiSlice));

    paging_.Reset();
    paging_.SetStep(kDefaultPagingStep);
    paging_.SetDefaultPageSize(layout_.TileCount());
    paging_.SetActivePlane(planeType_);
    // The library starts every plane unrotated at ICM_INIT_MSV.
    rotation_ = {};
    referenceMicrometres_ = 0.0;
    referenceMm_ = 0.0;

    // The layout first: it sends the display size before anything renders.
    layout_.SetColumnsAndRows(columns, rows);
    double referenceMicrometres = 0.0;
    binding_->SendGetRefSizeMM(referenceMicrometres);
    if (referenceMicrometres > 0.0) {
        // The library takes back the value it gave; the depths are in
        // millimetres.
        referenceMicrometres_ = referenceMicrometres;
        referenceMm_ = referenceMicrometres / kMicrometresPerMillimetre;
        binding_->SendSetRefSizeMM(referenceMicrometres_);
    }
    // The slice counts depend on the reference size, so they come after it.
    ReadPlaneSizes();
    paging_.SetPageSize(layout_.TileCount());
    binding_->SendSetMagnification(zoom_);
    SelectPlaneKeepingRotation();
    binding_->SendSliceOrientation(orientation_);
    binding_->SendSliceTranslation(false, 0);
    binding_->SendSliceTranslation(true, 0);

    ResendPostProcessing();

    palettes_.SetGrayPalette(LinearGrayPalette());
    if (ohOn_) {
        binding_->SendOHRenderInit(layout_.TileSize(), layout_.TileSize());
    }
    switching_ = false;
    if (OnInitialize) {
        OnInitialize(*this);
    }
    if (OnModeChange) {
        OnModeChange(*this, mode_);
    }
    RenderPage();
    return static_cast<int32_t>(ERR_OK);
}

void TVSMode::RenderPage()
{
    const bool pageMode = mode_ == ViewMode::MultiSlice || mode_ == ViewMode::Measurement;
    if (!volumeValid_ || switching_ || rendering_ || !pageMode) {
        return;
    }
    const int32_t pageSize = std::min(paging_.PageSize(), kTileCount);
    if (pageSize < 1) {
        return;
    }
    rendering_ = true;
    binding_->SendSetLayoutSize(pageSize);
    const int32_t position = paging_.Position();
    const int32_t first = paging_.First();
    const int32_t total = paging_.Count();
    const int32_t last = paging_.Highest();
    const int32_t parity = total % 2;
    for (int32_t index = 0; index < pageSize; ++index) {
        TVSMImage& tile = *tiles_[static_cast<size_t>(index)];
        const int32_t slice = first + index;
        binding_->SendSliceControl(slice);
        // Every tile carries the texts of its slice, the orientation
        // picture's tile too: it stands for the current slice.
        const int32_t number = slice + last + parity;
        tile.SetNumberOfTotalImage(total);
        tile.SetIndexOfImage(number);
        tile.SetDepthIndex(number * referenceMm_);
        if (index == position && ohOn_) {
            binding_->SendOHExecute();
            const uint8_t* image = binding_->SendGetOHImage();
            tile.SetShows24Bit(true);
            tile.SetOverlaySource({});
            tile.DrawImage(BufferSpan(image, kColorImageBytes));
        } else {
            // The execute sender answers 0 only while a background renderer
            // owns the library, which never happens here: the pass always
            // covers the whole page.
            static_cast<void>(binding_->SendExecute(planeType_));
            const uint8_t* gray = binding_->SendGetImage(planeType_, index);
            const uint8_t* color = dataCode_ != kDataCodeGray
                                       ? binding_->SendGetColorImage(planeType_, index)
                                       : nullptr;
            tile.SetShows24Bit(false);
            tile.SetOverlaySource(BufferSpan(color, kPlaneImageBytes));
            tile.DrawImage(BufferSpan(gray, kPlaneImageBytes));
        }
        if (OnTileDrawn) {
            OnTileDrawn(*this, index);
        }
    }
    ReadPixelSize();
    UpdateTileBorders();
    rendering_ = false;
    renderedOnce_ = true;
    if (OnPageRendered) {
        OnPageRendered(*this);
    }
}

bool TVSMode::SetViewMode(ViewMode mode)
{
    if (mode == mode_ || rendering_) {
        return false;
    }
    ViewModeManager* next = managers_[ModeIndex(mode)].get();
    if (next == nullptr || !next->IsAvailable()) {
        return false;
    }
    if (!volumeValid_) {
        mode_ = mode;
    } else {
        switching_ = true;
        for (TVSMImage* tile : tiles_) {
            tile->SetShows24Bit(false);
            tile->SetBorderVisible(false);
            tile->ClearTile();
        }
        managers_[ModeIndex(mode_)]->Leave();
        mode_ = mode;
        next->Enter();
        switching_ = false;
        if (mode != ViewMode::Measurement) {
            next->Render();
        }
        if (mode == ViewMode::MultiSlice) {
            UpdateTileBorders();
        }
    }
    if (OnModeChange) {
        OnModeChange(*this, mode_);
    }
    return true;
}

void TVSMode::RegisterModeManager(ViewMode mode, std::unique_ptr<ViewModeManager> manager)
{
    if (mode != ViewMode::MultiSlice) {
        managers_[ModeIndex(mode)] = std::move(manager);
    }
}

bool TVSMode::HasModeManager(ViewMode mode) const
{
    return managers_[ModeIndex(mode)] != nullptr;
}

bool TVSMode::IsModeAvailable(ViewMode mode) const
{
    const ViewModeManager* manager = managers_[ModeIndex(mode)].get();
    return manager != nullptr && manager->IsAvailable();
}

void TVSMode::RenderCurrentMode()
{
    managers_[ModeIndex(mode_)]->Render();
}

void TVSMode::SetLayout(int32_t columns, int32_t rows)
{
    layout_.SetColumnsAndRows(columns, rows);
}

void TVSMode::SetReferencePlane(int32_t plane)
{
    if (plane < 0 || plane >= kPlaneCount) {
        return;
    }
    planeType_ = plane;
    if (volumeValid_) {
        SelectPlaneKeepingRotation();
    }
    paging_.SetActivePlane(plane);
    if (volumeValid_) {
        ReadPlaneSizes();
        RenderCurrentMode();
    }
}

void TVSMode::NextImage()
{
    paging_.NextImage();
    RenderCurrentMode();
}

void TVSMode::PreviousImage()
{
    paging_.PreviousImage();
    RenderCurrentMode();
}

void TVSMode::NextPage()
{
    paging_.NextPage();
    RenderCurrentMode();
}

void TVSMode::PreviousPage()
{
    paging_.PreviousPage();
    RenderCurrentMode();
}

void TVSMode::SelectTile(int32_t tile)
{
    if (tile < 0 || tile >= paging_.PageSize()) {
        return;
    }
    paging_.SetCurrent(paging_.First() + tile);
    RenderPage();
}

void TVSMode::SetZoom(int32_t percent)
{
    zoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
    if (volumeValid_) {
        binding_->SendSetMagnification(zoom_);
        RenderCurrentMode();
    }
}

void TVSMode::TakeStoredView()
{
    // The engine restores the stored view at preparation, but the library's
    // multi-slice start puts its zoom back to 100 %; the zoom reaches the
    // page through the view's own value, which InitializeView sends and the
    // zoom slider shows. A volume without a stored view keeps the program's
    // values.
    if (const std::optional<StoredViewState> stored = StoredViewState::Read(userInfo_)) {
        zoom_ = stored->ZoomWithin(kMinZoom, kMaxZoom);
    }
}

void TVSMode::SetRotation(int32_t axis, int32_t degrees)
{
    if (axis < 0 || axis >= static_cast<int32_t>(rotation_.size())) {
        return;
    }
    rotation_[static_cast<size_t>(axis)] = std::clamp(degrees, -kMaxDegrees, kMaxDegrees);
    if (volumeValid_) {
        binding_->SendSliceRotation(axis, rotation_[static_cast<size_t>(axis)]);
        RenderCurrentMode();
    }
}

void TVSMode::SetOrientationView(bool on)
{
    if (on == ohOn_ || mode_ != ViewMode::MultiSlice) {
        return;
    }
    if (volumeValid_) {
        if (on) {
            binding_->SendOHRenderInit(layout_.TileSize(), layout_.TileSize());
        } else {
            binding_->SendOHExit();
        }
    }
    ohOn_ = on;
    RenderPage();
}

bool TVSMode::eventFilter(QObject* watched, QEvent* event)
{
    const bool pageMode = mode_ == ViewMode::MultiSlice || mode_ == ViewMode::Measurement;
    if (pageMode && event->type() == QEvent::MouseButtonPress) {
        const auto found = std::ranges::find(tiles_, watched);
        if (found != tiles_.end()) {
            SelectTile(static_cast<int32_t>(found - tiles_.begin()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TVSMode::OnLOSetChange()
{
    PlaceTiles();
    if (!volumeValid_) {
        return;
    }
    const int32_t tileSize = layout_.TileSize();
    binding_->SendSetDisplaySize(tileSize, tileSize);
    // Each preparation makes a new orientation renderer at the tile's size.
    // Mode entries and the view set-up prepare it themselves.
    if (ohOn_ && !switching_) {
        binding_->SendOHRenderInit(tileSize, tileSize);
    }
    if (referenceMicrometres_ > 0.0) {
        // The library re-reads the slice counts for the new display size.
        binding_->SendSetRefSizeMM(referenceMicrometres_);
        ReadPlaneSizes();
    }
    paging_.SetPageSize(layout_.TileCount());
    RenderPage();
}

void TVSMode::PlaceTiles()
{
    const int32_t count = layout_.TileCount();
    for (int32_t index = 0; index < kTileCount; ++index) {
        TVSMImage& tile = *tiles_[static_cast<size_t>(index)];
        if (index >= count) {
            tile.hide();
            continue;
        }
        const int32_t column = index % layout_.Columns();
        const int32_t row = index / layout_.Columns();
        tile.setGeometry(layout_.LeftMargin() + column * layout_.CellWidth(),
                         layout_.Top() + row * layout_.CellHeight(), layout_.CellWidth(),
                         layout_.CellHeight());
        tile.SetVSMimageSize(layout_.TileSize());
        tile.show();
    }
}

void TVSMode::ReadScanFields()
{
    binding_->SendGetScanInfo(scanInfo_);
    dataCode_ = ReadRoundedField(scanInfo_, kDataCodeOffset);
    gridFlag_ = ReadRoundedField(scanInfo_, kGridFlagOffset);
    cutPlanes_ = HasCutPlanes(scanInfo_);
    acquisitionGrid_ = IsAcquisitionGrid(scanInfo_);
}

void TVSMode::ReadPlaneSizes()
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane) {
        int32_t size = 0;
        binding_->SendGetPlaneSize(plane, size);
        paging_.Plane(plane)->SetCount(size);
    }
}

void TVSMode::ApplyScanPalette()
{
    if (const std::optional<RgbPalette> overlay = OverlayPaletteFor(dataCode_)) {
        palettes_.SetOverlayPalette(*overlay);
    }
}

void TVSMode::ResendPostProcessing()
{
    const TPostProcess& post = *postProcess_;
    binding_->SendPostNone();
    binding_->SendPostSpeckrest(post.Speckle(), post.SpeckleSlice());
    binding_->SendPostInvert(post.Invert());
    binding_->SendPostAutoContrast(post.AutoContrast());
    binding_->SendPostThreshold(post.Threshold(), post.ThresholdLow(), post.ThresholdHigh());
    binding_->SendPostSharpen(post.Sharpen(), post.SharpenLevel());
    binding_->SendPostFlipImageLR(post.FlipLR());
    binding_->SendPostFlipImageTB(post.FlipTB());
    const int32_t side = post.GradientSide();
    binding_->SendPostGradientMask(side, post.GradientValues()[static_cast<size_t>(side)]);
}

void TVSMode::OnCurrentChanged(int32_t current)
{
    postProcess_->SetSpeckleSlice(current);
    if (!rendering_) {
        UpdateTileBorders();
    }
}

void TVSMode::UpdateTileBorders()
{
    if (mode_ != ViewMode::MultiSlice || !volumeValid_) {
        return;
    }
    const int32_t position = paging_.Position();
    const int32_t count = std::min(paging_.PageSize(), kTileCount);
    for (int32_t index = 0; index < count; ++index) {
        tiles_[static_cast<size_t>(index)]->SetBorderVisible(index == position);
    }
}

void TVSMode::ClearAllTiles()
{
    for (TVSMImage* tile : tiles_) {
        tile->SetShows24Bit(false);
        tile->SetOverlaySource({});
        tile->SetBorderVisible(false);
        tile->ClearTile();
    }
}

void TVSMode::DropVolume()
{
    volumeValid_ = false;
    ClearAllTiles();
}

void TVSMode::ReadPixelSize()
{
    SetPixelSizeOfTiles(binding_->SendGetMMPerPixel() / kMicrometresPerMillimetre);
}

void TVSMode::SetPixelSizeOfTiles(double millimetres)
{
    if (millimetres == pixelSizeMm_) {
        return;
    }
    pixelSizeMm_ = millimetres;
    for (TVSMImage* tile : tiles_) {
        tile->SetPixelSizeMm(millimetres);
        if (tile->isVisible()) {
            tile->Redraw();
        }
    }
}

void TVSMode::SelectPlaneKeepingRotation()
{
    binding_->SendSetSelectPlane(planeType_);
    // Selecting a plane makes the library forget the angles it was sent,
    // while the view keeps the turn they gave it. Each angle is sent again,
    // so that the next one turns the view by its difference only; the last
    // axis goes twice, which leaves no turn pending for the next slice.
    const auto axes = static_cast<int32_t>(rotation_.size());
    for (int32_t axis = 0; axis < axes; ++axis) {
        binding_->SendSliceRotation(axis, rotation_[static_cast<size_t>(axis)]);
    }
    binding_->SendSliceRotation(axes - 1, rotation_.back());
}

void TVSMode::LeaveMultiSlice()
{
    binding_->SendOHExit();
    savedColumns_ = layout_.Columns();
    savedRows_ = layout_.Rows();
    binding_->SendExitMSV();
    ohOn_ = false;
    savedFirst_ = paging_.First();
    savedPosition_ = paging_.Position();
    pagingSaved_ = true;
}

void TVSMode::EnterMultiSlice()
{
    binding_->SendSetVScanMode(static_cast<int32_t>(ViewMode::MultiSlice));
    layout_.SetColumnsAndRows(savedColumns_, savedRows_);
    binding_->SendSetMagnification(zoom_);
    binding_->SendSliceOrientation(orientation_);
    SelectPlaneKeepingRotation();
    if (pagingSaved_) {
        paging_.SetFirst(savedFirst_);
        paging_.SetCurrent(savedFirst_ + savedPosition_);
    }
    binding_->SendOHRenderInit(layout_.TileSize(), layout_.TileSize());
}

}  // namespace quadrel
