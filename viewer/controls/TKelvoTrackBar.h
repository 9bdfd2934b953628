#pragma once
// A horizontal slider built from a read-only, frameless edit as the slide
// (it takes the keyboard focus), a bevelled panel as the thumb and a timer
// that reports the end of a run of changes. Changes reach the owner through
// three events, each called with the track bar as sender and the new
// position: OnPosChg for every change through SetPosition, OnSilentPosChg for
// changes through SetPositionSilent, and OnPosChgEnd once the changes have
// paused for PosChgEndTimerDelay() milliseconds.

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

#include "viewer/controls/TTridentPanel.h"
#include "viewer/controls/TrackBarGeometry.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace quadrel {

class TKelvoTrackBar : public TTridentPanel {
    Q_OBJECT

public:
    using PositionEvent = std::function<void(TKelvoTrackBar& sender, int32_t position)>;

    static constexpr int32_t kDefaultEndDelayMs = 50;

    explicit TKelvoTrackBar(QWidget* parent = nullptr);

    // Clamps to Max, then to Min. A new value is stored and repainted; while
    // enabled it calls OnPosChg and restarts the end timer (both only when
    // OnPosChg is assigned). The value label is refreshed in every case.
    void SetPosition(int32_t value);
    // The same clamp; a new value calls OnSilentPosChg (enabled or not), never
    // OnPosChg or the timer. The value label is refreshed in every case.
    void SetPositionSilent(int32_t value);
    // A maximum below Min becomes Min + 1, a minimum above Max becomes Max - 1.
    // Neither re-clamps the position.
    void SetMax(int32_t maximum);
    void SetMin(int32_t minimum);
    // A disabled track bar shows the disabled thumb colour (or hides the thumb)
    // and takes no mouse input.
    void SetEnabled(bool enabled);
    // Runs once all properties are set: applies the stored position through
    // SetPosition, which clamps it.
    void finishSetup();

    void SetCaptionText(const QString& caption);
    void SetSlideHeight(int32_t height);
    void SetSlideBorderStyle(PanelBorderStyle style);
    void SetSlideColor(uint32_t colorWord);
    void SetThumbTextColor(uint32_t colorWord);
    void SetThumbSelInColor(uint32_t colorWord);
    void SetThumbSelOutColor(uint32_t colorWord);
    void SetThumbDisableColor(uint32_t colorWord);
    void SetThumbWidth(int32_t width);
    void SetThumbUpperColor(uint32_t colorWord);
    void SetThumbLowerColor(uint32_t colorWord);
    void SetThumbBevel(BevelCut cut);
    void SetThumbBevelWidth(int32_t width);
    void SetHideThumbWhenDisabled(bool hide);
    void SetValueToThumb(bool show);
    // Not owned; a label destroyed elsewhere is simply no longer updated.
    void SetValueLabel(QLabel* label);
    void SetValueUnit(const QString& unit);
    void SetFocusColor(uint32_t colorWord);
    void SetFocusEnabled(bool enabled);
    void SetPosChgEndTimerDelay(int32_t milliseconds);
    void SetLineSize(int32_t step);

    [[nodiscard]] int32_t Position() const { return position_; }
    [[nodiscard]] int32_t Max() const { return maximum_; }
    [[nodiscard]] int32_t Min() const { return minimum_; }
    [[nodiscard]] int32_t LineSize() const { return lineSize_; }
    [[nodiscard]] int32_t PosChgEndTimerDelay() const { return endDelayMs_; }
    [[nodiscard]] uint32_t ThumbSelInColor() const { return thumbSelInColor_; }
    [[nodiscard]] uint32_t ThumbSelOutColor() const { return thumbSelOutColor_; }
    [[nodiscard]] uint32_t ThumbDisableColor() const { return thumbDisableColor_; }
    [[nodiscard]] uint32_t FocusColor() const { return focusColor_; }
    [[nodiscard]] int32_t ThumbWidth() const { return thumbWidth_; }
    [[nodiscard]] TrackBarMetrics Metrics() const;
    [[nodiscard]] QLineEdit& Slide() { return *slide_; }
    [[nodiscard]] TTridentPanel& Thumb() { return *thumb_; }
    [[nodiscard]] const QTimer& EndTimer() const { return *endTimer_; }

    PositionEvent OnPosChg;
    PositionEvent OnPosChgEnd;
    PositionEvent OnSilentPosChg;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Keys, presses and focus changes of the slide, before the edit sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Invalidate() override;

private:
    [[nodiscard]] int32_t Clamped(int32_t value) const;
    [[nodiscard]] int32_t PositionAtScreenX(int32_t screenX) const;
    void LayOutChildren();
    void UpdateValueLabel();
    void PressAt(const QMouseEvent& event);
    bool HandleSlideKey(int key);
    void ThumbDown(const QMouseEvent& event);
    void ThumbMove(const QMouseEvent& event);
    void ThumbUp(const QMouseEvent& event);
    void EndTimerTick();

    // Children, owned by this widget through Qt's parent ownership.
    QLineEdit* slide_;
    TTridentPanel* thumb_;
    QTimer* endTimer_;
    QPointer<QLabel> valueLabel_;

    int32_t position_ = 0;
    int32_t minimum_ = 0;
    int32_t maximum_ = 100;
    int32_t lineSize_ = 1;
    int32_t slideHeight_ = 8;
    PanelBorderStyle slideBorderStyle_ = PanelBorderStyle::Single;
    int32_t thumbWidth_ = 10;
    uint32_t thumbSelInColor_ = 0xFFFFFF;
    uint32_t thumbSelOutColor_ = 0xC0C0C0;
    uint32_t thumbDisableColor_ = 0x808080;
    bool hideThumbWhenDisabled_ = true;
    bool valueToThumb_ = false;
    QString valueUnit_;
    QString caption_;
    uint32_t focusColor_ = 0xC0FBFC;
    bool focusEnabled_ = false;
    uint32_t savedColor_ = 0;
    int32_t endDelayMs_ = kDefaultEndDelayMs;
    bool dragging_ = false;
    int32_t grabOffset_ = 0;
};

}  // namespace quadrel
