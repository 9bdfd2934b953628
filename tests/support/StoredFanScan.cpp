#include "tests/support/StoredFanScan.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel::test {

namespace {

std::vector<double> AroundPerpendicular(int32_t count)
{
    constexpr double kWidth = 70.0 * std::numbers::pi / 180.0;
    std::vector<double> angles(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        angles[static_cast<size_t>(i)] =
            std::numbers::pi / 2.0 - kWidth / 2.0 + kWidth * i / (count - 1);
    }
    return angles;
}

}  // namespace

std::vector<double> StoredFanScan::LineAngles()
{
    return AroundPerpendicular(kLines);
}

std::vector<double> StoredFanScan::FrameAngles()
{
    return AroundPerpendicular(kFrames);
}

// Sample i of line j in frame k lies at radius R1 + i on the line's angle p,
// swung by the frame's angle t about an axis R2 further out; the ball sits
// on the middle ray at half the line's depth.
std::vector<uint8_t> StoredFanScan::Voxels()
{
    constexpr double kBallDepth = kLineRadius + kSamples / 2.0 + kFrameRadius;
    constexpr double kBallRadius = 16.0;
    std::vector<uint8_t> voxels;
    voxels.reserve(static_cast<size_t>(kSamples) * kLines * kFrames);
    for (const double t : FrameAngles()) {
        for (const double p : LineAngles()) {
            for (int32_t i = 0; i < kSamples; ++i) {
                const double r = kLineRadius + i;
                const double swing = r * std::sin(p) + kFrameRadius;
                const double x = r * std::cos(p);
                const double y = swing * std::cos(t);
                const double depth = swing * std::sin(t) - kBallDepth;
                const bool ball = x * x + y * y + depth * depth <= kBallRadius * kBallRadius;
                voxels.push_back(ball ? 240 : 40);
            }
        }
    }
    return voxels;
}

// The settings record keeps no rotation (identity columns at 64, 96, 128)
// and the grey window 25 to 255.
std::vector<uint8_t> StoredFanScan::Bytes()
{
    std::vector<uint8_t> settings(524, 0);
    constexpr double kOne = 1.0;
    for (const size_t offset : {64u, 96u, 128u}) {
        std::memcpy(settings.data() + offset, &kOne, sizeof kOne);
    }
    settings[376] = 25;
    settings[378] = 255;
    return volumegen::ScannerFileWriter()
        .TagI16(0x0001, 0x0100, 0x10)
        .TagI16(0xC000, 1, kSamples)
        .TagI16(0xC000, 2, kLines)
        .TagI16(0xC000, 3, kFrames)
        .TagF64(0xC100, 1, 0.25)
        .TagF64(0xC200, 1, kLineRadius)
        .TagF64(0xC200, 2, kFrameRadius)
        .TagF64s(0xC300, 1, FrameAngles())
        .TagF64s(0xC300, 2, LineAngles())
        .TagByte(0xC400, 1, 0)
        .Tag(0xD000, 1, Voxels())
        .Tag(0xF000, 1, settings)
        .Bytes();
}

}  // namespace quadrel::test
