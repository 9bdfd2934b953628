#pragma once
// The view saved into a volume file's user block, read back after a load:
// the saved transforms of planes A, B, C and the 3D view, the orientation
// quaternion, the orientation renderer's frames, the zoom, the preset index,
// the reset flag and the record marker; and the engine rotation record of the
// second user block. Reading sanitises what a file may carry: a record whose
// matrices are not finite, whose quaternion is zero or not finite, or (for
// the markers that carry frames) whose frame vectors are zero or not finite,
// counts as absent; a zoom that is not finite or not above 0
// counts as 100 %, other zooms are clamped to 25..400 %.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/document/InfoBlock.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"

namespace quadrel {

// User block offsets of the record (bytes; little-endian doubles), from the
// public block layout the program reads too.
inline constexpr size_t kSavedZoomPercent = USER_SAVED_ZOOM_PERCENT;
inline constexpr size_t kSavedPresetIndex = USER_SAVED_PRESET_INDEX;
inline constexpr size_t kSavedResetFlag = USER_SAVED_RESET_FLAG;
inline constexpr size_t kSavedRotationSwitch = USER_SAVE_EXTRAS;
inline constexpr size_t kSavedMarker = USER_SAVED_VIEW_MARKER;
inline constexpr std::array<size_t, 4> kSavedMatrices{
    USER_SAVED_MATRICES, USER_SAVED_MATRICES + USER_SAVED_MATRIX_BYTES,
    USER_SAVED_MATRICES + 2 * USER_SAVED_MATRIX_BYTES,
    USER_SAVED_MATRICES + 3 * USER_SAVED_MATRIX_BYTES};
inline constexpr size_t kSavedQuaternion = USER_SAVED_QUATERNION;
inline constexpr size_t kSavedFrames = USER_SAVED_FRAMES;
// The first 48 bytes of the view state record.
inline constexpr size_t kSavedViewState = 48;
inline constexpr size_t kSavedViewStateBytes = 48;
inline constexpr size_t kVectorBytes = 3 * sizeof(double);
// Second user block: the engine rotation record w, x, y, z.
inline constexpr size_t kSavedEngineRotation = USER2_ENGINE_ROTATION;

// Markers: a record is restored from kRestoreMarker on; frames are taken from
// the record between kFramesMarkerLow and kFramesMarkerHigh; the rotation
// record from kFramesMarkerHigh on.
inline constexpr double kRestoreMarker = USER_SAVED_VIEW_FIRST_MARKER;
inline constexpr double kFramesMarkerLow = USER_SAVED_FRAMES_FIRST_MARKER;
inline constexpr double kFramesMarkerHigh = USER_SAVED_FRAMES_LAST_MARKER;

struct SavedView {
    using Vector = std::array<double, 3>;

    double Marker = 0.0;
    // Sanitised, in percent.
    double ZoomPercent = 100.0;
    // Empty for an index that is not a finite value in int32.
    std::optional<int32_t> PresetIndex;
    bool ResetView = false;
    bool RotationSwitch = false;
    std::array<ViewMatrix, 4> Matrices{};
    std::array<double, 4> Quaternion{};
    // Read for the markers that carry frames only; zeros otherwise.
    std::array<Vector, 3> Frames{};
    Vector VectorB{};
    Vector VectorA{};
};

// Writes `values` as consecutive doubles from `offset` on.
template <typename Block, size_t N>
void WriteDoubles(Block& block, size_t offset, const std::array<double, N>& values)
{
    for (size_t index = 0; index < N; ++index) {
        block.WriteDouble(offset + index * sizeof(double), values[index]);
    }
}

// Whether a record of this marker carries the orientation renderer's frames
// (170 to 180); the records of other markers rebuild them from the first
// saved matrix, and their frames are not read.
[[nodiscard]] bool HasSavedFrames(double marker);

// The record of the user block, or empty when it is absent (marker below
// kRestoreMarker or not finite) or unusable (see above).
[[nodiscard]] std::optional<SavedView> ReadSavedView(const UserInfoBlock& user);

// The engine rotation record of the second user block; four zeros, or a value
// that is not finite, give the unit quaternion 1, 0, 0, 0.
[[nodiscard]] std::array<double, 4> ReadEngineRotation(const User2InfoBlock& user2);

// The orientation preset of a saved preset index 0..5 (103, 104, 100, 102,
// 105, 101); empty for any other index.
[[nodiscard]] std::optional<int16_t> PresetOfIndex(std::optional<int32_t> index);

}  // namespace quadrel
