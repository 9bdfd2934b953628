#pragma once
// What the measurement scene asks of its GL view: the off-screen surface,
// the display state, the frame and its read-back. The scene owns one; the
// GL view behind it makes its own context current before it draws or reads.

#include <cstdint>

#include "engine/measure/ContourModel3D.h"
#include "engine/measure/MeasureState.h"
#include "quadrel/msg3d.h"

namespace quadrel {

class SceneView {
public:
    SceneView() = default;
    virtual ~SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // A width x height surface (sides 0..576, 0 counting as 1): 1; 1111 with nothing changed
    // for a side out of range; 1113 when the surface cannot be made.
    [[nodiscard]] virtual uint32_t CreateOffscreen(int32_t width, int32_t height) = 0;
    // 4097 or 4098; raises a qex exception for another kind, keeping the old one.
    virtual void SetRenderKind(int32_t kind) = 0;
    // Components 0..255; raises qexInvalidArgument otherwise, keeping the old colour.
    virtual void SetSurfaceColour(int32_t red, int32_t green, int32_t blue) = 0;
    virtual void SetMeasureSet(const SceneMeasureSet& set) = 0;
    virtual void SetEditing(bool editing) = 0;
    virtual void SetEditDisplay(bool shown) = 0;
    // 1 surface, 2 cut-away with slices, 3 nothing drawn.
    virtual void SetDisplayMode(int32_t mode) = 0;
    [[nodiscard]] virtual int32_t DisplayMode() const = 0;
    virtual void ResetView() = 0;
    // Axis 1..3, whole degrees; mode 4 turns the cut centre, 5 the view.
    virtual void Rotate(int32_t axis, int32_t angle, int32_t mode) = 0;
    virtual void SetZoom(int32_t percent) = 0;
    virtual void Shift(int32_t axis, int32_t amount) = 0;
    // Preset 0..8: 1; 1109 otherwise.
    [[nodiscard]] virtual uint32_t ApplyViewPreset(int32_t preset) = 0;
    virtual void BuildBoxList() = 0;
    // Region 1..3, sides 1..256: 1; 1111 for a side out of range. Another region is
    // passed over with 1.
    [[nodiscard]] virtual uint32_t SetImageRegion(int32_t region, int32_t width,
                                                  int32_t height) = 0;
    // The region's 24-bit image (borrowed for the call): 1; 1108 without a surface or an
    // image, 1114 before the region has its size. Another region is passed over with 1.
    [[nodiscard]] virtual uint32_t UploadSliceImage(int32_t region, const uint8_t* image,
                                                    int32_t flag) = 0;
    virtual void Idle() = 0;
    // Compiles the model's surfaces for the state and flags.
    virtual void BuildSurfaceLists(const ResultFlags& flags, const ContourModel3D& model) = 0;
    // Draws one frame: 1; 1108 without a surface. May raise a qex exception.
    [[nodiscard]] virtual uint32_t RenderScene(const ResultFlags& flags) = 0;
    // Copies the frame, width x height x 3 bytes, BGR, bottom row first: 1; 1108 without
    // a surface.
    [[nodiscard]] virtual uint32_t ReadImage(uint8_t* destination) = 0;
};

}  // namespace quadrel
