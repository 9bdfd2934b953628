#pragma once
// The main window "Zeb Viewer": the view control at a fixed offset and the
// controls that drive it (load, Initialize, layout, reference plane, paging,
// zoom and rotation track bars, post-processing, view mode, the orientation
// picture, the oblique panel, screenshot). File dialogs and message boxes go through injected
// interfaces. Track-bar changes are deferred (ChangeDeferral) before they
// reach the view.

#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/app/ChangeDeferral.h"
#include "viewer/app/IFileChooser.h"
#include "viewer/app/INotifier.h"
#include "viewer/view/TLayoutSetting.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace quadrel {

class ObliquePanel;
class PostProcessPanel;
class QtDeferralTimer;
class TKelvoTrackBar;
class TVSMode;

class TDlgVsView : public QWidget {
    Q_OBJECT

public:
    // Where the view control sits in the window.
    static constexpr QPoint kViewOffset{8, 8};
    static constexpr int kWidth = 1084;
    // The view control, the post-processing panel below it and the margins.
    static constexpr int kHeight = 754;

    TDlgVsView(std::unique_ptr<IFileChooser> chooser, std::unique_ptr<INotifier> notifier,
               QWidget* parent = nullptr);
    ~TDlgVsView() override;

    // The load button: asks for a file and loads it; a cancelled dialog and
    // every refusal are shown in a message box.
    void LoadFromChooser();
    // Checks the file, then loads and shows it. Empty when it is shown, else
    // the message that names the file and says why it is not shown (a file
    // the check refuses never reaches the view, so the volume on screen
    // stays). Shows no message box itself.
    [[nodiscard]] std::optional<std::string> LoadVolume(const std::string& path);
    // A message box with the warning icon.
    void Warn(std::string_view text);
    // The screenshot button: asks for a path and saves there.
    void SaveScreenshotFromChooser();
    // The window as it shows now, as a 24-bit BMP; an existing file is
    // replaced whole. False when the file cannot be written.
    bool SaveScreenshot(const std::string& path);

    // Brings the controls in line with the view after it changed without them.
    void ShowViewState();

    [[nodiscard]] TVSMode& View() { return *view_; }
    [[nodiscard]] QPushButton& LoadButton() { return *loadButton_; }
    [[nodiscard]] QComboBox& ModeSelector() { return *modeSelector_; }
    [[nodiscard]] QComboBox& LayoutSelector() { return *layoutSelector_; }
    [[nodiscard]] QComboBox& PlaneSelector() { return *planeSelector_; }
    [[nodiscard]] QCheckBox& OrientationSwitch() { return *ohSwitch_; }
    [[nodiscard]] TKelvoTrackBar& ZoomTrackBar() { return *zoomBar_; }
    [[nodiscard]] ObliquePanel& Oblique() { return *obliquePanel_; }
    [[nodiscard]] TKelvoTrackBar& ObliqueRotationBar() { return *obliqueRotationBar_; }

private:
    QWidget* BuildControls();
    TKelvoTrackBar* MakeTrackBar(QWidget* parent, int32_t minimum, int32_t maximum,
                                 int32_t position);
    void WireView();
    void ShowModeAvailability();
    void ShowVolumeAvailability();
    // The paging buttons: enabled where a step would change the page or the
    // current slice.
    void ShowPagingAvailability();

    std::unique_ptr<IFileChooser> chooser_;
    std::unique_ptr<INotifier> notifier_;
    TVSMode* view_;
    PostProcessPanel* postPanel_ = nullptr;
    ObliquePanel* obliquePanel_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    // The controls that act on a volume; disabled while none is shown.
    std::vector<QWidget*> volumeControls_;
    // "< Image", "<< Page" and "Image >", "Page >>".
    std::vector<QPushButton*> backwardButtons_;
    std::vector<QPushButton*> forwardButtons_;
    QComboBox* modeSelector_ = nullptr;
    QComboBox* layoutSelector_ = nullptr;
    // The layout choices: every grid whose tiles show whole.
    const std::vector<TLayoutSetting::Grid> layouts_ = TLayoutSetting::FittingGrids();
    QComboBox* planeSelector_ = nullptr;
    QCheckBox* ohSwitch_ = nullptr;
    TKelvoTrackBar* zoomBar_ = nullptr;
    std::array<TKelvoTrackBar*, 3> rotationBars_{};
    TKelvoTrackBar* obliqueRotationBar_ = nullptr;
    // One deferral per track bar: zoom, the rotations about x, y, z, then
    // the oblique line's rotation.
    std::array<QtDeferralTimer*, 5> timers_{};
    std::array<std::unique_ptr<ChangeDeferral>, 5> deferrals_;
};

}  // namespace quadrel
