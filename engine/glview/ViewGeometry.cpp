/*
 * Keeps the sizes, scales, centre, rotations and oblique frame of three plane views (70 to 72) and
 * one 3D view (73), and builds from them the 4 x 4 matrices that carry view pixels to volume
 * voxels. The control methods store values and raise pending flags; BuildViewMatrix folds what is
 * waiting for one view into that view's lasting orientation transform and clears the step. Volume
 * dimensions and a header must be in place before SetViewSize, which derives the voxels-per-pixel
 * scale the builders use. Results bound for int32 pass through a checked truncation, and a value
 * that does not fit makes the method refuse.
 */
#include "engine/glview/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "engine/glview/FrameVector.h"
#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// Row-major, in the layout RebuildObliqueMatrix writes: row n holds its translation in element 4n
// + 3.
constexpr ViewMatrix kIdentity = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                  0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

// Larger requests are clamped to these sides. The requested size is stored beside the clamped one,
// so the ratio between them can be worked out later.
constexpr int32_t kPlaneSideLimit = 600;
constexpr int32_t kVolumeViewSideLimit = 200;
// The 3D view's render bounds stay inside its 200 x 200 pixels in x and y.
constexpr int32_t kVolumeViewLastPixel = 199;
// A turned box whose z range is this long or longer gets the z range of the unturned box instead;
// UpdateBounds makes the choice.
constexpr int64_t kDepthFallbackRange = 200;
// The plane-70 width at which the view shows the volume at double size.
constexpr int32_t kDoubleSizeWidth = 400;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// MoveCentreInPlane counts in this unit, so a du of 150 moves the centre by 1.5.
constexpr double kCentreMoveUnit = 0.01;

constexpr int16_t kDefaultPreset = 100;
constexpr int16_t kFirstPreset = 100;
constexpr int16_t kLastPreset = 105;

// Origin point and direction that define the frame of presets 100-105 (with the second
// point at the model origin).
struct PresetFrame {
    Vec3 point;
    Vec3 direction;
};

// Each row is fed to DefineObliquePlanes, which takes u = point, v = direction x u and w = u x v.
// Row 102, for example: u = (0, 0, -1), v = (0, -1, 0) x (0, 0, -1) = (1, 0, 0) and w = (0, -1,
// 0). Point and direction must not be parallel, or v vanishes and the frame is refused.
constexpr std::array<PresetFrame, 6> kCartesianPresets = {{
    {{1, 0, 0}, {0, 0, 1}},    // 100: u, v, w = +x, +y, +z
    {{1, 0, 0}, {0, 0, -1}},   // 101: +x, -y, -z
    {{0, 0, -1}, {0, -1, 0}},  // 102: -z, +x, -y
    {{0, 0, 1}, {0, 1, 0}},    // 103: +z, +x, +y
    {{1, 0, 0}, {0, 1, 0}},    // 104: +x, -z, +y
    {{1, 0, 0}, {0, -1, 0}},   // 105: +x, +z, -y
}};

// Rows 102 and 103 here lay u along x, v along y and w along z, up to sign, as rows 100 and 101 do
// in the cartesian table. UpdateBounds names these codes to decide when to swap extents, so a
// change to a row must be matched there.
constexpr std::array<PresetFrame, 6> kAcquisitionPresets = {{
    {{0, 0, 1}, {0, 1, 0}},    // 100: +z, +x, +y
    {{0, 0, -1}, {0, 1, 0}},   // 101: -z, -x, +y
    {{-1, 0, 0}, {0, 0, -1}},  // 102: -x, +y, -z
    {{1, 0, 0}, {0, 0, 1}},    // 103: +x, +y, +z
    {{1, 0, 0}, {0, 1, 0}},    // 104: +x, -z, +y
    {{-1, 0, 0}, {0, 1, 0}},   // 105: -x, +z, +y
}};

// Index 0-3 of view 70-73, or 0-2 of plane 70-72.
std::optional<size_t> ViewIndex(int32_t viewCode)
{
    // The subtraction below relies on the four view codes being consecutive, with kPlaneA first
    // and kVolumeView last.
    if (viewCode < kPlaneA || viewCode > kVolumeView) {
        return std::nullopt;
    }
    return static_cast<size_t>(viewCode - kPlaneA);
}

std::optional<size_t> PlaneIndex(int32_t planeCode)
{
    if (planeCode < kPlaneA || planeCode > kPlaneC) {
        return std::nullopt;
    }
    return static_cast<size_t>(planeCode - kPlaneA);
}

bool IsAxis(int32_t axis)
{
    return axis >= kAxisX && axis <= kAxisZ;
}

// An angle of 360 or more loses one turn, one of -360 or less gains one.
double WrapOnce(double degrees)
{
    // A single turn is taken off, not a full reduction: 400 becomes 40, but 725 becomes 365.
    // Exactly 360 or -360 becomes 0.
    if (degrees >= 360.0) {
        return degrees - 360.0;
    }
    if (degrees <= -360.0) {
        return degrees + 360.0;
    }
    return degrees;
}

// Rotates by the component of step about axis 0, 1 or 2 alone; another axis rotates by
// nothing and leaves the transform as it is.
void RotateAboutAxis(Transform3D& transform, int16_t axis, const Vec3& step)
{
    if (!IsAxis(axis)) {
        return;
    }
    Vec3 angles{};
    // Only one component is copied, so a value still waiting in step for a different axis has no
    // effect on this turn.
    angles[static_cast<size_t>(axis)] = step[static_cast<size_t>(axis)];
    // Rotate cannot fail.
    static_cast<void>(transform.Rotate(angles[0], angles[1], angles[2]));
}

// The scale factors of the builders are positive: view scales are, and the zoom and its
// inverse are finite and above 0, so Transform3D::Scale cannot refuse them.
void ScaleUniform(Transform3D& transform, double factor)
{
    static_cast<void>(transform.Scale(factor, factor, factor));
}

void MultiplyByMatrixOf(Transform3D& transform, const Transform3D& other)
{
    // The matrix goes on the right of the product, so a point meets other first and whatever
    // transform already held afterwards. The builders depend on this order.
    ViewMatrix matrix{};
    other.GetMatrix(matrix);
    transform.Multiply(matrix);
}

ViewMatrix MatrixOf(const Transform3D& transform)
{
    ViewMatrix matrix{};
    transform.GetMatrix(matrix);
    return matrix;
}

// The value truncated toward zero plus addend, when that fits an int32.
std::optional<int32_t> TruncPlus(double value, double addend)
{
    // The truncation comes before the addition: -3.7 plus 1 gives -2, whereas truncating the sum
    // -2.7 would give the same only by chance of sign, and 0.5 minus 1 gives -1 rather than 0.
    return TruncToInt32(std::trunc(value) + addend);
}

