#include "engine/core/RendererFactory.h"

#include <new>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/CartesianRenderer50.h"
#include "engine/render/CartesianRenderer51.h"
#include "engine/render/CartesianRenderer52.h"
#include "engine/render/geometry/Geometry0MapRenderer.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "engine/render/geometry/Geometry14MapRenderer.h"
#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer51.h"
#include "engine/render/geometry/Geometry23Renderer52.h"

namespace quadrel {

namespace {

constexpr uint32_t Geometries(std::initializer_list<int32_t> codes)
{
    uint32_t mask = 0;
    for (const int32_t code : codes) {
        mask |= 1u << static_cast<uint32_t>(code);
    }
    return mask;
}

constexpr uint32_t kEveryGeometry = ~0u;
constexpr uint32_t kGeometry0 = Geometries({0});
constexpr uint32_t kGeometry14 = Geometries({1, 4});
constexpr uint32_t kGeometry23 = Geometries({2, 3});

int32_t CodeOrNone(double value)
{
    const std::optional<int32_t> code = TruncToInt32(value);
    return code ? *code : RendererFactory::kNoCode;
}

template <typename Renderer>
std::unique_ptr<VolumeRendererBase> Construct(FrameBlendState& frameBlend)
{
    return std::make_unique<Renderer>(frameBlend);
}

}  // namespace

RendererFactory::RendererFactory() : rows_(DefaultRows()) {}

RendererFactory& RendererFactory::Instance()
{
    static RendererFactory factory;
    return factory;
}

std::array<RendererFactory::Row, RendererFactory::kRowCount> RendererFactory::DefaultRows()
{
    using enum GridKind;
    return {{
        {Cartesian, kAny, kEveryGeometry, DATA_CODE_GREY, Construct<CartesianRenderer50>},
        {Cartesian, kAny, kEveryGeometry, DATA_CODE_GREY_COLOR, Construct<CartesianRenderer51>},
        {Cartesian, kAny, kEveryGeometry, DATA_CODE_GREY_SIGNED, Construct<CartesianRenderer52>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry0, DATA_CODE_GREY,
         Construct<Geometry0Renderer50>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry0, DATA_CODE_GREY_COLOR,
         Construct<Geometry0Renderer51>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry0, DATA_CODE_GREY_SIGNED,
         Construct<Geometry0Renderer52>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry14, DATA_CODE_GREY,
         Construct<Geometry14Renderer50>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry14, DATA_CODE_GREY_COLOR,
         Construct<Geometry14Renderer51>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry14, DATA_CODE_GREY_SIGNED,
         Construct<Geometry14Renderer52>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry23, DATA_CODE_GREY,
         Construct<Geometry23Renderer50>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry23, DATA_CODE_GREY_COLOR,
         Construct<Geometry23Renderer51>},
        {Acquisition, SAMPLING_MAPPED_EACH, kGeometry23, DATA_CODE_GREY_SIGNED,
         Construct<Geometry23Renderer52>},
        {Acquisition, SAMPLING_PRECOMPUTED, kGeometry0, kAny,
         Construct<Geometry0MapRenderer>},
        {Acquisition, SAMPLING_PRECOMPUTED, kGeometry14, kAny,
         Construct<Geometry14MapRenderer>},
    }};
}

uint32_t RendererFactory::ReadKey(const ScanInfoBlock& header, RendererKey& key)
{
    const double grid = header.ReadDouble(INFO_GRID_FLAG);
    if (grid == 0.0) {
        key.Grid = GridKind::Cartesian;
    } else if (grid == 1.0) {
        key.Grid = GridKind::Acquisition;
    } else {
        return ERR_BAD_GEOMETRY_KIND;
    }
    key.Sampling = CodeOrNone(header.ReadDouble(INFO_SAMPLING_KIND));
    key.Geometry = CodeOrNone(header.ReadDouble(INFO_GEOMETRY_CODE));
    key.DataCode = CodeOrNone(header.ReadDouble(INFO_DATA_CODE));
    return ERR_OK;
}

bool RendererFactory::GeometryMatches(const Row& row, int32_t geometry)
{
    if (row.Grid == GridKind::Cartesian) {
        return true;
    }
    return geometry >= 0 && geometry < 32 &&
           (row.GeometryMask & (1u << static_cast<uint32_t>(geometry))) != 0;
}

// The refusal narrows as the key matches more of a row: no row of the grid
// and sampling word, then none of the geometry, then none of the data code.
RendererFactory::Row* RendererFactory::FindRow(const RendererKey& key, uint32_t& answer)
{
    answer = ERR_BAD_GEOMETRY_KIND;
    for (Row& row : rows_) {
        if (row.Grid != key.Grid || (row.Sampling != kAny && row.Sampling != key.Sampling)) {
            continue;
        }
        if (!GeometryMatches(row, key.Geometry)) {
            if (answer == ERR_BAD_GEOMETRY_KIND) {
                answer = ERR_UNKNOWN_GEOMETRY;
            }
            continue;
        }
        if (row.DataCode != kAny && row.DataCode != key.DataCode) {
            answer = ERR_BAD_RENDER_MODE;
            continue;
        }
        return &row;
    }
    return nullptr;
}

uint32_t RendererFactory::Make(const ScanInfoBlock& header, FrameBlendState& frameBlend,
                               std::unique_ptr<VolumeRendererBase>& renderer)
{
    ++makeCalls_;
    renderer.reset();
    RendererKey key;
    uint32_t status = ReadKey(header, key);
    if (status != ERR_OK) {
        return status;
    }
    const Row* row = FindRow(key, status);
    if (row == nullptr) {
        return status;
    }
    if (!row->Make) {
        return ERR_NULL_OBJECT;
    }
    try {
        renderer = row->Make(frameBlend);
    } catch (const std::bad_alloc&) {
        renderer.reset();
    }
    return renderer ? ERR_OK : ERR_NULL_OBJECT;
}

uint32_t RendererFactory::Register(const RendererKey& key, Constructor constructor)
{
    uint32_t status = ERR_OK;
    Row* row = FindRow(key, status);
    if (row == nullptr) {
        return status;
    }
    row->Make = std::move(constructor);
    return ERR_OK;
}

void RendererFactory::RestoreDefaults()
{
    rows_ = DefaultRows();
    makeCalls_ = 0;
}

}  // namespace quadrel
