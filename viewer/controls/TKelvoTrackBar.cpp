/*
 * Turns key presses, slide clicks and thumb drags into one clamped integer position and tells the
 * owner about each change. Input on the slide arrives through the event filter and input on the
 * thumb through its mouse callbacks, and both end in SetPosition, which stores the value, lays the
 * children out again, raises the event and restarts the end timer. The geometry functions work
 * from the snapshot that Metrics builds, so layout, painting and the conversion from pointer to
 * position share the same numbers.
 */
#include "viewer/controls/TKelvoTrackBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "viewer/controls/ColorFromWord.h"
#include "viewer/controls/Frame3D.h"

namespace quadrel {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr int kThumbBevelWidth = 2;

// The screen x with its fraction dropped, so 200.7 gives 200. Screen coordinates are needed
// because the thumb moves under the pointer during a drag, which would shift an x measured inside
// the thumb.
int32_t ScreenX(const QMouseEvent& event)
{
    return static_cast<int32_t>(event.globalPosition().x());
}

}  // namespace

TKelvoTrackBar::TKelvoTrackBar(QWidget* parent)
    : TTridentPanel(parent),
      slide_(new QLineEdit(this)),
      thumb_(new TTridentPanel(this)),
      endTimer_(new QTimer(this))
{
    slide_->setReadOnly(true);
    slide_->setFrame(false);
    slide_->setCursor(Qt::BlankCursor);
    // The filter lets the bar act on keys and presses before the edit does; with the focus proxy
    // below, focusing the bar sends the keys here too.
    slide_->installEventFilter(this);
    setFocusProxy(slide_);
    SetSlideColor(kWhite);

    thumb_->SetCaption(QString());
    thumb_->SetBorderStyle(PanelBorderStyle::Single);
    // With the single border and no 3D look, PaintPanel draws one flat ring round the thumb
    // outside its bevel.
    thumb_->SetCtl3D(false);
    thumb_->SetBevelWidth(kThumbBevelWidth);
    thumb_->SetBevelOuter(BevelCut::Raised);
    thumb_->SetUpperBorderColor(kWhite);
    thumb_->SetLowerBorderColor(kGrey);
    thumb_->SetColor(thumbSelOutColor_);
    thumb_->SetFontColor(kBlack);
    thumb_->raise();
    thumb_->OnMouseDown = [this](TTridentCustomPanel&, const QMouseEvent& event) {
        ThumbDown(event);
    };
    thumb_->OnMouseMove = [this](TTridentCustomPanel&, const QMouseEvent& event) {
        ThumbMove(event);
    };
    thumb_->OnMouseUp = [this](TTridentCustomPanel&, const QMouseEvent& event) { ThumbUp(event); };

    // Never early: the end of a run is reported only after the full delay.
    endTimer_->setTimerType(Qt::PreciseTimer);
    endTimer_->setInterval(kDefaultEndDelayMs);
    connect(endTimer_, &QTimer::timeout, this, [this] { EndTimerTick(); });

    // This setter runs the Invalidate override, which lays out the slide and thumb, so both must
    // exist by now.
    SetBevelOuter(BevelCut::None);
    LayOutChildren();
}

TrackBarMetrics TKelvoTrackBar::Metrics() const
{
    TrackBarMetrics metrics;
    metrics.width = width();
    metrics.height = height();
    metrics.thumbWidth = thumbWidth_;
    metrics.minimum = minimum_;
    metrics.maximum = maximum_;
    metrics.position = position_;
    metrics.slideHeight = slideHeight_;
    metrics.slideBorder = slideBorderStyle_ == PanelBorderStyle::Single;
    return metrics;
}

// The lower bound is applied last. With the default range 0 to 100, 130 gives 100 and -5 gives 0.
int32_t TKelvoTrackBar::Clamped(int32_t value) const
{
    return std::max(std::min(value, maximum_), minimum_);
}

