// The tables the scalar references build for themselves, against values worked
// out by hand from the renderers' rules: the five contrast curves, the grey and
// colour opacity ramps, the depth ramp, the line and frame lookups of a fan and
// the preview fill. The production builders have tests of their own; these keep
// the references' copies honest, so that a reference and production can never
// agree on a wrong table.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tests/reference/ReferenceTables.h"

namespace quadrel::reference {
namespace {

TEST(ReferenceTables, ContrastCurvesHoldTheirSampleValues)
{
    struct Case {
        double g, a, b;
        size_t kneeX;
        uint8_t kneeY;
        std::array<uint8_t, 5> samples;  // at 32, 64, 128, 192, 224
    };
    const Case cases[] = {
        {1.2, 30, 30, 77, 77, {12, 51, 170, 236, 250}},
        {1.4, 40, 40, 102, 102, {7, 34, 157, 236, 251}},
        {-0.96, 49, 35, 125, 90, {26, 49, 92, 141, 176}},
        {1.0, 35, 45, 90, 115, {29, 73, 172, 234, 249}},
        {1.8, 0, 0, 2, 2, {77, 140, 218, 249, 253}},
    };
    constexpr std::array<size_t, 5> kAt{32, 64, 128, 192, 224};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.g << ", " << c.a << ", " << c.b);
        const ByteCurve curve = GammaCurve(c.g, c.a, c.b);
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[1], 1);
        EXPECT_EQ(curve[c.kneeX], c.kneeY);
        EXPECT_EQ(curve[254], 254);
        EXPECT_EQ(curve[255], 255);
        for (size_t i = 0; i < kAt.size(); ++i) {
            EXPECT_EQ(curve[kAt[i]], c.samples[i]) << "entry " << kAt[i];
        }
    }
    // A knee of 100 percent lies at 254.5 and is held at 253.
    EXPECT_EQ(GammaCurve(1.0, 100, 100)[253], 253);
}

TEST(ReferenceTables, GreyRampClimbsFromTheWindowAndEndsFlat)
{
    const OpacityRamp full = GrayRamp(0, 255, 1.0);
    EXPECT_EQ(full[0], 4);
    EXPECT_EQ(full[1], 8);
    EXPECT_EQ(full[127], 514);
    EXPECT_EQ(full[253], 1020);
    EXPECT_EQ(full[254], 1024);
    EXPECT_EQ(full[255], 1024);

    struct Case {
        int32_t low, high;
        double factor;
        int32_t firstNonZero;
        int32_t firstValue;
        int32_t tail;
    };
    const Case cases[] = {
        {100, 100, 2.5, 100, 4, 102},  // one ramp entry, then the tail floor
        {200, 150, 1.0, 200, 102, 102},  // an empty ramp: the floor from low on
        {-5, 10, 1.0, 0, 4, 102},  // the ramp starts at entry 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        const OpacityRamp ramp = GrayRamp(c.low, c.high, c.factor);
        for (int32_t k = 0; k < c.firstNonZero; ++k) {
            EXPECT_EQ(ramp[static_cast<size_t>(k)], 0) << k;
        }
        EXPECT_EQ(ramp[static_cast<size_t>(c.firstNonZero)], c.firstValue);
        EXPECT_EQ(ramp[255], c.tail);
    }
}

TEST(ReferenceTables, ColourRampsRoundEachStepAndFillTheRestWith102)
{
    // Start 20 with the range end below it: two computed entries, then 102.
    const OpacityRamp plain = ColorRamp(20, 2.5, 0);
    EXPECT_EQ(plain[19], 0);
    EXPECT_EQ(plain[20], 4);
    EXPECT_EQ(plain[21], 14);
    EXPECT_EQ(plain[22], 102);
    EXPECT_EQ(plain[255], 102);

    // The signed ramp mirrors about the middle: 127 - j and 128 + j alike.
    const OpacityRamp mirrored = SignedColorRamp(10, 1.5, 200);
    for (size_t j = 0; j < 128; ++j) {
        EXPECT_EQ(mirrored[128 + j], mirrored[127 - j]) << j;
    }
    EXPECT_EQ(mirrored[128 + 4], 0);  // below h0 = 5
    EXPECT_EQ(mirrored[128 + 5], 8);  // round(1024 / 127)
    // No ramp step (start 1, end 2): the fill is 102 from h1 on.
    const OpacityRamp empty = SignedColorRamp(1, 1.0, 2);
    EXPECT_EQ(empty[128], 0);
    EXPECT_EQ(empty[129], 102);
    EXPECT_EQ(empty[126], 102);
}

