#pragma once
// The view control: an 800 x 636 widget (the tool strip and the tile area of
// the layout) that owns the 24 image tiles, the tile layout, the slice
// paging, the post-processing state and the binding of the virtual-scan
// library, and runs the roads everything else rests on:
// loading a volume, setting the views up, the render pass of the multi-slice
// page and the switch between view modes.
//
// Multi-slice is built in and the oblique mode is registered at creation;
// other modes arrive as registered ViewModeManager objects. Everything runs
// on the user-interface thread and every library call is synchronous; the
// rendering and mode-switch flags keep a render pass and a mode switch from
// running into each other.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "viewer/binding/TVSMDllWrapper.h"
#include "viewer/view/LoadOutcome.h"
#include "viewer/view/ScanPalettes.h"
#include "viewer/view/TImageIndexManager.h"
#include "viewer/view/TLayoutSetting.h"
#include "viewer/view/TPostProcess.h"
#include "viewer/view/TilePalettes.h"
#include "viewer/view/ViewMode.h"
#include "viewer/view/ViewModeManager.h"

namespace quadrel {

class TVSMImage;
class TVsModeObliqueManager;

class TVSMode : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = TLayoutSetting::kAreaWidth;
    static constexpr int kHeight = TLayoutSetting::kTopOffset + TLayoutSetting::kAreaHeight;
    static constexpr int32_t kTileCount = 24;
    static constexpr int32_t kDefaultZoom = 100;

    // Creates the binding, which loads the library and sends
    // ICM_INIT_VIRTUALSCAN (or, without the library, runs on silently).
    explicit TVSMode(QWidget* parent = nullptr);
    ~TVSMode() override;
    TVSMode(const TVSMode&) = delete;
    TVSMode& operator=(const TVSMode&) = delete;

    // Loads the file and shows it. While a volume is shown the file is first
    // loaded into the running library, whose load keeps everything as it was
    // when it refuses a file: a refused file leaves the shown volume as it
    // is. A file that loads is loaded again into a library started afresh
    // (reset, release, create), its information blocks are read, the zoom of
    // a view stored in its user block is taken, the views set up and
    // rendered. A file refused after the fresh start, or whose views the
    // library cannot prepare, leaves no volume: the tiles are cleared and
    // nothing renders until a good load.
    LoadOutcome LoadFile(const std::string& path);
    // Sets the views up after a load and renders the first page. ERR_OK, or
    // the library's answer when it cannot prepare the volume's views; then
    // the view holds no volume.
    int32_t InitializeView();
    // The multi-slice render pass over the page of the active plane.
    void RenderPage();
    // Leaves the current mode and enters mode. Refused (nothing sent) for the
    // current mode, during a render pass and for a mode without a manager or
    // whose manager cannot show the volume.
    bool SetViewMode(ViewMode mode);
    // The render method of the current mode.
    void RenderCurrentMode();
    // Takes ownership; the manager's Enter, Leave and Render drive its mode.
    void RegisterModeManager(ViewMode mode, std::unique_ptr<ViewModeManager> manager);
    [[nodiscard]] bool HasModeManager(ViewMode mode) const;
    // A manager is registered and can show the loaded volume.
    [[nodiscard]] bool IsModeAvailable(ViewMode mode) const;

    // ---- Multi-slice controls; each renders afterwards.
    void SetLayout(int32_t columns, int32_t rows);
    // Reference plane 0, 1, 2 (A, B, C).
    void SetReferencePlane(int32_t plane);
    void NextImage();
    void PreviousImage();
    void NextPage();
    void PreviousPage();
    // Makes the slice of tile 0..page size - 1 current.
    void SelectTile(int32_t tile);
    // Percent, 100..400.
    void SetZoom(int32_t percent);
    // Axis 0, 1, 2 (x, y, z); degrees, -180..180.
    void SetRotation(int32_t axis, int32_t degrees);
    // The orientation picture on the current tile; a multi-slice control.
    void SetOrientationView(bool on);
    // Gives every tile's scale bar the millimetres per pixel of the image the
    // library rendered last (ICM_GET_MM_PER_PIXEL).
    void ReadPixelSize();

