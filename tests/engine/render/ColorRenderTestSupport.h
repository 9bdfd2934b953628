#pragma once
// Fixtures of the two-channel renderer tests: the colour renderers with their
// four 3D images exposed, and a Cartesian header of data code 51 or 52.

#include <cstdint>

#include "engine/render/CartesianRenderer51.h"
#include "engine/render/CartesianRenderer52.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace quadrel::render_test {

template <typename Renderer>
class ExposedColorRenderer : public Renderer {
public:
    using Base = Renderer;
    using Renderer::Renderer;
    using Slot = typename Renderer::ImageSlot;

    [[nodiscard]] uint8_t* Primary() const { return this->Image(Slot::ViewPrimary); }
    [[nodiscard]] uint8_t* Companion() const { return this->Image(Slot::ViewCompanion); }
    [[nodiscard]] uint8_t* ColorPrimary() const { return this->Image(Slot::ColorPrimary); }
    [[nodiscard]] uint8_t* ColorCompanion() const { return this->Image(Slot::ColorCompanion); }
    // Plane 70-72's grey and second image.
    [[nodiscard]] uint8_t* PlaneGrey(int32_t planeId) const
    {
        constexpr Slot kSlots[] = {Slot::PlaneAGrey, Slot::PlaneBGrey, Slot::PlaneCGrey};
        return this->Image(kSlots[planeId - PLANE_A]);
    }
    [[nodiscard]] uint8_t* PlaneSecond(int32_t planeId) const
    {
        constexpr Slot kSlots[] = {Slot::PlaneASecond, Slot::PlaneBSecond, Slot::PlaneCSecond};
        return this->Image(kSlots[planeId - PLANE_A]);
    }
};

using Exposed51 = ExposedColorRenderer<CartesianRenderer51>;
using Exposed52 = ExposedColorRenderer<CartesianRenderer52>;

// A Cartesian header of the data code (51 or 52).
inline Header MakeColorHeader(int32_t sliceSize, double zExtent, int32_t dataCode)
{
    Header header = MakeCartesianHeader(sliceSize, zExtent);
    WriteDouble(header, INFO_DATA_CODE, dataCode);
    return header;
}

}  // namespace quadrel::render_test
