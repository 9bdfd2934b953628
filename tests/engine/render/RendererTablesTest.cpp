// The renderer's own table builders: the colour opacity ramps and the index
// tables from slope or radius to a 12.4 line or frame position.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/engine/render/RenderTestSupport.h"

namespace quadrel {
namespace {

using Table = std::array<int32_t, 256>;

// The colour ramp step by step: zeros below the start, round(x 1024) from the start to
// the last entry with x growing by slope / 255, then the larger of the last value and
// 102.
Table ExpectedColorRamp(int32_t start, int32_t end, double slope)
{
    Table out{};
    const int32_t last = std::min(end > start ? end : start + 1, 255);
    double x = 1.0 / 255.0;
    for (int32_t k = start; k <= last; ++k) {
        out[static_cast<size_t>(k)] =
            static_cast<int32_t>(std::trunc((1.0 - std::pow(1.0 - x, 1.0)) * 1024.0 + 0.5));
        x = std::min(x + slope / 255.0, 1.0);
    }
    for (int32_t k = last + 1; k < 256; ++k) {
        out[static_cast<size_t>(k)] = std::max(out[static_cast<size_t>(last)], 102);
    }
    return out;
}

TEST(RendererTablesTest, ColorOpacityRamp)
{
    struct Case {
        const char* name;
        int32_t start;
        int32_t end;
        double slope;
        Table expected;
    };
    Table workedByHand{};
    workedByHand[20] = 4;
    workedByHand[21] = 14;
    for (size_t k = 22; k < 256; ++k) {
        workedByHand[k] = 102;
    }
    const Case cases[] = {
        {"start above end", 20, 0, 2.5, workedByHand},
        {"ramp", 10, 40, 1.0, ExpectedColorRamp(10, 40, 1.0)},
        {"steep ramp saturates", 0, 200, 2.5, ExpectedColorRamp(0, 200, 2.5)},
        {"start equals end", 30, 30, 0.5, ExpectedColorRamp(30, 30, 0.5)},
        {"end at the top", 250, 255, 1.0, ExpectedColorRamp(250, 255, 1.0)},
        // Starts and ends outside 0..255 are held inside the table.
        {"start above 255", 300, 0, 1.0, ExpectedColorRamp(255, 0, 1.0)},
        {"negative start", -5, 3, 1.0, ExpectedColorRamp(0, 3, 1.0)},
        {"end above 255", 100, 999, 1.0, ExpectedColorRamp(100, 255, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        ASSERT_EQ(renderer.SetColorOpacityRange(c.start, c.end), ERR_OK);
        Table out{};
        out.fill(-1);
        EXPECT_EQ(renderer.BuildColorOpacityTable(c.start, c.slope, out.data()), ERR_OK);
        EXPECT_EQ(out, c.expected);
    }
}

// The signed ramp step by step, mirrored about the middle: half positions h0 and h1.
Table ExpectedSignedRamp(int32_t start, int32_t end, double slope)
{
    Table out{};
    const int32_t last = end > start ? end : start + 1;
    const int32_t h0 = (start + 1) / 2;
    const int32_t h1 = (last + 1) / 2;
    double x = 1.0 / 127.0;
    int32_t fill = 102;
    for (int32_t j = h0; j < h1; ++j) {
        const auto v = static_cast<int32_t>(std::trunc(x * 1024.0 + 0.5));
        out[static_cast<size_t>(128 + j)] = v;
        out[static_cast<size_t>(127 - j)] = v;
        fill = std::max(v, 102);
        x = std::min(x + 2.0 * slope / 127.0, 1.0);
    }
    for (int32_t j = h1; j < 128; ++j) {
        out[static_cast<size_t>(128 + j)] = fill;
        out[static_cast<size_t>(127 - j)] = fill;
    }
    return out;
}

TEST(RendererTablesTest, SignedColorOpacityRamp)
{
    struct Case {
        int32_t start;
        int32_t end;
        double slope;
    };
    const Case cases[] = {{20, 100, 1.0}, {0, 255, 0.3}, {60, 61, 2.5}, {200, 10, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        ASSERT_EQ(renderer.SetColorOpacityRange(c.start, c.end), ERR_OK);
        Table out{};
        out.fill(-1);
        EXPECT_EQ(renderer.BuildSignedColorOpacityTable(c.start, c.slope, out.data()), ERR_OK);
        EXPECT_EQ(out, ExpectedSignedRamp(c.start, c.end, c.slope));
    }
    // Start 1, end 2: h0 = h1 = 1, no ramp entry; the fill is 102 from j = 1 on.
    FrameBlendState frames;
    VolumeRendererBase renderer(frames);
    ASSERT_EQ(renderer.SetColorOpacityRange(1, 2), ERR_OK);
    Table out{};
    out.fill(-1);
    EXPECT_EQ(renderer.BuildSignedColorOpacityTable(1, 1.0, out.data()), ERR_OK);
    EXPECT_EQ(out[127], 0);
    EXPECT_EQ(out[128], 0);
    EXPECT_EQ(out[126], 102);
    EXPECT_EQ(out[129], 102);
    EXPECT_EQ(out[0], 102);
    EXPECT_EQ(out[255], 102);
}

TEST(RendererTablesTest, IndexTablesBySlopeAndByRadius)
{
    const auto lines = std::vector<double>{1.2, 1.35, 1.5, 1.65, 1.8, 1.95};
    const auto angles = std::vector<double>{-0.3, -0.1, 0.1, 0.3, 0.5};
    const double pi = std::numbers::pi;
    const auto circleStep = [&](double angle) {
        return static_cast<size_t>(std::trunc(angle * 65536.0 / (2.0 * pi))) % 65536;
    };
    const size_t indices[] = {0, 1, 77, 1024, 5000, 32767, 32768, 40000, 65535};
    for (const int32_t geometry : {1, 0}) {
        SCOPED_TRACE(geometry);
        FrameBlendState frames;
        VolumeRendererBase renderer(frames);
        render_test::AcquisitionLayout layout;
        layout.geometry = geometry;
        layout.lines = 6;
        layout.samples = 20;
        layout.frames = 5;
        layout.frameStride = 120;
        const auto header = render_test::MakeAcquisitionHeader(layout);
        ASSERT_EQ(renderer.InitGeometry(header.data(), lines.data(), 6, angles.data(), 5, 20, 6, 5),
                  ERR_OK);
        const auto& lineLookup = renderer.LineAngleLookup();
        const auto& frameLookup = renderer.FrameAngleLookup();
        for (const size_t i : indices) {
            SCOPED_TRACE(i);
            // Index i is the slope (i as a signed 16-bit number) / 1024.
            const double t = static_cast<int16_t>(static_cast<uint16_t>(i)) / 1024.0;
            EXPECT_EQ(renderer.FrameIndexTable()[i], frameLookup[circleStep(std::atan(t) + pi)]);
            if (geometry == 1) {
                EXPECT_EQ(renderer.LineIndexTable()[i],
                          lineLookup[circleStep(std::atan(t) + pi / 2.0)]);
            } else {
                // By radius: i in 1/32 voxel against the lookup's step of 19 / 32768.
                const auto step = static_cast<size_t>(std::trunc(i * 1024.0 / 19.0)) % 65536;
                EXPECT_EQ(renderer.LineIndexTable()[i], lineLookup[step]);
            }
        }
        // Some slopes land inside the tables and some outside.
        EXPECT_NE(renderer.LineIndexTable()[0], renderer.LineIndexTable()[32767]);
    }
}

}  // namespace
}  // namespace quadrel
