#pragma once
// The engine's record of how the volume is looked at, and the builder of the
// view matrices the renderers sample with.
//
// It keeps the sizes of the section-plane views 70, 71, 72 (clamped to 600 x
// 600 pixels) and of the 3D view 73 (200 x 200), each view's scale in voxels
// per pixel, the zoom, the pending and accumulated rotations in degrees, the
// section centre (a pan offset in view pixels), the crop box, the oblique
// frame and the orientation preset. Setters store a change and raise flags;
// the next build of a view consumes them, so a rotation step is applied once.
// Every build writes a ViewMatrix (engine/maths/ViewMatrix.h): 16 doubles, row
// by row, mapping view coordinates (a, b, c, 1) to model voxel coordinates.
//
// The header's grid flag picks the axis convention of the per-plane axis
// table: 0.0 is a Cartesian volume, anything else a volume in acquisition
// coordinates. The header is borrowed, never owned; operations that need it
// answer ERR_NULL_OBJECT while none is attached. Operations that can fail
// return a result code (ERR_ in quadrel/msg3d.h) and change nothing when they
// refuse; nothing here throws.

#include <array>
#include <cstdint>

#include "engine/document/InfoBlock.h"
#include "engine/glview/ViewState.h"
#include "engine/glview/VisibleRect.h"
#include "engine/maths/Transform3D.h"
#include "engine/maths/VectorMath.h"
#include "engine/maths/ViewMatrix.h"

namespace quadrel {

class ViewGeometry {
public:
    ViewGeometry();
    virtual ~ViewGeometry();
    ViewGeometry(const ViewGeometry&) = delete;
    ViewGeometry& operator=(const ViewGeometry&) = delete;

    // ---- Set-up ----------------------------------------------------------------------
    // Volume extent in voxels; ERR_OUT_OF_RANGE when any is below 1.
    [[nodiscard]] uint32_t SetVolumeDims(int32_t x, int32_t y, int32_t z);
    // Borrows the engine's copy of the information block; ERR_NULL_OBJECT for null.
    [[nodiscard]] uint32_t AttachVolumeHeader(const ScanInfoBlock* header);
    // Crop box corners in voxels; ERR_OUT_OF_RANGE when any is negative.
    [[nodiscard]] uint32_t SetBoxMin(int32_t x, int32_t y, int32_t z);
    [[nodiscard]] uint32_t SetBoxMax(int32_t x, int32_t y, int32_t z);
    // Model translation applied first in every plane, scene and oriented-plane build.
    void SetViewOffset(double x, double y, double z);

    // ---- Controls --------------------------------------------------------------------
    // Queues a rotation of the three planes by -degrees about axis 0, 1 or 2 (wrapped once
    // into -360..360) and adds it to the accumulated angles. The pending flags and the axis
    // are raised before an axis other than 0-2 is refused with ERR_BAD_INDEX; a NaN or
    // infinite angle is refused with ERR_OUT_OF_RANGE before anything changes.
    [[nodiscard]] uint32_t RotatePlanes(int16_t axis, double degrees);
    // The same for the 3D view's step, without accumulating.
    [[nodiscard]] uint32_t SetVolumeRotationStep(int16_t axis, double degrees);
    // ERR_OUT_OF_RANGE unless the zoom and its inverse are finite and above 0.
    [[nodiscard]] uint32_t SetZoom(double zoom);
    // Pans the section centre along axis 0, 1 or 2 by pixels x the pixel scale.
    [[nodiscard]] uint32_t Translate(int32_t axis, int32_t pixels);
    // Sizes view 70-73 and derives its scale and depth from the volume extent. Needs the
    // volume extent and the header (ERR_NULL_OBJECT); sides below 1: ERR_OUT_OF_RANGE.
    [[nodiscard]] uint32_t SetViewSize(int32_t viewCode, int32_t width, int32_t height);
    // Pixels per millimetre of plane 70 = its larger side / millimetres. ERR_OUT_OF_RANGE
    // for a size that is not finite and above 0 (or a scale that would not be finite),
    // ERR_BAD_SIZE while plane 70 has no size; the pixel scale is then unchanged.
    [[nodiscard]] uint32_t SetReferenceSizeMm(double millimetres);

    // ---- Queries ---------------------------------------------------------------------
    // Clamped width and height and depth of view 70-73.
    [[nodiscard]] uint32_t GetViewSize(int32_t viewCode, int32_t& width, int32_t& height,
                                       int32_t& depth) const;
    // (clamped width - 1) x 0.5 of plane 70-72: the depth of the section centre.
    [[nodiscard]] uint32_t GetSliceCentre(int32_t planeCode, double& centre) const;
    // Clamped over requested size of view 73; ERR_ZERO_DIVISOR before it is sized.
    [[nodiscard]] uint32_t GetVolumeViewRatio(double& ratioX, double& ratioY) const;
    [[nodiscard]] double GetInverseZoom() const;
    // xmin, ymin, zmin, xmax, ymax, zmax: the crop-box bounds for codes 70-72, the bounds
    // of the rotated box in the 3D view for any other code.
    [[nodiscard]] std::array<int32_t, 6> GetRenderBounds(int32_t viewCode) const;
    [[nodiscard]] double GetPixelScale() const;
    // The two in-plane centre coordinates after the last recorded in-plane move.
    [[nodiscard]] std::array<double, 2> GetLastCentreMove() const;
    [[nodiscard]] ViewState GetViewState() const;

