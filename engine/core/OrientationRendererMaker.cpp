/*
 * Keeps one process-wide maker and uses it for each new orientation renderer, falling back to the
 * GL one while it is empty.
 */
#include "engine/core/OrientationRendererMaker.h"

#include <utility>

#include "engine/glview/OrientationRenderer.h"

namespace quadrel {

namespace {

OrientationRendererMaker& InstalledMaker()
{
    // Constructed on first use, so installing a maker during static initialisation works.
    static OrientationRendererMaker maker;
    return maker;
}

}  // namespace

void SetOrientationRendererMaker(OrientationRendererMaker maker)
{
    InstalledMaker() = std::move(maker);
}

std::unique_ptr<OrientationRenderer> MakeOrientationRenderer()
{
    const OrientationRendererMaker& maker = InstalledMaker();
    return maker ? maker() : std::make_unique<OrientationRenderer>();
}

}  // namespace quadrel
