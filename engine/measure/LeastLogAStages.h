#pragma once
// The least forms of the contour search's stages, which leave the structure as
// one solid region of 255 on 0 even in speckle, whether it is brighter or darker
// than its ground:
// - A: marks the structure the range lies on (MarkStructure: the levels from a box
//   mean with the half-width of the axis and span, the ground about the region
//   found, the mask from the least box mean, 5 x 5 to 11 x 11, the speckle
//   allows); raises qexException when there is no structure to tell from its
//   ground;
// - B: closes one-pixel gaps along the axis (a 0 between two 255s becomes 255);
// - C: keeps the structure's region crossing the centre line between start and
//   end, closed over speckle troughs, its holes filled, its spurs taken off
//   (KeepStructureRegion): that region 255, the rest 0 (all 0 when none crosses).

#include <cstdint>

#include "engine/measure/LogAStages.h"

namespace quadrel {

class LeastLogAStages final : public LogAStages {
public:
    void Edge(const LogAStageInput& input, std::span<uint8_t> image) override;
    void BoundaryLines(const LogAStageInput& input, std::span<uint8_t> image) override;
    void Region(const LogAStageInput& input, std::span<uint8_t> image) override;
};

}  // namespace quadrel
