/*
 * Interprets single doubles of the scan-information block; a block too short for a field reads as
 * NaN, which ends as 0 or false.
 */
#include "viewer/view/ScanInfoFields.h"

#include <cmath>

#include "viewer/numbers/RoundHalfEven.h"
#include "viewer/view/BlockDouble.h"

namespace quadrel {

int32_t ReadRoundedField(std::span<const uint8_t> block, size_t offset)
{
    return RoundHalfEven(ReadBlockDouble(block, offset)).value_or(0);
}

bool IsAcquisitionGrid(std::span<const uint8_t> block)
{
    return ReadBlockDouble(block, kGridFlagOffset) == 1.0;
}

bool HasCutPlanes(std::span<const uint8_t> block)
{
    if (!IsAcquisitionGrid(block)) {
        return false;
    }
    // Truncation turns 1.9 into 1 and -0.5 into negative zero, which equals 0.0, so both pass; NaN
    // fails all three comparisons.
    const double geometry = std::trunc(ReadBlockDouble(block, kGeometryOffset));
    return geometry == 0.0 || geometry == 1.0 || geometry == 4.0;
}

}  // namespace quadrel