void TKelvoTrackBar::SetPosition(int32_t value)
{
    const int32_t clamped = Clamped(value);
    if (clamped != position_) {
        // The value is stored before the layout and the event, since both read position_ and a
        // handler may call Position().
        position_ = clamped;
        Invalidate();
        if (isEnabled() && OnPosChg) {
            OnPosChg(*this, position_);
            // The delay is read at each change, so a new setting counts from the next one.
            // Restarting merges a run: with 50 ms, changes at 0, 30 and 60 ms give one end report
            // at about 110 ms.
            endTimer_->setInterval(endDelayMs_);
            endTimer_->stop();
            endTimer_->start();
        }
    }
    UpdateValueLabel();
}

// An end timer already running is left alone, and its report will carry the position set here.
void TKelvoTrackBar::SetPositionSilent(int32_t value)
{
    const int32_t clamped = Clamped(value);
    if (clamped != position_) {
        position_ = clamped;
        Invalidate();
        if (OnSilentPosChg) {
            OnSilentPosChg(*this, position_);
        }
    }
    UpdateValueLabel();
}

void TKelvoTrackBar::SetMax(int32_t maximum)
{
    if (maximum < minimum_) {
        // Keeps Min at or below Max: with Min 20, a maximum of 5 becomes 21. At the largest int32
        // value adding 1 would overflow, so the two bounds become equal instead.
        maximum = minimum_ == std::numeric_limits<int32_t>::max() ? minimum_ : minimum_ + 1;
    }
    maximum_ = maximum;
    LayOutChildren();
}

void TKelvoTrackBar::SetMin(int32_t minimum)
{
    if (minimum > maximum_) {
        // The mirror case: with Max 100, a minimum of 150 becomes 99, and at the smallest int32
        // value the bounds become equal.
        minimum = maximum_ == std::numeric_limits<int32_t>::min() ? maximum_ : maximum_ - 1;
    }
    minimum_ = minimum;
    LayOutChildren();
}

void TKelvoTrackBar::SetEnabled(bool enabled)
{
    if (enabled) {
        thumb_->SetColor(thumbSelOutColor_);
        thumb_->setVisible(true);
    } else {
        thumb_->SetColor(thumbDisableColor_);
        if (hideThumbWhenDisabled_) {
            thumb_->setVisible(false);
        }
    }
    setEnabled(enabled);
}

void TKelvoTrackBar::finishSetup()
{
    // A stored position already in range counts as unchanged, so only the label is refreshed; one
    // out of range is clamped and raises OnPosChg.
    SetPosition(position_);
}

void TKelvoTrackBar::SetCaptionText(const QString& caption)
{
    caption_ = caption;
    thumb_->SetCaption(caption_);
}

void TKelvoTrackBar::SetSlideHeight(int32_t height)
{
    slideHeight_ = height;
    Invalidate();
}

void TKelvoTrackBar::SetSlideBorderStyle(PanelBorderStyle style)
{
    slideBorderStyle_ = style;
    Invalidate();
}

void TKelvoTrackBar::SetSlideColor(uint32_t colorWord)
{
    QPalette palette = slide_->palette();
    palette.setColor(QPalette::Base, colorFromWord(colorWord));
    slide_->setPalette(palette);
}

void TKelvoTrackBar::SetThumbTextColor(uint32_t colorWord)
{
    thumb_->SetFontColor(colorWord);
}

void TKelvoTrackBar::SetThumbSelInColor(uint32_t colorWord)
{
    thumbSelInColor_ = colorWord;
}

void TKelvoTrackBar::SetThumbSelOutColor(uint32_t colorWord)
{
    thumbSelOutColor_ = colorWord;
    thumb_->SetColor(colorWord);
}

void TKelvoTrackBar::SetThumbDisableColor(uint32_t colorWord)
{
    thumbDisableColor_ = colorWord;
    Invalidate();
}

void TKelvoTrackBar::SetThumbWidth(int32_t width)
{
    thumbWidth_ = width;
    Invalidate();
}

