// The contrast curve against its steps, computed independently here, and
// against the sample values of the five triples the render loops use.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/render/GammaLut.h"

namespace quadrel {
namespace {

using Curve = std::array<uint8_t, 256>;

Curve Build(double g, double px, double py)
{
    Curve curve{};
    GammaLut(g, px, py, curve.data());
    return curve;
}

// The steps of the curve, one by one.
Curve Expected(double g, double px, double py)
{
    const double e = g >= 0.0 ? g + 1.0 : 1.0 / (1.0 - g);
    auto knee = [](double p) {
        const int k = static_cast<int>(std::trunc(p * 253.0 * 0.01 + 1.5));
        return k < 2 ? 2 : (k >= 253 ? 253 : k);
    };
    const int a = knee(px);
    const int b = knee(py);
    const double e1 = e * ((a - 1) * (254 - b)) / ((b - 1) * (254 - a));
    Curve out{};
    out[0] = 0;
    for (int i = 1; i <= a; ++i) {
        out[i] = static_cast<uint8_t>(
            std::trunc(std::pow(static_cast<double>(i - 1) / (a - 1), e1) * (b - 1) + 1.5));
    }
    for (int j = a + 1; j <= 254; ++j) {
        out[j] = static_cast<uint8_t>(std::trunc(
            254.0 - std::pow(static_cast<double>(254 - j) / (254 - a), e) * (254 - b) + 0.5));
    }
    out[255] = 255;
    return out;
}

TEST(GammaLutTest, TheFiveTriplesOfTheRenderLoops)
{
    struct Case {
        double g, px, py;
        int knee, kneeValue;
        std::array<int, 5> samples;  // out[32], out[64], out[128], out[192], out[224]
    };
    const Case cases[] = {
        {1.2, 30, 30, 77, 77, {12, 51, 170, 236, 250}},
        {1.4, 40, 40, 102, 102, {7, 34, 157, 236, 251}},
        {-0.96, 49, 35, 125, 90, {26, 49, 92, 141, 176}},
        {1.0, 35, 45, 90, 115, {29, 73, 172, 234, 249}},
        {1.8, 0, 0, 2, 2, {77, 140, 218, 249, 253}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        const Curve curve = Build(c.g, c.px, c.py);
        EXPECT_EQ(curve, Expected(c.g, c.px, c.py));
        EXPECT_EQ(curve[c.knee], c.kneeValue);
        const int indices[] = {32, 64, 128, 192, 224};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(curve[indices[i]], c.samples[i]) << "index " << indices[i];
        }
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[1], 1);
        EXPECT_EQ(curve[254], 254);
        EXPECT_EQ(curve[255], 255);
    }
}

TEST(GammaLutTest, KneesClampIntoTwoTo253)
{
    // Both knees at 2: the lower segment is the two points (1, 1) and (2, 2).
    const Curve low = Build(1.8, 0, 0);
    EXPECT_EQ(low[1], 1);
    EXPECT_EQ(low[2], 2);
    EXPECT_EQ(low[254], 254);
    EXPECT_EQ(low[255], 255);
    // px = 100: trunc(254.5) = 254, held at 253; the knee value lands there.
    const Curve high = Build(1.0, 100, 30);
    EXPECT_EQ(high, Expected(1.0, 100, 30));
    EXPECT_EQ(high[253], 77);
    // Negative and huge percentages clamp the same way.
    EXPECT_EQ(Build(0.5, -40, 400), Expected(0.5, 0, 100));
}

}  // namespace
}  // namespace quadrel
