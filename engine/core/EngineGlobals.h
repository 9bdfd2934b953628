#pragma once
// The library's process-wide instances, owned here from their creation
// message to their release message, and the dispatcher's memory of settings.
// One thread calls the entry at a time; nothing here is locked.

#include <array>
#include <cstdint>
#include <memory>

namespace quadrel {

class Scene3D;
class SecondVolumeEngine;
class VolumeEngine;

// Width and height in pixels.
struct ViewSizeMemo {
    int32_t Width = 0;
    int32_t Height = 0;
};

// Settings the dispatcher remembers so that it can replay them onto a newly
// loaded second engine. Lives for the whole process and is never reset by a
// message; releasing the engines leaves it unchanged.
struct DispatchMemoRecord {
    // Last ECM_SET_RENDER_MODE value sent while no second engine existed.
    int16_t RenderMode = 0;
    // Last ECM_SET_IMAGE_MIX percent sent while no second engine existed.
    int32_t ImageMix = 0;
    // Gray window of the last ECM_SET_GRAY_WINDOW that the engine accepted
    // while no second engine existed.
    int32_t GrayLow = 0;
    int32_t GrayHigh = 0;
    // Param0 of the last ECM_SET_GAMMA, stored before any check.
    double Gamma = 0.0;
    // Last ECM_SET_MAGNIFICATION percent within 25 to 400 sent while no
    // second engine existed; the divisor of the second engine's mirrored zoom.
    int32_t ZoomPercent = 100;
    // Last ECM_SET_VIEW_SIZE of planes A, B, C and the 3D view that the engine
    // took.
    std::array<ViewSizeMemo, 4> ViewSize{};
    // Grid flag and orientation index 0 to 5 of the second volume, from the
    // engine's second-volume header builder.
    int16_t SecondGridFlag = 0;
    int16_t SecondOrientation = 0;
    // Slice count of the last ECM_SCENE_CONTOUR_SLICES.
    int16_t ContourSliceCount = 0;
};

// The engine, from ECM_CREATE_ENGINE to ECM_RELEASE_ENGINE.
extern std::unique_ptr<VolumeEngine> gEngine;
// The second engine, from ECM_SECOND_ENGINE ECC_ENGINE2_CREATE to its destroy,
// ECM_RELEASE_ENGINE or ECM_CAMERA_STATE ECC_CAMERA_GET.
extern std::unique_ptr<SecondVolumeEngine> gSecondVolumeEngine;
// Set once the second engine exists and cleared when it ends; the routing of
// settings tests this flag.
extern bool gSecondVolumeEngineExists;
// SCAN_INFO_BLOCK_BYTES bytes that receive the second engine's volume
// header; allocated and freed with the second engine.
extern std::unique_ptr<uint8_t[]> gScratchBuffer;
// The measurement scene, from ECM_SCENE_CREATE to ECM_SCENE_DESTROY or
// ECM_CAMERA_STATE ECC_CAMERA_GET; independent of the engines. Destroyed where
// Scene3D is complete (EngineGlobals.cpp, the scene messages, the camera
// read-out); a scene still alive at exit ends with the process's statics.
extern std::unique_ptr<Scene3D> gScene3D;
extern DispatchMemoRecord DispatchMemo;

// Back to the values at library load. For tests only: the library never
// resets the memo, and this function is not exported.
void ResetDispatchMemo();

}  // namespace quadrel
