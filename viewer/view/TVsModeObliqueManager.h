#pragma once
// The oblique mode of the view control. Tile 0 shows the section of the
// reference plane at the current slice; the user draws a line or a free
// contour on it with the left button. Tile 1 shows the volume cut along that
// line, with the colour channel drawn over it for colour volumes, once the
// line is finished.
//
// Entering sets the layout to 2 x 1 (whose display size makes the library's
// cut images), the scan mode to oblique and starts the library's line editor
// in line style with no line; leaving clears the library's line. The manager
// is offered only for volumes the engine can cut: grid flag 1.0 with
// geometry 0, 1 or 4.

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "viewer/binding/ObliqueEndPoints.h"
#include "viewer/binding/PixelPoint.h"
#include "viewer/view/ViewModeManager.h"

class QMouseEvent;

namespace quadrel {

class ObliqueLineOverlay;
class TVSMImage;
class TVSMode;

class TVsModeObliqueManager final : public QObject, public ViewModeManager {
    Q_OBJECT

public:
    enum class LineStyle { Line = 0, Contour = 1 };
    enum class Shift { Vertical = 0, Horizontal = 1 };
    static constexpr int32_t kReferenceTile = 0;
    static constexpr int32_t kObliqueTile = 1;
    static constexpr int32_t kColumns = 2;
    static constexpr int32_t kRows = 1;

    // The view owns the manager and outlives it.
    explicit TVsModeObliqueManager(TVSMode& view);
    ~TVsModeObliqueManager() override;
    TVsModeObliqueManager(const TVsModeObliqueManager&) = delete;
    TVsModeObliqueManager& operator=(const TVsModeObliqueManager&) = delete;

    void Leave() override;
    void Enter() override;
    // Tile 0 first: it copies the section before the oblique images reuse
    // its buffers. Tile 1 is cleared while there is no line or when the
    // library refuses the cut.
    void Render() override;
    [[nodiscard]] bool IsAvailable() const override;

    // The style of the next line drawn.
    void SetStyle(LineStyle style);
    // Moves the finished line by step pixels (line style only), then renders.
    void ShiftLine(Shift direction, int32_t step);
    // Turns the finished line about its centre to degrees from the line as
    // drawn or last shifted (line style only), then renders.
    void RotateLine(int32_t degrees);
    // Sets a line from first to second (image pixels) as if drawn, then
    // renders. False when the library refuses it.
    bool SetLine(PixelPoint first, PixelPoint second);

    [[nodiscard]] LineStyle Style() const { return style_; }
    [[nodiscard]] bool HasLine() const { return hasLine_; }
    [[nodiscard]] int32_t Rotation() const { return rotation_; }
    [[nodiscard]] const ObliqueLineOverlay& Overlay() const { return *overlay_; }

    // Called when a new line replaces the old one (the rotation is back to 0)
    // and after a shift.
    std::function<void()> OnLineChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The mouse position in image pixels of the reference tile.
    [[nodiscard]] PixelPoint ImagePoint(const QMouseEvent& event) const;
    [[nodiscard]] bool InsideImage(PixelPoint point) const;
    [[nodiscard]] PixelPoint ClampedToImage(PixelPoint point) const;
    void Press(const QMouseEvent& event);
    void Move(const QMouseEvent& event);
    void Release(const QMouseEvent& event);
    void ShowEndPoints(const ObliqueEndPoints& ends);
    void RenderReferenceTile();
    void RenderObliqueTile();
    void ClearLine();
    void NotifyLineChanged();

    TVSMode& view_;
    TVSMImage& referenceTile_;
    ObliqueLineOverlay* overlay_;
    bool active_ = false;
    bool dragging_ = false;
    bool hasLine_ = false;
    LineStyle style_ = LineStyle::Line;
    int32_t rotation_ = 0;
    std::vector<PixelPoint> drawn_;
};

}  // namespace quadrel
