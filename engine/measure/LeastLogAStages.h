#pragma once
// The least forms of the contour search's stages, which leave the structure as
// one solid region of 255 on 0 even in speckle, whether it is brighter or darker
// than its ground:
// - A: marks the structure the reference box holds (MarkStructure: the level and
//   side from a box mean with the half-width of the axis and span, the mask from a
//   5 x 5 box mean) and clears the two lines kBandMargin beyond the band's ends
//   (CombineMasks); raises qexException when the box holds no structure;
// - B: closes one-pixel gaps along the axis (a 0 between two 255s becomes 255), the
//   cleared lines excepted;
// - C: keeps the largest 4-connected region crossing the centre line between start
//   and end, with its holes filled: that region 255, the rest 0 (all 0 when none
//   crosses).

#include <cstdint>

#include "engine/measure/LogAStages.h"

namespace quadrel {

class LeastLogAStages final : public LogAStages {
public:
    // How far beyond the band the cleared lines lie: farther than the driver lets an outline
    // miss a reference coordinate, so a structure the lines cut is refused, not traced cut.
    static constexpr int32_t kBandMargin = 10;

    void Edge(const LogAStageInput& input, std::span<uint8_t> image) override;
    void BoundaryLines(const LogAStageInput& input, std::span<uint8_t> image) override;
    void Region(const LogAStageInput& input, std::span<uint8_t> image) override;
};

}  // namespace quadrel
