/*
 * Passes edits of the picture settings to a TPostProcess and copies its values back into the
 * widgets. Each widget's signal calls one setter of the state, while ShowState goes the other way
 * with signals blocked, so a refresh does not write back. The constructor fills the widgets with
 * fixed starting values and does not read the state, so ShowState has to be called when the state
 * holds something else.
 */
#include "viewer/app/PostProcessPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "viewer/view/TPostProcess.h"

namespace quadrel {
namespace {

QSpinBox* MakeSpin(QWidget* parent, int minimum, int maximum, int value)
{
    auto* spin = new QSpinBox(parent);
    // The range comes before the value because a new QSpinBox runs from 0 to 99 and would cut a
    // value of 255 down to 99.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    // Without keyboard tracking, typing 128 reports one change when the entry is finished, not 1,
    // 12 and 128 in turn.
    spin->setKeyboardTracking(false);
    return spin;
}

}  // namespace

PostProcessPanel::PostProcessPanel(TPostProcess& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      invert_(new QCheckBox(QStringLiteral("Invert"), this)),
      sharpen_(new QCheckBox(QStringLiteral("Sharpen"), this)),
      sharpenLevel_(MakeSpin(this, TPostProcess::kMinSharpenLevel, TPostProcess::kMaxSharpenLevel,
                             TPostProcess::kDefaultSharpenLevel)),
      autoContrast_(new QCheckBox(QStringLiteral("Auto contrast"), this)),
      threshold_(new QCheckBox(QStringLiteral("Threshold"), this)),
      thresholdLow_(MakeSpin(this, 0, 255, 0)),
      thresholdHigh_(MakeSpin(this, 0, 255, 255)),
      flipLR_(new QCheckBox(QStringLiteral("Flip left/right"), this)),
      flipTB_(new QCheckBox(QStringLiteral("Flip top/bottom"), this)),
      speckle_(new QCheckBox(QStringLiteral("Speckle"), this)),
      reset_(new QPushButton(QStringLiteral("Reset"), this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(invert_, 0, 0);
    grid->addWidget(autoContrast_, 0, 1);
    grid->addWidget(flipLR_, 0, 2);
    grid->addWidget(flipTB_, 0, 3);
    grid->addWidget(speckle_, 0, 4);
    grid->addWidget(sharpen_, 1, 0);
    grid->addWidget(sharpenLevel_, 1, 1);
    grid->addWidget(threshold_, 1, 2);
    grid->addWidget(thresholdLow_, 1, 3);
    grid->addWidget(thresholdHigh_, 1, 4);
    for (size_t side = 0; side < gradientSides_.size(); ++side) {
        // Sides are numbered from 1 for both the label and SetGradientSide, while the array and
        // the grid columns count from 0.
        const int32_t number = static_cast<int32_t>(side) + 1;
        gradientSides_[side] = new QPushButton(QStringLiteral("Gradient %1").arg(number), this);
        grid->addWidget(gradientSides_[side], 2, static_cast<int>(side));
        connect(gradientSides_[side], &QPushButton::clicked, this,
                [this, number] { state_.SetGradientSide(number); });
    }
    // Shares row 2 with the gradient buttons, so column 4 is free only while there are at most
    // four sides.
    grid->addWidget(reset_, 2, 4);

    // The signals are connected after MakeSpin has set the starting values, so building the panel
    // changes nothing in state_.
    connect(invert_, &QCheckBox::toggled, this, [this](bool on) { state_.SetInvert(on); });
    connect(sharpen_, &QCheckBox::toggled, this, [this](bool on) { state_.SetSharpen(on); });
    connect(sharpenLevel_, &QSpinBox::valueChanged, this,
            [this](int level) { state_.SetSharpenLevel(level); });
    connect(autoContrast_, &QCheckBox::toggled, this,
            [this](bool on) { state_.SetAutoContrast(on); });
    connect(threshold_, &QCheckBox::toggled, this, [this](bool on) { state_.SetThreshold(on); });
    connect(thresholdLow_, &QSpinBox::valueChanged, this, [this](int low) {
        state_.SetThresholdLow(low);
        // Reads both limits back, so the boxes show what the state holds after the setter and not
        // merely what was typed.
        ShowState();
    });
    connect(thresholdHigh_, &QSpinBox::valueChanged, this, [this](int high) {
        state_.SetThresholdHigh(high);
        ShowState();
    });
    connect(flipLR_, &QCheckBox::toggled, this, [this](bool on) { state_.SetFlipLR(on); });
    connect(flipTB_, &QCheckBox::toggled, this, [this](bool on) { state_.SetFlipTB(on); });
    connect(speckle_, &QCheckBox::toggled, this, [this](bool on) { state_.SetSpeckle(on); });
    connect(reset_, &QPushButton::clicked, this, [this] {
        // The state is reset first, then the widgets follow it, and OnReset runs last, when both
        // already agree. The callback is optional.
        state_.Reset();
        ShowState();
        if (OnReset) {
            OnReset();
        }
    });
}

void PostProcessPanel::ShowState()
{
    const auto show = [](QCheckBox* box, bool on) {
        // The blocker lasts until the lambda returns, so setChecked does not emit toggled and call
        // the setter again.
        const QSignalBlocker block(box);
        box->setChecked(on);
    };
    const auto showValue = [](QSpinBox* spin, int value) {
        const QSignalBlocker block(spin);
        spin->setValue(value);
    };
    show(invert_, state_.Invert());
    show(sharpen_, state_.Sharpen());
    showValue(sharpenLevel_, state_.SharpenLevel());
    show(autoContrast_, state_.AutoContrast());
    show(threshold_, state_.Threshold());
    showValue(thresholdLow_, state_.ThresholdLow());
    showValue(thresholdHigh_, state_.ThresholdHigh());
    show(flipLR_, state_.FlipLR());
    show(flipTB_, state_.FlipTB());
    show(speckle_, state_.Speckle());
}

void PostProcessPanel::SetInvertAvailable(bool available)
{
    // Affects only whether the user can click the box; its check mark and the invert setting in
    // state_ stay as they are.
    invert_->setEnabled(available);
}

}  // namespace quadrel
