#pragma once
// The least forms of the breast outline's numeric stages:
// - range search: the first and last row ('Y') or column ('X') of the range holding a
//   0 pixel, (0, 0) when none does;
// - edge: the central-difference gradient magnitude, clamped to 0..255 (border 0);
// - smoothing: the 3 x 3 box mean (border kept);
// - combination: the truncated mean of the edge image over the refined band;
// - rim: RimDetector.

#include "engine/measure/BreastStages.h"

namespace quadrel {

class LeastBreastStages final : public BreastStages {
public:
    [[nodiscard]] std::pair<int32_t, int32_t> SearchRange(char axis,
                                                          std::span<const uint8_t> edge,
                                                          int32_t start, int32_t end) override;
    void Edge(std::span<uint8_t> edge, int32_t start, int32_t end) override;
    void Smooth(std::span<uint8_t> smooth, int32_t start, int32_t end) override;
    [[nodiscard]] int32_t Combine(char axis, std::span<const uint8_t> edge,
                                  std::span<const uint8_t> smooth, int32_t start,
                                  int32_t end) override;
    void DetectRim(std::span<uint8_t> mask, std::span<const uint8_t> edge,
                   int32_t referenceLevel) override;
};

}  // namespace quadrel