    // ---- Transforms of a view (0..3 for views 70..73) --------------------------------
    // Copies the built transform and the orientation transform of the view out.
    void GetTransformPair0(Transform3D& view, Transform3D& orientation) const;
    void GetTransformPair1(Transform3D& view, Transform3D& orientation) const;
    void GetTransformPair2(Transform3D& view, Transform3D& orientation) const;
    void GetTransformPair3(Transform3D& view, Transform3D& orientation) const;
    // Zeroes the view's pending rotation step, then takes both transforms.
    void LoadTransformPair0(const Transform3D& view, const Transform3D& orientation);
    void LoadTransformPair1(const Transform3D& view, const Transform3D& orientation);
    void LoadTransformPair2(const Transform3D& view, const Transform3D& orientation);
    void LoadTransformPair3(const Transform3D& view, const Transform3D& orientation);
    // Takes the orientation transform of view 70, 71, 72 or 73.
    void SetTransform5(const Transform3D& orientation);
    void SetTransform6(const Transform3D& orientation);
    void SetTransform7(const Transform3D& orientation);
    void SetTransform8(const Transform3D& orientation);

    // View-state restore: transforms, zoom, steps, centre and pending flags back to the
    // start; angles, oblique frame and preset are kept.
    void Reset();
    // View reset and volume preparation: rotations, zoom, centres, oblique matrix, flags,
    // preset and factors back to the start; view sizes and the oblique axes are kept.
    void ResetRotation();

    // ---- Builders --------------------------------------------------------------------
    // Builds the matrix of plane 70-72 (pivotFlag 0: about the plane centre; otherwise
    // about the pivot) or of the 3D view 73 (pivotFlag ignored). For 73 a pending preset
    // or box change also updates the render bounds; bounds beyond int32 are refused with
    // ERR_OUT_OF_RANGE before anything changes.
    [[nodiscard]] uint32_t BuildViewMatrix(uint8_t pivotFlag, int16_t viewCode, ViewMatrix& out);
    // The 3D view matrix of the second engine instance, about the volume centre, and the
    // render bounds of the rotated volume; ERR_OUT_OF_RANGE, with nothing changed, for
    // bounds beyond int32.
    [[nodiscard]] uint32_t BuildVolumeViewMatrix(ViewMatrix& out);
    // The part of view 70-73 covered by extents e0, e1, e2 (voxels), in requested-size
    // pixels; stores the requested over clamped ratios. ERR_ZERO_DIVISOR before the view
    // is sized, ERR_OUT_OF_RANGE for a result beyond int32.
    [[nodiscard]] uint32_t ComputeVisibleRect(int32_t viewCode, int32_t e0, int32_t e1, int32_t e2,
                                              VisibleRect& out);
    // First and last slice of plane 70-72 that the box p..q (view pixels) covers.
    [[nodiscard]] uint32_t GetVisibleSliceRange(int32_t planeCode, int32_t& first, int32_t& last,
                                                const std::array<int32_t, 3>& p,
                                                const std::array<int32_t, 3>& q) const;
    // The distance in voxels between neighbouring slices of plane 70-72: a slice moves the
    // section centre by the pixel scale, which a build turns into voxels by the plane's
    // scale over the zoom. 1109 for another code (voxels untouched).
    [[nodiscard]] uint32_t GetSliceSpacing(int32_t planeCode, double& voxels) const;
    // The last slice index of plane 70-72 at the current scales; index untouched on failure.
    [[nodiscard]] uint32_t GetLastSliceIndex(int32_t planeCode, int32_t& index) const;
    // Orientation-only matrix of plane 70-72 for the cut-plane render; acquisition volumes
    // only (ERR_ALREADY_EXISTS for a Cartesian one, out untouched).
    [[nodiscard]] uint32_t BuildOrientedPlaneMatrix(int32_t planeCode, ViewMatrix& out);
    // Moves the section centre in plane 70-72 by du x 0.01 and dv x 0.01 along the plane's
    // first and second in-plane axes; noRecord 0 records the two new coordinates.
    [[nodiscard]] uint32_t MoveCentreInPlane(int32_t planeCode, int32_t du, int32_t dv,
                                             int32_t noRecord);

