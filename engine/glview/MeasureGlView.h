#pragma once
// The measurement scene's GL view: the measured surface (a contour mesh) as
// lit, smooth-shaded quads compiled into display lists, with the result
// surfaces inside it, and the cut-away display: the model cut open along
// three orthogonal planes through a movable centre, with the volume's slice
// images on the cut faces. Owned by the measurement scene, which calls every
// operation; images leave through GlSceneBase::ReadImage.
//
// Display modes: 1 surface, 2 cut-away with slices, 3 nothing drawn. Render
// kinds: 4097 every contour and point; 4098 every second one, front faces as
// lines in mode 1 while not editing. Set states 161-164 as the measurement
// manager's.
//
// Every GL call is made in the view's own context, made current first.
// Without a context, RenderScene, the uploads and the read-back answer
// ERR_NULL_OBJECT and call no GL; the state operations keep their values
// and skip compiling lists. A new context holds no textures or lists: names
// are dropped and the box list is compiled again.
//
// SetRenderKind and SetSurfaceColour raise qex exceptions, which the scene
// turns into result codes.

#include <array>
#include <cstdint>

#include "engine/glview/CrossPlaneRenderer.h"
#include "engine/glview/GlColor.h"
#include "engine/maths/ContourMeshView.h"

namespace quadrel {

class MeasureGlView : public CrossPlaneRenderer {
public:
    static constexpr int32_t kRenderKindFull = 4097;
    static constexpr int32_t kRenderKindHalf = 4098;
    static constexpr int32_t kDisplaySurface = 1;
    static constexpr int32_t kDisplayCutAway = 2;
    static constexpr int32_t kDisplayNothing = 3;
    static constexpr int32_t kSetNone = 164;
    // Display lists, compiled in place.
    static constexpr GLuint kBoxList = 0x90000;
    static constexpr GLuint kMainList = 0xA0000;
    static constexpr GLuint kSecondList = 0xB0000;
    static constexpr GLuint kSingleList = 0xC0000;
    // Slice textures are this many pixels square.
    static constexpr int32_t kSliceTextureSide = 256;

    // Surface colour (255, 125, 57), light at (0, -1800, 600), display mode
    // 1, preset 1, render kind 4097, set state 164; identity model and slice
    // view, unit view and saved axes. No GL call.
    MeasureGlView();
    ~MeasureGlView() override;

    // ---- Surface and drawing ----
    // An off-screen surface of width x height (0 counts as 1), its
    // projection (x or y +-100 on the shorter side, depth -600 to 600) and
    // lighting. ERR_OK; ERR_OUT_OF_RANGE for a side outside 0 to
    // kMaxSurfaceSide (nothing changed); ERR_CREATE_FAILED when GL lacks the
    // scene entries or refuses the surface.
    [[nodiscard]] uint32_t CreateOffscreen(int32_t width, int32_t height);
    // Compiles the main, second and single lists for the set state and the
    // result flags (bytes 1 and 2 of the manager's flags) from the general
    // and the two result meshes. ERR_OK (nothing compiled without a
    // context); ERR_BAD_COUNT for a mesh whose spans do not hold 30 x n.
    [[nodiscard]] uint32_t BuildSurfaceLists(uint8_t firstValid, uint8_t secondValid, const ContourMeshView& general,
                                             const ContourMeshView& firstResult, const ContourMeshView& secondResult);
    // Draws one frame in the display mode. ERR_OK; ERR_NULL_OBJECT without a
    // context.
    [[nodiscard]] uint32_t RenderScene(uint8_t firstValid, uint8_t secondValid);

    // ---- State ----
    // 4097 or 4098; another kind raises qex::qexException (empty text) and
    // changes nothing.
    void SetRenderKind(int32_t kind);
    // Components 0 to 255, else qex::qexInvalidArgument and nothing changes.
    void SetSurfaceColour(int32_t red, int32_t green, int32_t blue);
    void SetMeasureSet(int32_t state);
    void SetEditing(bool editing);
    void SetEditDisplay(bool editDisplay);
    // Mode 2 also puts the cut centre at the origin (the box list is not
    // compiled until the next move).
    void SetDisplayMode(int32_t mode);
    [[nodiscard]] int32_t GetDisplayMode() const { return displayMode_; }
    // Identity model, unit view axes, no pending turn, cut centre at the
    // origin; compiles the box list.
    void ResetView();
    // Mode 5: a pending turn of the cut-away view about axis 1-3 (whole
    // degrees, remainder with the dividend's sign; axis 2 turns the other
    // way). Mode 4: turns the cut centre and compiles the box list.
    void Rotate(int32_t axis, int32_t degrees, int32_t mode);
    // Scales the cut centre by percent / zoom; compiles the box list. A
    // percent below 1 changes nothing.
    void SetZoom(int32_t percent);
    // Axis 1 adds amount to the centre's x, 2 subtracts it from y, 3 adds it
    // to z; compiles the box list.
    void Shift(int32_t axis, double amount);
    // Preset 0-8: the cut octant and the slice view's turn. ERR_OK;
    // ERR_BAD_INDEX for another preset (nothing changed).
    [[nodiscard]] uint32_t ApplyViewPreset(int32_t preset);
    // Compiles the cut box (display mode 2 only).
    void BuildBoxList();
    // Does nothing.
    void Idle(int32_t first, int32_t second);