// Per-axis minimum and maximum (xmin, ymin, zmin, xmax, ymax, zmax) of the eight corners
// lo/hi x lo/hi x lo/hi, each carried through the transform and truncated toward zero;
// empty when a coordinate is beyond int32.
std::optional<std::array<int32_t, 6>> TransformedCornerBounds(const Transform3D& transform,
                                                              const Vec3& low, const Vec3& high)
{
    std::array<int32_t, 6> bounds{};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner pick low or high per axis. Corner 5, binary 101, is high x, low
        // y, high z.
        const std::array<double, 4> point = {(corner & 1) != 0 ? high[0] : low[0],
                                             (corner & 2) != 0 ? high[1] : low[1],
                                             (corner & 4) != 0 ? high[2] : low[2], 1.0};
        std::array<double, 4> moved{};
        transform.TransformVector(point, moved);
        for (size_t axis = 0; axis < 3; ++axis) {
            const std::optional<int32_t> coordinate = TruncToInt32(moved[axis]);
            if (!coordinate) {
                return std::nullopt;
            }
            // Corner 0 seeds both ends of the range; without that, the zeros the array starts with
            // would count as a coordinate and stretch a box lying wholly on one side of 0.
            if (corner == 0 || *coordinate < bounds[axis]) {
                bounds[axis] = *coordinate;
            }
            if (corner == 0 || *coordinate > bounds[axis + 3]) {
                bounds[axis + 3] = *coordinate;
            }
        }
    }
    return bounds;
}

}  // namespace

ViewGeometry::ViewGeometry()
{
    obliqueMatrix_ = kIdentity;
    // The builders and UpdateBounds work with these scales, and the latter divides by one, so a
    // scale of 1 keeps the arithmetic finite for a view that has not been sized yet.
    planeScales_.fill(1.0);
}

ViewGeometry::~ViewGeometry() = default;

// ---- Set-up ----------------------------------------------------------------------------

uint32_t ViewGeometry::SetVolumeDims(int32_t x, int32_t y, int32_t z)
{
    if (x < 1 || y < 1 || z < 1) {
        return ERR_OUT_OF_RANGE;
    }
    volumeDims_ = {x, y, z};
    return ERR_OK;
}

// Keeps the pointer and not the values: the grid flag is read again through it whenever a method
// needs it. The block must therefore outlive its use here.
uint32_t ViewGeometry::AttachVolumeHeader(const ScanInfoBlock* header)
{
    if (header == nullptr) {
        return ERR_NULL_OBJECT;
    }
    header_ = header;
    return ERR_OK;
}

uint32_t ViewGeometry::SetBoxMin(int32_t x, int32_t y, int32_t z)
{
    if (x < 0 || y < 0 || z < 0) {
        return ERR_OUT_OF_RANGE;
    }
    boxMin_ = {x, y, z};
    // BuildScene sees this flag and works out the render bounds again; until then GetRenderBounds
    // returns those of the previous box. No order between minimum and maximum is checked here,
    // since the two arrive in separate calls.
    boxChanged_ = 1;
    return ERR_OK;
}

uint32_t ViewGeometry::SetBoxMax(int32_t x, int32_t y, int32_t z)
{
    if (x < 0 || y < 0 || z < 0) {
        return ERR_OUT_OF_RANGE;
    }
    boxMax_ = {x, y, z};
    boxChanged_ = 1;
    return ERR_OK;
}

void ViewGeometry::SetViewOffset(double x, double y, double z)
{
    viewOffset_ = {x, y, z};
}

// ---- Controls --------------------------------------------------------------------------

uint32_t ViewGeometry::RotatePlanes(int16_t axis, double degrees)
{
    if (!std::isfinite(degrees)) {
        return ERR_OUT_OF_RANGE;
    }
    const double angle = WrapOnce(degrees);
    for (size_t plane = 0; plane < kPlaneCount; ++plane) {
        rotationPending_[plane] = 1;
    }
    // The axis and the pending flags are stored before the axis is checked. After a refused axis
    // such as 3 the next build finds a pending rotation but RotateAboutAxis turns nothing.
    planeRotationAxis_ = axis;
    if (!IsAxis(axis)) {
        return ERR_BAD_INDEX;
    }
    const auto component = static_cast<size_t>(axis);
    for (size_t plane = 0; plane < kPlaneCount; ++plane) {
        rotationSteps_[plane][component] = -angle;
    }
    accumulatedAngles_[component] += -angle;
    return ERR_OK;
}

// The 3D view has its own axis, step and flag, so turning it leaves the planes alone. Unlike
// RotatePlanes it adds nothing to accumulatedAngles_, which GetViewState reports.
uint32_t ViewGeometry::SetVolumeRotationStep(int16_t axis, double degrees)
{
    if (!std::isfinite(degrees)) {
        return ERR_OUT_OF_RANGE;
    }
    const double angle = WrapOnce(degrees);
    rotationPending_[kVolumeViewIndex] = 1;
    volumeRotationAxis_ = axis;
    if (!IsAxis(axis)) {
        return ERR_BAD_INDEX;
    }
    rotationSteps_[kVolumeViewIndex][static_cast<size_t>(axis)] = -angle;
    return ERR_OK;
}

// Zoom divides the voxels-per-pixel scale at build time: a scale of 0.5 at zoom 2 becomes 0.25, so
// each pixel covers half as much. Only the planes get a pending flag, because BuildPivot has to
// shift by the old and the new scale; the 3D view simply reads zoom_ when it is built.
uint32_t ViewGeometry::SetZoom(double zoom)
{
    // A zoom so small that its inverse overflows would make every scale infinite.
    if (!(zoom > 0.0) || !std::isfinite(zoom) || !std::isfinite(1.0 / zoom)) {
        return ERR_OUT_OF_RANGE;
    }
    zoom_ = zoom;
    for (size_t plane = 0; plane < kPlaneCount; ++plane) {
        zoomPending_[plane] = 1;
    }
    return ERR_OK;
}

uint32_t ViewGeometry::Translate(int32_t axis, int32_t pixels)
{
    if (!IsAxis(axis)) {
        return ERR_BAD_INDEX;
    }
    // pixelScale_ is 1 unless SetReferenceSizeMm has set it. With a scale of 2, a move of 5 pixels
    // shifts the centre by 10.
    centre_[static_cast<size_t>(axis)] += pixels * pixelScale_;
    // At double size the pivot sits halfway between the reference centre and the centre.
    for (size_t component = 0; component < 3; ++component) {
        // With a reference of 10 and a centre of 14, for example, the pivot is 12 at double size
        // and 14 otherwise.
        pivot_[component] = largeViewFactor_ == 2.0
                                ? (centre_[component] - referenceCentre_[component]) * 0.5 +
                                      referenceCentre_[component]
                                : centre_[component];
    }
    matrixDirty_.fill(1);
    return ERR_OK;
}

