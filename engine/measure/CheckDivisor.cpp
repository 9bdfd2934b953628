/*
 * Hands a usable divisor back unchanged, sign included; NaN needs the isfinite test because it
 * passes the magnitude comparison.
 */
#include "engine/measure/CheckDivisor.h"

#include <cmath>

#include "engine/exceptions/qexException.h"

namespace quadrel {

double CheckDivisor(double divisor)
{
    if (!std::isfinite(divisor) || std::fabs(divisor) < kSmallestDivisor) {
        throw qex::qexZeroDivide();
    }
    return divisor;
}

}  // namespace quadrel
