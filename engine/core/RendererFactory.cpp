/*
 * Creates the volume renderer that fits a scan header. Make reads a key from the header, has
 * RendererTable find its row and calls the constructor stored for that row. The stored
 * constructors start as the built-in ones; Register replaces one and RestoreDefaults brings them
 * all back. The array and the table share row numbers, so both must keep the same order and
 * length.
 */
#include "engine/core/RendererFactory.h"

#include <new>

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

// Gives each renderer class a function of the same signature, so that they can all be stored as
// one Constructor type.
template <typename Renderer>
std::unique_ptr<VolumeRendererBase> Construct(FrameBlendState& frameBlend)
{
    return std::make_unique<Renderer>(frameBlend);
}

RendererFactory::Constructor ConstructorOf(RendererClass rendererClass)
{
    // There is no default case, so compilers can warn when a new RendererClass value is not
    // handled.
    switch (rendererClass) {
        case RendererClass::Cartesian50:
            return Construct<CartesianRenderer50>;
        case RendererClass::Cartesian51:
            return Construct<CartesianRenderer51>;
        case RendererClass::Cartesian52:
            return Construct<CartesianRenderer52>;
        case RendererClass::Geometry0Grey:
            return Construct<Geometry0Renderer50>;
        case RendererClass::Geometry0Color:
            return Construct<Geometry0Renderer51>;
        case RendererClass::Geometry0Signed:
            return Construct<Geometry0Renderer52>;
        case RendererClass::Geometry14Grey:
            return Construct<Geometry14Renderer50>;
        case RendererClass::Geometry14Color:
            return Construct<Geometry14Renderer51>;
        case RendererClass::Geometry14Signed:
            return Construct<Geometry14Renderer52>;
        case RendererClass::Geometry23Grey:
            return Construct<Geometry23Renderer50>;
        case RendererClass::Geometry23Color:
            return Construct<Geometry23Renderer51>;
        case RendererClass::Geometry23Signed:
            return Construct<Geometry23Renderer52>;
        case RendererClass::Geometry0Map:
            return Construct<Geometry0MapRenderer>;
        case RendererClass::Geometry14Map:
            return Construct<Geometry14MapRenderer>;
    }
    // Reached only for a value outside the listed ones. The empty function makes Make answer
    // ERR_NULL_OBJECT instead of calling it.
    return {};
}

}  // namespace

RendererFactory::RendererFactory() : constructors_(DefaultConstructors()) {}

RendererFactory& RendererFactory::Instance()
{
    // One instance for the process, so a registered constructor affects each later Make through it
    // until it is replaced or the defaults are restored.
    static RendererFactory factory;
    return factory;
}

std::array<RendererFactory::Constructor, RendererTable::kRowCount>
RendererFactory::DefaultConstructors()
{
    std::array<Constructor, RendererTable::kRowCount> constructors;
    for (size_t row = 0; row < constructors.size(); ++row) {
        constructors[row] = ConstructorOf(RendererTable::ClassOfRow(row));
    }
    return constructors;
}

uint32_t RendererFactory::Make(const ScanInfoBlock& header, FrameBlendState& frameBlend,
                               std::unique_ptr<VolumeRendererBase>& renderer)
{
    // Counted before any check, so failed calls are included.
    ++makeCalls_;
    // The caller's old renderer is released first; whichever way the call fails, the pointer is
    // left null and never holds a renderer for another header.
    renderer.reset();
    RendererKey key;
    uint32_t status = RendererTable::ReadKey(header, key);
    if (status != ERR_OK) {
        return status;
    }
    size_t row = 0;
    status = RendererTable::FindRow(key, row);
    if (status != ERR_OK) {
        return status;
    }
    const Constructor& make = constructors_[row];
    if (!make) {
        return ERR_NULL_OBJECT;
    }
    try {
        renderer = make(frameBlend);
    } catch (const std::bad_alloc&) {
        // Only a failed allocation is turned into a status; other exceptions from a constructor
        // pass through to the caller.
        renderer.reset();
    }
    // A registered constructor may itself return null, which is reported in the same way as a
    // missing one.
    return renderer ? ERR_OK : ERR_NULL_OBJECT;
}

uint32_t RendererFactory::Register(const RendererKey& key, Constructor constructor)
{
    size_t row = 0;
    const uint32_t status = RendererTable::FindRow(key, row);
    if (status != ERR_OK) {
        return status;
    }
    // The replacement applies to whatever keys the table maps to this row. An empty constructor is
    // accepted and makes Make fail for them.
    constructors_[row] = std::move(constructor);
    return ERR_OK;
}

void RendererFactory::RestoreDefaults()
{
    constructors_ = DefaultConstructors();
    // The call count starts again too, so a test that restores the defaults also begins from zero.
    makeCalls_ = 0;
}

}  // namespace quadrel
