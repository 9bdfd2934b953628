/*
 * Puts a point back to the origin, its default-constructed state.
 */
#include "engine/maths/Point3D.h"

namespace quadrel {

void Point3D::Clear()
{
    x = 0.0;
    y = 0.0;
    z = 0.0;
}

}  // namespace quadrel
