#pragma once
// The post-processing steps of a plane image, run in place on width x height
// bytes (stride = width), in the pipeline's fixed order.

#include <array>
#include <cstdint>
#include <span>

#include "virtualscan/PostProcessSettings.h"

namespace sweepcast {

class ImagePostProcessor {
public:
    virtual ~ImagePostProcessor() = default;

    // Every step that the settings turn on, in order. Nothing for an empty
    // image.
    void RunPipeline(const PostProcessSettings& settings, std::span<uint8_t> image, int width,
                     int height) const;

    static void Sharpen(std::span<uint8_t> image, int width, int height, int32_t level);
    static void Threshold(std::span<uint8_t> image, int32_t low, int32_t high);
    [[nodiscard]] static std::array<uint8_t, 256> CurveTable(int32_t value);
    [[nodiscard]] static std::array<uint8_t, 256> AutoContrastTable(std::span<const uint8_t> image);
    static void ApplyTable(std::span<uint8_t> image, const std::array<uint8_t, 256>& table);
    static void FlipLeftRight(std::span<uint8_t> image, int width, int height);
    static void FlipTopBottom(std::span<uint8_t> image, int width, int height);
    static void GradientMask(std::span<uint8_t> image, int width, int height, int32_t selector,
                             int32_t value);
};

}  // namespace sweepcast