// Clamps the size, derives the scale and stores both. The scale is voxels per pixel along the
// longest volume extent: 256 x 256 x 128 voxels in a 512 x 512 plane give 0.5, and a depth of 128
// / 0.5 = 256. Nothing is stored until the depth is known to fit, so a refusal leaves the view as
// it was.
uint32_t ViewGeometry::SetViewSize(int32_t viewCode, int32_t width, int32_t height)
{
    if (width < 1 || height < 1) {
        return ERR_OUT_OF_RANGE;
    }
    const std::optional<size_t> view = ViewIndex(viewCode);
    if (!view) {
        return ERR_BAD_INDEX;
    }
    if (header_ == nullptr || volumeDims_[0] < 1 || volumeDims_[1] < 1 || volumeDims_[2] < 1) {
        return ERR_NULL_OBJECT;
    }
    const int32_t limit = *view == kVolumeViewIndex ? kVolumeViewSideLimit : kPlaneSideLimit;
    const int32_t clampedWidth = std::min(width, limit);
    const int32_t clampedHeight = std::min(height, limit);
    const int32_t largestExtent = std::max({volumeDims_[0], volumeDims_[1], volumeDims_[2]});
    double scale = static_cast<double>(largestExtent) /
                   static_cast<double>(std::max(clampedWidth, clampedHeight));
    // A header whose first value is 1.0 shows the 3D view at one voxel per pixel.
    if (*view == kVolumeViewIndex && header_->ReadDouble(INFO_FORMAT_MARKER) == 1.0) {
        scale = 1.0;
    }
    const double extentZ = volumeDims_[2];
    // The two forms can truncate differently, so they are not interchangeable. An extent of 49 at
    // scale 49 gives 49 * (1.0 / 49), which falls just below 1 and truncates to 0, while 49 / 49
    // gives 1.
    const std::optional<int32_t> depth =
        TruncToInt32(*view == 0 ? extentZ * (1.0 / scale) : extentZ / scale);
    if (!depth) {
        return ERR_OUT_OF_RANGE;
    }
    PlaneView& record = planeViews_[*view];
    record.requestedWidth = width;
    record.requestedHeight = height;
    record.width = clampedWidth;
    record.height = clampedHeight;
    record.depth = *depth;
    planeScales_[*view] = scale;
    if (*view == 0) {
        ResizePlaneA(scale);
    }
    // Sizing any view drops the scale set by SetReferenceSizeMm, so that method has to be called
    // again after this one.
    pixelScale_ = 1.0;
    return ERR_OK;
}

// The double-size mode of plane 70: at a clamped width of exactly 400 pixels the pivot
// builds work with factor 2, and the orientation positions and the centre are taken back
// halfway towards the saved reference when the view leaves that size.
void ViewGeometry::ResizePlaneA(double newScale)
{
    const int32_t width = planeViews_[0].width;
    // The first sizing only picks the factors and remembers the scale. There is no earlier size to
    // come back from, so no position is rescaled and no plane is marked.
    if (firstSizing_ != 0) {
        const double factor = width == kDoubleSizeWidth ? 2.0 : 1.0;
        largeViewFactor_ = factor;
        pivotFactor_ = factor;
        previousScale_ = newScale;
        firstSizing_ = 0;
        return;
    }
    // A size that leaves the scale unchanged moves nothing. With 256 voxels, going from 200 to 400
    // pixels changes the scale from 1.28 to 0.64 and passes the test.
    if ((1.0 / newScale) * previousScale_ != 1.0) {
        if (width == kDoubleSizeWidth) {
            largeViewFactor_ = 2.0;
            pivotFactor_ = 2.0;
            // The orientation positions and the centre are saved together as the reference for the
            // way back. If only one of them were saved, they would drift apart when the factor
            // returns to 1.
            for (size_t plane = 0; plane < kPlaneCount; ++plane) {
                orientationTransforms_[plane].SaveReferencePoint();
            }
            referenceCentre_ = centre_;
        } else if (largeViewFactor_ == 2.0) {
            largeViewFactor_ = 1.0;
            pivotFactor_ = 1.0;
            for (size_t plane = 0; plane < kPlaneCount; ++plane) {
                orientationTransforms_[plane].ScalePositionAboutReference(0.5);
            }
            // Movement made at double size counts half afterwards: a reference of 10 and a centre
            // of 14 leave a centre of 12, which is where Translate had put the pivot.
            for (size_t axis = 0; axis < 3; ++axis) {
                centre_[axis] =
                    (centre_[axis] - referenceCentre_[axis]) * 0.5 + referenceCentre_[axis];
            }
        }
        for (size_t plane = 0; plane < kPlaneCount; ++plane) {
            matrixDirty_[plane] = 1;
        }
    }
    previousScale_ = newScale;
}

// Derives pixels per millimetre from the longer side of plane 70, so that plane must have been
// sized first. A side of 400 pixels over 200 mm gives 2. The negated comparison also refuses NaN.
uint32_t ViewGeometry::SetReferenceSizeMm(double millimetres)
{
    if (!(millimetres > 0.0) || !std::isfinite(millimetres)) {
        return ERR_OUT_OF_RANGE;
    }
    const PlaneView& planeA = planeViews_[0];
    if (planeA.width < 1 || planeA.height < 1) {
        return ERR_BAD_SIZE;
    }
    const double scale = std::max(planeA.width, planeA.height) / millimetres;
    if (!std::isfinite(scale)) {
        return ERR_OUT_OF_RANGE;
    }
    pixelScale_ = scale;
    return ERR_OK;
}

// ---- Queries ---------------------------------------------------------------------------

uint32_t ViewGeometry::GetViewSize(int32_t viewCode, int32_t& width, int32_t& height,
                                   int32_t& depth) const
{
    const std::optional<size_t> view = ViewIndex(viewCode);
    if (!view) {
        return ERR_BAD_INDEX;
    }
    width = planeViews_[*view].width;
    height = planeViews_[*view].height;
    depth = planeViews_[*view].depth;
    return ERR_OK;
}

uint32_t ViewGeometry::GetSliceCentre(int32_t planeCode, double& centre) const
{
    const std::optional<size_t> plane = PlaneIndex(planeCode);
    if (!plane) {
        return ERR_BAD_INDEX;
    }
    centre = SliceCentre(planeViews_[*plane].width);
    return ERR_OK;
}

// Gives clamped over requested size, at most 1: a request of 400 pixels held to 200 yields 0.5.
// ComputeVisibleRect uses the inverse ratio to get back to requested pixels.
uint32_t ViewGeometry::GetVolumeViewRatio(double& ratioX, double& ratioY) const
{
    const PlaneView& record = planeViews_[kVolumeViewIndex];
    if (record.requestedWidth == 0 || record.requestedHeight == 0) {
        return ERR_ZERO_DIVISOR;
    }
    ratioX = static_cast<double>(record.width) / record.requestedWidth;
    ratioY = static_cast<double>(record.height) / record.requestedHeight;
    return ERR_OK;
}

double ViewGeometry::GetInverseZoom() const
{
    return 1.0 / zoom_;
}

std::array<int32_t, 6> ViewGeometry::GetRenderBounds(int32_t viewCode) const
{
    // Planes get the box as it lies in the view before the oblique frame turns it. Every other
    // code, including one that names no view, gets the turned and clamped bounds of the 3D view.
    return PlaneIndex(viewCode) ? boxBounds_ : viewBounds_;
}

double ViewGeometry::GetPixelScale() const
{
    return pixelScale_;
}

std::array<double, 2> ViewGeometry::GetLastCentreMove() const
{
    return lastCentreMove_;
}

ViewState ViewGeometry::GetViewState() const
{
    return ViewState{accumulatedAngles_, centre_, zoom_};
}

