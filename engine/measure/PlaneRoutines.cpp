/*
 * Folds out-of-range indices back into a run of samples, and combines or copies float planes held
 * as flat runs of width times height values. Both mirror functions reduce the index to one period
 * of the reflection and fold the upper part down; only the period differs. The plane routines
 * check every size before writing, so a throw leaves the output as it was.
 */
#include "engine/measure/PlaneRoutines.h"

#include <algorithm>
#include <cmath>

#include "engine/exceptions/qexException.h"

namespace quadrel {

namespace {

// A non-negative remainder.
int64_t Wrap(int64_t index, int64_t period)
{
    // The remainder takes the sign of the index: -1 with period 8 gives -1, which becomes 7.
    const int64_t rest = index % period;
    return rest < 0 ? rest + period : rest;
}

size_t PlaneSize(int32_t width, int32_t height)
{
    // Negative sizes must be refused before the casts, which would turn them into huge counts. A
    // zero size passes and nothing is written.
    if (width < 0 || height < 0) {
        throw qex::qexInvalidArgument();
    }
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

int32_t MirrorIndexEven(int64_t index, int32_t count)
{
    if (count < 1) {
        throw qex::qexInvalidArgument();
    }
    // The period below would be 0 here, and a remainder by 0 is undefined.
    if (count == 1) {
        return 0;
    }
    // Reflections about 0 and n - 1 repeat every 2n - 2 steps.
    const int64_t period = 2 * static_cast<int64_t>(count) - 2;
    const int64_t folded = Wrap(index, period);
    // With count 5 the period is 8: index -1 wraps to 7 and folds to 1, index 5 folds to 3.
    return static_cast<int32_t>(folded > count - 1 ? period - folded : folded);
}

int32_t MirrorIndexOdd(int64_t index, int32_t count)
{
    if (count < 1) {
        throw qex::qexInvalidArgument();
    }
    // Reflections about 0 and n - 1/2 repeat every 2n - 1 steps.
    const int64_t period = 2 * static_cast<int64_t>(count) - 1;
    const int64_t folded = Wrap(index, period);
    // With count 5 the period is 9: index 5 folds to 4, index -1 wraps to 8 and folds to 1.
    return static_cast<int32_t>(folded > count - 1 ? period - folded : folded);
}

void CombineMasks(std::span<const float> a, std::span<const float> b, std::span<float> out,
                  int32_t height, int32_t width)
{
    const size_t size = PlaneSize(width, height);
    if (a.size() < size || b.size() < size || out.size() < size) {
        throw qex::qexInvalidArgument();
    }
    for (size_t i = 0; i < size; ++i) {
        // A NaN compares unequal to 0 but is no mark: test for a number first.
        const bool both = !std::isnan(a[i]) && !std::isnan(b[i]) && a[i] != 0.0F && b[i] != 0.0F;
        out[i] = both ? 255.0F : 0.0F;
    }
}

void CopyFloatPlane(std::span<const float> source, std::span<float> destination, int32_t width,
                    int32_t height)
{
    const size_t size = PlaneSize(width, height);
    if (source.size() < size || destination.size() < size) {
        throw qex::qexInvalidArgument();
    }
    std::copy_n(source.begin(), size, destination.begin());
}

}  // namespace quadrel
