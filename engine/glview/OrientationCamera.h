#pragma once
// The orientation view's camera state: the frame (three view vectors), the
// point where the section planes cross, the move amounts per frame axis, the
// plane code and preset that choose which axis a move or turn acts on, and the
// section plane built from them. The move, translate and turn rules are
// tables. Nothing here touches OpenGL.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/maths/VectorMath.h"
#include "engine/maths/ViewMatrix.h"

namespace quadrel {

using CameraFrame = std::array<Vec3, 3>;

// The fixed axis signs s0, s1, s2, s3.
inline constexpr std::array<double, 4> kAxisSign = {1.0, -1.0, 1.0, 1.0};
// The frame the camera starts from (before a geometry-1 turn).
inline constexpr CameraFrame kInitialFrame = {{{1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, -1.0}}};
inline constexpr int16_t kDefaultPlaneCode = 70;

// p' = cos t p + sin t q, q' = cos t q - sin t p.
void RotateVectorPair(Vec3& p, Vec3& q, double radians);

// The current section plane: origin, axes U and V, their scales and the size
// of the image it spans.
struct SectionPlane {
    Vec3 origin{};
    Vec3 first{};
    Vec3 second{};
    double firstScale = 0.0;
    double secondScale = 0.0;
    int32_t width = 0;
    int32_t height = 0;
};

class OrientationCamera {
public:
    // Starts from the initial frame; plane code 70, unit factor 1.
    OrientationCamera();

    // The frame a reset returns to, and the position (header units) it
    // returns to times the unit factor.
    void SetHome(const CameraFrame& initialFrame, const Vec3& savedPosition);
    // Position := saved position x unit factor; frame := initial frame; move
    // amounts 0; the frames no longer count as given.
    void Reset();

    // 1; 1109 for 74 (nothing stored).
    [[nodiscard]] uint32_t SetPlaneCode(int16_t code);
    void SetPreset(int16_t preset) { preset_ = preset; }
    [[nodiscard]] int16_t PlaneCode() const { return planeCode_; }
    [[nodiscard]] int16_t Preset() const { return preset_; }

    void SetFrame(const CameraFrame& frame) { frame_ = frame; }
    [[nodiscard]] const CameraFrame& Frame() const { return frame_; }
    void SetMoveAmounts(const Vec3& amounts) { moveAmount_ = amounts; }
    [[nodiscard]] const Vec3& MoveAmounts() const { return moveAmount_; }
    void SetPosition(const Vec3& position) { position_ = position; }
    [[nodiscard]] const Vec3& Position() const { return position_; }
    // The frame, position and move amounts of a stored record; the frames then
    // count as given.
    void SetFrames(const CameraFrame& frame, const Vec3& position, const Vec3& amounts);
    // The frame from the first three rows (3 x 4) of a saved plane matrix; a
    // scanner file sets the position from its translations, any other adds them.
    void SetVectorsFromRecord(const ViewMatrix& record, bool scannerFile);

    [[nodiscard]] double UnitFactor() const { return unitFactor_; }
    // Position and move amounts are divided by the old factor, and multiplied
    // by the new one unless the frames were given.
    void ChangeUnitFactor(double unitFactor);

    // Moves the section plane `amount` slices along its normal, each slice
    // `sliceSpacing` voxels (header units) apart, so that it stands where the
    // section views cut; amounts halved for 83 to 85. 1; 1109 for plane codes
    // outside 70-73 and 82-85; 1111 (nothing moved) for a spacing that is 0 or
    // not finite.
    [[nodiscard]] uint32_t MoveSlice(double sliceSpacing, double amount);
    // Two moves within the plane, amount / pixel scale each; results as
    // MoveSlice, 1111 for a pixel scale that is 0 or not finite.
    [[nodiscard]] uint32_t Translate(int32_t first, int32_t second, double pixelScale);
    // One turn of the frame. 1; 1109 for an axis other than 0, 1, 2.
    [[nodiscard]] uint32_t RotateAxis(int16_t axis, double degrees);

    // The section plane of plane codes 70-72 and 83-85 for an image of
    // width x height; empty for the other codes.
    [[nodiscard]] std::optional<SectionPlane> BuildSectionPlane(int32_t width, int32_t height) const;

private:
    // Position += distance (model units) along frame axis `axis`; the axis's
    // move amount += amount.
    void MoveAlongAxis(size_t axis, double distance, double amount);

    CameraFrame initialFrame_ = kInitialFrame;
    CameraFrame frame_ = kInitialFrame;
    Vec3 moveAmount_{};
    Vec3 position_{};
    Vec3 savedPosition_{};
    double unitFactor_ = 1.0;
    bool framesGiven_ = false;
    int16_t planeCode_ = kDefaultPlaneCode;
    int16_t preset_ = 0;
};

}  // namespace quadrel
