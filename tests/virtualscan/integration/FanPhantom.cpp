/*
 * Fills a two-radius fan volume in memory and hands it to WritePhantomFile, which saves it through
 * the engine. The header's counts, the voxel buffer and the lengths of both angle tables all
 * derive from Frames, Lines and Samples, so a change to one of these carries through to all three.
 * Voxels lie with samples fastest, then lines, then frames.
 */
#include "tests/virtualscan/integration/FanPhantom.h"

#include <numbers>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/virtualscan/integration/PhantomVolume.h"

namespace sweepcast::test {

namespace {

// Byte offsets into the header block. PutDouble fills eight bytes, so the first value ends exactly
// where the second begins (11120 + 8 = 11128).
constexpr size_t kFrameRadiusOffset = 11120;
constexpr size_t kLineRadiusOffset = 11128;

double Squared(double value)
{
    return value * value;
}

}  // namespace

uint32_t FanPhantom::Write(const std::string& path) const
{
    // Widened before multiplying, so the products are formed in size_t. The defaults give 61 * 64
    // = 3904 bytes a frame and 41 * 3904 = 160064 voxels.
    const size_t frameStride = static_cast<size_t>(Lines) * static_cast<size_t>(Samples);
    const size_t voxelCount = static_cast<size_t>(Frames) * frameStride;
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
    PutDouble(header, INFO_GRID_FLAG, 1.0);
    PutDouble(header, INFO_GEOMETRY_CODE, 1.0);
    PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
    PutDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
    PutDouble(header, INFO_EXTENT_X, Dims);
    PutDouble(header, INFO_EXTENT_Y, Dims);
    PutDouble(header, INFO_EXTENT_Z, Dims);
    PutDouble(header, INFO_FRAME_COUNT, Frames);
    PutDouble(header, INFO_LINE_COUNT, Lines);
    PutDouble(header, INFO_SAMPLES_PER_LINE, Samples);
    PutDouble(header, INFO_VOXEL_SIZE, 0.5);
    PutDouble(header, INFO_SLICE_BYTES, static_cast<double>(frameStride));
    PutDouble(header, kFrameRadiusOffset, FrameRadius);
    PutDouble(header, kLineRadiusOffset, LineRadius);
    PutDouble(header, INFO_VOXEL_COUNT, static_cast<double>(voxelCount));

    PhantomContents contents;
    contents.Header = std::move(header);
    contents.Grey.assign(voxelCount, kFan);
    for (int32_t f = 0; f < Frames; ++f) {
        for (int32_t l = 0; l < Lines; ++l) {
            for (int32_t s = 0; s < Samples; ++s) {
                const size_t at = static_cast<size_t>(f) * frameStride +
                                  static_cast<size_t>(l) * static_cast<size_t>(Samples) +
                                  static_cast<size_t>(s);
                if (RampAlong != Ramp::None) {
                    const int32_t index = RampAlong == Ramp::Frames  ? f
                                          : RampAlong == Ramp::Lines ? l
                                                                     : s;
                    // The cast keeps the low byte, so the ramp rises only up to index 117 (20 +
                    // 234 = 254); index 118 would wrap to 0. The default sizes reach at most index
                    // 63, value 146.
                    contents.Grey[at] = static_cast<uint8_t>(kFan + kRampRise * index);
                    continue;
                }
                // Squared distance in units of the half sizes, so the surface lies at 1.0 and
                // belongs to the ball: on the middle line and frame, sample 40 gives 1.0 and
                // sample 41 gives 1.21.
                const double distance = Squared(static_cast<double>(s - BallSample) / BallSamples) +
                                        Squared(static_cast<double>(l - Lines / 2) / BallLines) +
                                        Squared(static_cast<double>(f - Frames / 2) / BallFrames);
                if (distance <= 1.0) {
                    contents.Grey[at] = kBall;
                }
            }
        }
    }
    for (int32_t l = 0; l < Lines; ++l) {
        // Lines / 2 is an integer division, so only an odd count is symmetric: 61 lines span pi/2
        // - 0.3 to pi/2 + 0.3, while 60 would run from -30 to +29 steps.
        contents.LineAngles.push_back(std::numbers::pi / 2.0 + (l - Lines / 2) * LineStep);
    }
    for (int32_t f = 0; f < Frames; ++f) {
        contents.FrameAngles.push_back((f - Frames / 2) * FrameStep);
    }
    return WritePhantomFile(path, std::move(contents));
}

}  // namespace sweepcast::test
