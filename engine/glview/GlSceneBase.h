#pragma once
// The engine's GL scene of the VCT views, owned by the engine through a
// unique_ptr and deleted through this base. It owns one off-screen GlContext
// and the scene's textures in it, keeps the model matrix (rotation and
// uniform scale), the view axes in model coordinates, the per-axis offsets
// and scales, sets the orthographic projection from the section planes' view
// sizes and reads the picture back (bottom row first, BGR).
//
// Scene units are view pixels of the planes, centred on the origin: x along
// plane 70's width, y along its height, z along its normal. Axis indexes 0,
// 1, 2 name the x, y and z axes of the scene.
//
// Every GL call happens in the scene's own context, made current first, so
// an orientation render or a second scene in between changes nothing. A new
// context (attach, resize) holds no textures: the names are dropped and the
// planes must be uploaded again. Without a context, drawing, uploads and the
// read-back answer ERR_NULL_OBJECT and call no GL; the state operations keep
// their values and skip the GL calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/document/InfoBlock.h"
#include "engine/glview/GlContext.h"
#include "engine/glview/SceneTexture.h"
#include "engine/maths/Matrix4.h"
#include "engine/maths/VectorMath.h"

namespace quadrel {

class GlSceneBase {
public:
    // The largest side of a scene's surface, in pixels.
    static constexpr int32_t kMaxSurfaceSide = GL_SCENE_IMAGE_MAX_SIDE;
    // The largest side of a plane's view size.
    static constexpr int32_t kMaxPlaneSide = PLANE_VIEW_MAX_SIDE;

    // The width and height given to SetProjection for one plane.
    struct PlaneSize {
        int32_t width = 0;
        int32_t height = 0;
        // SetProjection stored the size; uploads need it.
        bool set = false;
    };

    GlSceneBase();
    virtual ~GlSceneBase();
    GlSceneBase(const GlSceneBase&) = delete;
    GlSceneBase& operator=(const GlSceneBase&) = delete;

    // Draws the scene; the base draws nothing. ERR_OK.
    [[nodiscard]] virtual uint32_t Render();
    // The image of plane 70, 71 or 72 (filter 0 nearest, else linear; 24 or
    // 8 bits per pixel, rows packed, the plane's projection size); the base
    // loads nothing. ERR_OK.
    [[nodiscard]] virtual uint32_t UploadPlaneTexture0(int16_t filter, const uint8_t* image, int32_t bits);
    [[nodiscard]] virtual uint32_t UploadPlaneTexture1(int16_t filter, const uint8_t* image, int32_t bits);
    [[nodiscard]] virtual uint32_t UploadPlaneTexture2(int16_t filter, const uint8_t* image, int32_t bits);

    // Drawing into a window is not offered. ERR_NULL_OBJECT for a null header,
    // ERR_BAD_PARAMETER for a null window, else ERR_CREATE_FAILED.
    [[nodiscard]] uint32_t AttachWindow(const ScanInfoBlock* header, void* window);
    // A new off-screen surface of width x height (0 counts as 1) with a
    // current context: identity model, unit view axes, clear colour black
    // with alpha 0.5, the viewport over the surface. ERR_OK; ERR_NULL_OBJECT
    // for a null header; ERR_OUT_OF_RANGE for a side outside 0 to
    // kMaxSurfaceSide (nothing changed); ERR_CREATE_FAILED when GL lacks the
    // scene entries or refuses the surface; the context's ERR_NULL_OBJECT.
    [[nodiscard]] uint32_t AttachOffscreen(const ScanInfoBlock* header, int32_t width, int32_t height);
    // Stores the view size of plane 70, 71 or 72; every third call sets the
    // axis scales, the eye distance and the projection. ERR_OK;
    // ERR_OUT_OF_RANGE for a side outside 1 to kMaxPlaneSide (nothing
    // stored), or for plane 70 on a volume that is empty or less than one
    // view pixel deep (the sizes stay stored, the call is not counted);
    // ERR_BAD_INDEX for another plane (after the scene extent took the size).
    [[nodiscard]] uint32_t SetProjection(int16_t plane, int32_t width, int32_t height);
    // A new surface and context of width x height (0 counts as 1); the eye
    // distance grows with the larger side ratio. ERR_OK; ERR_ALREADY_EXISTS
    // without a context; ERR_OUT_OF_RANGE for a side outside 0 to
    // kMaxSurfaceSide (nothing changed); the context's failure.
    [[nodiscard]] uint32_t ResizeOffscreen(int32_t width, int32_t height);
    // Offset of axis 0, 1 or 2: value times the axis scale. ERR_BAD_INDEX
    // for another axis.
    [[nodiscard]] uint32_t SetAxisOffset(int16_t axis, int32_t value);
    // Turns the scene by -degrees (wrapped once into -360..360) about view
    // axis 0, 1 or 2. ERR_BAD_INDEX for another axis (nothing changed).
    [[nodiscard]] uint32_t Rotate(int16_t axis, double degrees);
    // Uniform scale percent x 0.01. ERR_OUT_OF_RANGE when not above 0.
    [[nodiscard]] uint32_t SetScale(double percent);
    // The viewport's width x height x 3 bytes into destination through
    // GlContext::ReadPixels. ERR_NULL_OBJECT without a context.
    [[nodiscard]] uint32_t ReadImage(uint8_t* destination);

