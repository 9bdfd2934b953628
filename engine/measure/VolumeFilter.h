#pragma once
// The volume smoothing routines the engine runs over its grey and colour
// volumes. An object without data, created by the engine's Init and owned
// through a unique_ptr; the smoothing routines arrive with the measurement
// code.

namespace quadrel {

class VolumeFilter {
public:
    VolumeFilter() = default;
    virtual ~VolumeFilter();
    VolumeFilter(const VolumeFilter&) = delete;
    VolumeFilter& operator=(const VolumeFilter&) = delete;
};

}  // namespace quadrel
