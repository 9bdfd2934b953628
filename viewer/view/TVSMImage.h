#pragma once
// One image tile of the view: a square section image centred in the tile,
// with its colour overlay, depth text, slice counter, scale bar, border and
// orientation guide lines. The tile keeps its own copies of the images it
// shows (grey, overlay, 24-bit) and a canvas that its drawing operations
// paint on; a paint event shows the canvas. Library buffers hold their rows
// bottom-up; the tile shows buffer row 0 at the bottom.
//
// Colours are colour words 0x00BBGGRR. The colour tables are shared by all
// tiles of the view and are not owned; they must outlive the tile.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "viewer/view/OutlinedTextSprite.h"
#include "viewer/view/ScaleBarGeometry.h"
#include "viewer/view/TilePalettes.h"

namespace quadrel {

class TVSMImage : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kMaxImageSize = 576;
    // IndexOfImage value that hides the depth text and the slice counter.
    static constexpr int32_t kTextsHidden = 100000;

    enum class GrayTable { Gray, Color };

    explicit TVSMImage(const TilePalettes& palettes, QWidget* parent = nullptr);

    // Copies the source (size x size bytes, or size x size x 3 in 24-bit mode)
    // and the overlay source, if one is set, and draws them with the texts and
    // the scale bar on a black tile. An empty or too small source draws the
    // cleared grey image instead.
    void DrawImage(std::span<const uint8_t> source);
    // Draws again from the stored copies.
    void Redraw();
    // Clears the grey copy and paints the whole tile black.
    void ClearTile();

    // The colour image drawn over the grey one at the next DrawImage (size x
    // size bytes); empty for none. Not owned.
    void SetOverlaySource(std::span<const uint8_t> overlay);
    // The tile shows a 24-bit BGR image (the OH and VCT views).
    void SetShows24Bit(bool shows24Bit);
    // Which shared table the grey image is drawn through.
    void SetGrayTable(GrayTable table);
    // Millimetres per image pixel, for the scale bar.
    void SetPixelSizeMm(double millimetres);
    // Side of the square image, 1..576; other values are ignored.
    void SetVSMimageSize(int32_t size);
    void SetDepthIndex(double millimetres);
    void SetNumberOfTotalImage(int32_t total);
    void SetIndexOfImage(int32_t index);
    void SetBorderVisible(bool visible);
    void SetBorderColor(uint32_t colorWord);
    void SetArrowHorizontalVisible(bool visible);
    void SetArrowVerticalVisible(bool visible);
    void SetArrowPlaneVisible(bool visible);

    // Sets the cursor for the mouse at point and returns the hit code
    // (TileHitCode): both centre lines: move in all directions; only the
    // vertical one: horizontal resize; only the horizontal one: vertical
    // resize; neither: the default cursor.
    int32_t UpdateCursor(QPoint point);

    [[nodiscard]] int32_t VSMimageSize() const { return imageSize_; }
    // Where the image's top-left pixel sits in the tile.
    [[nodiscard]] QPoint ImageOrigin() const;
    [[nodiscard]] double PixelSizeMm() const { return pixelSizeMm_; }
    [[nodiscard]] bool BorderVisible() const { return borderVisible_; }
    [[nodiscard]] uint32_t BorderColor() const { return borderColor_; }
    [[nodiscard]] bool ArrowHorizontalVisible() const { return arrowHorizontal_; }
    [[nodiscard]] bool ArrowVerticalVisible() const { return arrowVertical_; }
    [[nodiscard]] bool ArrowPlaneVisible() const { return arrowPlane_; }
    [[nodiscard]] double DepthIndex() const { return depthMm_; }
    [[nodiscard]] int32_t NumberOfTotalImage() const { return totalImages_; }
    [[nodiscard]] int32_t IndexOfImage() const { return imageIndex_; }
    [[nodiscard]] const QImage& Canvas() const { return canvas_; }

    // Where the tile draws its texts and its scale bar, outlines and shadows
    // included, in tile pixels; an empty rectangle for what it does not draw.
    struct OverlayBoxes {
        QRect depthText;
        QRect counterText;
        QRect scaleBar;
        QRect scaleLabel;
    };
    [[nodiscard]] OverlayBoxes Overlays();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Re-creates the canvas, black, when the widget's size changed; true then.
    bool EnsureCanvas();
    void DrawStored();
    // Composes the stored copies into the picture, unless the picture already
    // shows them with the current tables.
    void ComposeStored();
    void InvalidatePicture() { pictureValid_ = false; }
    void DrawTexts(QPainter& painter, const OverlayBoxes& boxes);
    void DrawScaleBar(QPainter& painter, const OverlayBoxes& boxes);
    // The scale bar for the current pixel size and tile, computed again only
    // when one of them changed.
    const std::optional<ScaleBar>& CurrentScaleBar();
    void FrameTile(uint32_t colorWord);
    void ApplyImageSize(int32_t size);
    void UpdateCounterLabel();

    const TilePalettes& palettes_;
    std::vector<uint8_t> gray_;
    std::vector<uint8_t> overlay_;
    std::vector<uint8_t> bgr_;
    std::span<const uint8_t> overlaySource_;
    bool overlayCopied_ = false;
    bool hasSource_ = false;
    bool shows24Bit_ = false;
    GrayTable grayTable_ = GrayTable::Gray;
    QImage composed_;
    bool pictureValid_ = false;
    uint64_t pictureVersion_ = 0;
    QImage canvas_;
    QFont textFont_;
    QFont labelFont_;
    int textHeight_ = 0;
    int labelHeight_ = 0;
    QString depthLabel_;
    QString counterLabel_;
    OutlinedTextSprite depthText_;
    OutlinedTextSprite counterText_;

    // The scale bar of the last redraw, kept while its inputs stay the same.
    struct ScaleBarKey {
        double pixelSizeMm;
        int32_t imageSize;
        int32_t tileWidth;
        int32_t tileHeight;

        friend bool operator==(const ScaleBarKey&, const ScaleBarKey&) = default;
    };
    std::optional<ScaleBarKey> scaleBarKey_;
    std::optional<ScaleBar> scaleBar_;
    QString scaleLabel_;
    OutlinedTextSprite scaleLabelText_;

    int32_t imageSize_ = kMaxImageSize;
    double pixelSizeMm_ = 0.0;
    double depthMm_ = 0.0;
    int32_t totalImages_ = 0;
    int32_t imageIndex_ = 0;
    bool borderVisible_ = false;
    uint32_t borderColor_ = 0x00FFFF;
    bool arrowHorizontal_ = false;
    bool arrowVertical_ = false;
    bool arrowPlane_ = false;
};

}  // namespace quadrel
