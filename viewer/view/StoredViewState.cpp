/*
 * Decides whether a user block holds a view that can be restored, and extracts its zoom. The
 * marker is read first and determines which records must be valid; an unusable matrix, quaternion
 * or frame rejects the whole state, while a bad zoom only falls back to the neutral one. Since
 * reads past the end give NaN, the finiteness tests also catch truncated blocks.
 */
#include "viewer/view/StoredViewState.h"

#include <algorithm>
#include <cmath>

#include "quadrel/msg3d.h"
#include "viewer/numbers/RoundHalfEven.h"
#include "viewer/view/BlockDouble.h"

namespace quadrel {

namespace {

constexpr size_t kDoubleBytes = 8;
constexpr size_t kMatrixDoubles = 16;
constexpr size_t kMatrixCount = 4;
constexpr size_t kQuaternionDoubles = 4;
constexpr size_t kVectorDoubles = 3;
// Three frame vectors that may not be zero, then vectors B and A.
constexpr size_t kFrameVectors = 3;
constexpr size_t kFrameRecordVectors = 5;
constexpr double kNeutralZoomPercent = 100.0;

// A row of consecutive doubles: the byte offset of the first, and how many follow one another.
struct Run {
    size_t offset;
    size_t count;
};

bool AllFinite(std::span<const uint8_t> user, Run run)
{
    for (size_t index = 0; index < run.count; ++index) {
        if (!std::isfinite(ReadBlockDouble(user, run.offset + index * kDoubleBytes))) {
            return false;
        }
    }
    return true;
}

bool AllZero(std::span<const uint8_t> user, Run run)
{
    for (size_t index = 0; index < run.count; ++index) {
        // NaN counts as nonzero here, so callers test AllFinite first.
        if (ReadBlockDouble(user, run.offset + index * kDoubleBytes) != 0.0) {
            return false;
        }
    }
    return true;
}

bool MatricesUsable(std::span<const uint8_t> user)
{
    for (size_t matrix = 0; matrix < kMatrixCount; ++matrix) {
        if (!AllFinite(user,
                       {USER_SAVED_MATRICES + matrix * USER_SAVED_MATRIX_BYTES, kMatrixDoubles})) {
            return false;
        }
    }
    const Run quaternion{USER_SAVED_QUATERNION, kQuaternionDoubles};
    // A quaternion of four zeros cannot be normalised and describes no rotation.
    return AllFinite(user, quaternion) && !AllZero(user, quaternion);
}

bool FramesUsable(std::span<const uint8_t> user)
{
    constexpr size_t kVectorBytes = kVectorDoubles * kDoubleBytes;
    for (size_t vector = 0; vector < kFrameRecordVectors; ++vector) {
        const Run run{USER_SAVED_FRAMES + vector * kVectorBytes, kVectorDoubles};
        // Only vectors 0 to 2 must be nonzero; the last two need only be finite.
        if (!AllFinite(user, run) || (vector < kFrameVectors && AllZero(user, run))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<StoredViewState> StoredViewState::Read(std::span<const uint8_t> user)
{
    const double marker = ReadBlockDouble(user, USER_SAVED_VIEW_MARKER);
    // The comparison is negated so that a NaN marker is rejected too.
    if (!(marker >= USER_SAVED_VIEW_FIRST_MARKER) || !MatricesUsable(user)) {
        return std::nullopt;
    }
    // Outside this marker range the frame records are not examined, so their content cannot reject
    // the state.
    const bool carriesFrames =
        marker >= USER_SAVED_FRAMES_FIRST_MARKER && marker <= USER_SAVED_FRAMES_LAST_MARKER;
    if (carriesFrames && !FramesUsable(user)) {
        return std::nullopt;
    }
    const double zoom = ReadBlockDouble(user, USER_SAVED_ZOOM_PERCENT);
    return StoredViewState(std::isfinite(zoom) && zoom > 0.0 ? zoom : kNeutralZoomPercent);
}

int32_t StoredViewState::ZoomWithin(int32_t lowest, int32_t highest) const
{
    // Clamping before rounding keeps a huge stored zoom within int32, where rounding would
    // otherwise give no value. Lowest must not exceed highest, as std::clamp requires. A zoom of
    // 250.5 within 10 to 400 gives 250.
    const double limited =
        std::clamp(zoomPercent_, static_cast<double>(lowest), static_cast<double>(highest));
    return RoundHalfEven(limited).value_or(lowest);
}

}  // namespace quadrel
