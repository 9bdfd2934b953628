/*
 * Builds the viewer's window and carries changes both ways between its controls and view_. User
 * actions call the view's setters, and ShowViewState copies the view's state back into the
 * controls. Track bars take a longer way: a new position goes to a ChangeDeferral, which works
 * with its timer and passes the value on to the setter. Construction has a fixed order, controls,
 * then the post-processing panel, then WireView, because the last step refreshes them all. Loading
 * returns its failure as text, so the caller decides how to show it.
 */
#include "viewer/app/TDlgVsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "viewer/app/BmpFile.h"
#include "viewer/app/LoadFailureText.h"
#include "viewer/app/ObliquePanel.h"
#include "viewer/app/PostProcessPanel.h"
#include "viewer/app/QtDeferralTimer.h"
#include "viewer/app/VolumeChoice.h"
#include "viewer/controls/TKelvoTrackBar.h"
#include "viewer/view/TVSMode.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace quadrel {
namespace {

constexpr int kMargin = 8;
// The three margins lie left of the view, between view and controls, and right of the controls.
constexpr int kControlsWidth = TDlgVsView::kWidth - TVSMode::kWidth - 3 * kMargin;
constexpr int32_t kZoomMin = 100;
constexpr int32_t kZoomMax = 400;
constexpr int32_t kRotationLimit = 180;
// These are positions in the bars array of BuildControls; the positions 1 to 3 between them are
// the rotation axes 0 to 2.
constexpr size_t kZoomBar = 0;
constexpr size_t kObliqueRotationBar = 4;

// The order must follow ViewMode, because the selector's index is cast straight to it. A missing
// name would leave a null pointer in the array.
const char* const kModeNames[kViewModeCount] = {"Multi-slice", "VCT", "Oblique", "Measurement"};
const char* const kAxisNames[3] = {"Rotation X", "Rotation Y", "Rotation Z"};

}  // namespace

TDlgVsView::TDlgVsView(std::unique_ptr<IFileChooser> chooser, std::unique_ptr<INotifier> notifier,
                       QWidget* parent)
    : QWidget(parent),
      chooser_(std::move(chooser)),
      notifier_(std::move(notifier)),
      view_(new TVSMode(this))
{
    setWindowTitle(QStringLiteral("Zeb Viewer"));
    setFixedSize(kWidth, kHeight);
    view_->move(kViewOffset);
    // The view already exists here, which BuildControls needs for the oblique panel.
    QWidget* controls = BuildControls();
    controls->setGeometry(kViewOffset.x() + TVSMode::kWidth + kMargin, kMargin, kControlsWidth,
                          kHeight - 2 * kMargin);
    postPanel_ = new PostProcessPanel(view_->PostProcess(), this);
    // The panel fills the height left under the view, less the margins above the view, between the
    // two and below the panel.
    postPanel_->setGeometry(kViewOffset.x(), kViewOffset.y() + TVSMode::kHeight + kMargin,
                            TVSMode::kWidth, kHeight - TVSMode::kHeight - 3 * kMargin);
    postPanel_->OnReset = [this] { view_->RenderCurrentMode(); };
    WireView();
}

// The view is a child widget, so the QWidget base destructor deletes it after this class's own
// members are gone. The callbacks set in WireView capture this window and would reach destroyed
// members if the view called them while it is torn down.
TDlgVsView::~TDlgVsView()
{
    view_->OnInitialize = nullptr;
    view_->OnModeChange = nullptr;
    view_->OnPageRendered = nullptr;
    view_->Oblique().OnLineChanged = nullptr;
}

