#pragma once
// The engine's measurement scene: keeps the measurement manager, the 3D
// contour model and the GL view in step. Every operation checks the parts it
// uses (a missing part answers 1108), runs a short sequence of calls on them
// and turns what they raise into a result code; nothing is thrown out of it
// but std::bad_alloc. Owns its three parts, any of which may be absent.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/SceneView.h"
#include "engine/measure/ContourModel3D.h"
#include "engine/measure/MeasureManager.h"
#include "engine/measure/MeasureState.h"
#include "quadrel/msg3d.h"

namespace quadrel {

class Scene3D {
public:
    Scene3D(std::unique_ptr<MeasureManager> manager, std::unique_ptr<ContourModel3D> model,
            std::unique_ptr<SceneView> view);
    ~Scene3D();
    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;

    // Measurement: algorithm, set-up, one run per key angle, then the model.
    [[nodiscard]] uint32_t SelectAlgorithm(int32_t type);
    [[nodiscard]] uint32_t Setup(const SceneSetupBlock* block);
    [[nodiscard]] uint32_t EnableRun();
    // Flips the caller's image upside down in place (it stays flipped), then runs the
    // manager at the block's angle. 1114 before EnableRun; 1115 for sides outside 1..4096
    // (image untouched); 1118 when the run raises.
    [[nodiscard]] uint32_t RunAtAngle(const SceneAngleBlock* block);
    // 1107 when at most half of the key contours were measured; 1108 for a bad argument.
    [[nodiscard]] uint32_t BuildModel();

    // View: surface, render kind, frame and read-back.
    [[nodiscard]] uint32_t CreateOffscreenView(int32_t width, int32_t height);
    [[nodiscard]] uint32_t SetRenderKind(int32_t kind);
    [[nodiscard]] uint32_t RenderModel();
    // 1108 for a null buffer or before a frame was rendered on the current surface.
    [[nodiscard]] uint32_t CopyImage(uint8_t* destination);

    // Contour editing: StartEditing, ApplyEdit any number of times, FinishEdit, StopEditing.
    [[nodiscard]] uint32_t StartEditing();
    [[nodiscard]] uint32_t SetContourValue(int32_t value);
    [[nodiscard]] uint32_t ApplyEdit(const SceneEditRecord* record, SceneContourBlock* output);
    [[nodiscard]] uint32_t FinishEdit(const SceneFinishRecord* record);
    [[nodiscard]] uint32_t StopEditing();

    // Scale, results and outputs.
    [[nodiscard]] uint32_t SetScale(double millimetresPerPixel);
    // Both answer 1115 for a null output (there is nothing to write into),
    // 1109 for a key index or plane code out of range.
    [[nodiscard]] uint32_t ExportContour(int32_t keyIndex, SceneContourBlock* output);
    [[nodiscard]] uint32_t SectionOnViewPlane(int32_t planeCode, SceneSectionBlock* output);
    [[nodiscard]] uint32_t SetMeasureSet(const SceneMeasureSet* set);
    [[nodiscard]] uint32_t UpdateResults(int32_t command);
    [[nodiscard]] uint32_t ComputeVolume(SceneVolumeRecord* output);

    // Appearance and movement.
    [[nodiscard]] uint32_t SetSurfaceColour(int32_t red, int32_t green, int32_t blue);
    [[nodiscard]] uint32_t Rotate(int32_t axis, int32_t angle, int32_t mode);
    [[nodiscard]] uint32_t TranslateModel(int32_t axis, int32_t amount);
    [[nodiscard]] uint32_t Translate(int32_t axis, int32_t amount);
    [[nodiscard]] uint32_t SetBaseZoom(int32_t percent);
    [[nodiscard]] uint32_t SetZoom(int32_t percent);
    [[nodiscard]] uint32_t ResetAll();
    // Writes the model's three rotations into the reply's P0..P2.
    [[nodiscard]] uint32_t SetTransform(int32_t mode, Msg3DReply& reply);
    [[nodiscard]] uint32_t ApplyViewPreset(int32_t preset);
    [[nodiscard]] uint32_t RebuildLists();
    [[nodiscard]] uint32_t UploadSliceImage(int32_t region, const uint8_t* image, int32_t flag);
    [[nodiscard]] uint32_t SetImageRegion(int32_t region, int32_t width, int32_t height);
    [[nodiscard]] uint32_t NoOperation();

    // Profiles and slices.
    [[nodiscard]] uint32_t PrepareProfile(SceneProfileRange* range);
    [[nodiscard]] uint32_t BuildProfile(const SceneProfilePlane* plane, SceneProfile* output);
    [[nodiscard]] uint32_t ReadProfile(SceneProfile* output);
    [[nodiscard]] uint32_t ApplyTransform(SceneTransformRecord& record);
    [[nodiscard]] uint32_t GetSliceRange(SceneSliceRange& range);
    // Fills range.Count slices of SCENE_SLICE_BYTES into buffer (bytes long).
    [[nodiscard]] uint32_t RasteriseSlices(const SceneSliceRange& range, uint8_t* buffer,
                                           size_t bytes);

    [[nodiscard]] const ResultFlags& Results() const { return resultFlags_; }
    // The last BuildModel succeeded.
    [[nodiscard]] bool ModelBuilt() const { return resultFlags_[kModelBuiltFlag] == 1; }
    [[nodiscard]] const SceneMeasureSet& MeasureSet() const { return measureSet_; }
    [[nodiscard]] bool RunEnabled() const { return runEnabled_; }
    [[nodiscard]] bool Editing() const { return editing_; }
    [[nodiscard]] const MeasureManager* Manager() const { return manager_.get(); }
    [[nodiscard]] const ContourModel3D* Model() const { return model_.get(); }

private:
    [[nodiscard]] bool HasAllParts() const;

    std::unique_ptr<MeasureManager> manager_;
    std::unique_ptr<ContourModel3D> model_;
    std::unique_ptr<SceneView> view_;
    bool runEnabled_ = false;
    bool editing_ = false;
    bool rendered_ = false;
    SceneMeasureSet measureSet_{SCENE_STATE_NONE, 0, 0, 0};
    ResultFlags resultFlags_{};
};

}  // namespace quadrel
