#pragma once
// The post-processing controls of the main window: invert, sharpen with its
// level, auto contrast, threshold with low and high, the two flips, the
// gradient side, the speckle filter and Reset. Each control calls its setter
// of the post-processing state, whose render request redraws the view; the
// panel follows the state again after Reset.

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace quadrel {

class TPostProcess;

class PostProcessPanel : public QWidget {
    Q_OBJECT

public:
    // The state is not owned and must outlive the panel.
    PostProcessPanel(TPostProcess& state, QWidget* parent = nullptr);

    // Shows the state's values without calling any setter.
    void ShowState();
    // Invert stays as it is set but cannot be changed while it has nothing
    // to act on.
    void SetInvertAvailable(bool available);

    // Called after Reset, which requests no render itself.
    std::function<void()> OnReset;

private:
    TPostProcess& state_;
    QCheckBox* invert_;
    QCheckBox* sharpen_;
    QSpinBox* sharpenLevel_;
    QCheckBox* autoContrast_;
    QCheckBox* threshold_;
    QSpinBox* thresholdLow_;
    QSpinBox* thresholdHigh_;
    QCheckBox* flipLR_;
    QCheckBox* flipTB_;
    QCheckBox* speckle_;
    std::array<QPushButton*, 4> gradientSides_{};
    QPushButton* reset_;
};

}  // namespace quadrel
