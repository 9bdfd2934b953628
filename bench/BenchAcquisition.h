#pragma once
// The acquisition size the geometry benchmarks share: 150 frames of 200 lines
// of 256 samples in a model cube of 256 voxels.
// BenchSized sets it on a fixture volume of the test tree (any type with
// frames, lines, samples and dims); each benchmark sets its own steps.

#include <cstdint>

namespace quadrel::bench {

inline constexpr int32_t kBenchFrames = 150;
inline constexpr int32_t kBenchLines = 200;
inline constexpr int32_t kBenchSamples = 256;
inline constexpr int32_t kBenchDims = 256;

template <typename Volume>
[[nodiscard]] Volume BenchSized(Volume volume)
{
    volume.frames = kBenchFrames;
    volume.lines = kBenchLines;
    volume.samples = kBenchSamples;
    volume.dims = kBenchDims;
    return volume;
}

}  // namespace quadrel::bench
