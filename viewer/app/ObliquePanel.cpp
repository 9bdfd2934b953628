/*
 * Connects the oblique widgets to the manager, which holds the style and rotation the panel
 * displays. User actions go to the manager, and its OnLineChanged callback brings the panel up to
 * date through ShowState. The panel itself remembers only whether oblique mode is on, so that a
 * refresh from the manager keeps that setting.
 */
#include "viewer/app/ObliquePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "viewer/controls/TKelvoTrackBar.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace quadrel {
namespace {

using Shift = TVsModeObliqueManager::Shift;

struct ShiftButtonRow {
    const char* text;
    Shift direction;
    int32_t sign;
};

// Image rows run down, so a shift up lowers y.
constexpr std::array<ShiftButtonRow, 4> kShiftButtons{{{"Up", Shift::Vertical, -1},
                                                      {"Down", Shift::Vertical, 1},
                                                      {"Left", Shift::Horizontal, -1},
                                                      {"Right", Shift::Horizontal, 1}}};

}  // namespace

ObliquePanel::ObliquePanel(TVsModeObliqueManager& manager, TKelvoTrackBar& rotationBar,
                           QWidget* parent)
    : QWidget(parent), manager_(manager), rotationBar_(rotationBar), style_(new QComboBox(this))
{
    // The item order must match the values of LineStyle, because the index is cast to the enum
    // here and back again in ShowState.
    style_->addItems({QStringLiteral("Line"), QStringLiteral("Contour")});
    // activated fires only for a choice made by the user, not for setCurrentIndex, so ShowState
    // cannot set it off.
    connect(style_, &QComboBox::activated, this, [this](int index) {
        manager_.SetStyle(static_cast<TVsModeObliqueManager::LineStyle>(index));
        ShowState(obliqueMode_);
    });
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("Oblique"), this), 0, 0);
    grid->addWidget(style_, 0, 1, 1, 3);
    for (size_t index = 0; index < kShiftButtons.size(); ++index) {
        const ShiftButtonRow& button = kShiftButtons[index];
        shifts_[index] = new QPushButton(QString::fromLatin1(button.text), this);
        // Up, for example, calls ShiftLine(Shift::Vertical, -4).
        connect(shifts_[index], &QPushButton::clicked, this,
                [this, button] { manager_.ShiftLine(button.direction, button.sign * kOffsetStep); });
        grid->addWidget(shifts_[index], 1, static_cast<int>(index));
    }
    grid->addWidget(new QLabel(QStringLiteral("Oblique rotation"), this), 2, 0, 1, 4);
    rotationBar_.setParent(this);
    grid->addWidget(&rotationBar_, 3, 0, 1, 4);
    manager_.OnLineChanged = [this] { ShowState(obliqueMode_); };
    // Starts disabled until the owner reports oblique mode.
    ShowState(false);
}

void ObliquePanel::ShowState(bool obliqueMode)
{
    obliqueMode_ = obliqueMode;
    setEnabled(obliqueMode);
    const QSignalBlocker blockStyle(style_);
    style_->setCurrentIndex(static_cast<int>(manager_.Style()));
    const bool lineStyle = manager_.Style() == TVsModeObliqueManager::LineStyle::Line;
    // These flags are set even while the panel is disabled; Qt keeps the children of a disabled
    // widget disabled whatever their own flag.
    for (QPushButton* button : shifts_) {
        button->setEnabled(lineStyle);
    }
    rotationBar_.SetEnabled(lineStyle);
    rotationBar_.SetPositionSilent(manager_.Rotation());
}

}  // namespace quadrel
