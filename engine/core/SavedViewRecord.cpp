/*
 * Turns the raw doubles of the two user blocks into checked values. ReadSavedView tests the marker
 * first, then the matrices, the quaternion and, for some markers, the frames, and gives up at the
 * first bad one. The scalar fields come last because a bad value there is replaced or left empty
 * and does not cost the whole record. No state is kept between calls.
 */
#include "engine/core/SavedViewRecord.h"

#include <algorithm>
#include <cmath>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

constexpr double kZoomPercentMin = 25.0;
constexpr double kZoomPercentMax = 400.0;
constexpr std::array<int16_t, 6> kPresetOfIndex{103, 104, 100, 102, 105, 101};

// On false, `out` is already filled up to and including the bad value, so callers must drop it.
template <size_t N>
bool ReadFinite(const UserInfoBlock& block, size_t offset, std::array<double, N>& out)
{
    for (size_t index = 0; index < N; ++index) {
        out[index] = block.ReadDouble(offset + index * sizeof(double));
        if (!std::isfinite(out[index])) {
            return false;
        }
    }
    return true;
}

template <size_t N>
bool IsZero(const std::array<double, N>& values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return value == 0.0; });
}

double SanitisedZoom(double percent)
{
    // The finite test is needed because NaN fails every comparison and would slip through to the
    // clamp. So -5 gives 100, 10 gives 25 and 900 gives 400.
    if (!std::isfinite(percent) || percent <= 0.0) {
        return 100.0;
    }
    return std::clamp(percent, kZoomPercentMin, kZoomPercentMax);
}

bool ReadFrames(const UserInfoBlock& user, SavedView& view)
{
    // Five vectors of 24 bytes lie in a row: the frames at 0, 24 and 48, VectorB at 72, VectorA at
    // 96. Only the frames must be non-zero.
    for (size_t index = 0; index < view.Frames.size(); ++index) {
        if (!ReadFinite(user, kSavedFrames + index * kVectorBytes, view.Frames[index]) ||
            IsZero(view.Frames[index])) {
            return false;
        }
    }
    return ReadFinite(user, kSavedFrames + 3 * kVectorBytes, view.VectorB) &&
           ReadFinite(user, kSavedFrames + 4 * kVectorBytes, view.VectorA);
}

}  // namespace

bool HasSavedFrames(double marker)
{
    return marker >= kFramesMarkerLow && marker <= kFramesMarkerHigh;
}

std::optional<SavedView> ReadSavedView(const UserInfoBlock& user)
{
    SavedView view;
    view.Marker = user.ReadDouble(kSavedMarker);
    // Written as a negation so that a NaN marker is refused too; `Marker < kRestoreMarker` would
    // let it pass.
    if (!(view.Marker >= kRestoreMarker)) {
        return std::nullopt;
    }
    for (size_t index = 0; index < view.Matrices.size(); ++index) {
        if (!ReadFinite(user, kSavedMatrices[index], view.Matrices[index])) {
            return std::nullopt;
        }
    }
    if (!ReadFinite(user, kSavedQuaternion, view.Quaternion) || IsZero(view.Quaternion)) {
        return std::nullopt;
    }
    // Only the records of markers 170 to 180 carry frames; the others rebuild
    // them from the first matrix, whatever lies at the frames' offset.
    if (HasSavedFrames(view.Marker) && !ReadFrames(user, view)) {
        return std::nullopt;
    }
    view.ZoomPercent = SanitisedZoom(user.ReadDouble(kSavedZoomPercent));
    view.PresetIndex = TruncToInt32(user.ReadDouble(kSavedPresetIndex));
    view.ResetView = user.ReadDouble(kSavedResetFlag) != 0.0;
    view.RotationSwitch = user.ReadDouble(kSavedRotationSwitch) == 1.0;
    return view;
}

std::array<double, 4> ReadEngineRotation(const User2InfoBlock& user2)
{
    std::array<double, 4> rotation{};
    // The block's marker is not looked at here; deciding whether the record applies is left to the
    // caller.
    if (!ReadFinite(user2, kSavedEngineRotation, rotation) || IsZero(rotation)) {
        return {1.0, 0.0, 0.0, 0.0};
    }
    return rotation;
}

std::optional<int16_t> PresetOfIndex(std::optional<int32_t> index)
{
    if (!index || *index < 0 || *index >= static_cast<int32_t>(kPresetOfIndex.size())) {
        return std::nullopt;
    }
    return kPresetOfIndex[static_cast<size_t>(*index)];
}

}  // namespace quadrel
