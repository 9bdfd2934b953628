// The oblique road through libsweepcast.so with the real engine: a line
// drawn across the ball of a geometry-1 phantom on the section image gives
// an oblique image whose rows under the ball hold the ball, and a Cartesian
// volume has no oblique section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sweepcast/msg2d.h"
#include "tests/virtualscan/integration/EngineSession.h"
#include "tests/virtualscan/integration/FanPhantom.h"
#include "tests/virtualscan/integration/PhantomVolume.h"

namespace sweepcast::test {
namespace {

constexpr int32_t kSide = 384;
constexpr size_t kBufferBytes = static_cast<size_t>(kLargestImageSide) * kLargestImageSide;
// A pixel at or above this level shows the ball (the ball's voxels are 200,
// everything else 0; the edges blend).
constexpr uint8_t kObjectLevel = 100;

// A bottom-up image read as displayed: row y from the top.
uint8_t Displayed(const std::vector<uint8_t>& image, int32_t x, int32_t y)
{
    return image[static_cast<size_t>(kSide - 1 - y) * kSide + static_cast<size_t>(x)];
}

struct Box {
    int32_t Left = kSide;
    int32_t Top = kSide;
    int32_t Right = -1;
    int32_t Bottom = -1;
    [[nodiscard]] bool Empty() const { return Right < Left; }
};

class ObliqueEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FanPath() = PhantomFilePath("oblique-phantom", "-g1.qdr");
        CartesianPath() = PhantomFilePath("oblique-phantom", "-cartesian.qdr");
        ASSERT_EQ(FanPhantom{}.Write(FanPath()), 1u);
        ASSERT_EQ(PhantomVolume::Write(CartesianPath()), 1u);
    }

    static void TearDownTestSuite()
    {
        std::remove(FanPath().c_str());
        std::remove(CartesianPath().c_str());
    }

    static std::string& FanPath()
    {
        static std::string path;
        return path;
    }
    static std::string& CartesianPath()
    {
        static std::string path;
        return path;
    }

    void TearDown() override { Send(ICM_RELEASE_VIRTUALSCAN); }

    // Load, view set-up at 384 x 384 and the section of slice 0 on plane A;
    // the section image (bottom-up).
    static std::vector<uint8_t> LoadAndShowSection(const std::string& path)
    {
        Load(path);
        PrepareView(kSide, kSide);
        std::vector<uint8_t> section = Slice(0, kSide, kSide);
        EXPECT_EQ(Send(ICM_OBLIQUE_INIT).Result, 1);
        return section;
    }

    // The displayed pixels of the ball.
    static Box BallOf(const std::vector<uint8_t>& section)
    {
        Box box;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                if (Displayed(section, x, y) >= kObjectLevel) {
                    box.Left = std::min(box.Left, x);
                    box.Right = std::max(box.Right, x);
                    box.Top = std::min(box.Top, y);
                    box.Bottom = std::max(box.Bottom, y);
                }
            }
        }
        return box;
    }

    // A horizontal line on displayed row y from x0 to x1, its oblique section
    // and the first image; the marker range in displayed rows.
    struct Oblique {
        int32_t Execute = 0;
        std::vector<uint8_t> Image;
        int32_t FirstRow = 0;
        int32_t LastRow = 0;
    };
    static Oblique CutAlong(int32_t x0, int32_t x1, int32_t y)
    {
        Oblique cut;
        EXPECT_EQ(Send(ICM_OBLIQUE_MOUSE_DOWN, ICC_OBLIQUE_STYLE_1, x0, y).Result, 1);
        EXPECT_EQ(Send(ICM_OBLIQUE_MOUSE_UP, 0, x1, y).Result, 1);
        cut.Execute = Send(ICM_OBLIQUE_EXECUTE, ICC_OBLIQUE_EXECUTE_1).Result;
        if (cut.Execute != 1) {
            return cut;
        }
        cut.Image.assign(kBufferBytes, 0xEE);
        EXPECT_EQ(Send(ICM_GET_OBLIQUE_IMAGE, ICC_OBLIQUE_IMAGE_1, 0, 0, nullptr, cut.Image.data()).Result, 1);
        const Reply marker = Send(ICM_GET_OBLIQUE_MARKER_POS);
        EXPECT_EQ(marker.Result, 1);
        cut.FirstRow = marker.Words.Param0;
        cut.LastRow = marker.Words.Param1;
        cut.Image.resize(static_cast<size_t>(kSide) * kSide);
        return cut;
    }

    static uint8_t RowMaximum(const std::vector<uint8_t>& image, int32_t displayedRow)
    {
        uint8_t most = 0;
        for (int32_t x = 0; x < kSide; ++x) {
            most = std::max(most, Displayed(image, x, displayedRow));
        }
        return most;
    }
};

