#pragma once
// All state of the library: one controller, created by the first create or
// init message and deleted by exit or release. Handlers (the *Messages files)
// read and change it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "quadrel/msg3d.h"
#include "virtualscan/ImagePostProcessor.h"
#include "virtualscan/ObliqueLine.h"
#include "virtualscan/PostProcessSettings.h"

namespace sweepcast {

inline constexpr double kFirstPan = 1.875;

// The engine's camera as the last ICM_CAMERA_STATE read it.
struct CameraState {
    void* Pointer = nullptr;
    int32_t Word1 = 0;
    int32_t Word2 = 0;
    int32_t Mode = VIEW3D_MODE_NORMAL;
};

struct MultiSliceState {
    int32_t ReferencePlane = 0;
    int32_t SliceStep = 0;
    int32_t LastOrientationValue = 0;
    int32_t CurrentSlice = 0;
    int32_t Magnification = 100;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t LayoutCount = 0;
    std::array<int32_t, 3> SliceCount{};
    std::array<int32_t, 3> LowestOffset{};
    std::array<int32_t, 3> HighestOffset{};
    double RefSizeMm = 0.0;
    double PanX = 0.0;
    double PanY = 0.0;
    // The last angle per reference plane and axis, the pending difference
    // and the axis sub-code the next slice control rotates about.
    std::array<std::array<int32_t, 3>, 3> LastAngle{};
    int32_t PendingAngle = 0;
    int32_t AxisSub = 0;
    bool OrientationFollows = false;
    CameraState Camera;
    std::array<int32_t, PARAM_BLOCK_WORDS> ParamBlock{};
    std::array<double, 9> ViewVectors{};
    std::array<int32_t, 3> Position{};
};

// The oblique line: the engine's contour mode, whether a drawing is under
// way, the line as the engine has it, the line as last drawn (which
// rotations start from) and the centre of rotation.
struct ObliqueState {
    int16_t Mode = CUT_LINE_STRAIGHT;
    bool Drawing = false;
    LinePoint LineStart;
    LinePoint LineEnd;
    LinePoint ShownStart;
    LinePoint ShownEnd;
    LinePoint Centre;
};

class VirtualScanController {
public:
    virtual ~VirtualScanController() = default;

    // Creates the post-processor if there is none: 1, or 1108 without memory.
    int32_t EnsurePostProcessor();
    // Deletes the post-processor and frees the work buffer.
    void ReleaseResources();

    int32_t ScanMode = 0;
    int32_t DataCode = DATA_CODE_GREY;
    // The information block's grid flag is not 0.0: the volume lies in the
    // probe's acquisition coordinates, not on a Cartesian grid.
    bool AcquisitionGrid = false;
    bool FirstSetUp = true;
    int32_t ColourFlag = 0;
    std::vector<uint8_t> Info = std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0);
    std::vector<uint8_t> User2Info = std::vector<uint8_t>(USER_INFO_BLOCK_BYTES, 0);
    MultiSliceState View;
    PostProcessSettings Post;
    std::unique_ptr<ImagePostProcessor> PostProcessor;
    std::vector<uint8_t> WorkBuffer;
    ObliqueState Oblique;
    int32_t OhReady = 0;
    const void* VctPalette = nullptr;
};

}  // namespace sweepcast
