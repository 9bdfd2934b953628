/*
 * Fills arrays supplied by the caller and keeps no state between calls. The two angle builders
 * differ only in the offset and increment they hand to one shared walk, which finds the segment
 * holding each abscissa and passes its fractional position on for fixed-point rounding. The
 * attenuation and sign-split builders do not use that walk, and return 1 even when a null argument
 * makes them write nothing.
 */
#include "engine/render/LookupTables.h"

#include <cmath>
#include <numbers>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/NumericsToolkit.h"

namespace quadrel {

namespace {

// A 12.4 table value: trunc(position x 16 + 0.5) held in the u16 range (the
// positions of a valid table lie well inside it).
uint16_t FixedPosition(double position)
{
    const double scaled = position * 16.0 + 0.5;
    // Written as a negated test so that NaN also ends up as 0.
    if (!(scaled >= 0.0)) {
        return 0;
    }
    if (scaled >= 65535.0) {
        return 65535;
    }
    return static_cast<uint16_t>(TruncToInt32(scaled).value_or(0));
}

uint16_t OutsideMarker(int32_t n)
{
    // One whole index above n x 16, the highest value a segment can yield, so the two never
    // collide. The product fits 16 bits up to n = 4094.
    return static_cast<uint16_t>((n + kLookupIndexBase) * 16);
}

// The walk shared by both lookups: abscissa 0, 1 x increment, 2 x increment ...
// (by repeated addition), each placed in the table shifted by offset.
void WalkLookup(const double* table, uint16_t* out, int32_t n, double offset, double increment)
{
    if (table == nullptr || out == nullptr || n < 1) {
        return;
    }
    const uint16_t outside = OutsideMarker(n);
    double phi = 0.0;
    if (table[0] < table[n - 1]) {
        // Ascending: segment i runs from table[i] to table[i + 1].
        int32_t i = 0;
        for (size_t k = 0; k < kAngleLookupEntries; ++k) {
            uint16_t value = outside;
            // i carries over between entries, which needs a monotone table and a phi that never
            // decreases. Equal neighbours give lo = hi, fail both tests and are skipped, so the
            // division never sees a zero width.
            while (i < n - 1) {
                const double lo = table[i] + offset;
                const double hi = table[i + 1] + offset;
                if (phi < lo) {
                    break;
                }
                if (phi < hi) {
                    // With i = 2 and phi a quarter into the segment: 0.25 + 2 + 1 = 3.25, stored
                    // as 52.
                    value = FixedPosition((phi - lo) / (hi - lo) + static_cast<double>(i) +
                                          static_cast<double>(kLookupIndexBase));
                    break;
                }
                ++i;
            }
            out[k] = value;
            phi += increment;
        }
        return;
    }
    // Descending or flat: segment i runs from table[i] (low end) back to table[i - 1].
    int32_t i = n - 1;
    for (size_t k = 0; k < kAngleLookupEntries; ++k) {
        uint16_t value = outside;
        while (i >= 1) {
            const double lo = table[i] + offset;
            const double hi = table[i - 1] + offset;
            if (phi < lo) {
                break;
            }
            if (phi < hi) {
                // The fraction is subtracted because the index falls as phi rises: i = 3 and a
                // quarter give 3.75, stored as 60.
                value = FixedPosition(static_cast<double>(i + kLookupIndexBase) -
                                      (phi - lo) / (hi - lo));
                break;
            }
            --i;
        }
        out[k] = value;
        phi += increment;
    }
}

}  // namespace

uint32_t BuildDepthAttenuationTable(int32_t* out, int32_t n, uint8_t half)
{
    if (out == nullptr || n < 1) {
        return 1;
    }
    const double magnitude = half != 0 ? 127.0 : 254.0;
    // A single entry would make the divisor n - 1 zero below.
    if (n == 1) {
        out[0] = TruncToInt32(magnitude + 1.5).value_or(0);
        return 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        const double fraction = -1.5 * static_cast<double>(i) / static_cast<double>(n - 1);
        out[i] = TruncToInt32(std::exp(fraction) * magnitude + 1.5).value_or(0);
    }
    return 1;
}

uint32_t BuildSignedSplitTables(int32_t* positive, int32_t* negative)
{
    if (positive == nullptr || negative == nullptr) {
        return 1;
    }
    for (int32_t k = 0; k < 256; ++k) {
        // Byte 100 gives positive 27, byte 200 gives negative 72; 127 and 128 are 0 in both
        // tables.
        const int32_t v = 127 - k;
        positive[k] = v >= 0 ? v : 0;
        negative[k] = v < 0 ? k - 128 : 0;
    }
    return 1;
}

void BuildAngleLookup(const double* angles, uint16_t* out, int32_t n, double offset)
{
    WalkLookup(angles, out, n, offset, 2.0 * std::numbers::pi / 65536.0);
}

void BuildAngleLookupClamped(const double* positions, uint16_t* out, int32_t n, double step,
                             double start)
{
    // With start 10 and step 0.5, position 12 is reached at entry 4.
    WalkLookup(positions, out, n, -start, step);
}

}  // namespace quadrel