    // ---- Observers ----
    [[nodiscard]] double EyeDistance() const { return eyeDistance_; }
    [[nodiscard]] int32_t ViewportWidth() const { return viewportWidth_; }
    [[nodiscard]] int32_t ViewportHeight() const { return viewportHeight_; }
    [[nodiscard]] int32_t SceneExtent() const { return sceneExtent_; }
    [[nodiscard]] const PlaneSize& PlaneSizeOf(size_t planeIndex) const { return planes_[planeIndex]; }
    [[nodiscard]] int32_t PlaneADepth() const { return planeADepth_; }
    [[nodiscard]] int32_t PlaneAClampedWidth() const { return planeAClampedWidth_; }
    [[nodiscard]] int32_t PlaneAClampedHeight() const { return planeAClampedHeight_; }
    [[nodiscard]] int32_t PlaneAClampedDepth() const { return planeAClampedDepth_; }
    [[nodiscard]] double AxisScale(size_t axis) const { return axisScale_[axis]; }
    [[nodiscard]] double AxisOffset(size_t axis) const { return axisOffset_[axis]; }
    [[nodiscard]] const Matrix4& Model() const { return model_; }
    [[nodiscard]] const std::array<Vec3, 3>& ViewAxes() const { return viewAxis_; }
    [[nodiscard]] double Scale() const { return scale_; }
    [[nodiscard]] const SceneTexture& Texture(size_t index) const { return textures_[index]; }
    [[nodiscard]] bool HasContext() const { return context_ != nullptr && context_->HasSurface(); }

protected:
    // A scene with textureCount textures.
    explicit GlSceneBase(size_t textureCount);

    // Makes the scene's context current. ERR_OK; ERR_NULL_OBJECT without one.
    [[nodiscard]] uint32_t MakeOwnContextCurrent() const;
    // The GL table of the scene's context; valid while HasContext().
    [[nodiscard]] const GlApi& Gl() const { return context_->Api(); }
    // Uploads image into each of the textures for plane 70 + planeIndex,
    // at that plane's projection size. ERR_OK; ERR_NULL_OBJECT without a
    // context or image; ERR_ALREADY_EXISTS before the plane's projection.
    [[nodiscard]] uint32_t UploadPlane(size_t planeIndex, std::initializer_list<size_t> textureIndexes,
                                       int16_t filter, const uint8_t* image, int32_t bits);
    [[nodiscard]] SceneTexture& TextureAt(size_t index) { return textures_[index]; }
    // The header's grid flag is 1.0: an acquisition-grid volume.
    [[nodiscard]] bool IsAcquisitionGrid() const;
    [[nodiscard]] Matrix4& ModelMatrix() { return model_; }
    [[nodiscard]] std::array<Vec3, 3>& MutableViewAxes() { return viewAxis_; }
    // Width and height (0 counts as 1) within the surface limits.
    [[nodiscard]] static bool IsSurfaceSide(int32_t side) { return side >= 0 && side <= kMaxSurfaceSide; }
    // A new current surface of width x height for the scene (ERR_CREATE_FAILED
    // when GL lacks the scene entries); the old names die with the old
    // context.
    [[nodiscard]] uint32_t CreateSurface(int32_t width, int32_t height);

private:
    // Plane 70's depths and clamped sizes; false for a degenerate volume.
    [[nodiscard]] bool StorePlaneA(int32_t width, int32_t height);
    void SetAxisScales();
    // Orthographic box over the viewport, near to far; the model-view
    // translated by the eye distance, then by the model when withModel.
    void LoadProjection(const GlApi& gl, double nearPlane, double farPlane, bool withModel) const;
    void LoadEye(const GlApi& gl, bool withModel) const;

    const ScanInfoBlock* header_ = nullptr;
    std::unique_ptr<GlContext> context_;
    double eyeDistance_ = 0.0;
    int32_t viewportWidth_ = 0;
    int32_t viewportHeight_ = 0;
    int32_t sceneExtent_ = 0;
    int32_t projectionCalls_ = 0;
    std::array<PlaneSize, 3> planes_{};
    int32_t planeADepth_ = 0;
    int32_t planeAClampedWidth_ = 0;
    int32_t planeAClampedHeight_ = 0;
    int32_t planeAClampedDepth_ = 0;
    // By axis index 0, 1, 2.
    std::array<double, 3> axisScale_{1.0, 1.0, 1.0};
    std::array<double, 3> axisOffset_{};
    Matrix4 model_;
    std::array<Vec3, 3> viewAxis_{};
    double scale_ = 1.0;
    std::vector<SceneTexture> textures_;
};

}  // namespace quadrel
