#pragma once
// The view modes of the view control, numbered as ICM_SET_VSCAN_MODE takes
// them and as the main window's mode selector lists them.

namespace quadrel {

enum class ViewMode { MultiSlice = 0, Vct = 1, Oblique = 2, Measurement = 3 };

inline constexpr int kViewModeCount = 4;

}  // namespace quadrel