    // ---- Slice images ----
    // Size of slice region 1, 2 or 3 (other regions are ignored). ERR_OK;
    // ERR_OUT_OF_RANGE for a side outside 1 to 256 (nothing stored).
    [[nodiscard]] uint32_t SetImageRegion(int32_t region, int32_t width, int32_t height);
    // Centres the region's image (width x height x 3 bytes, rows packed) in
    // a black 256 x 256 RGB texture and hands it to the region's upload.
    // ERR_OK (other regions upload nothing); ERR_NULL_OBJECT without a
    // context or image; ERR_ALREADY_EXISTS before the region's size is set.
    [[nodiscard]] uint32_t UploadSliceImage(int32_t region, const uint8_t* image, int32_t flag);
    // (Re)creates slice texture 0, 1 or 2 from a 256 x 256 RGB image
    // (linear filtering); the flag is not used. ERR_OK; ERR_NULL_OBJECT
    // without a context or image.
    [[nodiscard]] virtual uint32_t UploadRgbTexture0(const uint8_t* image, int32_t flag);
    [[nodiscard]] virtual uint32_t UploadRgbTexture1(const uint8_t* image, int32_t flag);
    [[nodiscard]] virtual uint32_t UploadRgbTexture2(const uint8_t* image, int32_t flag);

    // ---- Observers ----
    [[nodiscard]] const GlColor& SurfaceColour() const { return surfaceColour_; }
    [[nodiscard]] int32_t RenderKind() const { return renderKind_; }
    [[nodiscard]] int32_t ViewPreset() const { return viewPreset_; }
    [[nodiscard]] int32_t MeasureSet() const { return setState_; }
    [[nodiscard]] int32_t Zoom() const { return zoom_; }
    [[nodiscard]] const Vec3& CutCentre() const { return cutCentre_; }
    [[nodiscard]] const std::array<Vec3, 8>& BoxCorners() const { return boxCorners_; }
    [[nodiscard]] const Matrix4& SliceViewMatrix() const { return sliceViewMatrix_; }
    [[nodiscard]] int32_t PendingAxis() const { return pendingAxis_; }
    [[nodiscard]] const std::array<float, 3>& PendingAngles() const { return pendingAngles_; }

private:
    void LoadProjection(const GlApi& gl) const;
    void InitLighting(const GlApi& gl) const;
    void SetupLight(const GlApi& gl) const;
    void SetupMaterial(const GlApi& gl) const;
    void DrawMesh(const GlApi& gl, const ContourMeshView& mesh) const;
    void CompileMesh(const GlApi& gl, GLuint list, const ContourMeshView& mesh) const;
    void DrawSurface(const GlApi& gl, uint8_t firstValid, uint8_t secondValid) const;
    void ApplyModelRotation(const GlApi& gl);
    void DrawCutAway(const GlApi& gl) const;
    void DrawResultSurface(const GlApi& gl) const;
    void DrawSlices(const GlApi& gl) const;
    void DrawCornerAxes(const GlApi& gl) const;
    [[nodiscard]] uint32_t UploadRgb(size_t texture, const uint8_t* image);

    struct Region {
        int32_t width = 0;
        int32_t height = 0;
    };

    GlColor surfaceColour_;
    std::array<float, 4> lightPosition_{0.0f, -1800.0f, 600.0f, 1.0f};
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t pendingAxis_ = 0;
    std::array<float, 3> pendingAngles_{};
    bool pending_ = false;
    int32_t zoom_ = 100;
    bool editing_ = false;
    bool editDisplay_ = false;
    int32_t displayMode_ = kDisplaySurface;
    int32_t viewPreset_ = 1;
    int32_t renderKind_ = kRenderKindFull;
    int32_t setState_ = kSetNone;
    std::array<Vec3, 3> savedAxes_{};
    std::array<Vec3, 3> rotatedAxes_{};
    Vec3 cutCentre_{};
    Matrix4 sliceViewMatrix_;
    std::array<Vec3, 8> boxCorners_{};
    std::array<Region, 3> regions_{};
};

}  // namespace quadrel
