#pragma once
// The divisor test of the measurement code: a divisor whose magnitude is below
// 1e-11 counts as zero, and one that is not finite (NaN, infinity) is no divisor
// either; both raise qexZeroDivide ("It is Divided by zero!") before the division.

namespace quadrel {

inline constexpr double kSmallestDivisor = 1e-11;

// Returns the divisor when it may divide; throws qex::qexZeroDivide otherwise.
double CheckDivisor(double divisor);

}  // namespace quadrel
