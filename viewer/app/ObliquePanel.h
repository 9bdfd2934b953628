#pragma once
// The oblique controls of the main window: the style of the next line (Line
// or Contour), four buttons that shift the finished line by kOffsetStep
// pixels up, down, left or right, and the rotation track bar (-180..180
// degrees, absolute, through the window's track-bar deferral). The panel is
// enabled in oblique mode only; shifts and rotation only in line style.

#include <QWidget>
#include <array>
#include <cstdint>

class QComboBox;
class QPushButton;

namespace quadrel {

class TKelvoTrackBar;
class TVsModeObliqueManager;

class ObliquePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kOffsetStep = 4;
    static constexpr int32_t kRotationLimit = 180;

    // The panel follows the manager through its OnLineChanged callback,
    // which the owner clears when either goes. The track bar, made and wired
    // by the window, is placed in the panel.
    ObliquePanel(TVsModeObliqueManager& manager, TKelvoTrackBar& rotationBar,
                 QWidget* parent = nullptr);

    // Follows the manager: style, rotation and which parts are enabled.
    void ShowState(bool obliqueMode);

    [[nodiscard]] QComboBox& StyleSelector() { return *style_; }
    // Up, down, left, right.
    [[nodiscard]] QPushButton& ShiftButton(size_t index) { return *shifts_.at(index); }

private:
    TVsModeObliqueManager& manager_;
    TKelvoTrackBar& rotationBar_;
    QComboBox* style_;
    std::array<QPushButton*, 4> shifts_{};
    bool obliqueMode_ = false;
};

}  // namespace quadrel
