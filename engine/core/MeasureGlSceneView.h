#pragma once
// The measurement scene's view on the GL: a MeasureGlView it owns, handed
// the model's meshes as ContourMeshView and the result flags as bytes.

#include "engine/core/SceneView.h"
#include "engine/glview/MeasureGlView.h"

namespace quadrel {

class MeasureGlSceneView final : public SceneView {
public:
    uint32_t CreateOffscreen(int32_t width, int32_t height) override;
    void SetRenderKind(int32_t kind) override;
    void SetSurfaceColour(int32_t red, int32_t green, int32_t blue) override;
    void SetMeasureSet(const SceneMeasureSet& set) override;
    void SetEditing(bool editing) override;
    void SetEditDisplay(bool shown) override;
    void SetDisplayMode(int32_t mode) override;
    [[nodiscard]] int32_t DisplayMode() const override;
    void ResetView() override;
    void Rotate(int32_t axis, int32_t angle, int32_t mode) override;
    void SetZoom(int32_t percent) override;
    void Shift(int32_t axis, int32_t amount) override;
    uint32_t ApplyViewPreset(int32_t preset) override;
    void BuildBoxList() override;
    uint32_t SetImageRegion(int32_t region, int32_t width, int32_t height) override;
    uint32_t UploadSliceImage(int32_t region, const uint8_t* image, int32_t flag) override;
    void Idle() override;
    // Raises qexInvalidArgument when the view refuses a mesh.
    void BuildSurfaceLists(const ResultFlags& flags, const ContourModel3D& model) override;
    uint32_t RenderScene(const ResultFlags& flags) override;
    uint32_t ReadImage(uint8_t* destination) override;

private:
    MeasureGlView view_;
};

}  // namespace quadrel