// ---- Transforms of a view --------------------------------------------------------------

void ViewGeometry::GetTransformPair(size_t view, Transform3D& viewTransform,
                                    Transform3D& orientation) const
{
    viewTransform = planeViewTransforms_[view];
    orientation = orientationTransforms_[view];
}

void ViewGeometry::LoadTransformPair(size_t view, const Transform3D& viewTransform,
                                     const Transform3D& orientation)
{
    // The waiting step is dropped so that the next build does not turn the loaded orientation once
    // more. The pending flags stay: a plane already marked dirty is still moved to the current
    // centre.
    rotationSteps_[view] = {};
    planeViewTransforms_[view] = viewTransform;
    orientationTransforms_[view] = orientation;
}

void ViewGeometry::GetTransformPair0(Transform3D& view, Transform3D& orientation) const
{
    GetTransformPair(0, view, orientation);
}

void ViewGeometry::GetTransformPair1(Transform3D& view, Transform3D& orientation) const
{
    GetTransformPair(1, view, orientation);
}

void ViewGeometry::GetTransformPair2(Transform3D& view, Transform3D& orientation) const
{
    GetTransformPair(2, view, orientation);
}

void ViewGeometry::GetTransformPair3(Transform3D& view, Transform3D& orientation) const
{
    GetTransformPair(3, view, orientation);
}

void ViewGeometry::LoadTransformPair0(const Transform3D& view, const Transform3D& orientation)
{
    LoadTransformPair(0, view, orientation);
}

void ViewGeometry::LoadTransformPair1(const Transform3D& view, const Transform3D& orientation)
{
    LoadTransformPair(1, view, orientation);
}

void ViewGeometry::LoadTransformPair2(const Transform3D& view, const Transform3D& orientation)
{
    LoadTransformPair(2, view, orientation);
}

void ViewGeometry::LoadTransformPair3(const Transform3D& view, const Transform3D& orientation)
{
    LoadTransformPair(3, view, orientation);
}

// Transforms 5 to 8 are the orientations of views 0 to 3. Unlike LoadTransformPair these setters
// keep a waiting rotation step, which the next build then applies on top of the new orientation.
void ViewGeometry::SetTransform5(const Transform3D& orientation)
{
    orientationTransforms_[0] = orientation;
}

void ViewGeometry::SetTransform6(const Transform3D& orientation)
{
    orientationTransforms_[1] = orientation;
}

void ViewGeometry::SetTransform7(const Transform3D& orientation)
{
    orientationTransforms_[2] = orientation;
}

void ViewGeometry::SetTransform8(const Transform3D& orientation)
{
    orientationTransforms_[3] = orientation;
}

// Returns the transforms, zoom, centre and steps to their start and clears the flags that refer to
// them. The accumulated angles, the oblique matrix, the pivot and the pixel scale survive;
// ResetRotation clears those as well.
void ViewGeometry::Reset()
{
    planeViewTransforms_.fill(Transform3D());
    orientationTransforms_.fill(Transform3D());
    boundsTransform_ = Transform3D();
    zoom_ = 1.0;
    rotationSteps_ = {};
    centre_ = {};
    rotationPending_ = {};
    matrixDirty_ = {};
    zoomPending_ = {};
}

// Goes further than Reset but still keeps the header, the volume dimensions, the view sizes with
// their scales, and the box. The bounds flags are cleared too, so the stored render bounds stay in
// use until the box or the preset is set again.
void ViewGeometry::ResetRotation()
{
    volumeRotationAxis_ = -1;
    planeRotationAxis_ = -1;
    rotationSteps_ = {};
    accumulatedAngles_ = {};
    zoom_ = 1.0;
    centre_ = {};
    lastCentre_ = {};
    referenceCentre_ = {};
    pivot_ = {};
    obliqueMatrix_ = kIdentity;
    planeViewTransforms_.fill(Transform3D());
    orientationTransforms_.fill(Transform3D());
    boundsTransform_ = Transform3D();
    pivotMode_ = {};
    rotationPending_ = {};
    matrixDirty_ = {};
    zoomPending_ = {};
    boxChanged_ = 0;
    boundsPending_ = 0;
    presetCode_ = kDefaultPreset;
    largeViewFactor_ = 1.0;
    pivotFactor_ = 1.0;
    pixelScale_ = 1.0;
}

// ---- Builders --------------------------------------------------------------------------

bool ViewGeometry::IsAcquisition() const
{
    return header_->ReadDouble(INFO_GRID_FLAG) != 0.0;
}

PlaneAxes ViewGeometry::AxesOf(size_t planeIndex) const
{
    const bool acquisition = IsAcquisition();
    return acquisition ? kAcquisitionPlaneAxes[planeIndex] : kCartesianPlaneAxes[planeIndex];
}

std::array<double, 3> ViewGeometry::CentreOffsetsOf(size_t viewIndex) const
{
    const PlaneView& record = planeViews_[viewIndex];
    // The view index is 0-3, so the code is one the offsets table knows.
    return CentreOffsets(kPlaneA + static_cast<int32_t>(viewIndex), IsAcquisition(), record.width,
                         record.height)
        .value_or(std::array<double, 3>{});
}

