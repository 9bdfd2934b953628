/*
 * Looks up which turns a mask needs and which plane replaces the requested one, then carries the
 * turns out. FixUpForPlane picks a cell from two constant tables by grid flag, orientation and
 * plane; ApplyMaskFixUp runs that cell's steps one after another through the functions of
 * MaskTurns.h, each step working on the result of the one before.
 */
#include "engine/maths/MaskFixUp.h"

#include <utility>

#include "engine/maths/ViewMatrix.h"

namespace quadrel {

namespace {

using enum MaskStep;

constexpr MaskFixUp None(int16_t plane)
{
    return MaskFixUp{{}, 0, plane};
}

// The second slot repeats the step merely to fill the array; the count of 1 keeps it from being
// applied.
constexpr MaskFixUp One(MaskStep step, int16_t plane)
{
    return MaskFixUp{{step, step}, 1, plane};
}

// The order matters: Transpose then FlipRows is a counter-clockwise quarter turn, while FlipRows
// then Transpose is a clockwise one.
constexpr MaskFixUp Two(MaskStep first, MaskStep second, int16_t plane)
{
    return MaskFixUp{{first, second}, 2, plane};
}

// The cells for requested planes 70, 71, 72.
using FixUpRow = std::array<MaskFixUp, 3>;

constexpr FixUpRow kUnchanged{None(kPlaneA), None(kPlaneB), None(kPlaneC)};

// Grid flag other than 1, orientations 0 to 5.
constexpr std::array<FixUpRow, 6> kCartesianSource{{
    kUnchanged,
    {One(FlipColumns, kPlaneB), None(kPlaneA), One(QuarterTurn, kPlaneC)},
    {One(Transpose, kPlaneB), One(FlipRows, kPlaneC), One(QuarterTurn, kPlaneA)},
    kUnchanged,
    {One(FlipColumns, kPlaneB), None(kPlaneA), One(QuarterTurn, kPlaneC)},
    {One(Transpose, kPlaneB), One(FlipRows, kPlaneC), One(QuarterTurn, kPlaneA)},
}};

// Grid flag 1, orientations 0 to 5.
constexpr std::array<FixUpRow, 6> kAcquisitionSource{{
    {Two(Transpose, FlipRows, kPlaneA), Two(QuarterTurn, FlipColumns, kPlaneC),
     One(FlipRows, kPlaneB)},
    {Two(Transpose, FlipRows, kPlaneC), Two(Transpose, FlipRows, kPlaneA),
     Two(QuarterTurn, FlipRows, kPlaneB)},
    {None(kPlaneC), None(kPlaneB), None(kPlaneA)},
    {Two(QuarterTurn, FlipRows, kPlaneA), Two(Transpose, FlipColumns, kPlaneC), None(kPlaneB)},
    {One(QuarterTurn, kPlaneC), Two(QuarterTurn, FlipRows, kPlaneA), One(QuarterTurn, kPlaneB)},
    {Two(FlipColumns, FlipRows, kPlaneC), One(FlipRows, kPlaneB), One(FlipColumns, kPlaneA)},
}};

std::optional<MaskImage> ApplyStep(MaskStep step, std::span<const uint16_t> cells, int32_t width,
                                   int32_t height)
{
    switch (step) {
        case QuarterTurn:
            return RotateMaskQuarterTurn(cells, width, height);
        case Transpose:
            return TransposeMask(cells, width, height);
        case FlipRows:
            return FlipMaskRows(cells, width, height);
        case FlipColumns:
            return FlipMaskColumns(cells, width, height);
    }
    // Reached when step holds a value that is none of the four enumerators; ApplyMaskFixUp then
    // returns empty too.
    return std::nullopt;
}

}  // namespace

std::optional<MaskFixUp> FixUpForPlane(uint16_t gridFlag, uint16_t orientation, int16_t plane)
{
    if (plane < kPlaneA || plane > kPlaneC) {
        return std::nullopt;
    }
    const auto column = static_cast<size_t>(plane - kPlaneA);
    // This test must come before the table lookup, since orientation indexes the six rows
    // directly.
    if (orientation >= kCartesianSource.size()) {
        return kUnchanged[column];
    }
    // For example, grid flag 1, orientation 0 and plane 71 give column 1 of the first acquisition
    // row: QuarterTurn, then FlipColumns, with the cut walking along kPlaneC.
    const auto& rows = gridFlag == 1 ? kAcquisitionSource : kCartesianSource;
    return rows[orientation][column];
}

std::optional<MaskImage> ApplyMaskFixUp(const MaskFixUp& fixUp, std::span<const uint16_t> cells,
                                        int32_t width, int32_t height)
{
    // The copy gives a fix-up without steps a buffer of its own as well.
    MaskImage image{std::vector<uint16_t>(cells.begin(), cells.end()), width, height};
    if (image.Width < 0 || image.Height < 0 ||
        image.Cells.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return std::nullopt;
    }
    // The second bound keeps a StepCount above 2 from reading past the array.
    for (size_t i = 0; i < fixUp.StepCount && i < fixUp.Steps.size(); ++i) {
        std::optional<MaskImage> turned =
            ApplyStep(fixUp.Steps[i], image.Cells, image.Width, image.Height);
        if (!turned) {
            return std::nullopt;
        }
        // The sizes travel with the cells: after a QuarterTurn a mask 3 wide and 2 high is 2 wide
        // and 3 high, and the next step must see those sizes.
        image = std::move(*turned);
    }
    return image;
}

}  // namespace quadrel
