#pragma once
// A geometry-1 phantom (two-radius fan, grid flag 1, sampling 40): frames
// centred on angle 0, lines centred on pi/2, every voxel a dim fan value but
// a bright ball on the middle line and frame. Data code 50.

#include <cstdint>
#include <string>

namespace sweepcast::test {

struct FanPhantom {
    int32_t Frames = 41;
    int32_t Lines = 61;
    int32_t Samples = 64;
    // Radians between lines and between frames.
    double LineStep = 0.01;
    double FrameStep = 0.01;
    double FrameRadius = 4.0;
    double LineRadius = 6.0;
    // Side of the model cube.
    int32_t Dims = 128;
    // The ball, clear of the borders of a 384-pixel section at slice 0: its
    // centre sample and its half sizes in samples, lines and frames (an
    // ellipsoid in index space).
    int32_t BallSample = 30;
    int32_t BallSamples = 10;
    int32_t BallLines = 14;
    int32_t BallFrames = 14;

    static constexpr uint8_t kBall = 200;
    static constexpr uint8_t kFan = 20;

    // Instead of the ball, a value that rises from kFan by kRampRise per
    // frame, line or sample, and is the same along the other two indices.
    enum class Ramp { None, Frames, Lines, Samples };
    Ramp RampAlong = Ramp::None;
    static constexpr int32_t kRampRise = 2;

    // Writes the file; the engine's first result that is not 1, or 1.
    [[nodiscard]] uint32_t Write(const std::string& path) const;
};

}  // namespace sweepcast::test
