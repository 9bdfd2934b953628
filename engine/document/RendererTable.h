#pragma once
// Which renderer class a volume header names: one table, by the grid flag
// (exactly 0.0 Cartesian, exactly 1.0 acquisition grid), the sampling word,
// the acquisition geometry code and the data code, each truncated.
//
//   grid  sampling  geometry  data code  class
//   0.0   any       any       50         CartesianRenderer50
//   0.0   any       any       51, 52     CartesianRenderer51, CartesianRenderer52
//   1.0   40        0         50-52      Geometry0Renderer5x
//   1.0   40        1 or 4    50-52      Geometry14Renderer5x
//   1.0   40        2 or 3    50-52      Geometry23Renderer5x
//   1.0   41        0         any        Geometry0MapRenderer
//   1.0   41        1 or 4    any        Geometry14MapRenderer
//
// Outside the rows: a Cartesian volume of another data code ERR_BAD_RENDER_MODE,
// an acquisition volume of sampling 40 with another geometry code
// ERR_UNKNOWN_GEOMETRY (a known geometry with another data code
// ERR_BAD_RENDER_MODE), of sampling 41 with another geometry code
// ERR_UNKNOWN_GEOMETRY, anything else ERR_BAD_GEOMETRY_KIND. The header rule
// asks the table before anything takes a header; the renderer factory makes
// the class of the row.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/document/InfoBlock.h"

namespace quadrel {

enum class GridKind : uint8_t {
    Cartesian,
    Acquisition,
};

// The table's key as the header gives it.
struct RendererKey {
    GridKind Grid = GridKind::Cartesian;
    int32_t Sampling = 0;
    int32_t Geometry = 0;
    int32_t DataCode = 0;
};

// The renderer classes of the rows, in row order.
enum class RendererClass : uint8_t {
    Cartesian50,
    Cartesian51,
    Cartesian52,
    Geometry0Grey,
    Geometry0Color,
    Geometry0Signed,
    Geometry14Grey,
    Geometry14Color,
    Geometry14Signed,
    Geometry23Grey,
    Geometry23Color,
    Geometry23Signed,
    Geometry0Map,
    Geometry14Map,
};

class RendererTable {
public:
    static constexpr size_t kRowCount = 14;
    // What a code that is not finite or lies outside int32 reads as; no row
    // holds it.
    static constexpr int32_t kNoCode = std::numeric_limits<int32_t>::min();

    // Reads the key from the header: grid flag, sampling word (+24), geometry
    // code (+16) and data code (+32), each truncated. ERR_BAD_GEOMETRY_KIND for
    // a grid flag other than exactly 0.0 or 1.0.
    [[nodiscard]] static uint32_t ReadKey(const ScanInfoBlock& header, RendererKey& key);

    // The row that holds the key into `row`: ERR_OK, or the refusal above
    // (`row` unchanged).
    [[nodiscard]] static uint32_t FindRow(const RendererKey& key, size_t& row);

    // The header's key and its row in one step: ERR_OK or the refusal.
    [[nodiscard]] static uint32_t Check(const ScanInfoBlock& header);

    // The class of row `row` (below kRowCount).
    [[nodiscard]] static RendererClass ClassOfRow(size_t row);
};

}  // namespace quadrel
