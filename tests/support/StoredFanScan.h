#pragma once
// The geometry-1 volume as users' files hold it: a scanner file (format
// version 1, both axes angular) of a 70-degree fan whose settings record
// stores the view, so that the engine's import gives it the extents, radii
// and first view of the scan; a ball of echo 240 in tissue of echo 40. The
// header table's roads run their geometry-1 rows on it.

#include <cstdint>
#include <vector>

namespace quadrel::test {

struct StoredFanScan {
    static constexpr int32_t kSamples = 64;
    static constexpr int32_t kLines = 48;
    static constexpr int32_t kFrames = 32;
    // Radii R1 (0xC200, 1) and R2 (0xC200, 2), in samples.
    static constexpr double kLineRadius = 40.0;
    static constexpr double kFrameRadius = 25.0;

    // The line and frame angles, 70 degrees about pi / 2.
    [[nodiscard]] static std::vector<double> LineAngles();
    [[nodiscard]] static std::vector<double> FrameAngles();
    // The grey voxels, frame by frame, line by line, sample by sample.
    [[nodiscard]] static std::vector<uint8_t> Voxels();
    // The file's bytes.
    [[nodiscard]] static std::vector<uint8_t> Bytes();
};

}  // namespace quadrel::test
