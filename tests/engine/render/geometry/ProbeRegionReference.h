#pragma once
// Plain scalar references of the geometry 1-4 box volumes and cut planes over
// the reference mapping and trilinear fetch, for the class-level tests and the
// benchmarks. The box volumes follow geometry 0's rules; the cut keeps its own,
// since the grey class of plane A averages flagged rows past the width bound.

#include <cstdint>
#include <vector>

#include "engine/maths/ViewMatrix.h"
#include "engine/render/VolumeRendererBase.h"
#include "engine/render/geometry/AcquisitionPlaneSampling.h"
#include "tests/engine/render/geometry/ProbeReference.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace quadrel::geometry_test {

// column x coordinate, each product rounded to single precision.
[[nodiscard]] ReferenceVec RoundedTerm(const ReferenceVec& column, double coordinate);

// The box volumes of the bordered box b: two (data code 50), three (51) or four
// (52) volumes, x fastest, rows descending in y: geometry 0's reference box
// volumes over the probe mapping.
[[nodiscard]] std::vector<std::vector<uint8_t>> ReferenceBoxVolumes(const ProbeReferenceInputs& in,
                                                                    const ProbeRig& rig,
                                                                    int32_t dataCode,
                                                                    const ViewMatrix& m,
                                                                    const RenderBox& b);

// The cut image pair of one plane of w x h, row by row from the cut rules; with
// `unbounded` every flagged row after the first is averaged.
void ReferenceCut(const ProbeReferenceInputs& in, const ProbeRig& v, int32_t dataCode,
                  int32_t threshold, bool invert, const ViewMatrix& m, int16_t plane,
                  const std::vector<CutLinePoint>& points, int32_t startRow, int32_t dx,
                  int32_t dy, int32_t w, int32_t h, bool unbounded, std::vector<uint8_t>& grey,
                  std::vector<uint8_t>& second);

}  // namespace quadrel::geometry_test