// Creates the right-hand column from top to bottom and then connects the track bars. The widgets
// get a Qt parent, which deletes them, so the members hold plain pointers.
QWidget* TDlgVsView::BuildControls()
{
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    loadButton_ = new QPushButton(QStringLiteral("Load..."), controls);
    auto* initializeButton = new QPushButton(QStringLiteral("Initialize"), controls);
    auto* screenshotButton = new QPushButton(QStringLiteral("Screenshot..."), controls);
    connect(loadButton_, &QPushButton::clicked, this, [this] { LoadFromChooser(); });
    connect(initializeButton, &QPushButton::clicked, this, [this] {
        // A volume whose views cannot be set up again leaves the view empty.
        static_cast<void>(view_->InitializeView());
        // Runs after success and failure alike, so that the controls also match a view that was
        // left empty.
        ShowViewState();
    });
    connect(screenshotButton, &QPushButton::clicked, this, [this] { SaveScreenshotFromChooser(); });
    column->addWidget(loadButton_);
    column->addWidget(initializeButton);
    // Load and Screenshot stay out of this list and can be used without a volume.
    volumeControls_.push_back(initializeButton);
    column->addWidget(screenshotButton);

    modeSelector_ = new QComboBox(controls);
    for (const char* name : kModeNames) {
        modeSelector_->addItem(QString::fromLatin1(name));
    }
    // QComboBox sends activated only for a choice by the user, so the setCurrentIndex calls in
    // ShowViewState do not come back here.
    connect(modeSelector_, &QComboBox::activated, this, [this](int index) {
        view_->SetViewMode(static_cast<ViewMode>(index));
        // Sets the selector from the view's actual mode, which corrects it if the view did not
        // take the choice.
        ShowViewState();
    });
    layoutSelector_ = new QComboBox(controls);
    // The rows are added in the order of layouts_, which is const, so a row's index stays valid as
    // an index into it.
    for (const auto& [columns, rows] : layouts_) {
        layoutSelector_->addItem(QStringLiteral("%1 x %2").arg(columns).arg(rows));
    }
    connect(layoutSelector_, &QComboBox::activated, this, [this](int index) {
        const auto& [columns, rows] = layouts_.at(static_cast<size_t>(index));
        view_->SetLayout(columns, rows);
    });
    planeSelector_ = new QComboBox(controls);
    planeSelector_->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    connect(planeSelector_, &QComboBox::activated, this, [this](int index) {
        view_->SetReferencePlane(index);
        // Whether a step back or forward is possible is asked again, as the new plane may have
        // other pages.
        ShowPagingAvailability();
    });
    volumeControls_.push_back(modeSelector_);
    ohSwitch_ = new QCheckBox(QStringLiteral("OH view"), controls);
    // Unlike activated, toggled is also sent when code changes the box, which is why ShowViewState
    // blocks its signals.
    connect(ohSwitch_, &QCheckBox::toggled, this,
            [this](bool on) { view_->SetOrientationView(on); });
    auto* selectors = new QGridLayout();
    selectors->addWidget(new QLabel(QStringLiteral("Mode"), controls), 0, 0);
    selectors->addWidget(modeSelector_, 0, 1);
    selectors->addWidget(new QLabel(QStringLiteral("Layout"), controls), 1, 0);
    selectors->addWidget(layoutSelector_, 1, 1);
    selectors->addWidget(new QLabel(QStringLiteral("Plane"), controls), 2, 0);
    selectors->addWidget(planeSelector_, 2, 1);
    column->addLayout(selectors);
    column->addWidget(ohSwitch_);

    auto* paging = new QGridLayout();
    // The step is a pointer to a member function of the view, and direction names the list in
    // which ShowPagingAvailability finds the button.
    const auto addPagingButton = [&](const char* text, int row, int columnIndex, auto step,
                                     std::vector<QPushButton*>& direction) {
        auto* button = new QPushButton(QString::fromLatin1(text), controls);
        // The step is captured by value because the click comes long after this local helper has
        // returned.
        connect(button, &QPushButton::clicked, this, [this, step] {
            (view_->*step)();
            ShowPagingAvailability();
        });
        paging->addWidget(button, row, columnIndex);
        direction.push_back(button);
    };
    addPagingButton("< Image", 0, 0, &TVSMode::PreviousImage, backwardButtons_);
    addPagingButton("Image >", 0, 1, &TVSMode::NextImage, forwardButtons_);
    addPagingButton("<< Page", 1, 0, &TVSMode::PreviousPage, backwardButtons_);
    addPagingButton("Page >>", 1, 1, &TVSMode::NextPage, forwardButtons_);
    column->addLayout(paging);

    column->addWidget(new QLabel(QStringLiteral("Zoom"), controls));
    zoomBar_ = MakeTrackBar(controls, kZoomMin, kZoomMax, TVSMode::kDefaultZoom);
    column->addWidget(zoomBar_);
    for (size_t axis = 0; axis < rotationBars_.size(); ++axis) {
        column->addWidget(new QLabel(QString::fromLatin1(kAxisNames[axis]), controls));
        rotationBars_[axis] = MakeTrackBar(controls, -kRotationLimit, kRotationLimit, 0);
        column->addWidget(rotationBars_[axis]);
        // The view set-up starts every volume unrotated.
        volumeControls_.push_back(rotationBars_[axis]);
    }
    // This bar is made before the panel, which takes it by reference. It is not added to the
    // column here, unlike the other bars.
    obliqueRotationBar_ =
        MakeTrackBar(controls, -ObliquePanel::kRotationLimit, ObliquePanel::kRotationLimit, 0);
    obliquePanel_ = new ObliquePanel(view_->Oblique(), *obliqueRotationBar_, controls);
    column->addWidget(obliquePanel_);
    column->addStretch(1);

    // The order must agree with kZoomBar, kObliqueRotationBar and the axis computed below: index 2
    // is rotationBars_[1], so axis 1, Rotation Y.
    const std::array<TKelvoTrackBar*, 5> bars{zoomBar_, rotationBars_[0], rotationBars_[1],
                                              rotationBars_[2], obliqueRotationBar_};
    for (size_t index = 0; index < bars.size(); ++index) {
        timers_[index] = new QtDeferralTimer(this);
        ChangeDeferral::Apply apply;
        if (index == kZoomBar) {
            apply = [this](int32_t value) { view_->SetZoom(value); };
        } else if (index == kObliqueRotationBar) {
            apply = [this](int32_t value) { view_->Oblique().RotateLine(value); };
        } else {
            const auto axis = static_cast<int32_t>(index - 1);
            apply = [this, axis](int32_t value) { view_->SetRotation(axis, value); };
        }
        deferrals_[index] = std::make_unique<ChangeDeferral>(*timers_[index], std::move(apply));
        // The callbacks keep a plain pointer, which stays good because deferrals_ owns the object
        // on the heap and is not refilled later.
        ChangeDeferral* deferral = deferrals_[index].get();
        timers_[index]->OnFired = [deferral] { deferral->TimerFired(); };
        bars[index]->OnPosChg = [deferral](TKelvoTrackBar&, int32_t position) {
            deferral->Change(position);
        };
    }
    return controls;
}

