// The view control in the main window on the real virtual-scan library and
// engine, with the demo volumes: depth texts in millimetres, whole tiles in
// every layout, the oblique view's own pixel size and rotations that keep
// agreeing with the sliders across a visit to the oblique view. Skipped while
// libsweepcast.so is not built (failed under CI=true).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "tests/viewer/app/LibraryWindowTest.h"
#include "tests/viewer/support/WholeTiles.h"
#include "viewer/app/TDlgVsView.h"
#include "viewer/numbers/FormatFloat.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVSMode.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace quadrel::testing {
namespace {

// The mean absolute difference of two pictures of one size, per channel.
double MeanDifference(const QImage& first, const QImage& second)
{
    double sum = 0.0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    }
    return sum / (3.0 * first.width() * first.height());
}

// The image square of a tile, without the texts and the scale bar.
QImage ImageOf(const TVSMImage& tile)
{
    const int size = tile.VSMimageSize();
    return tile.Canvas().copy(tile.ImageOrigin().x(), tile.ImageOrigin().y(), size * 3 / 4,
                              size * 3 / 4);
}

class PageOnTheLibraryTest : public LibraryWindowTest {
protected:
    void SetUp() override { StartWithDemoVolumes("page-library", {{}, {"--fan-qdr"}}); }

    // The reference size as the library gives it, in millimetres.
    double LibrarySliceMm()
    {
        double micrometres = 0.0;
        View().Binding().SendGetRefSizeMM(micrometres);
        return micrometres / 1000.0;
    }

    // The library's millimetres per pixel of the view it rendered last.
    double LibraryPixelMm() { return View().Binding().SendGetMMPerPixel() / 1000.0; }
};

// Every tile of every layout gives its slice's depth in millimetres, slice
// number x the millimetres per slice the library reports, and lies whole in
// the view. The demo cube's middle slice lies 48 mm deep.
TEST_F(PageOnTheLibraryTest, DepthsInMillimetresOnWholeTilesInEveryLayout)
{
    Load("demo.qdr");
    const double sliceMm = LibrarySliceMm();
    EXPECT_DOUBLE_EQ(View().ReferenceMm(), sliceMm);
    const struct {
        int32_t columns;
        int32_t rows;
    } layouts[] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {6, 4}};
    bool middleShown = false;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.columns) + " x " + std::to_string(layout.rows));
        View().SetLayout(layout.columns, layout.rows);
        TImageIndexManager& paging = View().Paging();
        for (int32_t index = 0; index < paging.PageSize(); ++index) {
            const TVSMImage& tile = View().Tile(index);
            const int32_t number = tile.IndexOfImage();
            EXPECT_EQ(tile.NumberOfTotalImage(), paging.Count());
            EXPECT_GE(number, 1);
            EXPECT_LE(number, paging.Count());
            EXPECT_DOUBLE_EQ(tile.DepthIndex(), number * sliceMm) << "tile " << index;
            if (number == (paging.Count() + 1) / 2) {
                middleShown = true;
                EXPECT_EQ(FormatFloat("#0.0", tile.DepthIndex()), "48.0");
            }
        }
        ExpectWholeTiles(View());
    }
    EXPECT_TRUE(middleShown);
}

// The oblique tiles' scale bars measure the oblique images: the library's
// pixel size in the oblique view, before and after a zoom.
TEST_F(PageOnTheLibraryTest, ObliqueScaleBarsFollowTheObliqueImages)
{
    Load("demo-g1.qdr");
    View().SetLayout(3, 2);
    const double pageMm = View().Tile(0).PixelSizeMm();
    ASSERT_DOUBLE_EQ(pageMm, LibraryPixelMm());
    ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
    ASSERT_TRUE(View().Oblique().SetLine({40, 192}, {340, 192}));
    const TVSMImage& oblique = View().Tile(TVsModeObliqueManager::kObliqueTile);
    const double obliqueMm = oblique.PixelSizeMm();
    EXPECT_DOUBLE_EQ(obliqueMm, LibraryPixelMm());
    // 384-pixel images over the extent the 256-pixel page images cover.
    EXPECT_NEAR(obliqueMm, pageMm * 256.0 / 384.0, 1e-9);

    View().SetZoom(200);
    EXPECT_DOUBLE_EQ(oblique.PixelSizeMm(), LibraryPixelMm());
    EXPECT_NEAR(oblique.PixelSizeMm(), obliqueMm / 2.0, 1e-9);
}

// The reference tile's scale bar is right on the first picture of the
// oblique view, whatever zoom the page had: an image step draws the same
// reference image again and its bar keeps its length.
TEST_F(PageOnTheLibraryTest, ObliqueEntryDrawsTheReferenceBarAtTheZoomOfThePage)
{
    for (const int32_t zoom : {125, 300}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom) + " %");
        View().SetViewMode(ViewMode::MultiSlice);
        Load("demo-g1.qdr");
        View().SetZoom(zoom);
        ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
        TVSMImage& reference = View().Tile(TVsModeObliqueManager::kReferenceTile);
        const double entryMm = reference.PixelSizeMm();
        const int entryBar = reference.Overlays().scaleBar.width();
        EXPECT_DOUBLE_EQ(entryMm, LibraryPixelMm());

        View().NextImage();
        EXPECT_DOUBLE_EQ(reference.PixelSizeMm(), entryMm);
        EXPECT_EQ(reference.Overlays().scaleBar.width(), entryBar);
    }
}

// A rotation made in the oblique view shows on the page as the sliders say,
// and a later slider move turns the page by its difference only.
TEST_F(PageOnTheLibraryTest, RotationsAgreeWithTheSlidersAfterTheObliqueView)
{
    // Each path starts from a load in the 2 x 1 layout: a load in another
    // layout followed by a layout change pans the page a little.
    Load("demo-g1.qdr");
    View().SetLayout(2, 1);
    const auto reload = [this] { Load("demo-g1.qdr"); };
    reload();
    View().SetRotation(0, 30);
    const QImage directThirty = ImageOf(View().Tile(0));
    View().SetRotation(0, 50);
    const QImage directFifty = ImageOf(View().Tile(0));
    ASSERT_GT(MeanDifference(directThirty, directFifty), 2.0) << "the turn shows nothing";

    // The first turn made in the oblique view.
    reload();
    ASSERT_TRUE(View().SetViewMode(ViewMode::Oblique));
    View().SetRotation(0, 30);
    ASSERT_TRUE(View().SetViewMode(ViewMode::MultiSlice));
    window_->ShowViewState();
    EXPECT_EQ(View().Rotation(0), 30);
    EXPECT_LT(MeanDifference(ImageOf(View().Tile(0)), directThirty), 0.05);
    View().SetRotation(0, 50);
    EXPECT_LT(MeanDifference(ImageOf(View().Tile(0)), directFifty), 0.05);

    // A plane chosen and chosen back keeps the turn too.
    View().SetReferencePlane(1);
    View().SetReferencePlane(0);
    View().SetRotation(0, 30);
    EXPECT_LT(MeanDifference(ImageOf(View().Tile(0)), directThirty), 0.05);
}

}  // namespace
}  // namespace quadrel::testing
