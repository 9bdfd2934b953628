#pragma once
// A container panel painted with an outer bevel, a plain border, an inner
// bevel and a centred caption, whose two bevel colours are its own
// (UpperBorderColor for the top and left of a raised bevel, LowerBorderColor
// for the bottom and right). Colours are colour words (see colorFromWord).
//
// The contents margins follow the frame, so child layouts stay inside it. A
// window border (BorderStyle single) is painted round the panel; changing it
// stands for re-creating the window and is counted by RecreateCount().
//
// With AutoSize on the panel sizes itself to hold its children, except while
// a client docks into it: then the docking rule (PanelDockRule) alone sizes
// it.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "viewer/controls/PanelDockRule.h"
#include "viewer/controls/PanelStyle.h"
#include "viewer/controls/PixelRect.h"

class QMouseEvent;

namespace quadrel {

class TTridentCustomPanel : public QWidget {
    Q_OBJECT

public:
    using MouseEvent = std::function<void(TTridentCustomPanel& sender, const QMouseEvent& event)>;

    static constexpr int kDefaultWidth = 185;
    static constexpr int kDefaultHeight = 41;

    explicit TTridentCustomPanel(QWidget* parent = nullptr);

    // Store and repaint.
    void SetAlignment(Qt::Alignment horizontal);
    void SetUpperBorderColor(uint32_t colorWord);
    void SetLowerBorderColor(uint32_t colorWord);
    void SetColor(uint32_t colorWord);
    void SetFontColor(uint32_t colorWord);
    void SetCaption(const QString& caption);
    // Store, re-align the children (contents margins) and repaint.
    void SetBevelInner(BevelCut cut);
    void SetBevelOuter(BevelCut cut);
    void SetBevelWidth(int32_t width);
    void SetBorderWidth(int32_t width);
    // A different value re-creates the window; the same value does nothing.
    void SetBorderStyle(PanelBorderStyle style);
    // The 3D look turns a single border into a sunken edge; changing it
    // re-creates the window when the border is single.
    void SetCtl3D(bool look3D);
    void SetFullRepaint(bool fullRepaint);
    void SetLocked(bool locked);
    // The edge of its parent the panel is aligned to; docking reads it.
    void SetAlign(PanelAlign align);
    // On: the panel takes the size CanAutoSize gives it, now and whenever a
    // child comes or goes.
    void SetAutoSize(bool autoSize);

    // The size that holds every visible child: their right and bottom edges
    // plus the frame's inset. width and height come in as the current size
    // and stay so without visible children. False while a client docks.
    [[nodiscard]] bool CanAutoSize(int& width, int& height) const;
    // Docks client into the panel. With AutoSize on, the docking flag is set
    // for the whole step and the docking rule sizes the panel; then the client
    // becomes the panel's child and fills it inside the frame.
    void DockClient(QWidget& client);

    [[nodiscard]] Qt::Alignment Alignment() const { return alignment_; }
    [[nodiscard]] uint32_t UpperBorderColor() const { return upperBorderColor_; }
    [[nodiscard]] uint32_t LowerBorderColor() const { return lowerBorderColor_; }
    [[nodiscard]] uint32_t Color() const { return color_; }
    [[nodiscard]] uint32_t FontColor() const { return fontColor_; }
    [[nodiscard]] const QString& Caption() const { return caption_; }
    [[nodiscard]] const PanelFrameStyle& FrameStyle() const { return frame_; }
    [[nodiscard]] PanelBorderStyle BorderStyle() const { return borderStyle_; }
    [[nodiscard]] bool Ctl3D() const { return ctl3D_; }
    [[nodiscard]] bool FullRepaint() const { return fullRepaint_; }
    [[nodiscard]] bool Locked() const { return locked_; }
    [[nodiscard]] PanelAlign Align() const { return align_; }
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    [[nodiscard]] bool IsDocking() const { return docking_; }
    // An unlocked panel counts as a tool control.
    [[nodiscard]] bool IsToolControl() const { return !locked_; }
    [[nodiscard]] int RecreateCount() const { return recreateCount_; }

    // Mouse events in the panel's own coordinates.
    MouseEvent OnMouseDown;
    MouseEvent OnMouseMove;
    MouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void childEvent(QChildEvent* event) override;

    // Paints the window border and the panel into the whole widget.
    void PaintPanel(QPainter& painter);
    // Marks the panel for repainting; the track bar also lays out its
    // children here.
    virtual void Invalidate();

private:
    void Realign();
    void Recreate();
    void ApplyRepaintRule(int oldWidth, int oldHeight);
    void ApplyAutoSize();

    PanelFrameStyle frame_;
    PanelBorderStyle borderStyle_ = PanelBorderStyle::None;
    bool ctl3D_ = true;
    bool fullRepaint_ = true;
    bool locked_ = false;
    PanelAlign align_ = PanelAlign::None;
    bool autoSize_ = false;
    bool docking_ = false;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    uint32_t upperBorderColor_;
    uint32_t lowerBorderColor_;
    uint32_t color_;
    uint32_t fontColor_;
    QString caption_;
    int recreateCount_ = 0;
};

}  // namespace quadrel
