#pragma once
// One ray of modes 25-29: the mode's composition of grey and colour (25-27
// GreyColorComposition, 28-29 DualComposition) on each step's grey value and
// colour table index, written to all four images. A ray ends once every
// transmittance of its composition is spent; a caller that searches the first
// grey opacity in coarse steps asks GreyOpaque, feeds the values it has already
// fetched to Composite and may end at a stop level with SpentTo.
//
// Step takes the caller's sample of an inside step (see ColorRayMarch) and answers
// whether the ray is spent.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorCompositions.h"
#include "engine/render/ColorRayPass.h"

namespace quadrel {

template <ColorLoop kCompositionLoop, bool kSigned>
class CompositionColorRay {
    static_assert(ClearsFourImages(kCompositionLoop), "a composition loop of modes 25-29");
    using Composition = std::conditional_t<kCompositionLoop == ColorLoop::GreyColor,
                                           GreyColorComposition<kSigned>, DualComposition<kSigned>>;

public:
    static constexpr ColorLoop kLoop = kCompositionLoop;

    explicit CompositionColorRay(const ColorRayPass& pass)
        : pass_(pass), tables_(pass.tables), composition_(pass.cap)
    {
    }

    template <typename Sample>
    bool Step(const Sample& sample)
    {
        int32_t grey = 0;
        int32_t index = 0;
        sample.GreyAndIndex(grey, index);
        return Composite(grey, index);
    }

    // A step whose grey value and colour table index are fetched already.
    bool Composite(int32_t grey, int32_t index)
    {
        return composition_.Sample(grey, index, tables_);
    }

    [[nodiscard]] bool Ended() const { return composition_.Spent(); }

    // Every transmittance at or below `level`.
    [[nodiscard]] bool SpentTo(int32_t level) const { return composition_.SpentTo(level); }

    // Whether a grey value has an opacity in either composition.
    [[nodiscard]] bool GreyOpaque(int32_t grey) const
    {
        return tables_.grey1[grey] != 0 || tables_.grey2[grey] != 0;
    }

    void Write(size_t pixel) const { composition_.Write(pixel, pass_.images, pass_.curves); }

private:
    const ColorRayPass& pass_;
    ColorCompositionTables tables_;
    Composition composition_;
};

}  // namespace quadrel
