#pragma once
// The least forms of the contour search's stages:
// - A: box-smooths the image with the half-width of its axis and span (Y: 2 up to a
//   span of 20, 3 up to 40, else 7; X: 3 up to 25, 5 up to 50, else 9; MirrorIndexEven
//   at the ends), thresholds it at its mean inside the start..end band, keeps the
//   pixels whose 3-wide gradient (of the 3 x 3 box mean) is below its mean over the
//   image (CombineMasks), clears a one-pixel frame just outside the band: 255 kept,
//   0 elsewhere;
// - B: closes one-pixel gaps along the axis (a 0 between two 255s becomes 255);
// - C: flood-fills (4-neighbour) from (100, 100) over its value: that region 255, the
//   rest 0.

#include "engine/measure/LogAStages.h"

namespace quadrel {

class LeastLogAStages final : public LogAStages {
public:
    void Edge(const LogAStageInput& input, std::span<uint8_t> image) override;
    void BoundaryLines(const LogAStageInput& input, std::span<uint8_t> image) override;
    void Region(const LogAStageInput& input, std::span<uint8_t> image) override;
};

}  // namespace quadrel
