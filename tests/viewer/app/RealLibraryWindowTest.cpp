// The main window on the real virtual-scan library and engine, in this
// process: the load table (each refusal's message and icon, and the volume
// on screen after it) and Reset of the post-processing with the speckle
// filter on. Skipped while libsweepcast.so is not built (failed under
// CI=true).
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/app/BadVolumeFiles.h"
#include "tests/viewer/app/LibraryWindowTest.h"
#include "tests/viewer/app/RecordingDialogs.h"
#include "viewer/app/TDlgVsView.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVSMode.h"

namespace quadrel::testing {
namespace {

// Pixels of the central half of the tile's image that are not black.
int LitPixels(const TVSMImage& tile)
{
    const QImage& canvas = tile.Canvas();
    const int size = tile.VSMimageSize();
    const QPoint origin = tile.ImageOrigin();
    int count = 0;
    for (int y = origin.y() + size / 4; y < origin.y() + 3 * size / 4; ++y) {
        for (int x = origin.x() + size / 4; x < origin.x() + 3 * size / 4; ++x) {
            count += qGray(canvas.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

class RealLibraryWindowTest : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        auto chooser = std::make_unique<ScriptedChooser>();
        auto notifier = std::make_unique<RecordingNotifier>();
        chooser_ = chooser.get();
        notifier_ = notifier.get();
        StartWithDemoVolumes("real-window", {{}}, std::move(chooser), std::move(notifier));
    }

    // The load button with the chooser answering path.
    void Choose(const std::string& path)
    {
        chooser_->volume = path;
        notifier_->shown.clear();
        QTest::mouseClick(&window_->LoadButton(), Qt::LeftButton);
    }

    TVSMImage& CurrentTile()
    {
        return window_->View().Tile(window_->View().Paging().Position());
    }

    ScriptedChooser* chooser_ = nullptr;
    RecordingNotifier* notifier_ = nullptr;
};

TEST_F(RealLibraryWindowTest, EachRefusalNamesTheFileAndKeepsTheVolumeWhereItCan)
{
    const std::string demo = folder_ + "/demo.qdr";
    for (const BadVolumeFile& file :
         WriteBadVolumeFiles(folder_, demo, folder_ + "/demo-fan.vol")) {
        SCOPED_TRACE(file.name);
        Choose(demo);
        ASSERT_TRUE(notifier_->shown.empty());
        ASSERT_GT(LitPixels(window_->View().Tile(0)), 0);

        Choose(file.path);
        EXPECT_EQ(notifier_->shown, (std::vector<Notice>{{MessageWhileShown(file)}}));
        const bool kept = !file.dropsShownVolume;
        EXPECT_EQ(window_->View().HasVolume(), kept);
        EXPECT_EQ(LitPixels(window_->View().Tile(0)) > 0, kept);
        // A kept volume is still the library's: the next page renders it.
        window_->View().NextPage();
        EXPECT_EQ(LitPixels(window_->View().Tile(0)) > 0, kept);
    }
}

TEST_F(RealLibraryWindowTest, RefusalsWithoutAShownVolumeLeaveTheViewEmpty)
{
    for (const BadVolumeFile& file :
         WriteBadVolumeFiles(folder_, folder_ + "/demo.qdr", folder_ + "/demo-fan.vol")) {
        SCOPED_TRACE(file.name);
        Choose(file.path);
        EXPECT_EQ(notifier_->shown, (std::vector<Notice>{{file.message}}));
        EXPECT_FALSE(window_->View().HasVolume());
        EXPECT_EQ(LitPixels(window_->View().Tile(0)), 0);
    }
}

TEST_F(RealLibraryWindowTest, ResetTurnsTheSpeckleFilterOffInTheLibrary)
{
    Choose(folder_ + "/demo.qdr");
    ASSERT_TRUE(window_->View().HasVolume());
    const int32_t current = window_->View().Paging().Current();
    const QImage plain = CurrentTile().Canvas().copy();

    window_->View().PostProcess().SetSpeckle(true);
    ASSERT_NE(CurrentTile().Canvas(), plain) << "the filter changes the current slice";

    QPushButton* reset = nullptr;
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Reset")) {
            reset = button;
        }
    }
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    window_->View().NextPage();
    window_->View().PreviousPage();
    ASSERT_EQ(window_->View().Paging().Current(), current);
    EXPECT_EQ(CurrentTile().Canvas(), plain) << "the library still filters";
}

}  // namespace
}  // namespace quadrel::testing