    // ---- Oblique frame and presets ---------------------------------------------------
    // Frame with origin p, u = p - q, v = direction x u, w = u x v (unit, snapped).
    // ERR_VECTOR_TOO_SHORT, with nothing changed, when p - q or direction x (p - q) is too
    // short to normalise.
    [[nodiscard]] uint32_t DefineObliquePlanes(const Vec3& p, const Vec3& q, const Vec3& direction);
    // Turns the frame about v, w or u by degrees; ERR_ALREADY_EXISTS (wrong state) before
    // any definition, ERR_OUT_OF_RANGE for a NaN or infinite angle.
    [[nodiscard]] uint32_t RotateObliqueAxis0(double degrees);
    [[nodiscard]] uint32_t RotateObliqueAxis1(double degrees);
    [[nodiscard]] uint32_t RotateObliqueAxis2(double degrees);
    // Stores the preset 100-105 and marks the bounds for update (a refused code is stored
    // too), then defines its axis-aligned frame; ERR_BAD_INDEX for another code.
    [[nodiscard]] uint32_t ApplyPreset(int16_t code);
    // Orientation quaternion (w, x, y, z) of plane 70's orientation transform; the caller's
    // buffer holds 4 doubles. ERR_NULL_OBJECT for null.
    [[nodiscard]] uint32_t GetOrientation(double* out) const;
    // Sets the quaternion of all four orientation transforms; their matrices follow at
    // their next rotation. ERR_NULL_OBJECT for null.
    [[nodiscard]] uint32_t SetOrientation(const double* values);

private:
    // Read access for the unit tests.
    friend class ViewGeometryProbe;

    struct PlaneView {
        int32_t requestedWidth = 0;
        int32_t requestedHeight = 0;
        int32_t width = 0;   // clamped
        int32_t height = 0;  // clamped
        int32_t depth = 0;
        double ratioX = 1.0;
        double ratioY = 1.0;
    };

    static constexpr size_t kViewCount = 4;
    static constexpr size_t kPlaneCount = 3;
    static constexpr size_t kVolumeViewIndex = 3;

    [[nodiscard]] bool IsAcquisition() const;
    [[nodiscard]] PlaneAxes AxesOf(size_t planeIndex) const;
    [[nodiscard]] std::array<double, 3> CentreOffsetsOf(size_t viewIndex) const;
    void BuildCentred(size_t plane, ViewMatrix& out);
    void BuildPivot(size_t plane, ViewMatrix& out);
    [[nodiscard]] uint32_t BuildScene(ViewMatrix& out);
    // The crop box bounds around (cx, cy, cz) into boxBounds and viewBounds; false, with
    // neither changed, when a bound is beyond int32.
    [[nodiscard]] bool UpdateBounds(double cx, double cy, double cz);
    void ResizePlaneA(double newScale);
    void GetTransformPair(size_t view, Transform3D& viewTransform, Transform3D& orientation) const;
    void LoadTransformPair(size_t view, const Transform3D& viewTransform,
                           const Transform3D& orientation);
    [[nodiscard]] uint32_t RotateOblique(size_t first, size_t second, double degrees);
    void RebuildObliqueMatrix();

    const ScanInfoBlock* header_ = nullptr;
    std::array<Transform3D, kViewCount> planeViewTransforms_;
    Transform3D boundsTransform_;
    std::array<Transform3D, kViewCount> orientationTransforms_;
    ViewMatrix obliqueMatrix_{};
    std::array<PlaneView, kViewCount> planeViews_{};
    // Voxels per pixel of each view.
    std::array<double, kViewCount> planeScales_{};
    double zoom_ = 1.0;
    // Pending steps in degrees about axes 0, 1, 2 of planes 70-72 and view 73.
    std::array<Vec3, kViewCount> rotationSteps_{};
    Vec3 accumulatedAngles_{};
    int16_t volumeRotationAxis_ = -1;
    int16_t planeRotationAxis_ = -1;
    Vec3 centre_{};
    Vec3 lastCentre_{};
    std::array<int32_t, 3> volumeDims_{};
    std::array<int32_t, 3> boxMin_{};
    std::array<int32_t, 3> boxMax_{};
    std::array<int32_t, 6> boxBounds_{};
    std::array<int32_t, 6> viewBounds_{};
    uint8_t firstSizing_ = 1;
    Vec3 obliqueOrigin_{};
    std::array<std::array<double, 4>, 3> obliqueAxesDefined_{};  // u, v, w as defined
    std::array<std::array<double, 4>, 3> obliqueAxes_{};         // u, v, w as rotated
    uint8_t obliqueDefined_ = 0;
    std::array<uint8_t, kPlaneCount> pivotMode_{};
    std::array<uint8_t, kViewCount> rotationPending_{};
    std::array<uint8_t, kViewCount> matrixDirty_{};
    std::array<uint8_t, kViewCount> zoomPending_{};
    uint8_t boxChanged_ = 0;
    int16_t presetCode_ = 100;
    uint8_t boundsPending_ = 0;
    double largeViewFactor_ = 1.0;
    double previousScale_ = 0.0;
    double pivotFactor_ = 1.0;
    // Effective scale (scale / zoom) of the last build of planes 70-72.
    Vec3 lastPlaneScales_{};
    Vec3 referenceCentre_{};
    Vec3 pivot_{};
    double pixelScale_ = 1.0;
    Vec3 viewOffset_{};
    std::array<double, 2> lastCentreMove_{};
};

}  // namespace quadrel