// OnPosChg is still unset while the bar is prepared; BuildControls attaches it afterwards, so the
// starting position is not sent to the view as a change.
TKelvoTrackBar* TDlgVsView::MakeTrackBar(QWidget* parent, int32_t minimum, int32_t maximum,
                                         int32_t position)
{
    auto* bar = new TKelvoTrackBar(parent);
    bar->setFixedHeight(TTridentCustomPanel::kDefaultHeight);
    bar->SetMax(maximum);
    bar->SetMin(minimum);
    bar->SetPositionSilent(position);
    bar->finishSetup();
    return bar;
}

// The callbacks report only later changes, so the starting state is shown once by hand at the end.
// The controls and both panels must exist by then.
void TDlgVsView::WireView()
{
    view_->OnInitialize = [this](TVSMode&) { ShowViewState(); };
    view_->OnModeChange = [this](TVSMode&, ViewMode) { ShowViewState(); };
    view_->OnPageRendered = [this](TVSMode&) { ShowPagingAvailability(); };
    ShowModeAvailability();
    ShowViewState();
}

void TDlgVsView::ShowViewState()
{
    // Each blocker holds until the end of the function. Without the one on the orientation switch,
    // setting it here would call SetOrientationView again from inside the refresh.
    const QSignalBlocker blockMode(modeSelector_);
    modeSelector_->setCurrentIndex(static_cast<int>(view_->Mode()));
    const QSignalBlocker blockLayout(layoutSelector_);
    // The oblique view keeps its two tiles.
    layoutSelector_->setEnabled(view_->Mode() != ViewMode::Oblique);
    // The grid is read back from the view and looked up in layouts_, so a match in the third place
    // selects index 2.
    const TLayoutSetting::Grid shown{view_->Layout().Columns(), view_->Layout().Rows()};
    const auto chosen = std::ranges::find(layouts_, shown);
    // A grid that is not among the choices leaves the box without one.
    layoutSelector_->setCurrentIndex(
        chosen == layouts_.end() ? -1 : static_cast<int>(chosen - layouts_.begin()));
    const QSignalBlocker blockPlane(planeSelector_);
    planeSelector_->setCurrentIndex(view_->PlaneType());
    const QSignalBlocker blockOh(ohSwitch_);
    ohSwitch_->setChecked(view_->OrientationViewOn());
    // The orientation picture is a multi-slice control, and needs a volume.
    ohSwitch_->setEnabled(view_->Mode() == ViewMode::MultiSlice && view_->HasVolume());
    // The silent setter is used because a normal change would enter the deferral and send the view
    // a value it already has.
    zoomBar_->SetPositionSilent(view_->Zoom());
    for (size_t axis = 0; axis < rotationBars_.size(); ++axis) {
        rotationBars_[axis]->SetPositionSilent(view_->Rotation(static_cast<int32_t>(axis)));
    }
    postPanel_->ShowState();
    // Post-processing is kept for the next volume; only a loaded volume
    // whose planes ignore the invert setting makes Invert idle.
    postPanel_->SetInvertAvailable(!view_->HasVolume() || view_->VolumeTakesInvert());
    // Both conditions are needed, since the view can stay in oblique mode without a volume.
    obliquePanel_->ShowState(view_->Mode() == ViewMode::Oblique && view_->HasVolume());
    ShowModeAvailability();
    ShowVolumeAvailability();
    ShowPagingAvailability();
}