TEST_F(ObliqueEngineTest, ALineAcrossTheBallShowsItInTheRowsUnderTheBall)
{
    const std::vector<uint8_t> section = LoadAndShowSection(FanPath());
    ASSERT_FALSE(HasFailure());
    const Box ball = BallOf(section);
    ASSERT_FALSE(ball.Empty()) << "no ball in the section";
    const int32_t y = (ball.Top + ball.Bottom) / 2;
    const int32_t x0 = std::max(0, ball.Left - 20);
    const int32_t x1 = std::min(kSide - 1, ball.Right + 20);

    const Oblique cut = CutAlong(x0, x1, y);
    ASSERT_EQ(cut.Execute, 1);
    // One row per point of the line, from the top.
    ASSERT_EQ(cut.LastRow - cut.FirstRow, x1 - x0);
    for (int32_t row = 0; row < kSide; ++row) {
        const uint8_t most = RowMaximum(cut.Image, row);
        if (row < cut.FirstRow || row > cut.LastRow) {
            EXPECT_EQ(most, 0) << "displayed row " << row << " outside the marker range";
            continue;
        }
        const int32_t x = x0 + (row - cut.FirstRow);
        // Points well inside or well outside the ball's section.
        const int32_t margin = (ball.Right - ball.Left) / 4;
        if (x >= ball.Left + margin && x <= ball.Right - margin &&
            Displayed(section, x, y) >= kObjectLevel) {
            EXPECT_GE(most, kObjectLevel) << "row " << row << " under the ball at x " << x;
        } else if (x < ball.Left - 5 || x > ball.Right + 5) {
            EXPECT_LT(most, kObjectLevel) << "row " << row << " beside the ball at x " << x;
        }
    }
}

TEST_F(ObliqueEngineTest, ALineThroughEmptyFanShowsNoObject)
{
    const std::vector<uint8_t> section = LoadAndShowSection(FanPath());
    ASSERT_FALSE(HasFailure());
    const Box ball = BallOf(section);
    ASSERT_FALSE(ball.Empty());
    // A short line below the ball's depth profile reach: well clear of it.
    const int32_t y = ball.Bottom + 30 < kSide ? ball.Bottom + 30 : ball.Top - 30;
    ASSERT_GE(y, 0);
    const Oblique cut = CutAlong(ball.Left, ball.Right, y);
    ASSERT_EQ(cut.Execute, 1);
    EXPECT_LT(*std::max_element(cut.Image.begin(), cut.Image.end()), kObjectLevel);
}

TEST_F(ObliqueEngineTest, ACartesianVolumeHasNoObliqueSection)
{
    for (const bool flips : {false, true}) {
        SCOPED_TRACE(flips);
        LoadAndShowSection(CartesianPath());
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_FLIPIMAGE_LR, flips ? 1 : 0).Result, 1);
        ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_FLIPIMAGE_TB, flips ? 1 : 0).Result, 1);
        EXPECT_EQ(CutAlong(10, 200, 100).Execute, 1114);
        Send(ICM_RELEASE_VIRTUALSCAN);
    }
}

// A contour of 1,200 points saved with the volume comes back whole when the
// caller names no capacity (0), and cut to the capacity it names (1 and
// 1,000), each point as it was saved.
TEST_F(ObliqueEngineTest, StoredContourComesBackUpToTheCapacityOrWholeWithoutOne)
{
    Load(FanPath());
    constexpr int32_t kStored = 1200;
    std::vector<ObliqueContourPoint> stored(kStored);
    for (int32_t index = 0; index < kStored; ++index) {
        stored[static_cast<size_t>(index)] = {index * 0.5, 300.0 - index * 0.25};
    }
    ASSERT_EQ(Send(ICM_SET_OBLIQUE_CONTOUR_4SAVE, 0, kStored, 0, stored.data()).Result, 1);
    const Reply count = Send(ICM_GET_OBLIQUE_CONTOUR_4LOAD, ICC_GET_OBLIQUE_CONTOUR_NUMBER);
    ASSERT_EQ(count.Result, 1);
    EXPECT_EQ(count.Words.Param0, kStored);

    const struct {
        int32_t capacity;
        int32_t copied;
    } cases[] = {{0, kStored}, {1, 1}, {1000, 1000}, {-5, kStored}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.capacity);
        // One point more than is copied, to show nothing is written past it.
        std::vector<ObliqueContourPoint> received(static_cast<size_t>(each.copied) + 1,
                                                  ObliqueContourPoint{-1.0, -1.0});
        const Reply data = Send(ICM_GET_OBLIQUE_CONTOUR_4LOAD, ICC_GET_OBLIQUE_CONTOUR_DATA,
                                each.capacity, 0, nullptr, received.data());
        ASSERT_EQ(data.Result, 1);
        EXPECT_EQ(data.Words.Param0, each.copied);
        for (int32_t index = 0; index < each.copied; ++index) {
            const ObliqueContourPoint& point = received[static_cast<size_t>(index)];
            ASSERT_EQ(point.x, index * 0.5) << index;
            ASSERT_EQ(point.y, 300.0 - index * 0.25) << index;
        }
        EXPECT_EQ(received.back().x, -1.0);
    }
}

}  // namespace
}  // namespace sweepcast::test
