#pragma once
// The 3D contour model: the general mesh built from the manager's 30
// contours and the two result meshes built from its result sets, placed by
// one transform (zoom over base zoom, the accumulated rotation, the shift).
// Cuts the meshes into sections, profiles and slices and sums sections into
// volumes. Owns its meshes and its profile; reads the manager it is handed.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/maths/Matrix4.h"
#include "engine/measure/ContourMesh.h"
#include "engine/measure/MeasureState.h"
#include "quadrel/msg3d.h"

namespace quadrel {

class MeasureManager;

class ContourModel3D {
public:
    explicit ContourModel3D(int32_t points);

    void SetPointsPerContour(int32_t points);
    void SetOrientation(int32_t first, int32_t second);
    // Builds the general mesh from the manager's contours. Raises qexInvalidArgument without
    // a manager.
    void BuildFromContours(const MeasureManager* manager);
    // Builds the general mesh again after an edit of the manager's contours.
    void RebuildGeneralMesh(const MeasureManager& manager) { BuildFromContours(&manager); }
    // 1 also resets the model.
    void SetResetPending(bool pending);
    // While set, sections cut the general mesh only.
    void SetEditMode(bool editing) { editMode_ = editing; }
    // Percent, above 0: the meshes scale by zoom / base zoom.
    void SetZoom(int32_t percent);
    void SetBaseZoom(int32_t percent);
    // Stores value x 100 when value > 0 (millimetres per pixel).
    void SetScale(double millimetresPerPixel);
    // Zoom back to base, no rotation, no shift.
    void Reset();
    // Clears each result mesh whose flag is off and builds those of the state whose flag is
    // on from the manager's result sets.
    void UpdateResultMeshes(const MeasureManager& manager, const ResultFlags& flags);
    void SetMeasureSet(const SceneMeasureSet& set) { set_ = set; }
    // Turns the meshes by angle mod 360 whole degrees about axis 1 (x), 2 (y) or 3 (z);
    // another axis does nothing.
    void Rotate(int32_t axis, int32_t angle);
    // Shifts the meshes by amount pixels along axis 1..3; another axis does nothing.
    void Translate(int32_t axis, double amount);
    // Stores the display mode and writes the rotations about x, y, z into P0..P2 of the
    // reply; the reply's other words are left alone.
    void SetTransform(int32_t mode, Msg3DReply& reply);
    // Writes the rotations, the zoom and the display mode.
    void ApplyTransform(SceneTransformRecord& record) const;
    // The sections of the general, first and second result mesh (those of the state with
    // their flag on; none in edit mode) with a plane through the centre, as image pixels
    // (u + centre x, v + centre y). Raises qexInvalidArgument for another plane code.
    void SectionOnViewPlane(const ResultFlags& flags, int32_t planeCode, double centreX,
                            double centreY, SceneSectionBlock& output) const;
    // Volumes in cubic millimetres of the meshes as built (before zoom, rotation and shift),
    // each the sum of its sections normal to z one pixel apart.
    void ComputeVolume(const ResultFlags& flags, SceneVolumeRecord& output) const;
    [[nodiscard]] bool IsLocked() const { return false; }
    // Makes the profile if there is none and writes the general mesh's z range.
    void PrepareProfile(SceneProfileRange& range);
    // Fills the profile (made on demand) from the general mesh's section with the block's
    // plane, and writes it to output when output is not null. Raises qexInvalidArgument for
    // another plane code and qexEmpty for an empty section.
    void BuildProfile(const SceneProfilePlane& plane, SceneProfile* output);
    // Copies the profile out and frees it. Raises qexNullPoint when there is none.
    void ReadProfile(SceneProfile& output);
    // The whole slices (z, one pixel apart) the general mesh spans: 200 x 200 each; a count
    // of 0 when nothing has been built.
    void GetSliceRange(SceneSliceRange& range) const;
    // Marks with 1 the pixels of each slice of the range inside the general mesh's section at
    // that z; slice pixel (u, v) lies at x = u - 99.5, y = v - 99.5. Raises
    // qexInvalidArgument when bytes holds fewer than count slices.
    void RasteriseSlices(const SceneSliceRange& range, uint8_t* image, size_t bytes) const;
    // The contour value the scene passes on; nothing reads it.
    void SetContourValue(int32_t value) { contourValue_ = value; }
    [[nodiscard]] int32_t ContourValue() const { return contourValue_; }

    [[nodiscard]] const ContourMesh& General() const { return general_; }
    [[nodiscard]] const ContourMesh& FirstResult() const { return first_; }
    [[nodiscard]] const ContourMesh& SecondResult() const { return second_; }
    [[nodiscard]] int32_t PointsPerContour() const { return points_; }

private:
    void PlaceMeshes();

    int32_t points_;
    std::array<int32_t, 2> orientation_{};
    ContourMesh general_;
    ContourMesh first_;
    ContourMesh second_;
    SceneMeasureSet set_{SCENE_STATE_NONE, 0, 0, 0};
    Matrix4 rotation_;
    std::array<int32_t, 3> rotationAngles_{};
    std::array<double, 3> offset_{};
    int32_t zoom_ = 100;
    int32_t baseZoom_ = 100;
    double scale_ = 0.0;
    int32_t mode_ = 1;
    bool editMode_ = false;
    int32_t contourValue_ = 0;
    std::unique_ptr<SceneProfile> profile_;
};

}  // namespace quadrel
