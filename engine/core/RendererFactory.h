#pragma once
// The renderer factory: one table that picks the renderer class of a volume
// by its grid flag (exactly 0.0 Cartesian, exactly 1.0 acquisition grid), its
// sampling word, its acquisition geometry code and its data code.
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
// Outside the rows: a Cartesian volume of another data code ERR_BAD_RENDER_MODE, an
// acquisition volume of sampling 40 with another geometry code
// ERR_UNKNOWN_GEOMETRY (a known geometry with another data code
// ERR_BAD_RENDER_MODE), of sampling 41 with another geometry code
// ERR_UNKNOWN_GEOMETRY, anything else ERR_BAD_GEOMETRY_KIND.
//
// The engine uses the process-wide table. Tests register recording renderers
// on rows and put the table back with RestoreDefaults; the table counts the
// renderers it was asked for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "engine/document/InfoBlock.h"

namespace quadrel {

class FrameBlendState;
class VolumeRendererBase;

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

class RendererFactory {
public:
    using Constructor = std::function<std::unique_ptr<VolumeRendererBase>(FrameBlendState&)>;
    static constexpr int32_t kNoCode = std::numeric_limits<int32_t>::min();

    // The table with its default rows.
    RendererFactory();

    // The table the engine uses.
    [[nodiscard]] static RendererFactory& Instance();

    // Reads the key from the header: grid flag, sampling word (+24), geometry
    // code (+16) and data code (+32), each truncated. ERR_BAD_GEOMETRY_KIND for
    // a grid flag other than exactly 0.0 or 1.0. Values that are not finite or
    // lie outside int32 become kNoCode, which no row holds.
    [[nodiscard]] static uint32_t ReadKey(const ScanInfoBlock& header, RendererKey& key);

    // Makes the renderer of the key's row into `renderer` (left empty on any
    // failure): ERR_OK; ERR_NULL_OBJECT when the row has no constructor or the
    // constructor gives none; the codes of the header above otherwise.
    [[nodiscard]] uint32_t Make(const ScanInfoBlock& header, FrameBlendState& frameBlend,
                                std::unique_ptr<VolumeRendererBase>& renderer);

    // Puts a constructor on the row that holds the key. ERR_OK; the code Make
    // would answer for a key that no row holds.
    [[nodiscard]] uint32_t Register(const RendererKey& key, Constructor constructor);
    // Back to the default rows; the call count starts again at 0.
    void RestoreDefaults();
    // Calls of Make since construction or RestoreDefaults.
    [[nodiscard]] size_t MakeCalls() const { return makeCalls_; }

private:
    // A sampling word or data code of kAny matches any value.
    static constexpr int32_t kAny = -1;
    struct Row {
        GridKind Grid;
        int32_t Sampling;
        // Bit g set: geometry code g matches. Cartesian rows match every code.
        uint32_t GeometryMask;
        int32_t DataCode;
        Constructor Make;
    };
    static constexpr size_t kRowCount = 14;

    [[nodiscard]] static std::array<Row, kRowCount> DefaultRows();
    // The row of the key, or null with `answer` set to the refusal.
    [[nodiscard]] Row* FindRow(const RendererKey& key, uint32_t& answer);
    [[nodiscard]] static bool GeometryMatches(const Row& row, int32_t geometry);

    std::array<Row, kRowCount> rows_;
    size_t makeCalls_ = 0;
};

}  // namespace quadrel
