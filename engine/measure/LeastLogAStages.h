#pragma once
// The least forms of the contour search's stages, which leave the structure as
// one solid region of 255 on 0 even in speckle:
// - A: box-smooths the image with the half-width of its axis and span (Y: 2 up to a
//   span of 20, 3 up to 40, else 7; X: 3 up to 25, 5 up to 50, else 9; MirrorIndexEven
//   at the ends), splits it at Otsu's level of the start..end band (above: 255), and
//   clears the two lines kBandMargin beyond the band's ends (CombineMasks);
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
