// The rim detector: its label tables (path compression, unlabelled pixels, list
// heads), and whole runs on generated 256 x 256 masks: of two discs the one on
// the centre, nothing when the centre is background, a noisy disc grown out to
// the ring of its edge image, and a region without a rim refused with a record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/RimDetector.h"

namespace quadrel {
namespace {

constexpr int32_t kSide = RimDetector::kSide;

std::vector<uint8_t> Image(uint8_t value = 0)
{
    return std::vector<uint8_t>(static_cast<size_t>(RimDetector::kPixels), value);
}

double Distance(int32_t x, int32_t y, double cx, double cy)
{
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy);
}

void FillDisc(std::vector<uint8_t>& image, double cx, double cy, double r, uint8_t value = 255)
{
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            if (Distance(x, y, cx, cy) < r) {
                image[static_cast<size_t>(y * kSide + x)] = value;
            }
        }
    }
}

// Every pixel closer than inner to the centre is set, none farther than outer.
void ExpectDisc(const std::vector<uint8_t>& output, double cx, double cy, double inner,
                double outer)
{
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const double d = Distance(x, y, cx, cy);
            const uint8_t value = output[static_cast<size_t>(y * kSide + x)];
            ASSERT_TRUE(value == 0 || value == 255);
            if (d < inner) {
                ASSERT_EQ(value, 255) << x << "," << y;
            }
            if (d > outer) {
                ASSERT_EQ(value, 0) << x << "," << y;
            }
        }
    }
}

TEST(RimDetector, FindRootCompressesThePath)
{
    RimDetector detector;
    std::span<int32_t> parents = detector.Parents();
    // 9 -> 7 -> 5 -> 3 -> 3
    parents[9] = 7;
    parents[7] = 5;
    parents[5] = 3;
    EXPECT_EQ(detector.FindRoot(9), 3);
    EXPECT_EQ(parents[9], 3);
    EXPECT_EQ(parents[7], 3);
    EXPECT_EQ(parents[5], 3);
    EXPECT_EQ(detector.FindRoot(3), 3);
    EXPECT_EQ(detector.FindRoot(-1), RimDetector::kNoLabel);
    EXPECT_EQ(detector.FindRoot(RimDetector::kNoLabel), RimDetector::kNoLabel);
}

TEST(RimDetector, ResolveLabelsLeavesUnlabelledPixels)
{
    RimDetector detector;
    std::span<int32_t> labels = detector.PixelLabels();
    std::span<int32_t> parents = detector.Parents();
    parents[4] = 2;
    labels[0] = 4;
    labels[1] = RimDetector::kNoLabel;  // unlabelled: never looked up past the table
    labels[2] = 2;
    labels[3] = -5;
    labels[4] = 70000;
    detector.ResolveLabels();
    const std::span<const int32_t> resolved = detector.Resolved();
    EXPECT_EQ(resolved[0], 2);
    EXPECT_EQ(resolved[1], RimDetector::kNoLabel);
    EXPECT_EQ(resolved[2], 2);
    EXPECT_EQ(resolved[3], RimDetector::kNoLabel);
    EXPECT_EQ(resolved[4], RimDetector::kNoLabel);
    EXPECT_EQ(resolved[65535], RimDetector::kNoLabel);
}

TEST(RimDetector, AppendToListWalksToTheEnd)
{
    RimDetector detector;
    int32_t head = RimDetector::kEndOfList;
    detector.AppendToList(head, 40);
    EXPECT_EQ(head, 40);
    detector.AppendToList(head, 7);
    detector.AppendToList(head, 300);
    const std::span<int32_t> next = detector.Next();
    EXPECT_EQ(next[40], 7);
    EXPECT_EQ(next[7], 300);
    EXPECT_EQ(next[300], RimDetector::kEndOfList);
    EXPECT_THROW(detector.AppendToList(head, RimDetector::kPixels), qex::qexOutOfRange);
    EXPECT_THROW(detector.AppendToList(head, -2), qex::qexOutOfRange);
}

TEST(RimDetector, KeepsTheRegionHoldingTheCentre)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> discCentres;
        bool centreKept;
    };
    const Case cases[] = {
        {"two discs: the one on the centre", {{128.0, 128.0}, {45.0, 45.0}}, true},
        {"background centre: nothing", {{60.0, 60.0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> mask = Image();
        for (const auto& [x, y] : c.discCentres) {
            FillDisc(mask, x, y, 25.0);
        }
        // No growth: every edge value reaches the level.
        const std::vector<uint8_t> edge = Image(255);
        RimDetector detector;
        detector.Run(mask, edge, mask, 100);
        if (c.centreKept) {
            ExpectDisc(mask, 128.0, 128.0, 24.0, 26.0);
        } else {
            ExpectDisc(mask, 128.0, 128.0, 0.0, 0.0);
        }
    }
}

TEST(RimDetector, GrowsANoisyDiscOutToItsRing)
{
    // Seeds: the disc of radius 30 with one pixel in ten missing, and lone specks outside.
    // Edge image: a ring of 200 from radius 40 to 43, small noise elsewhere. The run drops
    // the specks, fills the holes and grows the disc out to the ring.
    std::mt19937 noise(26);
    std::vector<uint8_t> mask = Image();
    std::vector<uint8_t> edge = Image();
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const size_t at = static_cast<size_t>(y * kSide + x);
            const double d = Distance(x, y, 128.0, 128.0);
            const uint32_t draw = noise();
            if (d < 30.0 && draw % 10 != 0) {
                mask[at] = 255;
            }
            if (d > 50.0 && draw % 300 == 1) {
                mask[at] = 255;
            }
            edge[at] = d >= 40.0 && d < 43.0 ? 200 : static_cast<uint8_t>((draw >> 8) % 20);
        }
    }
    RimDetector detector;
    std::vector<uint8_t> output = Image(77);
    detector.Run(mask, edge, output, 100);
    ExpectDisc(output, 128.0, 128.0, 39.0, 41.0);
}

TEST(RimDetector, ARegionWithoutRimIsRefusedWithARecord)
{
    RimDetector detector;
    std::vector<uint8_t> mask = Image();
    const std::vector<uint8_t> edge = Image();
    try {
        detector.Run(mask, edge, mask, 10);
        ADD_FAILURE() << "no failure";
    } catch (const qex::qexException& failure) {
        EXPECT_EQ(failure.Message().rfind("Filename=engine/measure/RimDetector.cpp, Line Number=",
                                          0),
                  0u)
            << failure.Message();
    }
    std::vector<uint8_t> shortMask(100, 255);
    EXPECT_THROW(detector.Run(shortMask, edge, mask, 10), qex::qexInvalidArgument);
}

}  // namespace
}  // namespace quadrel
