/*
 * Keeps a transparent child widget stretched over a tile and paints a polyline on it. An event
 * filter on the tile keeps the sizes equal, so tile coordinates are also overlay coordinates.
 */
#include "viewer/view/ObliqueLineOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>

#include "viewer/view/TVSMImage.h"

namespace quadrel {
namespace {

const QColor kLineColor(0, 255, 0);

}  // namespace

ObliqueLineOverlay::ObliqueLineOverlay(TVSMImage& tile) : QWidget(&tile), tile_(tile)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(tile.rect());
    // Qt does not resize a child along with its parent, so the overlay watches the tile's events
    // to follow its size.
    tile.installEventFilter(this);
}

void ObliqueLineOverlay::SetPoints(std::vector<PixelPoint> points)
{
    points_ = std::move(points);
    update();
}

bool ObliqueLineOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &tile_ && event->type() == QEvent::Resize) {
        setGeometry(tile_.rect());
    }
    // The base class returns false, so the tile still receives its own resize event.
    return QWidget::eventFilter(watched, event);
}

void ObliqueLineOverlay::paintEvent(QPaintEvent*)
{
    if (points_.size() < 2) {
        return;
    }
    // The origin is asked for at each paint, not stored with the points, so the line uses the
    // tile's current image position.
    const QPoint origin = tile_.ImageOrigin();
    QPolygon line;
    for (const PixelPoint& point : points_) {
        line << origin + QPoint(point.x, point.y);
    }
    QPainter painter(this);
    painter.setPen(QPen(kLineColor, 1));
    painter.drawPolyline(line);
}

}  // namespace quadrel