    [[nodiscard]] TPostProcess& PostProcess() { return *postProcess_; }
    [[nodiscard]] TVSMDllWrapper& Binding() { return *binding_; }
    [[nodiscard]] TLayoutSetting& Layout() { return layout_; }
    [[nodiscard]] TImageIndexManager& Paging() { return paging_; }
    [[nodiscard]] TVSMImage& Tile(int32_t index) { return *tiles_.at(static_cast<size_t>(index)); }
    [[nodiscard]] TVsModeObliqueManager& Oblique() { return *oblique_; }
    [[nodiscard]] ViewMode Mode() const { return mode_; }
    [[nodiscard]] bool HasVolume() const { return volumeValid_; }
    [[nodiscard]] bool IsRendering() const { return rendering_; }
    [[nodiscard]] bool IsSwitching() const { return switching_; }
    [[nodiscard]] bool RenderedOnce() const { return renderedOnce_; }
    [[nodiscard]] bool OrientationViewOn() const { return ohOn_; }
    [[nodiscard]] int32_t DataCode() const { return dataCode_; }
    [[nodiscard]] int32_t GridFlag() const { return gridFlag_; }
    // The engine can cut oblique planes through the loaded volume.
    [[nodiscard]] bool VolumeHasCutPlanes() const { return cutPlanes_; }
    // The loaded volume's section images follow the invert setting: the
    // engine inverts the planes of acquisition grids only, a Cartesian
    // volume's planes ignore it.
    [[nodiscard]] bool VolumeTakesInvert() const { return acquisitionGrid_; }
    [[nodiscard]] int32_t PlaneType() const { return planeType_; }
    // Millimetres between two slices: the depth of slice number n is n times it.
    [[nodiscard]] double ReferenceMm() const { return referenceMm_; }
    [[nodiscard]] int32_t Zoom() const { return zoom_; }
    [[nodiscard]] int32_t Rotation(int32_t axis) const
    {
        return rotation_.at(static_cast<size_t>(axis));
    }

    // Called after InitializeView, with the view as sender.
    std::function<void(TVSMode& sender)> OnInitialize;
    std::function<void(TVSMode& sender, ViewMode mode)> OnModeChange;
    // Called after each tile of a pass is drawn.
    std::function<void(TVSMode& sender, int32_t tile)> OnTileDrawn;
    // Called after each render pass of the page, which follows every change
    // of the page or the current slice.
    std::function<void(TVSMode& sender)> OnPageRendered;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MultiSliceManager;

    // The layout's change callback: display size, orientation renderer, slice
    // counts and page size for the new tile size, then a render pass.
    void OnLOSetChange();
    void PlaceTiles();
    void ReadPlaneSizes();
    void ApplyScanPalette();
    void ResendPostProcessing();
    void OnCurrentChanged(int32_t current);
    void UpdateTileBorders();
    void ClearAllTiles();
    void DropVolume();
    void SetPixelSizeOfTiles(double millimetres);
    // ICM_SET_SELECT_PLANE for the reference plane, with the rotation kept.
    void SelectPlaneKeepingRotation();
    void ReadScanFields();
    // The values of a view stored in the user block that the program's
    // controls show.
    void TakeStoredView();

    // Multi-slice mode, driven through its manager.
    void LeaveMultiSlice();
    void EnterMultiSlice();

    // The binding first: the post-processing state sends through it.
    std::unique_ptr<TVSMDllWrapper> binding_;
    std::unique_ptr<TPostProcess> postProcess_;
    TilePalettes palettes_;
    std::array<TVSMImage*, kTileCount> tiles_{};
    TLayoutSetting layout_;
    TImageIndexManager paging_;
    std::array<std::unique_ptr<ViewModeManager>, kViewModeCount> managers_;
    TVsModeObliqueManager* oblique_ = nullptr;

    // The library keeps a reference to the VCT palette.
    RgbPalette vctPalette_;
    std::array<uint8_t, TVSMDllWrapper::kScanInfoBytes> scanInfo_{};
    std::array<uint8_t, TVSMDllWrapper::kUserInfoBytes> userInfo_{};
    std::array<uint8_t, TVSMDllWrapper::kUserInfoBytes> user2Info_{};

    bool loadedOnce_ = false;
    bool volumeValid_ = false;
    bool switching_ = false;
    bool rendering_ = false;
    bool renderedOnce_ = false;
    bool ohOn_ = false;
    ViewMode mode_ = ViewMode::MultiSlice;
    int32_t dataCode_ = kDataCodeGray;
    int32_t gridFlag_ = 0;
    bool cutPlanes_ = false;
    bool acquisitionGrid_ = false;
    int32_t planeType_ = 0;
    // The reference size as the library gives and takes it (millimetres x 1000).
    double referenceMicrometres_ = 0.0;
    double referenceMm_ = 0.0;
    double pixelSizeMm_ = 0.0;
    int32_t zoom_ = kDefaultZoom;
    std::array<int32_t, 3> rotation_{};
    int32_t orientation_ = 0;
    int32_t savedColumns_ = 1;
    int32_t savedRows_ = 1;
    int32_t savedFirst_ = 0;
    int32_t savedPosition_ = 0;
    bool pagingSaved_ = false;
};

}  // namespace quadrel
