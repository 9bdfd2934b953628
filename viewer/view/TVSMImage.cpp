/*
 * Draws one image tile: a gray, gray with overlay or 24-bit picture centred on black, with depth
 * and counter texts, a scale bar, a border and arrow lines. DrawImage copies the source pixels,
 * ComposeStored turns them into composed_, and DrawStored lays picture, texts and bar on canvas_,
 * which paintEvent copies to the screen. Borders and arrows are painted straight onto canvas_, so
 * the next DrawStored wipes them. Setters for labels, pixel size and gray table just store state,
 * which shows after the next DrawImage or Redraw.
 */
#include "viewer/view/TVSMImage.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstddef>
#include <optional>

#include "viewer/controls/ColorFromWord.h"
#include "viewer/numbers/FormatFloat.h"
#include "viewer/view/ComposeTile.h"
#include "viewer/view/ScaleBarGeometry.h"
#include "viewer/view/ScaleLabelPlacement.h"
#include "viewer/view/TileFontSizes.h"
#include "viewer/view/TileHitCode.h"

namespace quadrel {

namespace {

// Colour words carry red in the lowest byte and blue in the third: 0x00FFFF is red plus green, so
// yellow.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kCyan = 0xFFFF00;
constexpr uint32_t kLightRed = 0x8080FF;
constexpr uint32_t kLightYellow = 0x80FFFF;
constexpr int kTextMargin = 10;
constexpr int kDotSpacing = 3;

size_t SquareBytes(int32_t size, size_t bytesPerPixel)
{
    // Each factor is widened before multiplying. A side of 256 at 3 bytes per pixel gives 196608.
    return static_cast<size_t>(size) * static_cast<size_t>(size) * bytesPerPixel;
}

QFont TileFont(int32_t points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(PointsToPixels(points));
    return font;
}

}  // namespace

TVSMImage::TVSMImage(const TilePalettes& palettes, QWidget* parent)
    : QWidget(parent), palettes_(palettes)
{
    // Qt then does not erase the background before painting, so paintEvent has to cover all of the
    // exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
    EnsureCanvas();
    ApplyImageSize(kMaxImageSize);
    SetDepthIndex(depthMm_);
    UpdateCounterLabel();
}

bool TVSMImage::EnsureCanvas()
{
    // A hidden widget gets its resize event late, so every drawing step first
    // brings the canvas to the widget's current size.
    const QSize wanted(std::max(width(), 1), std::max(height(), 1));
    if (canvas_.size() == wanted) {
        return false;
    }
    canvas_ = QImage(wanted, QImage::Format_RGB32);
    // A new QImage has undefined pixels. The result true tells the caller that the earlier drawing
    // is gone.
    canvas_.fill(Qt::black);
    return true;
}

// Rebuilds everything that depends on the picture side: pixel buffers, composed image, fonts and
// their heights. The buffers come back zeroed, so a DrawImage has to follow before a picture of
// the new size can show.
void TVSMImage::ApplyImageSize(int32_t size)
{
    imageSize_ = size;
    gray_.assign(SquareBytes(size, 1), 0);
    overlay_.assign(SquareBytes(size, 1), 0);
    bgr_.assign(SquareBytes(size, 3), 0);
    composed_ = QImage(size, size, QImage::Format_RGB32);
    InvalidatePicture();
    textFont_ = TileFont(TileTextPointSize(size));
    labelFont_ = TileFont(ScaleLabelPointSize(size));
    textHeight_ = QFontMetrics(textFont_).height();
    labelHeight_ = QFontMetrics(labelFont_).height();
}

void TVSMImage::SetVSMimageSize(int32_t size)
{
    // Asking for the current size keeps the buffers and the picture in them.
    if (size >= 1 && size <= kMaxImageSize && size != imageSize_) {
        ApplyImageSize(size);
    }
}

void TVSMImage::DrawImage(std::span<const uint8_t> source)
{
    EnsureCanvas();
    InvalidatePicture();
    // At side 256 this is 65536 bytes for gray and 196608 for 24-bit, so SetShows24Bit and
    // SetVSMimageSize belong before DrawImage.
    const size_t needed = SquareBytes(imageSize_, shows24Bit_ ? 3 : 1);
    // A source that is too short counts as none. With hasSource_ and overlayCopied_ false,
    // ComposeStored takes the plain gray branch over zeroed pixels, even in 24-bit mode. No texts
    // or bar are drawn, and Redraw does nothing until a full source arrives.
    if (source.size() < needed) {
        hasSource_ = false;
        overlayCopied_ = false;
        std::fill(gray_.begin(), gray_.end(), 0);
        canvas_.fill(Qt::black);
        ComposeStored();
        QPainter painter(&canvas_);
        painter.drawImage(ImageOrigin(), composed_);
        update();
        return;
    }
    hasSource_ = true;
    if (shows24Bit_) {
        // The pixels are copied so that Redraw can work later without the caller's buffer.
        std::copy_n(source.begin(), needed, bgr_.begin());
        overlayCopied_ = false;
    } else {
        std::copy_n(source.begin(), needed, gray_.begin());
        // An overlay that is too short is left out, and the gray picture is drawn alone.
        overlayCopied_ = overlaySource_.size() >= needed;
        if (overlayCopied_) {
            std::copy_n(overlaySource_.begin(), needed, overlay_.begin());
        }
    }
    DrawStored();
}

void TVSMImage::Redraw()
{
    if (hasSource_) {
        DrawStored();
    }
}

void TVSMImage::ClearTile()
{
    EnsureCanvas();
    std::fill(gray_.begin(), gray_.end(), 0);
    InvalidatePicture();
    canvas_.fill(Qt::black);
    update();
}

void TVSMImage::ComposeStored()
{
    // Redrawing for a new text or size reuses the composed picture. The version number catches
    // palette changes, which this widget is not told about.
    if (pictureValid_ && pictureVersion_ == palettes_.Version()) {
        return;
    }
    // Marked valid before composing, so a failed attempt stays black and is not repeated at each
    // redraw.
    pictureValid_ = true;
    pictureVersion_ = palettes_.Version();
    // Format_RGB32 keeps each pixel in one 32-bit word, so the bits are handed on as words and the
    // stride is counted in pixels.
    const std::span<uint32_t> out(reinterpret_cast<uint32_t*>(composed_.bits()),
                                  static_cast<size_t>(composed_.sizeInBytes()) / 4);
    const size_t stride = static_cast<size_t>(composed_.bytesPerLine()) / 4;
    const TilePalettes::ColorTable& table =
        grayTable_ == GrayTable::Gray ? palettes_.GrayTable() : palettes_.ColorTableEntries();
    bool composed = false;
    if (shows24Bit_ && hasSource_) {
        composed = ComposeBgr(bgr_, imageSize_, out, stride);
    } else if (overlayCopied_) {
        composed = ComposeGrayOverlay(gray_, overlay_, imageSize_, table, palettes_.OverlayMask(),
                                      palettes_.OverlayColors(), out, stride);
    } else {
        composed = ComposeGray(gray_, imageSize_, table, out, stride);
    }
    // Without this, a failed composition would show old or undefined pixels.
    if (!composed) {
        composed_.fill(Qt::black);
    }
}

void TVSMImage::DrawStored()
{
    EnsureCanvas();
    ComposeStored();
    QPainter painter(&canvas_);
    // The opaque picture covers its square; only the tile around it is
    // filled black.
    const QRect tile = canvas_.rect();
    const QRect picture(ImageOrigin(), composed_.size());
    const QRect inside = tile.intersected(picture);
    if (inside.isEmpty()) {
        painter.fillRect(tile, Qt::black);
    } else {
        // For a 400 x 300 tile with a 256 picture at (72, 22), the strips are rows 0..21, rows
        // from 278, columns 0..71 and columns from 328. The far strips are given the full tile
        // size and are clipped at the canvas edge.
        painter.fillRect(QRect(0, 0, tile.width(), inside.top()), Qt::black);
        painter.fillRect(QRect(0, inside.bottom() + 1, tile.width(), tile.height()), Qt::black);
        painter.fillRect(QRect(0, inside.top(), inside.left(), inside.height()), Qt::black);
        painter.fillRect(QRect(inside.right() + 1, inside.top(), tile.width(), inside.height()),
                         Qt::black);
    }
    painter.drawImage(picture.topLeft(), composed_);
    // Measured once and shared, so that the texts and the bar label use the same layout.
    const OverlayBoxes boxes = Overlays();
    DrawTexts(painter, boxes);
    DrawScaleBar(painter, boxes);
    update();
}

QPoint TVSMImage::ImageOrigin() const
{
    // Negative when the picture is larger than the canvas: side 384 on 400 x 300 gives (8, -42),
    // which crops top and bottom alike.
    return QPoint((canvas_.width() - imageSize_) / 2, (canvas_.height() - imageSize_) / 2);
}

TVSMImage::OverlayBoxes TVSMImage::Overlays()
{
    EnsureCanvas();
    OverlayBoxes boxes;
    // An outlined text covers one pixel more on every side of its cell.
    const auto textBox = [](int left, int top, int width, int height) {
        return QRect(left - 1, top - 1, width + 2, height + 2);
    };
    std::optional<PixelRect> counter;
    // With the texts hidden, both text boxes stay empty and the scale label has no counter to
    // avoid.
    if (imageIndex_ != kTextsHidden) {
        const int top = canvas_.height() - textHeight_ - kTextMargin;
        boxes.depthText =
            textBox(kTextMargin, top, depthText_.TextWidth(depthLabel_, textFont_), textHeight_);
        const int counterWidth = counterText_.TextWidth(counterLabel_, textFont_);
        boxes.counterText =
            textBox(canvas_.width() - counterWidth - kTextMargin, top, counterWidth, textHeight_);
        const QRect& box = boxes.counterText;
        // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the edges
        // just past the box.
        counter = PixelRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
    const std::optional<ScaleBar>& bar = CurrentScaleBar();
    if (bar) {
        // Ticks reach from x - tickLength, the bar's shadow to x + 1 and one
        // row below the last tick.
        boxes.scaleBar =
            QRect(bar->x - bar->tickLength, bar->y0, bar->tickLength + 2, bar->y1 - bar->y0 + 2);
        const int labelWidth = scaleLabelText_.TextWidth(scaleLabel_, labelFont_);
        const QRect below = textBox(bar->x - labelWidth, bar->labelTop, labelWidth, labelHeight_);
        // Starts from the label's place below the bar; ScaleLabelTop is given the counter's box
        // and the canvas height and decides the final row. The column does not change.
        const int32_t top = ScaleLabelTop(
            PixelRect{below.left(), below.top(), below.right() + 1, below.bottom() + 1}, counter,
            canvas_.height());
        boxes.scaleLabel = below.translated(0, top - below.top());
    }
    return boxes;
}

void TVSMImage::DrawTexts(QPainter& painter, const OverlayBoxes& boxes)
{
    if (imageIndex_ == kTextsHidden) {
        return;
    }
    // Adding 1 undoes the outline pixel that textBox put round the cell, so the text starts
    // exactly at the margin.
    depthText_.Draw(painter, boxes.depthText.left() + 1, boxes.depthText.top() + 1, depthLabel_,
                    textFont_);
    counterText_.Draw(painter, boxes.counterText.left() + 1, boxes.counterText.top() + 1,
                      counterLabel_, textFont_);
}

const std::optional<ScaleBar>& TVSMImage::CurrentScaleBar()
{
    const ScaleBarKey key{pixelSizeMm_, imageSize_, canvas_.width(), canvas_.height()};
    // Recomputed when pixel size, picture side or canvas size differs from the last key. The key
    // is stored even when no bar results, so that case is not computed again at every draw.
    if (!scaleBarKey_ || !(*scaleBarKey_ == key)) {
        scaleBarKey_ = key;
        scaleBar_ = ComputeScaleBar(key.pixelSizeMm, key.imageSize, key.tileWidth, key.tileHeight);
        if (scaleBar_) {
            scaleLabel_ = QString::fromStdString(FormatFloat("0", scaleBar_->lengthMm)) +
                          QStringLiteral("mm");
        }
    }
    return scaleBar_;
}

void TVSMImage::DrawScaleBar(QPainter& painter, const OverlayBoxes& boxes)
{
    const std::optional<ScaleBar>& bar = CurrentScaleBar();
    if (!bar) {
        return;
    }
    const QColor black = colorFromWord(kBlack);
    const QColor cyan = colorFromWord(kCyan);
    // Each tick runs from x - tickLength to x, with a black shadow a row lower.
    for (const int32_t y : bar->tickYs) {
        // The extra pixel makes the tick include column x: with x 100 and tickLength 5 it covers
        // 95..100. The shadow goes first, so cyan wins where they meet.
        painter.fillRect(bar->x - bar->tickLength, y + 1, bar->tickLength + 1, 1, black);
        painter.fillRect(bar->x - bar->tickLength, y, bar->tickLength + 1, 1, cyan);
    }
    const int32_t length = bar->y1 - bar->y0;
    painter.fillRect(bar->x + 1, bar->y0 + 1, 1, length, black);
    painter.fillRect(bar->x, bar->y0, 1, length, cyan);

    scaleLabelText_.Draw(painter, boxes.scaleLabel.left() + 1, boxes.scaleLabel.top() + 1,
                         scaleLabel_, labelFont_);
}

void TVSMImage::FrameTile(uint32_t colorWord)
{
    EnsureCanvas();
    QPainter painter(&canvas_);
    painter.setPen(Qt::NoPen);
    const QColor color = colorFromWord(colorWord);
    const int w = canvas_.width();
    const int h = canvas_.height();
    painter.fillRect(0, 0, w, 1, color);
    painter.fillRect(0, h - 1, w, 1, color);
    painter.fillRect(0, 0, 1, h, color);
    painter.fillRect(w - 1, 0, 1, h, color);
    update();
}

void TVSMImage::SetOverlaySource(std::span<const uint8_t> overlay)
{
    // Stores a view of the caller's memory, not a copy. That memory must stay valid for as long as
    // DrawImage may read it.
    overlaySource_ = overlay;
}

void TVSMImage::SetShows24Bit(bool shows24Bit)
{
    shows24Bit_ = shows24Bit;
    // The stored pixels may be unchanged, but ComposeStored now has to choose its branch again.
    InvalidatePicture();
}

void TVSMImage::SetGrayTable(GrayTable table)
{
    grayTable_ = table;
    InvalidatePicture();
}

void TVSMImage::SetPixelSizeMm(double millimetres)
{
    // Needs no invalidation, as the value is part of the scale bar key and is compared at the next
    // draw.
    pixelSizeMm_ = millimetres;
}

void TVSMImage::SetDepthIndex(double millimetres)
{
    depthMm_ = millimetres;
    depthLabel_ = QString::fromStdString(FormatFloat("#0.0", depthMm_)) + QStringLiteral(" mm");
}

void TVSMImage::SetNumberOfTotalImage(int32_t total)
{
    totalImages_ = total;
    UpdateCounterLabel();
}

void TVSMImage::SetIndexOfImage(int32_t index)
{
    imageIndex_ = index;
    UpdateCounterLabel();
}

void TVSMImage::UpdateCounterLabel()
{
    counterLabel_ = QString::number(imageIndex_) + QLatin1Char('/') + QString::number(totalImages_);
}

void TVSMImage::SetBorderVisible(bool visible)
{
    borderVisible_ = visible;
    // Hiding paints the edge black; it does not bring back the pixels that were under the frame.
    FrameTile(visible ? borderColor_ : kBlack);
}

void TVSMImage::SetBorderColor(uint32_t colorWord)
{
    // Takes effect at the next SetBorderVisible(true), not at once.
    borderColor_ = colorWord;
}

void TVSMImage::SetArrowVerticalVisible(bool visible)
{
    arrowVertical_ = visible;
    // In 24-bit mode just the flag is stored and nothing is drawn.
    if (shows24Bit_) {
        return;
    }
    EnsureCanvas();
    const QColor color = colorFromWord(visible ? kLightRed : kBlack);
    {
        // Draws a dotted horizontal line at half height with its head at the right edge: on a
        // canvas 400 wide, dots at 0, 3 up to 399 and a head from 394 to 400. The block ends the
        // painter before Redraw and FrameTile open their own, since an image accepts one active
        // painter at a time.
        QPainter painter(&canvas_);
        const int w = canvas_.width();
        const int y = canvas_.height() / 2;
        for (int x = 0; x < w; x += kDotSpacing) {
            painter.fillRect(x, y, 1, 1, color);
        }
        painter.setPen(color);
        painter.setBrush(color);
        painter.drawPolygon(QPolygon({QPoint(w, y), QPoint(w - 6, y - 2), QPoint(w - 6, y + 2)}));
    }
    // The black drawing above removes the line when there is no source and Redraw does nothing.
    // With a source, Redraw restores the picture but wipes the frame, so the frame is painted
    // again after it.
    if (!visible) {
        Redraw();
        FrameTile(borderVisible_ ? kYellow : kBlack);
    }
    update();
}

void TVSMImage::SetArrowHorizontalVisible(bool visible)
{
    arrowHorizontal_ = visible;
    if (shows24Bit_) {
        return;
    }
    EnsureCanvas();
    const QColor color = colorFromWord(visible ? kLightYellow : kBlack);
    {
        // Draws a dotted vertical line at half width with its head at the bottom edge. As with the
        // other arrow, this painter has to end before the redraw below.
        QPainter painter(&canvas_);
        const int x = canvas_.width() / 2;
        const int h = canvas_.height();
        for (int y = 0; y < h; y += kDotSpacing) {
            painter.fillRect(x, y, 1, 1, color);
        }
        painter.setPen(color);
        if (visible) {
            painter.setBrush(color);
        } else {
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPolygon(QPolygon({QPoint(x, h), QPoint(x - 2, h - 6), QPoint(x + 2, h - 6)}));
    }
    if (!visible) {
        Redraw();
        FrameTile(borderVisible_ ? kYellow : kBlack);
    }
    update();
}

void TVSMImage::SetArrowPlaneVisible(bool visible)
{
    arrowPlane_ = visible;
    // Showing stores the flag and draws nothing here; hiding repaints the tile to remove what was
    // drawn over it.
    if (!visible && !shows24Bit_) {
        Redraw();
        FrameTile(borderVisible_ ? kYellow : kBlack);
    }
}

int32_t TVSMImage::UpdateCursor(QPoint point)
{
    const int32_t code = TileHitCode(point.x(), point.y(), width(), height());
    // Near both lines the two codes combine and the cursor shows movement in all directions. A
    // vertical line gets the sideways cursor, a horizontal one the up-and-down cursor.
    switch (code) {
        case kHitNearVerticalLine | kHitNearHorizontalLine:
            setCursor(Qt::SizeAllCursor);
            break;
        case kHitNearVerticalLine:
            setCursor(Qt::SizeHorCursor);
            break;
        case kHitNearHorizontalLine:
            setCursor(Qt::SizeVerCursor);
            break;
        default:
            unsetCursor();
            break;
    }
    return code;
}

void TVSMImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Source and target use the same rectangle because the canvas is kept at the widget's size, so
    // just the exposed part is copied.
    painter.drawImage(event->rect(), canvas_, event->rect());
}

void TVSMImage::resizeEvent(QResizeEvent* /*event*/)
{
    // A drawing step may already have fitted the canvas before this late event; then nothing was
    // lost and no redraw is needed.
    if (EnsureCanvas()) {
        Redraw();
    }
}

void TVSMImage::mouseMoveEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint());
}

}  // namespace quadrel
