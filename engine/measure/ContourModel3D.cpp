/*
 * Keeps three contour meshes in one pose and measures them. Changes of zoom, rotation or shift end
 * in PlaceMeshes, which derives the current positions afresh from the built ones, so repeated
 * moves add no rounding drift to the points. Sections, profiles and slices read the current
 * positions and follow the pose; volumes read the built ones and do not. The profile is a single
 * slot that BuildProfile fills and ReadProfile empties.
 */
#include "engine/measure/ContourModel3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/exceptions/qexException.h"
#include "engine/measure/MeasureManager.h"
#include "engine/measure/MeshSection.h"

namespace quadrel {

namespace {

constexpr int32_t kSectionPointsMax = SCENE_POINTS_MAX;
constexpr size_t kProfilePointsMax = 256;

// z range of the mesh's current (or built) positions; false for an empty mesh.
bool ZRange(const ContourMesh& mesh, bool built, double& low, double& high)
{
    const std::span<const Vec3> positions = built ? mesh.Built() : mesh.Current();
    if (positions.empty()) {
        return false;
    }
    const auto [lowest, highest] =
        std::ranges::minmax(positions, [](const Vec3& a, const Vec3& b) { return a[2] < b[2]; });
    low = lowest[2];
    high = highest[2];
    return true;
}

// At most `limit` of the points, spread evenly along them.
std::vector<Point2D> Thinned(const std::vector<Point2D>& points, size_t limit)
{
    if (points.size() <= limit) {
        return points;
    }
    std::vector<Point2D> kept(limit);
    for (size_t i = 0; i < limit; ++i) {
        // The index truncates: 600 points cut to 256 keep 0, 2, 4, 7 and so on up to 597. The size
        // exceeds limit here, so no index repeats.
        kept[i] = points[i * points.size() / limit];
    }
    return kept;
}

// Adds section areas at half-integer heights, each standing for a slab one pixel thick. For z from
// -1.2 to 1.2 the loop starts at -1.5, skips it as below the mesh, and cuts at -0.5 and 0.5. The
// result is in cubic pixels.
double VolumeOf(const ContourMesh& mesh)
{
    double low = 0.0;
    double high = 0.0;
    if (!ZRange(mesh, true, low, high)) {
        return 0.0;
    }
    double volume = 0.0;
    for (double z = std::floor(low) + 0.5; z < high; z += 1.0) {
        if (z > low) {
            volume += MeshSection::Area(MeshSection::Cut(mesh, SCENE_PLANE_Z, z, true));
        }
    }
    return volume;
}

}  // namespace

ContourModel3D::ContourModel3D(int32_t points) : points_(points)
{
    rotation_.SetIdentity();
}

void ContourModel3D::SetPointsPerContour(int32_t points)
{
    points_ = points;
    general_.Resize(points);
}

void ContourModel3D::SetOrientation(int32_t first, int32_t second)
{
    orientation_ = {first, second};
}

void ContourModel3D::BuildFromContours(const MeasureManager* manager)
{
    if (manager == nullptr) {
        throw qex::qexInvalidArgument();
    }
    general_.Build(manager->Contours());
    points_ = general_.Points();
    // Build leaves current equal to built, so the pose in force has to be applied again.
    PlaceMeshes();
}

void ContourModel3D::SetResetPending(bool pending)
{
    if (pending) {
        Reset();
    }
}

void ContourModel3D::SetZoom(int32_t percent)
{
    zoom_ = percent;
    PlaceMeshes();
}

// Setting both values makes the ratio 1, while rotation and shift stay. With a base of 80, a later
// SetZoom(120) scales by 1.5.
void ContourModel3D::SetBaseZoom(int32_t percent)
{
    baseZoom_ = percent;
    zoom_ = percent;
    PlaceMeshes();
}

void ContourModel3D::SetScale(double millimetresPerPixel)
{
    if (millimetresPerPixel > 0.0) {
        scale_ = millimetresPerPixel * 100.0;
    }
}

void ContourModel3D::Reset()
{
    zoom_ = baseZoom_;
    rotation_.SetIdentity();
    rotationAngles_ = {};
    offset_ = {};
    PlaceMeshes();
}

void ContourModel3D::UpdateResultMeshes(const MeasureManager& manager, const ResultFlags& flags)
{
    const bool firstOn = flags[kFirstResultFlag] == 1;
    const bool secondOn = flags[kSecondResultFlag] == 1;
    // With the flag on but a state that does not measure this set, neither branch runs and the
    // mesh keeps its earlier points.
    if (firstOn && MeasuresFirstSet(set_.State)) {
        first_.Build(manager.ResultSet(1));
    } else if (!firstOn) {
        first_.Clear();
    }
    if (secondOn && MeasuresSecondSet(set_.State)) {
        second_.Build(manager.ResultSet(2));
    } else if (!secondOn) {
        second_.Clear();
    }
    PlaceMeshes();
}

void ContourModel3D::Rotate(int32_t axis, int32_t angle)
{
    if (axis < 1 || axis > 3) {
        return;
    }
    const int32_t turn = angle % 360;
    Matrix4 step;
    step.SetRotation(turn, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0, axis == 3 ? 1.0 : 0.0);
    // Puts the earlier rotation before the new turn, so the turn goes about the fixed axis and not
    // one already turned with the mesh.
    step.PreMultiply(rotation_);
    rotation_ = step;
    int32_t& total = rotationAngles_[static_cast<size_t>(axis - 1)];
    // Adding 360 before the second remainder keeps the total in 0..359: 10 with a turn of -30
    // gives -20, then 340. Placement uses rotation_ instead, since totals per axis do not record
    // the order of turns.
    total = ((total + turn) % 360 + 360) % 360;
    PlaceMeshes();
}

void ContourModel3D::Translate(int32_t axis, double amount)
{
    if (axis < 1 || axis > 3) {
        return;
    }
    offset_[static_cast<size_t>(axis - 1)] += amount;
    PlaceMeshes();
}

void ContourModel3D::SetTransform(int32_t mode, Msg3DReply& reply)
{
    mode_ = mode;
    reply.Param0 = rotationAngles_[0];
    reply.Param1 = rotationAngles_[1];
    reply.Param2 = rotationAngles_[2];
}

void ContourModel3D::ApplyTransform(SceneTransformRecord& record) const
{
    record.RotationX = rotationAngles_[0];
    record.RotationY = rotationAngles_[1];
    record.RotationZ = rotationAngles_[2];
    record.ZoomPercent = zoom_;
    record.Mode = mode_;
}

void ContourModel3D::PlaceMeshes()
{
    // Row vectors: scale first, then the rotation, then the shift.
    const double ratio = baseZoom_ > 0 ? static_cast<double>(zoom_) / baseZoom_ : 1.0;
    // The calls run in reverse of the order in which points are transformed. The shift comes after
    // the scaling, so an offset of 10 moves the meshes by 10 pixels at any zoom.
    Matrix4 transform;
    transform.SetTranslation(offset_[0], offset_[1], offset_[2]);
    transform.PreMultiply(rotation_);
    transform.Scale(ratio, ratio, ratio);
    for (ContourMesh* mesh : {&general_, &first_, &second_}) {
        mesh->Place(transform);
    }
}

void ContourModel3D::SectionOnViewPlane(const ResultFlags& flags, int32_t planeCode, double centreX,
                                        double centreY, SceneSectionBlock& output) const
{
    // Slots are fixed: a mesh left out stays null and gives an empty section, so its count becomes
    // 0 and the others do not move up.
    const std::array<const ContourMesh*, 3> meshes{
        &general_,
        !editMode_ && MeasuresFirstSet(set_.State) && flags[kFirstResultFlag] == 1 ? &first_
                                                                                   : nullptr,
        !editMode_ && MeasuresSecondSet(set_.State) && flags[kSecondResultFlag] == 1 ? &second_
                                                                                     : nullptr};
    // All cuts finish before output is touched, so an exception from Cut leaves it as it was.
    std::array<std::vector<Point2D>, 3> sections;
    for (size_t m = 0; m < meshes.size(); ++m) {
        if (meshes[m] != nullptr) {
            sections[m] =
                Thinned(MeshSection::Cut(*meshes[m], planeCode, 0.0, false), kSectionPointsMax);
        }
    }
    for (size_t m = 0; m < sections.size(); ++m) {
        for (size_t i = 0; i < sections[m].size(); ++i) {
            output.Points[m][2 * i] = sections[m][i].x + centreX;
            output.Points[m][2 * i + 1] = sections[m][i].y + centreY;
        }
        output.Counts[m] = static_cast<double>(sections[m].size());
    }
}

void ContourModel3D::ComputeVolume(const ResultFlags& flags, SceneVolumeRecord& output) const
{
    // scale_ holds a hundred times the pixel size: 0.25 mm is stored as 25 and cubes to 0.015625,
    // so 1000 cubic pixels become 15.625 cubic millimetres. Until SetScale gets a positive value,
    // the volumes are 0.
    const double millimetres = scale_ / 100.0;
    const double cube = millimetres * millimetres * millimetres;
    output.General = VolumeOf(general_) * cube;
    output.FirstResult = MeasuresFirstSet(set_.State) && flags[kFirstResultFlag] == 1
                             ? VolumeOf(first_) * cube
                             : 0.0;
    output.SecondResult = MeasuresSecondSet(set_.State) && flags[kSecondResultFlag] == 1
                              ? VolumeOf(second_) * cube
                              : 0.0;
    output.SliceSpacing = millimetres;
}

void ContourModel3D::PrepareProfile(SceneProfileRange& range)
{
    if (!profile_) {
        profile_ = std::make_unique<SceneProfile>();
    }
    double low = 0.0;
    double high = 0.0;
    // The result can be ignored because low and high stay 0 for an empty mesh.
    static_cast<void>(ZRange(general_, false, low, high));
    range.Low = low;
    range.High = high;
}

void ContourModel3D::BuildProfile(const SceneProfilePlane& plane, SceneProfile* output)
{
    // Cut and checked before the stored profile is touched, so a failed call keeps the earlier
    // one. Thinning to 256 points makes 511 the highest index written to Points.
    const std::vector<Point2D> section =
        Thinned(MeshSection::Cut(general_, plane.PlaneCode, 0.0, false), kProfilePointsMax);
    if (section.empty()) {
        throw qex::qexEmpty();
    }
    if (!profile_) {
        profile_ = std::make_unique<SceneProfile>();
    }
    *profile_ = SceneProfile{};
    profile_->PlaneCode = plane.PlaneCode;
    profile_->PointCount = static_cast<double>(section.size());
    const auto [low, high] =
        std::ranges::minmax(section, [](const Point2D& a, const Point2D& b) { return a.y < b.y; });
    profile_->Low = low.y;
    profile_->High = high.y;
    for (size_t i = 0; i < section.size(); ++i) {
        profile_->Points[2 * i] = section[i].x;
        profile_->Points[2 * i + 1] = section[i].y;
    }
    if (output != nullptr) {
        *output = *profile_;
    }
}

// Each read uses up the profile; PrepareProfile or BuildProfile has to run before the next one.
void ContourModel3D::ReadProfile(SceneProfile& output)
{
    if (!profile_) {
        throw qex::qexNullPoint();
    }
    output = *profile_;
    profile_.reset();
}

void ContourModel3D::GetSliceRange(SceneSliceRange& range) const
{
    range = SceneSliceRange{0, 0, SCENE_SLICE_SIDE, SCENE_SLICE_SIDE, 0};
    double low = 0.0;
    double high = 0.0;
    if (!ZRange(general_, false, low, high)) {
        return;
    }
    // Coordinates are at most a few thousand pixels: the casts cannot overflow.
    range.FirstSlice = static_cast<int32_t>(std::ceil(low));
    // Rounding inwards keeps only whole heights within the mesh: -12.3 to 8.7 gives slices -12 to
    // 8, a count of 21.
    range.LastSlice = static_cast<int32_t>(std::floor(high));
    range.Count = std::max(0, range.LastSlice - range.FirstSlice + 1);
}

void ContourModel3D::RasteriseSlices(const SceneSliceRange& range, uint8_t* image,
                                     size_t bytes) const
{
    // The negative test comes first because the cast would turn such a count into a huge number.
    // Dividing bytes avoids the overflow that multiplying the count could cause.
    if (range.Count < 0 || image == nullptr ||
        bytes / SCENE_SLICE_BYTES < static_cast<size_t>(range.Count)) {
        throw qex::qexInvalidArgument();
    }
    constexpr double kHalf = SCENE_SLICE_SIDE / 2.0 - 0.5;
    for (int32_t slice = 0; slice < range.Count; ++slice) {
        const std::vector<Point2D> section =
            MeshSection::Cut(general_, SCENE_PLANE_Z, range.FirstSlice + slice, false);
        uint8_t* pixels = image + static_cast<size_t>(slice) * SCENE_SLICE_BYTES;
        for (int32_t v = 0; v < SCENE_SLICE_SIDE; ++v) {
            for (int32_t u = 0; u < SCENE_SLICE_SIDE; ++u) {
                // Pixels outside the section are not written, so the caller has to hand in a
                // cleared image to get a mask.
                if (MeshSection::Contains(section, Point2D{u - kHalf, v - kHalf})) {
                    pixels[v * SCENE_SLICE_SIDE + u] = 1;
                }
            }
        }
    }
}

}  // namespace quadrel