void TDlgVsView::ShowVolumeAvailability()
{
    // Layout, plane, zoom and post-processing are kept for the next volume.
    for (QWidget* control : volumeControls_) {
        control->setEnabled(view_->HasVolume());
    }
}

void TDlgVsView::ShowPagingAvailability()
{
    const bool hasVolume = view_->HasVolume();
    const TImageIndexManager& paging = view_->Paging();
    // Without a volume the buttons are disabled whatever the paging state says.
    for (QPushButton* button : backwardButtons_) {
        button->setEnabled(hasVolume && paging.CanStepBack());
    }
    for (QPushButton* button : forwardButtons_) {
        button->setEnabled(hasVolume && paging.CanStepForward());
    }
}

void TDlgVsView::ShowModeAvailability()
{
    // A QComboBox starts with a QStandardItemModel, so the cast holds as long as no other model is
    // set on the selector. Disabling an item keeps it in the list, and the indexes go on matching
    // ViewMode.
    auto* model = qobject_cast<QStandardItemModel*>(modeSelector_->model());
    for (int mode = 0; mode < kViewModeCount; ++mode) {
        if (QStandardItem* item = model->item(mode)) {
            item->setEnabled(view_->IsModeAvailable(static_cast<ViewMode>(mode)));
        }
    }
}

void TDlgVsView::LoadFromChooser()
{
    const std::optional<std::string> path = chooser_->ChooseVolumeFile();
    // A cancelled dialog and an empty path are treated alike and get the information icon, while a
    // failed load gets the warning icon.
    if (!path || path->empty()) {
        notifier_->Show(kFileOpenCanceled, NoticeIcon::Information);
        return;
    }
    if (const std::optional<std::string> failure = LoadVolume(*path)) {
        Warn(*failure);
    }
}

std::optional<std::string> TDlgVsView::LoadVolume(const std::string& path)
{
    const VolumeCheck check = CheckVolumeChoice(path);
    // Returns before the view is touched, so no refresh is needed on this path.
    if (check.choice != VolumeChoice::Accepted) {
        return check.message;
    }
    const LoadOutcome outcome = view_->LoadFile(path);
    // The refresh does not wait for the outcome, because a failed load may also have changed what
    // the view holds.
    ShowViewState();
    return LoadFailureText(path, outcome, view_->Binding().LoadFailure());
}

void TDlgVsView::Warn(std::string_view text)
{
    notifier_->Show(text, NoticeIcon::Warning);
}

void TDlgVsView::SaveScreenshotFromChooser()
{
    // Cancelling this dialog ends quietly, unlike cancelling the load dialog.
    if (const std::optional<std::string> path = chooser_->ChooseScreenshotFile()) {
        if (!SaveScreenshot(*path)) {
            Warn("Screenshot could not be saved!");
        }
    }
}

bool TDlgVsView::SaveScreenshot(const std::string& path)
{
    // RGB888 takes 3 bytes a pixel, and QImage pads each row to a multiple of 4. On a display
    // scaled by 1.25 the window is 1355 pixels wide, so 4065 bytes become 4068; the encoder is
    // therefore given bytesPerLine instead of working it out from the width.
    const QImage image = grab().toImage().convertToFormat(QImage::Format_RGB888);
    const std::vector<uint8_t> bytes = EncodeBmp24(
        image.width(), image.height(),
        std::span<const uint8_t>(image.constBits(), static_cast<size_t>(image.sizeInBytes())),
        static_cast<size_t>(image.bytesPerLine()));
    // An empty result means there is nothing to write, and the test comes first so that an
    // existing file is not replaced by an empty one.
    return !bytes.empty() && WriteFileReplacing(path, bytes);
}

}  // namespace quadrel
