#pragma once
// Plain scalar references of the geometry 1-4 box volumes and cut planes over
// the reference mapping and trilinear fetch, for the class-level tests and the
// benchmarks. The box volumes follow geometry 0's rules; the cut keeps its own,
// since the grey class of plane A averages flagged rows past the width bound.

#include <array>
#include <cstdint>
#include <vector>

#include "tests/reference/geometry/Geometry0VolumeReference.h"
#include "tests/reference/geometry/ProbeReference.h"

namespace quadrel::geometry_test {

// column x coordinate, each product rounded to single precision.
[[nodiscard]] ReferenceVec RoundedTerm(const ReferenceVec& column, double coordinate);

// The box volumes of the bordered box b: two (data code 50), three (51) or four
// (52) volumes, x fastest, rows descending in y: geometry 0's reference box
// volumes over the probe mapping.
[[nodiscard]] std::vector<std::vector<uint8_t>> ReferenceBoxVolumes(
    const ProbeReferenceInputs& in, const ReferenceVolumes& volumes, int32_t dataCode,
    const ReferenceMatrix& m, const std::array<int32_t, 6>& box);

// The cut image pair of one plane of w x h, row by row from the cut rules; with
// `unbounded` every flagged row after the first is averaged.
void ReferenceCut(const ProbeReferenceInputs& in, const ReferenceVolumes& v, int32_t dataCode,
                  int32_t threshold, bool invert, const ReferenceMatrix& m, int16_t plane,
                  const std::vector<ReferenceCutPoint>& points, int32_t startRow, int32_t dx,
                  int32_t dy, int32_t w, int32_t h, bool unbounded, std::vector<uint8_t>& grey,
                  std::vector<uint8_t>& second);

}  // namespace quadrel::geometry_test