TEST(ReferenceTables, DepthRampRunsFromFullToItsFloor)
{
    for (const bool half : {false, true}) {
        const std::vector<int32_t> ramp = DepthAttenuation(37, half);
        ASSERT_EQ(ramp.size(), 37u);
        EXPECT_EQ(ramp.front(), half ? 128 : 255);
        EXPECT_EQ(ramp.back(), half ? 29 : 58);
        EXPECT_EQ(DepthAttenuation(1, half), std::vector<int32_t>{half ? 128 : 255});
    }
    EXPECT_TRUE(DepthAttenuation(0, false).empty());
}

TEST(ReferenceTables, LookupsNameTheLineOrFrameOfADirection)
{
    // 31 lines 0.02 apart about pi/2; 21 frames 0.02 apart about 0.
    std::vector<double> lines(31);
    std::vector<double> frames(21);
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = std::numbers::pi / 2.0 + (static_cast<double>(i) - 15.0) * 0.02;
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i] = (static_cast<double>(i) - 10.0) * 0.02;
    }
    const std::vector<uint16_t> lineLookup = LineLookupBySlope(lines);
    const std::vector<uint16_t> frameLookup = FrameLookupBySlope(frames);
    ASSERT_EQ(lineLookup.size(), 65536u);
    // Slope 0: the middle line (16th) and the middle frame (11th).
    EXPECT_EQ(lineLookup[0], 16 * 16);
    EXPECT_EQ(frameLookup[0], 11 * 16);
    // Slope 1 (45 degrees) lies outside both fans.
    EXPECT_EQ(lineLookup[1024], 32 * 16);
    EXPECT_EQ(frameLookup[1024], 22 * 16);

    // 32 lateral positions -15.5 .. 15.5, a volume 64 wide: entry k at about
    // k / 32 from the smaller end; past the last line is outside.
    std::vector<double> positions(32);
    for (size_t i = 0; i < positions.size(); ++i) {
        positions[i] = static_cast<double>(i) - 15.5;
    }
    for (const bool descending : {false, true}) {
        std::vector<double> table = positions;
        if (descending) {
            table.assign(positions.rbegin(), positions.rend());
        }
        const std::vector<uint16_t> lateral = LineLookupByPosition(table, 64);
        // A descending table still names the stored line.
        const auto line = [descending](int32_t fromFirst) {
            return static_cast<uint16_t>((descending ? 32 - fromFirst : fromFirst + 1) * 16);
        };
        EXPECT_EQ(lateral[0], line(0)) << descending;
        EXPECT_EQ(lateral[32], line(1)) << descending;
        EXPECT_EQ(lateral[33 * 32], 33 * 16) << descending;
    }
}

TEST(ReferenceTables, PreviewFillAveragesSkippedPixelsAndEmptiesTheEdges)
{
    // Rendered pixels on even rows and columns of a 5 x 5 image; 9 marks a
    // skipped one.
    std::vector<uint8_t> image{
        10, 9, 30, 9, 50,  //
        9,  9, 9,  9, 9,   //
        30, 9, 50, 9, 70,  //
        9,  9, 9,  9, 9,   //
        90, 9, 90, 9, 90,
    };
    FillFromTop(image.data(), 5, 5, 128);
    const std::vector<uint8_t> expected{
        10, 20, 30, 40, 128,  //
        20, 30, 40, 50, 128,  //
        30, 40, 50, 60, 128,  //
        60, 65, 70, 75, 128,  //
        128, 128, 128, 128, 128,
    };
    EXPECT_EQ(image, expected);
}

}  // namespace
}  // namespace quadrel::reference
