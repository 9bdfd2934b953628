// A drag across the ball of the geometry-1 demo volume, in the main window on
// the real virtual-scan library and engine: the oblique tile then shows the
// ball. Skipped while libsweepcast.so is not built (failed under CI=true).
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "tests/viewer/app/LibraryWindowTest.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVSMode.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace quadrel::testing {
namespace {

// The ball's echo is 240 and the tissue's 40.
constexpr int kBallLevel = 200;

bool IsBright(QRgb pixel)
{
    return qRed(pixel) > kBallLevel && qGreen(pixel) > kBallLevel && qBlue(pixel) > kBallLevel;
}

// The central half of the tile's image, away from the scale bar's label.
QRect CentralHalf(const TVSMImage& tile)
{
    const int size = tile.VSMimageSize();
    return QRect(tile.ImageOrigin() + QPoint(size / 4, size / 4), QSize(size / 2, size / 2));
}

int BrightPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += IsBright(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// The box of the bright pixels; empty when there are none.
QRect BrightBox(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsBright(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

class ObliqueDragTest : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        StartWithDemoVolumes("oblique-drag", {{"--fan-qdr"}});
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Load("demo-g1.qdr");
        ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
    }
};

TEST_F(ObliqueDragTest, DragAcrossTheBallShowsItInTheObliqueTile)
{
    TVSMImage& reference = View().Tile(TVsModeObliqueManager::kReferenceTile);
    TVSMImage& oblique = View().Tile(TVsModeObliqueManager::kObliqueTile);
    // No line yet: the oblique tile is black.
    EXPECT_EQ(BrightPixels(oblique.grab().toImage(), CentralHalf(oblique)), 0);

    // The ball as the reference tile shows it.
    const QRect ball = BrightBox(reference.Canvas(), CentralHalf(reference));
    ASSERT_FALSE(ball.isEmpty());
    const int row = ball.center().y();
    QTest::mousePress(&reference, Qt::LeftButton, {}, QPoint(ball.left() - 20, row));
    QTest::mouseMove(&reference, QPoint(ball.center().x(), row));
    QTest::mouseRelease(&reference, Qt::LeftButton, {}, QPoint(ball.right() + 20, row));
    ASSERT_TRUE(View().Oblique().HasLine());
    EXPECT_GT(BrightPixels(oblique.grab().toImage(), CentralHalf(oblique)), 0);

    // A line through the tissue above the ball shows no ball.
    const int above = ball.top() - 15;
    QTest::mousePress(&reference, Qt::LeftButton, {}, QPoint(ball.left(), above));
    QTest::mouseRelease(&reference, Qt::LeftButton, {}, QPoint(ball.right(), above));
    ASSERT_TRUE(View().Oblique().HasLine());
    EXPECT_EQ(BrightPixels(oblique.grab().toImage(), CentralHalf(oblique)), 0);
}

}  // namespace
}  // namespace quadrel::testing
