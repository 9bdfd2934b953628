/*
 * Paints a framed panel from the outside in and keeps its contents margins equal to the frame's
 * thickness. Setters store a value and call the virtual Invalidate; those that change the frame's
 * thickness first run Realign, so child layouts and painting agree. Moves and resizes pass through
 * a repaint rule that picks the whole panel or some strips. Automatic sizing follows children
 * coming and going, and the docking flag holds it off while DockClient sizes the panel itself.
 */
#include "viewer/controls/TTridentCustomPanel.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "viewer/controls/ColorFromWord.h"
#include "viewer/controls/Frame3D.h"
#include "viewer/controls/PanelInsets.h"
#include "viewer/controls/PanelRepaintRule.h"

namespace quadrel {

namespace {

// Paints a bevel ring of the given cut; a lowered bevel swaps the colours.
void PaintBevel(QPainter& painter, PixelRect& rect, BevelCut cut, uint32_t upper, uint32_t lower,
                int32_t width)
{
    // Without a cut nothing is drawn and rect keeps its size, so the next ring starts at the same
    // edge. Only Lowered swaps the colours, which means Space is painted like Raised.
    if (cut == BevelCut::None) {
        return;
    }
    const bool lowered = cut == BevelCut::Lowered;
    Frame3D(painter, rect, colorFromWord(lowered ? lower : upper),
            colorFromWord(lowered ? upper : lower), width);
}

}  // namespace

TTridentCustomPanel::TTridentCustomPanel(QWidget* parent)
    : QWidget(parent),
      upperBorderColor_(kColorButtonHighlight),
      lowerBorderColor_(kColorButtonShadow),
      color_(kColorButtonFace),
      fontColor_(kColorWindowText)
{
    // The panel paints every pixel itself and decides what a resize repaints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    resize(kDefaultWidth, kDefaultHeight);
    Realign();
}

void TTridentCustomPanel::SetAlignment(Qt::Alignment horizontal)
{
    // Vertical flags are dropped, since PaintPanel always centres the caption vertically.
    alignment_ = horizontal & Qt::AlignHorizontal_Mask;
    Invalidate();
}

void TTridentCustomPanel::SetUpperBorderColor(uint32_t colorWord)
{
    upperBorderColor_ = colorWord;
    Invalidate();
}

void TTridentCustomPanel::SetLowerBorderColor(uint32_t colorWord)
{
    lowerBorderColor_ = colorWord;
    Invalidate();
}

void TTridentCustomPanel::SetColor(uint32_t colorWord)
{
    color_ = colorWord;
    Invalidate();
}

void TTridentCustomPanel::SetFontColor(uint32_t colorWord)
{
    fontColor_ = colorWord;
    Invalidate();
}

void TTridentCustomPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    Invalidate();
}

void TTridentCustomPanel::SetBevelInner(BevelCut cut)
{
    frame_.bevelInner = cut;
    Realign();
    Invalidate();
}

void TTridentCustomPanel::SetBevelOuter(BevelCut cut)
{
    frame_.bevelOuter = cut;
    Realign();
    Invalidate();
}

void TTridentCustomPanel::SetBevelWidth(int32_t width)
{
    frame_.bevelWidth = width;
    Realign();
    Invalidate();
}

void TTridentCustomPanel::SetBorderWidth(int32_t width)
{
    frame_.borderWidth = width;
    Realign();
    Invalidate();
}

void TTridentCustomPanel::SetBorderStyle(PanelBorderStyle style)
{
    // Returning early keeps RecreateCount() from rising when nothing changed.
    if (style == borderStyle_) {
        return;
    }
    borderStyle_ = style;
    Recreate();
}

void TTridentCustomPanel::SetCtl3D(bool look3D)
{
    if (look3D == ctl3D_) {
        return;
    }
    ctl3D_ = look3D;
    // The look affects painting only when there is a single border, so otherwise storing it is
    // enough.
    if (borderStyle_ == PanelBorderStyle::Single) {
        Recreate();
    }
}

void TTridentCustomPanel::SetFullRepaint(bool fullRepaint)
{
    fullRepaint_ = fullRepaint;
}

void TTridentCustomPanel::SetLocked(bool locked)
{
    locked_ = locked;
}

void TTridentCustomPanel::SetAlign(PanelAlign align)
{
    align_ = align;
}

void TTridentCustomPanel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    ApplyAutoSize();
}

// Takes the furthest right and bottom edges among the children not hidden relative to this panel,
// so it also works before the panel itself is shown.
bool TTridentCustomPanel::CanAutoSize(int& width, int& height) const
{
    if (docking_) {
        return false;
    }
    int right = 0;
    int bottom = 0;
    bool anyChild = false;
    for (const QObject* object : children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child == nullptr || !child->isVisibleTo(this)) {
            continue;
        }
        anyChild = true;
        // QRect's right() is the last column inside, hence the 1: a child at x 10 with width 30
        // gives 39, so its edge is 40. With a right margin of 2 the panel becomes 42 wide; the
        // left margin is already part of the child's x.
        right = std::max(right, child->geometry().right() + 1);
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    if (anyChild) {
        const QMargins margins = contentsMargins();
        width = right + margins.right();
        height = bottom + margins.bottom();
    }
    return true;
}

void TTridentCustomPanel::ApplyAutoSize()
{
    int newWidth = width();
    int newHeight = height();
    // The current size goes in as the starting value, so a panel without visible children keeps
    // it.
    if (autoSize_ && CanAutoSize(newWidth, newHeight)) {
        resize(newWidth, newHeight);
    }
}