void TKelvoTrackBar::SetThumbUpperColor(uint32_t colorWord)
{
    thumb_->SetUpperBorderColor(colorWord);
}

void TKelvoTrackBar::SetThumbLowerColor(uint32_t colorWord)
{
    thumb_->SetLowerBorderColor(colorWord);
}

void TKelvoTrackBar::SetThumbBevel(BevelCut cut)
{
    thumb_->SetBevelOuter(cut);
}

void TKelvoTrackBar::SetThumbBevelWidth(int32_t width)
{
    thumb_->SetBevelWidth(width);
}

void TKelvoTrackBar::SetHideThumbWhenDisabled(bool hide)
{
    hideThumbWhenDisabled_ = hide;
}

void TKelvoTrackBar::SetValueToThumb(bool show)
{
    valueToThumb_ = show;
}

void TKelvoTrackBar::SetValueLabel(QLabel* label)
{
    // Setting the label writes nothing to it; its text comes with the next SetPosition or
    // SetPositionSilent call.
    valueLabel_ = label;
}

void TKelvoTrackBar::SetValueUnit(const QString& unit)
{
    valueUnit_ = unit;
}

void TKelvoTrackBar::SetFocusColor(uint32_t colorWord)
{
    focusColor_ = colorWord;
}

void TKelvoTrackBar::SetFocusEnabled(bool enabled)
{
    focusEnabled_ = enabled;
}

void TKelvoTrackBar::SetPosChgEndTimerDelay(int32_t milliseconds)
{
    endDelayMs_ = milliseconds;
}

void TKelvoTrackBar::SetLineSize(int32_t step)
{
    lineSize_ = step;
}

// The panel's own setters also arrive here through the virtual call, so a change of frame or
// colour lays out the children before the repaint is scheduled.
void TKelvoTrackBar::Invalidate()
{
    LayOutChildren();
    TTridentPanel::Invalidate();
}

void TKelvoTrackBar::LayOutChildren()
{
    const TrackBarLayout layout = LayOutTrackBar(Metrics());
    // With the value shown, position 42 and unit "%" give the caption "42%".
    thumb_->SetCaption(valueToThumb_ ? QString::number(position_) + valueUnit_ : QString());
    thumb_->setGeometry(layout.thumb.left, layout.thumb.top, layout.thumb.Width(),
                        layout.thumb.Height());
    // A negative width or height from the layout is raised to 0, which leaves the slide empty.
    slide_->setGeometry(layout.slide.left, layout.slide.top, std::max(layout.slide.Width(), 0),
                        std::max(layout.slide.Height(), 0));
}

void TKelvoTrackBar::UpdateValueLabel()
{
    if (valueLabel_) {
        valueLabel_->setText(QString::number(position_) + valueUnit_);
        // Paints at once instead of waiting for the event loop, so the label keeps up with a fast
        // drag.
        valueLabel_->repaint();
    }
}

void TKelvoTrackBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The panel fills the whole widget, so the slide's frame has to be drawn after it.
    PaintPanel(painter);
    const TrackBarLayout layout = LayOutTrackBar(Metrics());
    if (layout.framed) {
        PixelRect outer = layout.outerFrame;
        Frame3D(painter, outer, colorFromWord(kGrey), colorFromWord(kWhite), 1);
        PixelRect inner = layout.innerFrame;
        Frame3D(painter, inner, colorFromWord(kBlack), colorFromWord(kSilver), 1);
    }
}

void TKelvoTrackBar::resizeEvent(QResizeEvent* event)
{
    TTridentPanel::resizeEvent(event);
    LayOutChildren();
}

// Expects the screen x of the thumb's left edge, not of the pointer; callers first subtract the
// pointer's offset within the thumb.
int32_t TKelvoTrackBar::PositionAtScreenX(int32_t screenX) const
{
    return TrackBarPositionFromX(Metrics(), screenX, mapToGlobal(QPoint(0, 0)).x());
}

