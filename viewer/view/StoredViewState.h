#pragma once
// The view a volume file stores in its user block, as far as the program's
// controls can show it: the zoom in percent. The engine restores the rest of
// the record itself when it prepares the volume (the preset, the saved
// transforms and the orientation frames); the program has no control that
// shows them.
//
// Whether a view is stored follows the engine's own rule at that
// preparation, so that the program applies a zoom exactly when the engine
// restores the record: the marker is USER_SAVED_VIEW_FIRST_MARKER or more and
// the record is usable (finite matrices, a finite non-zero quaternion and,
// for the markers that carry the orientation frames, finite frame vectors
// whose first three are not zero). The zoom is read as the engine reads it: a
// value that is not finite or not above 0 counts as 100 %.

#include <cstdint>
#include <optional>
#include <span>

namespace quadrel {

class StoredViewState {
public:
    // Empty when the block holds no usable stored view.
    [[nodiscard]] static std::optional<StoredViewState> Read(std::span<const uint8_t> user);

    // The stored zoom, limited to lowest..highest and rounded half to even.
    [[nodiscard]] int32_t ZoomWithin(int32_t lowest, int32_t highest) const;

private:
    explicit StoredViewState(double zoomPercent) : zoomPercent_(zoomPercent) {}

    double zoomPercent_;
};

}  // namespace quadrel
