#pragma once
// The line or contour of the oblique view, drawn as a thin overlay over the
// reference image of a tile. It covers its tile, lets every mouse event
// through to it, and places its points (image pixels, x right and y down
// from the image's top-left corner) at the tile's image origin.

#include <QWidget>
#include <vector>

#include "viewer/binding/PixelPoint.h"

namespace quadrel {

class TVSMImage;

class ObliqueLineOverlay final : public QWidget {
    Q_OBJECT

public:
    // A child of the tile, which owns it.
    explicit ObliqueLineOverlay(TVSMImage& tile);

    // Two points draw a line, more a polyline; fewer than two nothing.
    void SetPoints(std::vector<PixelPoint> points);
    [[nodiscard]] const std::vector<PixelPoint>& Points() const { return points_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TVSMImage& tile_;
    std::vector<PixelPoint> points_;
};

}  // namespace quadrel