void TKelvoTrackBar::PressAt(const QMouseEvent& event)
{
    slide_->setFocus();
    if (event.button() == Qt::LeftButton) {
        // Half the thumb's width centres it on the pointer: with width 10, a press at screen x 200
        // asks for a left edge at 195.
        SetPosition(PositionAtScreenX(ScreenX(event) - thumbWidth_ / 2));
    }
}

void TKelvoTrackBar::mousePressEvent(QMouseEvent* event)
{
    PressAt(*event);
    TTridentPanel::mousePressEvent(event);
}

bool TKelvoTrackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != slide_) {
        return TTridentPanel::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::KeyPress:
            // True ends the event here; false lets the edit handle a key the bar does not use.
            return HandleSlideKey(static_cast<QKeyEvent*>(event)->key());
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                PressAt(*press);
            }
            // The press is consumed for every button, so the edit never starts its own cursor or
            // selection handling.
            return true;
        }
        case QEvent::FocusIn:
            if (focusEnabled_) {
                // The colour is saved before it is replaced, so that losing the focus can bring it
                // back. Returning false lets the edit process the focus change as well.
                savedColor_ = Color();
                SetColor(focusColor_);
            }
            return false;
        case QEvent::FocusOut:
            if (focusEnabled_) {
                SetColor(savedColor_);
            }
            return false;
        default:
            return false;
    }
}

bool TKelvoTrackBar::HandleSlideKey(int key)
{
    switch (key) {
        case Qt::Key_End:
            SetPosition(maximum_);
            return true;
        case Qt::Key_Home:
            SetPosition(minimum_);
            return true;
        case Qt::Key_Left:
            // The step is worked out in 64 bits so it cannot wrap before SetPosition clamps it. On
            // the right side, 2147483647 plus 1 is cut back to 2147483647 and then limited to Max.
            SetPosition(static_cast<int32_t>(std::max<int64_t>(
                static_cast<int64_t>(position_) - lineSize_, std::numeric_limits<int32_t>::min())));
            return true;
        case Qt::Key_Right:
            SetPosition(static_cast<int32_t>(std::min<int64_t>(
                static_cast<int64_t>(position_) + lineSize_, std::numeric_limits<int32_t>::max())));
            return true;
        default:
            return false;
    }
}

void TKelvoTrackBar::ThumbDown(const QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton) {
        slide_->setFocus();
        thumb_->SetColor(thumbSelInColor_);
        // Qt's implicit grab keeps the moves with the thumb until the release.
        dragging_ = true;
        // Where the thumb was gripped, from its own left edge. Gripped 3 pixels in, every move
        // subtracts 3, so the thumb does not jump to the pointer.
        grabOffset_ = static_cast<int32_t>(event.position().x());
    }
    if (OnMouseDown) {
        OnMouseDown(*this, event);
    }
}

void TKelvoTrackBar::ThumbMove(const QMouseEvent& event)
{
    if (dragging_) {
        SetPosition(PositionAtScreenX(ScreenX(event) - grabOffset_));
    }
    if (OnMouseMove) {
        OnMouseMove(*this, event);
    }
}

void TKelvoTrackBar::ThumbUp(const QMouseEvent& event)
{
    dragging_ = false;
    // Only the pressed colour is replaced, so a disabled colour set during the drag stays.
    if (thumb_->Color() == thumbSelInColor_) {
        thumb_->SetColor(thumbSelOutColor_);
    }
    if (OnMouseUp) {
        OnMouseUp(*this, event);
    }
}

void TKelvoTrackBar::EndTimerTick()
{
    // The timer repeats by default, so it is stopped to report once. Stopping before the handler
    // matters: if the handler changes the position, the timer it restarts keeps running.
    endTimer_->stop();
    if (OnPosChgEnd) {
        OnPosChgEnd(*this, position_);
    }
}

}  // namespace quadrel