// Entry point for all four views. The 3D view ignores pivotFlag; a plane uses it to choose between
// turning about its centre and turning about the pivot.
uint32_t ViewGeometry::BuildViewMatrix(uint8_t pivotFlag, int16_t viewCode, ViewMatrix& out)
{
    const std::optional<size_t> view = ViewIndex(viewCode);
    if (!view) {
        return ERR_BAD_INDEX;
    }
    if (header_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (*view == kVolumeViewIndex) {
        return BuildScene(out);
    }
    // A plane whose builder variant changes is rebuilt from its position.
    if (pivotFlag != pivotMode_[*view]) {
        matrixDirty_[*view] = 1;
    }
    pivotMode_[*view] = pivotFlag;
    if (pivotFlag == 0) {
        BuildCentred(*view, out);
    } else {
        BuildPivot(*view, out);
    }
    return ERR_OK;
}

// Zoom and rotation about the plane centre: out = T(viewOffset) x O x S(s) x T(-c), where
// the orientation transform O carries the pan (centre x s) and the accumulated rotation.
void ViewGeometry::BuildCentred(size_t plane, ViewMatrix& out)
{
    const double scale = planeScales_[plane] / zoom_;
    // BuildPivot reads this scale and lastCentre_ as the state the picture was last drawn in, so
    // they have to be kept up to date here.
    lastPlaneScales_[plane] = scale;
    Transform3D& view = planeViewTransforms_[plane];
    Transform3D& orientation = orientationTransforms_[plane];
    view.Reset();
    view.Translate(viewOffset_[0], viewOffset_[1], viewOffset_[2]);
    if (matrixDirty_[plane] != 0) {
        // MoveTo comes before the rotation, so the new step acts on an orientation that already
        // stands at the current centre.
        orientation.MoveTo(centre_[0], centre_[1], centre_[2], scale);
    }
    if (rotationPending_[plane] != 0) {
        RotateAboutAxis(orientation, planeRotationAxis_, rotationSteps_[plane]);
    }
    MultiplyByMatrixOf(view, orientation);
    ScaleUniform(view, scale);
    const std::array<double, 3> offsets = CentreOffsetsOf(plane);
    view.Translate(-offsets[0], -offsets[1], -offsets[2]);
    out = MatrixOf(view);
    // From here on BuildPivot measures its offset from this centre. BuildPivot itself leaves
    // lastCentre_ alone, so several pivot builds in a row share one starting point.
    lastCentre_ = centre_;
    rotationSteps_[plane] = {};
    rotationPending_[plane] = 0;
    matrixDirty_[plane] = 0;
    if (plane == 0) {
        zoomPending_[0] = 0;
    }
}

// Zoom and rotation about the pivot instead of the plane centre: the orientation transform
// is shifted by the in-plane pivot offset d = pivot - lastCentre around the rotation, and
// the view matrix is shifted back by d x pivotFactor in view pixels.
void ViewGeometry::BuildPivot(size_t plane, ViewMatrix& out)
{
    const double factor = pivotFactor_;
    const double scale = planeScales_[plane] / zoom_;
    const double scaledFactor = scale * factor;
    const PlaneAxes axes = AxesOf(plane);
    const auto slice = static_cast<size_t>(axes.slice);
    Vec3 offset{};
    for (size_t axis = 0; axis < 3; ++axis) {
        // The slice axis is left out because a pivot is a point within the plane; an offset across
        // it would change which slice is shown.
        offset[axis] = axis == slice ? 0.0 : pivot_[axis] - lastCentre_[axis];
    }
    Transform3D& view = planeViewTransforms_[plane];
    Transform3D& orientation = orientationTransforms_[plane];
    const auto translateBy = [&offset](Transform3D& transform, double multiplier) {
        transform.Translate(offset[0] * multiplier, offset[1] * multiplier, offset[2] * multiplier);
    };
    const auto translateBack = [&offset](Transform3D& transform, double multiplier) {
        transform.Translate(-offset[0] * multiplier, -offset[1] * multiplier,
                            -offset[2] * multiplier);
    };

    view.Reset();
    view.Translate(viewOffset_[0], viewOffset_[1], viewOffset_[2]);
    if (matrixDirty_[plane] != 0) {
        // The orientation is placed at the new scale, so the old one no longer applies. Storing it
        // here makes a pending zoom shift go out and come back by the same amount.
        lastPlaneScales_[plane] = scale;
        Vec3 target = lastCentre_;
        target[slice] = centre_[slice];
        orientation.MoveTo(target[0], target[1], target[2], scale);
    }
    if (zoomPending_[plane] != 0) {
        // The way out uses the scale of the last build and the way back the new one, which keeps
        // the pivot on its pixel. With an offset of 10, factor 1 and a scale going from 1 to 0.5,
        // the orientation moves 10 out and 5 back, a net 5 voxels; pixel 10 then shows 5 + 10 *
        // 0.5 = 10, the same voxel as before.
        translateBy(orientation, lastPlaneScales_[plane] * factor);
    }
    if (rotationPending_[plane] != 0) {
        // Shifting to the pivot, turning there and shifting back leaves the pivot itself in place.
        translateBy(orientation, scaledFactor);
        RotateAboutAxis(orientation, planeRotationAxis_, rotationSteps_[plane]);
    }
    MultiplyByMatrixOf(view, orientation);
    ScaleUniform(view, scale);
    const std::array<double, 3> offsets = CentreOffsetsOf(plane);
    view.Translate(-offsets[0], -offsets[1], -offsets[2]);
    if (rotationPending_[plane] != 0) {
        // The view has already been scaled, so its shift is in pixels, while the orientation needs
        // voxels. For an offset of 10, factor 2 and scale 0.5 the view goes back 20 pixels and the
        // orientation 10 voxels, which is the same distance. The orientation is corrected too
        // because it lives on into the next build.
        translateBack(view, factor);
        translateBack(orientation, scaledFactor);
    }
    if (zoomPending_[plane] != 0) {
        translateBack(view, factor);
        translateBack(orientation, scaledFactor);
        lastPlaneScales_[plane] = scale;
    }
    out = MatrixOf(view);
    // These are cleared last because the shifts back above still test the same flags as the shifts
    // out; clearing one earlier would leave the orientation displaced.
    rotationSteps_[plane] = {};
    rotationPending_[plane] = 0;
    matrixDirty_[plane] = 0;
    zoomPending_[plane] = 0;
}

// The 3D view: out = T(viewOffset) x O x S(s) x obliqueMatrix x T(-a, -b, -b).
uint32_t ViewGeometry::BuildScene(ViewMatrix& out)
{
    const size_t index = kVolumeViewIndex;
    const double scale = planeScales_[index] / zoom_;
    const std::array<double, 3> offsets = CentreOffsetsOf(index);
    // The bounds depend only on the box, the preset and the oblique frame, so they are
    // worked out first: a refusal then leaves the view untouched.
    if (boundsPending_ != 0 || boxChanged_ != 0) {
        if (!UpdateBounds(offsets[0], offsets[1], offsets[2])) {
            return ERR_OUT_OF_RANGE;
        }
        boundsPending_ = 0;
        boxChanged_ = 0;
    }
    Transform3D& view = planeViewTransforms_[index];
    Transform3D& orientation = orientationTransforms_[index];
    view.Reset();
    view.Translate(viewOffset_[0], viewOffset_[1], viewOffset_[2]);
    if (matrixDirty_[index] != 0) {
        orientation.MoveTo(centre_[0], centre_[1], centre_[2], scale);
    }
    if (rotationPending_[index] != 0) {
        RotateAboutAxis(orientation, volumeRotationAxis_, rotationSteps_[index]);
    }
    MultiplyByMatrixOf(view, orientation);
    ScaleUniform(view, scale);
    // The oblique matrix sits between the scale and the centring, so zoom and interactive rotation
    // act on the picture the oblique frame has already arranged.
    view.Multiply(obliqueMatrix_);
    view.Translate(-offsets[0], -offsets[1], -offsets[2]);
    out = MatrixOf(view);
    rotationSteps_[index] = {};
    rotationPending_[index] = 0;
    matrixDirty_[index] = 0;
    return ERR_OK;
}

// Works out two sets of bounds in view pixels: the box itself for the planes and the box turned by
// the oblique frame for the 3D view. Zoom plays no part in either. Both are stored together at the
// end, so a coordinate that does not fit leaves the previous pair in force.
bool ViewGeometry::UpdateBounds(double cx, double cy, double cz)
{
    const Vec3 centre = {cx, cy, cz};
    const double scale = planeScales_[kVolumeViewIndex];
    const double inverseScale = 1.0 / scale;
    Vec3 half{};
    std::array<int32_t, 6> box{};
    for (size_t axis = 0; axis < 3; ++axis) {
        // Half the distance between the first and last voxel, in voxels. A box from 0 to 100 gives
        // 49.5; at scale 2 that is 24.75 pixels, so around a centre of 99.5 it runs from 74 to 124
        // after truncation.
        half[axis] = (static_cast<double>(boxMax_[axis]) - boxMin_[axis] - 1.0) * 0.5;
        const std::optional<int32_t> low = TruncToInt32(centre[axis] - half[axis] * inverseScale);
        const std::optional<int32_t> high = TruncToInt32(centre[axis] + half[axis] * inverseScale);
        if (!low || !high) {
            return false;
        }
        box[axis] = *low;
        box[axis + 3] = *high;
    }

    // Presets that lay the box on its side swap its extents before the frame turns it:
    // x takes the y extent, y the z extent and z the x extent.
    Vec3 low = {static_cast<double>(box[0]), static_cast<double>(box[1]),
                static_cast<double>(box[2])};
    Vec3 high = {static_cast<double>(box[3]), static_cast<double>(box[4]),
                 static_cast<double>(box[5])};
    const double gridFlag = header_->ReadDouble(INFO_GRID_FLAG);
    // In these four cases v lies along y, w along z and u along x, up to sign. As the rows of the
    // oblique matrix are v, w and u, model y ends up on view x, z on y and x on z.
    const bool cartesianSide = gridFlag == 0.0 && (presetCode_ == 100 || presetCode_ == 101);
    const bool acquisitionSide = gridFlag == 1.0 && (presetCode_ == 102 || presetCode_ == 103);
    if (cartesianSide || acquisitionSide) {
        // Copies are needed because the loop reads the next axis while writing this one: by the
        // time z takes the x extent, low[0] and high[0] have been overwritten.
        const Vec3 boxLow = low;
        const Vec3 boxHigh = high;
        for (size_t axis = 0; axis < 3; ++axis) {
            const size_t from = (axis + 1) % 3;
            // A y range of 74 to 124 gives a half of 24.5, and around a centre of 99.5 the x range
            // becomes 75 to 124.
            const double rotatedHalf = (boxHigh[from] - boxLow[from] - 1.0) * 0.5;
            const std::optional<int32_t> lowBound = TruncToInt32(centre[axis] - rotatedHalf);
            const std::optional<int32_t> highBound = TruncToInt32(centre[axis] + rotatedHalf);
            if (!lowBound || !highBound) {
                return false;
            }
            low[axis] = *lowBound;
            high[axis] = *highBound;
        }
    }

    // The shift to the centre and back makes the frame turn the box about the middle of the view
    // and not about pixel 0.
    boundsTransform_.Reset();
    boundsTransform_.Translate(cx, cy, cz);
    boundsTransform_.Multiply(obliqueMatrix_);
    boundsTransform_.Translate(-cx, -cy, -cz);
    std::optional<std::array<int32_t, 6>> view =
        TransformedCornerBounds(boundsTransform_, low, high);
    if (!view) {
        return false;
    }
    std::array<int32_t, 6>& bounds = *view;
    bounds[0] = std::max(bounds[0], 0);
    bounds[1] = std::max(bounds[1], 0);
    bounds[3] = std::min(bounds[3], kVolumeViewLastPixel);
    bounds[4] = std::min(bounds[4], kVolumeViewLastPixel);
    // The difference is taken in 64 bits because two int32 values far apart could overflow. The
    // replacement range comes from the box depth before any swap or turn.
    if (static_cast<int64_t>(bounds[5]) - bounds[2] >= kDepthFallbackRange) {
        const std::optional<int32_t> lowZ = TruncToInt32(cz - half[2] / scale);
        const std::optional<int32_t> highZ = TruncToInt32(cz + half[2] / scale);
        if (!lowZ || !highZ) {
            return false;
        }
        bounds[2] = *lowZ;
        bounds[5] = *highZ;
    }
    boxBounds_ = box;
    viewBounds_ = bounds;
    return true;
}

// Builds a view of the whole volume about its own centre, without the oblique frame, the pan or
// the stored orientation. The plane scale does not enter the matrix; it only shrinks the bounds
// when a pixel covers more than one voxel.
uint32_t ViewGeometry::BuildVolumeViewMatrix(ViewMatrix& out)
{
    const size_t index = kVolumeViewIndex;
    const PlaneView& record = planeViews_[index];
    const double a = SliceCentre(record.width);
    const double b = SliceCentre(record.height);
    const double e = SliceCentre(record.depth);
    Vec3 volumeCentre{};
    for (size_t axis = 0; axis < 3; ++axis) {
        // The middle lies between the outermost voxel centres: 256 voxels give 127.5.
        volumeCentre[axis] = (static_cast<double>(volumeDims_[axis]) - 1.0) * 0.5;
    }
    const Vec3& step = rotationSteps_[index];

    // Built on copies and stored only when the bounds fit.
    Transform3D view = planeViewTransforms_[index];
    view.Reset();
    view.Translate(volumeCentre[0], volumeCentre[1], volumeCentre[2]);
    if (rotationPending_[index] != 0) {
        RotateAboutAxis(view, volumeRotationAxis_, step);
    }
    ScaleUniform(view, 1.0 / zoom_);
    view.Translate(-a, -b, -e);

    const double scale = planeScales_[index];
    Vec3 half = volumeCentre;
    // For scales of 1 or less the half extents stay in voxels. At scale 2, a half of 127.5 becomes
    // 63.75.
    if (scale > 1.0) {
        for (double& component : half) {
            component *= 1.0 / scale;
        }
    }
    const Vec3 low = {a - half[0], b - half[1], e - half[2]};
    const Vec3 high = {a + half[0], b + half[1], e + half[2]};
    // The bounds always carry the transform's whole accumulated orientation.
    Transform3D bounds = boundsTransform_;
    bounds.Reset();
    bounds.Translate(a, b, e);
    RotateAboutAxis(bounds, volumeRotationAxis_, step);
    // The matrix scales by 1 / zoom because it goes from pixels to voxels; the bounds go the other
    // way and grow with the zoom.
    ScaleUniform(bounds, zoom_);
    bounds.Translate(-a, -b, -e);
    // Only the z range of this result is kept, since x and y are widened to the whole view below.
    // An x or y beyond int32 still refuses the call.
    std::optional<std::array<int32_t, 6>> viewBounds = TransformedCornerBounds(bounds, low, high);
    if (!viewBounds) {
        return ERR_OUT_OF_RANGE;
    }
    (*viewBounds)[0] = 0;
    (*viewBounds)[1] = 0;
    (*viewBounds)[3] = record.width - 1;
    (*viewBounds)[4] = record.height - 1;

    planeViewTransforms_[index] = view;
    boundsTransform_ = bounds;
    viewBounds_ = *viewBounds;
    out = MatrixOf(view);
    rotationSteps_[index] = {};
    return ERR_OK;
}

// Gives the rectangle a volume of extents e0, e1, e2 covers in a view, in pixels of the requested
// size. Take an extent of 101 at scale 1 around a centre of 99.5, in a view clamped from 300 to
// 200: the half is 50, the edges 49.5 and 149.5, and times 1.5 they become 74 and 224.
uint32_t ViewGeometry::ComputeVisibleRect(int32_t viewCode, int32_t e0, int32_t e1, int32_t e2,
                                          VisibleRect& out)
{
    const std::optional<size_t> view = ViewIndex(viewCode);
    if (!view) {
        return ERR_BAD_INDEX;
    }
    if (header_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    PlaneView& record = planeViews_[*view];
    if (record.width < 1 || record.height < 1) {
        return ERR_ZERO_DIVISOR;
    }
    const double ratioX = static_cast<double>(record.requestedWidth) / record.width;
    const double ratioY = static_cast<double>(record.requestedHeight) / record.height;
    const bool acquisition = IsAcquisition();
    int32_t extentX = e0;
    int32_t extentY = e1;
    // Picks the two extents that lie in the plane for the grid type. With extents 10, 20 and 30,
    // view 71 is 30 wide and 20 high on a cartesian grid, and 20 wide and 30 high on an
    // acquisition grid. The 3D view keeps e0 and e1.
    switch (*view) {
        case 0:
            extentY = acquisition ? e2 : e1;
            break;
        case 1:
            extentX = acquisition ? e1 : e2;
            extentY = acquisition ? e2 : e1;
            break;
        case 2:
            extentY = acquisition ? e1 : e2;
            break;
        default:
            break;
    }
    const double scale = planeScales_[*view];
    const double halfX = (static_cast<double>(extentX) - 1.0) / (2.0 * scale);
    const double halfY = (static_cast<double>(extentY) - 1.0) / (2.0 * scale);
    const double centreX = SliceCentre(record.width);
    const double centreY = SliceCentre(record.height);
    const std::optional<int32_t> x0 = TruncToInt32((centreX - halfX) * ratioX);
    const std::optional<int32_t> x1 = TruncToInt32((centreX + halfX) * ratioX);
    const std::optional<int32_t> y0 = TruncToInt32((centreY - halfY) * ratioY);
    const std::optional<int32_t> y1 = TruncToInt32((centreY + halfY) * ratioY);
    if (!x0 || !x1 || !y0 || !y1) {
        return ERR_OUT_OF_RANGE;
    }
    // The ratios are stored only after all four edges fit, so a refusal changes neither the record
    // nor out.
    record.ratioX = ratioX;
    record.ratioY = ratioY;
    out = VisibleRect{*x0, *x1, *y0, *y1};
    return ERR_OK;
}

uint32_t ViewGeometry::GetVisibleSliceRange(int32_t planeCode, int32_t& first, int32_t& last,
                                            const std::array<int32_t, 3>& p,
                                            const std::array<int32_t, 3>& q) const
{
    const std::optional<size_t> plane = PlaneIndex(planeCode);
    if (!plane) {
        return ERR_BAD_INDEX;
    }
    if (header_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const double inverseScale = 1.0 / planeScales_[0];
    const double inversePixelScale = 1.0 / pixelScale_;
    const auto axis = static_cast<size_t>(AxesOf(*plane).slice);
    double firstValue = 0.0;
    double lastValue = 0.0;
    if (axis == static_cast<size_t>(kAxisX)) {
        // Across x the whole volume extent counts, whatever the corners say.
        const double centre = SliceCentre(volumeDims_[0]);
        // The range is counted from the middle, so it starts below zero. With a centre of 127.5
        // and both scales at 1 it runs from -2 - 127 = -129 to 128 + 1 = 129.
        firstValue = (-2.0 - std::trunc(std::floor(centre))) * inversePixelScale * inverseScale;
        lastValue = (std::trunc(std::ceil(centre)) + 1.0) * inversePixelScale * inverseScale;
    } else {
        // A negative first corner is taken as it is; otherwise both corners are measured
        // from the view offset.
        const double offset = p[axis] < 0 ? 0.0 : viewOffset_[axis];
        // Rounding outward keeps slices that are only partly covered. Corners 3 and 9 at scale 2,
        // with no offset and a pixel scale of 1, give 1.5 and 4.5, hence 1 and 5; plane 70 then
        // narrows this to 2 and 4. Nothing reorders p and q, so p has to be the lower corner.
        firstValue = std::floor((p[axis] - offset) * inversePixelScale * inverseScale);
        lastValue = std::ceil((q[axis] - offset) * inversePixelScale * inverseScale);
    }
    // Plane 70 leaves out the slice at each end.
    const double inset = *plane == 0 ? 1.0 : 0.0;
    const std::optional<int32_t> firstSlice = TruncPlus(firstValue, inset);
    const std::optional<int32_t> lastSlice = TruncPlus(lastValue, -inset);
    if (!firstSlice || !lastSlice) {
        return ERR_OUT_OF_RANGE;
    }
    first = *firstSlice;
    last = *lastSlice;
    return ERR_OK;
}

uint32_t ViewGeometry::GetSliceSpacing(int32_t planeCode, double& voxels) const
{
    const std::optional<size_t> plane = PlaneIndex(planeCode);
    if (!plane) {
        return ERR_BAD_INDEX;
    }
    // Voxels between neighbouring slices. Zoom is included here but not in GetLastSliceIndex,
    // whose slice count therefore stays the same while zooming.
    voxels = pixelScale_ * planeScales_[*plane] / zoom_;
    return ERR_OK;
}

uint32_t ViewGeometry::GetLastSliceIndex(int32_t planeCode, int32_t& index) const
{
    const std::optional<size_t> plane = PlaneIndex(planeCode);
    if (!plane) {
        return ERR_BAD_INDEX;
    }
    if (header_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const auto axis = static_cast<size_t>(AxesOf(*plane).slice);
    // The count of slices, truncated, less one for an index that starts at 0: 256 voxels at scale
    // 0.5 and pixel scale 1 give 512 slices and a last index of 511.
    const std::optional<int32_t> lastIndex =
        TruncPlus(volumeDims_[axis] / (pixelScale_ * planeScales_[*plane]), -1.0);
    if (!lastIndex) {
        return ERR_OUT_OF_RANGE;
    }
    index = *lastIndex;
    return ERR_OK;
}

uint32_t ViewGeometry::BuildOrientedPlaneMatrix(int32_t planeCode, ViewMatrix& out)
{
    const std::optional<size_t> plane = PlaneIndex(planeCode);
    if (!plane) {
        return ERR_BAD_INDEX;
    }
    if (header_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // ERR_ALREADY_EXISTS is the answer for a volume on a cartesian grid, for which this matrix is
    // not built.
    if (!IsAcquisition()) {
        return ERR_ALREADY_EXISTS;
    }
    Transform3D oriented;
    // Works on a copy, so the stored orientation, the waiting steps and the pending flags stay as
    // they are for the next BuildViewMatrix. The plane's view transform is overwritten.
    oriented.SetMatrix(MatrixOf(orientationTransforms_[*plane]));
    const double planeScale = planeScales_[*plane];
    const double scale = planeScale / zoom_;
    Transform3D& view = planeViewTransforms_[*plane];
    view.Reset();
    view.Translate(viewOffset_[0], viewOffset_[1], viewOffset_[2]);
    const auto slice = static_cast<size_t>(AxesOf(*plane).slice);
    Vec3 target{};
    target[slice] = -centre_[slice];
    // Only the slice coordinate is set, with its sign reversed, and the in-plane pan is left at 0.
    // The position uses the scale without zoom, so zooming does not shift it.
    oriented.MoveTo(target[0], target[1], target[2], planeScale);
    MultiplyByMatrixOf(view, oriented);
    ScaleUniform(view, scale);
    const std::array<double, 3> offsets = CentreOffsetsOf(*plane);
    view.Translate(-offsets[0], -offsets[1], -offsets[2]);
    out = MatrixOf(view);
    return ERR_OK;
}

uint32_t ViewGeometry::MoveCentreInPlane(int32_t planeCode, int32_t du, int32_t dv,
                                         int32_t noRecord)
{
    const std::optional<size_t> plane = PlaneIndex(planeCode);
    if (!plane) {
        return ERR_BAD_INDEX;
    }
    if (header_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const PlaneAxes axes = AxesOf(*plane);
    const auto firstAxis = static_cast<size_t>(axes.first);
    const auto secondAxis = static_cast<size_t>(axes.second);
    // The counts are added to the centre without pixelScale_, and pivot_ stays where it is;
    // Translate differs in both respects.
    centre_[firstAxis] += du * kCentreMoveUnit;
    centre_[secondAxis] += dv * kCentreMoveUnit;
    if (noRecord == 0) {
        // What is recorded is the resulting centre on the two plane axes, not the distance moved.
        lastCentreMove_ = {centre_[firstAxis], centre_[secondAxis]};
    }
    matrixDirty_.fill(1);
    return ERR_OK;
}

// ---- Oblique frame and presets ---------------------------------------------------------

uint32_t ViewGeometry::DefineObliquePlanes(const Vec3& p, const Vec3& q, const Vec3& direction)
{
    FrameVector u;
    u.Set(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    FrameVector v;
    // v is perpendicular to u by construction. A direction parallel to u, or p equal to q, leaves
    // a vector of length 0, which is refused below.
    v.SetCross(direction, u.Xyz());
    // Worked out on locals: a refused frame leaves the stored one whole.
    if (u.Normalize() != ERR_OK || v.Normalize() != ERR_OK) {
        return ERR_VECTOR_TOO_SHORT;
    }
    u.SnapSmall();
    v.SnapSmall();
    FrameVector w;
    // The cross product of two perpendicular unit vectors has unit length already, so w needs no
    // normalising.
    w.SetCross(u.Xyz(), v.Xyz());
    w.SnapSmall();
    obliqueOrigin_ = p;
    u.CopyTo(obliqueAxes_[0]);
    v.CopyTo(obliqueAxes_[1]);
    w.CopyTo(obliqueAxes_[2]);
    obliqueAxesDefined_ = obliqueAxes_;
    RebuildObliqueMatrix();
    obliqueDefined_ = 1;
    return ERR_OK;
}

// Rows v, w, u with translations -(axis . origin): a model point X goes to its frame
// coordinates (v . (X - p), w . (X - p), u . (X - p)).
void ViewGeometry::RebuildObliqueMatrix()
{
    constexpr std::array<size_t, 3> kRowAxes = {1, 2, 0};
    for (size_t row = 0; row < 3; ++row) {
        const std::array<double, 4>& axis = obliqueAxes_[kRowAxes[row]];
        const Vec3 direction = {axis[0], axis[1], axis[2]};
        obliqueMatrix_[row * 4 + 0] = axis[0];
        obliqueMatrix_[row * 4 + 1] = axis[1];
        obliqueMatrix_[row * 4 + 2] = axis[2];
        // For preset 100 the origin is (1, 0, 0) and the rows are y, z and x, so the model point
        // (5, 6, 7) goes to (6, 7, 5 - 1 = 4).
        obliqueMatrix_[row * 4 + 3] = -Vec3Dot(direction, obliqueOrigin_);
    }
    obliqueMatrix_[12] = 0.0;
    obliqueMatrix_[13] = 0.0;
    obliqueMatrix_[14] = 0.0;
    obliqueMatrix_[15] = 1.0;
}

// Turns the axis pair (first, second) in their plane: first' = c first - s second,
// second' = c second + s first, both from the old values; not renormalised.
uint32_t ViewGeometry::RotateOblique(size_t first, size_t second, double degrees)
{
    // ERR_ALREADY_EXISTS here means that no frame has been defined yet, so there are no axes to
    // turn.
    if (obliqueDefined_ == 0) {
        return ERR_ALREADY_EXISTS;
    }
    if (!std::isfinite(degrees)) {
        return ERR_OUT_OF_RANGE;
    }
    const double angle = degrees * kRadiansPerDegree;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    std::array<double, 4>& firstAxis = obliqueAxes_[first];
    std::array<double, 4>& secondAxis = obliqueAxes_[second];
    for (size_t component = 0; component < 3; ++component) {
        // Both old values are saved first because each new one needs both. At 90 degrees the first
        // axis becomes minus the old second and the second becomes the old first.
        const double oldFirst = firstAxis[component];
        const double oldSecond = secondAxis[component];
        firstAxis[component] = c * oldFirst - s * oldSecond;
        secondAxis[component] = c * oldSecond + s * oldFirst;
    }
    RebuildObliqueMatrix();
    return ERR_OK;
}

uint32_t ViewGeometry::RotateObliqueAxis0(double degrees)
{
    // About v: w and u turn.
    return RotateOblique(2, 0, degrees);
}

uint32_t ViewGeometry::RotateObliqueAxis1(double degrees)
{
    // About w: v and u turn.
    return RotateOblique(1, 0, degrees);
}

uint32_t ViewGeometry::RotateObliqueAxis2(double degrees)
{
    // About u: v and w turn.
    return RotateOblique(1, 2, degrees);
}

uint32_t ViewGeometry::ApplyPreset(int16_t code)
{
    if (header_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The code and the bounds flag are stored before the range check. A code such as 106 is
    // refused and leaves the frame alone, yet the next BuildScene works out the bounds again with
    // it.
    presetCode_ = code;
    boundsPending_ = 1;
    if (code < kFirstPreset || code > kLastPreset) {
        return ERR_BAD_INDEX;
    }
    const auto& table = IsAcquisition() ? kAcquisitionPresets : kCartesianPresets;
    const PresetFrame& frame = table[static_cast<size_t>(code - kFirstPreset)];
    // The second point is the model origin, so u is the table's point itself, and the frame's
    // origin is that point rather than zero.
    return DefineObliquePlanes(frame.point, Vec3{}, frame.direction);
}

uint32_t ViewGeometry::GetOrientation(double* out) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Reads plane 70 alone as the representative of all views. The caller must provide room for
    // four values, which cannot be checked through the pointer.
    orientationTransforms_[0].GetOrientation(std::span<double, 4>(out, 4));
    return ERR_OK;
}

uint32_t ViewGeometry::SetOrientation(const double* values)
{
    if (values == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // All four views take the same orientation, the 3D view included. Waiting rotation steps are
    // not cleared and are applied on top at the next build.
    for (Transform3D& orientation : orientationTransforms_) {
        orientation.SetOrientation(std::span<const double, 4>(values, 4));
    }
    return ERR_OK;
}

}  // namespace quadrel
