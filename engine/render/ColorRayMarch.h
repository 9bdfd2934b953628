#pragma once
// The march of the rays of a two-channel pass (modes 20-22 and 25-29), shared by
// the Cartesian caster and the acquisition-grid casters: which ray a mode's loop
// runs, and for each column of a view row inside the render box a fresh ray, fed
// along its way by the caller's stepping policy and written out to its pixel. The
// rays keep all the arithmetic (32-bit, fixed point); the policy keeps how its
// family steps and samples (fixed-point or single-precision positions, its own
// kernel), so each family renders the same bits as on its own.
//
// A stepping policy of one view row offers
//   void Outside(size_t pixel) const;              a column outside the box
//   template <typename Ray>
//   void Walk(int32_t column, Ray& ray) const;    the ray of a column
// Walk hands every inside step of the ray, in order, to ray.Step(sample), which
// may answer true once the ray is spent (a policy that steps in groups drops the
// rest of the group then), and ends the walk once ray.Ended() holds (a grouped
// policy asks after every group, the others after every step that answered
// true). A sample offers
//   bool Color(int32_t& value) const;    modes 20-22: whether the step's colour
//                                        takes part, and its value (the colour
//                                        table index)
//   void GreyAndIndex(int32_t& grey, int32_t& index) const;   modes 25-29
// and fetches only what is asked.
//
// kSigned picks the signed family's rays; kSignedStatisticsEnd whether its spent
// rays of modes 21 and 22 end.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorRayPass.h"
#include "engine/render/CompositeColorRay.h"
#include "engine/render/CompositionColorRay.h"
#include "engine/render/StatisticColorRay.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

template <bool kSigned, bool kSignedStatisticsEnd>
class ColorRayMarch {
public:
    static constexpr bool kStatisticsEnd = kSigned && kSignedStatisticsEnd;

    // Calls visit(std::type_identity<Ray>{}) with the ray of `loop`.
    template <typename Visit>
    static void ForLoop(ColorLoop loop, Visit&& visit)
    {
        switch (loop) {
            case ColorLoop::Composite:
                visit(std::type_identity<CompositeColorRay<kSigned>>{});
                break;
            case ColorLoop::Maximum:
                visit(std::type_identity<StatisticColorRay<false, kSigned, kStatisticsEnd>>{});
                break;
            case ColorLoop::Mean:
                visit(std::type_identity<StatisticColorRay<true, kSigned, kStatisticsEnd>>{});
                break;
            case ColorLoop::GreyColor:
                visit(std::type_identity<CompositionColorRay<ColorLoop::GreyColor, kSigned>>{});
                break;
            case ColorLoop::Dual:
                visit(std::type_identity<CompositionColorRay<ColorLoop::Dual, kSigned>>{});
                break;
        }
    }

    // The columns 0, stride, 2 x stride, ... below `width` of one view row, whose
    // pixel c lies at line + c.
    template <typename Ray, typename Stepping>
    static void CastRow(const ColorRayPass& pass, const Stepping& stepping, const RenderBox& box,
                        int32_t width, int32_t stride, size_t line)
    {
        for (int32_t column = 0; column < width; column += stride) {
            const size_t pixel = line + static_cast<size_t>(column);
            if (column < box.x0 || column > box.x1) {
                stepping.Outside(pixel);
                continue;
            }
            Ray ray(pass);
            stepping.Walk(column, ray);
            ray.Write(pixel);
        }
    }
};

}  // namespace quadrel