void TTridentCustomPanel::DockClient(QWidget& client)
{
    const bool wasDocking = docking_;
    if (autoSize_) {
        // While this is set, CanAutoSize refuses, so child events raised by adopting the client
        // cannot undo the size from the docking rule.
        docking_ = true;
        const QRect bounds = geometry();
        // The added 1 turns QRect's inclusive edges into exclusive ones: left 0 and width 185 give
        // right 184 in Qt and 185 here.
        const PixelRect docked = BoundsForDockedClient(
            PixelRect{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1}, align_,
            autoSize_, DockClientSize{client.width(), client.height()});
        setGeometry(docked.left, docked.top, docked.Width(), docked.Height());
    }
    client.setParent(this);
    // The panel has its final size by now, so the contents rectangle is the right one for the
    // client.
    client.setGeometry(contentsRect());
    // Changing the parent hides a widget, so the client has to be shown again.
    client.show();
    // The earlier value is restored rather than false, so a nested docking step does not end the
    // outer one.
    docking_ = wasDocking;
}

void TTridentCustomPanel::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // Reacts to polished rather than added, because an added child may still be under construction
    // and have no useful size yet.
    if (event->polished() || event->removed()) {
        ApplyAutoSize();
    }
}

void TTridentCustomPanel::Realign()
{
    // The same inset serves all four sides: the bevels and plain border plus the window border,
    // matching the rings PaintPanel draws.
    const int inset = PanelInset(frame_) + WindowBorderWidth(borderStyle_, ctl3D_);
    setContentsMargins(inset, inset, inset, inset);
}

void TTridentCustomPanel::Recreate()
{
    ++recreateCount_;
    Realign();
    Invalidate();
}

void TTridentCustomPanel::Invalidate()
{
    // Only schedules a paint, so several setters in a row usually cost one repaint.
    update();
}

void TTridentCustomPanel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    PaintPanel(painter);
}

void TTridentCustomPanel::PaintPanel(QPainter& painter)
{
    // Each ring below shrinks this rectangle, so the order of the calls is the order of the frame
    // from outside to inside. A 185 by 41 panel with one raised bevel of 1 pixel leaves 183 by 39
    // for the fill.
    PixelRect rect{0, 0, width(), height()};
    if (borderStyle_ == PanelBorderStyle::Single) {
        if (ctl3D_) {
            Frame3D(painter, rect, colorFromWord(kColorButtonShadow),
                    colorFromWord(kColorButtonHighlight), 1);
            Frame3D(painter, rect, colorFromWord(kColor3DDarkShadow), colorFromWord(kColor3DLight),
                    1);
        } else {
            const QColor frameColor = colorFromWord(kColorWindowFrame);
            Frame3D(painter, rect, frameColor, frameColor, 1);
        }
    }

    const QColor panelColor = colorFromWord(color_);
    PaintBevel(painter, rect, frame_.bevelOuter, upperBorderColor_, lowerBorderColor_,
               frame_.bevelWidth);
    // Both colours are the panel's own, so this ring shows as a plain band between the bevels.
    Frame3D(painter, rect, panelColor, panelColor, frame_.borderWidth);
    PaintBevel(painter, rect, frame_.bevelInner, upperBorderColor_, lowerBorderColor_,
               frame_.bevelWidth);
    painter.fillRect(rect.left, rect.top, rect.Width(), rect.Height(), panelColor);

    if (caption_.isEmpty()) {
        return;
    }
    // The caption's cell is one "W" high, centred vertically in what is left.
    painter.setFont(font());
    painter.setPen(colorFromWord(fontColor_));
    const int textHeight = QFontMetrics(font()).height();
    // With rect from 1 to 40 and a text height of 15, top is 13, which leaves 12 pixels above and
    // below.
    const int top = (rect.top + rect.bottom - textHeight) / 2;
    // Left and right swap in a right-to-left layout.
    const Qt::Alignment alignment =
        QStyle::visualAlignment(layoutDirection(), alignment_) | Qt::AlignVCenter;
    painter.drawText(QRect(rect.left, top, rect.Width(), textHeight),
                     static_cast<int>(alignment) | Qt::TextExpandTabs, caption_);
}

void TTridentCustomPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A move leaves the size unchanged, so the current size serves as the old one too.
    ApplyRepaintRule(width(), height());
}

void TTridentCustomPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize has no valid old size; using the new one makes the rule see no change in
    // size.
    const QSize old = event->oldSize().isValid() ? event->oldSize() : event->size();
    ApplyRepaintRule(old.width(), old.height());
}

void TTridentCustomPanel::ApplyRepaintRule(int oldWidth, int oldHeight)
{
    const PanelRepaint repaint =
        PanelRepaintAfterMove(frame_, fullRepaint_, !caption_.isEmpty(),
                              PanelSize{oldWidth, oldHeight}, PanelSize{width(), height()});
    // A full repaint already covers the strips, so they are skipped.
    if (repaint.whole) {
        Invalidate();
        return;
    }
    for (const PixelRect& strip : repaint.strips) {
        update(strip.left, strip.top, strip.Width(), strip.Height());
    }
}

// The base handler, which would ignore the event, is not called. The press therefore stays
// accepted and does not travel on to the parent, so an owner such as the track bar needs the
// callback to learn of it.
void TTridentCustomPanel::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        OnMouseDown(*this, *event);
    }
}

void TTridentCustomPanel::mouseMoveEvent(QMouseEvent* event)
{
    // Unless mouse tracking is on, Qt sends moves only while a button is held.
    if (OnMouseMove) {
        OnMouseMove(*this, *event);
    }
}

void TTridentCustomPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) {
        OnMouseUp(*this, *event);
    }
}

}  // namespace quadrel
