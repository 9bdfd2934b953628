#include "engine/glview/OrientationCamera.h"

#include <cmath>

#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double s0 = kAxisSign[0];
constexpr double s1 = kAxisSign[1];
constexpr double s2 = kAxisSign[2];
constexpr double s3 = kAxisSign[3];

// What a move or turn acts on: one of the three section planes, or the 3D view
// under one of its three preset pairs.
enum Target : size_t { PlaneA, PlaneB, PlaneC, ViewPresets100, ViewPresets102, ViewPresets104, kTargets };

// A step along (or a turn about) frame axis `axis`, with the sign that
// multiplies the amount (or angle).
struct AxisStep {
    size_t axis;
    double sign;
};

// A slice move of plane 70 runs along -s1 x axis 1: the section views count
// its slices along the elevation the model holds mirrored (a frame at angle f
// lies at R cos f in the model, at -R cos f in the sections), so this sign
// keeps the plane on the section's frame.
constexpr std::array<AxisStep, kTargets> kSliceMoves = {{
    {1, -s1},  // 70, 83
    {0, -s0},  // 71, 84
    {2, -s3},  // 72, 85
    {2, -s3},  // 73, 82 with presets 100, 101
    {1, s1},   // presets 102, 103
    {0, -s0},  // presets 104, 105
}};

// A move within the plane: its step, and whether it takes the second amount.
struct PlaneStep {
    AxisStep step;
    bool takesSecond;
};

constexpr std::array<std::array<PlaneStep, 2>, kTargets> kTranslateMoves = {{
    {{{{0, -s0}, false}, {{2, -s3}, true}}},
    {{{{1, s1}, false}, {{2, -s3}, true}}},
    {{{{0, -s0}, false}, {{1, s1}, true}}},
    {{{{0, -s0}, true}, {{1, s1}, false}}},
    {{{{0, -s0}, false}, {{2, -s3}, true}}},
    {{{{1, s1}, false}, {{2, -s3}, true}}},
}};

// Per turning axis 0, 1, 2: the frame axis the turn is about and its sign.
constexpr std::array<std::array<AxisStep, kTargets>, 3> kTurns = {{
    {{{0, s3}, {1, s3 * s1}, {0, s3}, {1, -(s3 * s2 * s0)}, {0, s3}, {1, s3 * s1}}},
    {{{2, s0}, {2, s0}, {1, -(s3 * s2 * s0)}, {0, s3}, {2, s0}, {2, s0}}},
    {{{1, s3 * s0}, {0, s1}, {2, -(s2 * s0)}, {2, -(s2 * s0)}, {1, s3 * s0}, {0, s1}}},
}};

// The two frame axes a turn about axis k moves, in (p, q) order.
constexpr std::array<std::array<size_t, 2>, 3> kTurnPairs = {{{1, 2}, {0, 2}, {0, 1}}};

// The section plane's axes U and V per plane: frame axis and sign of each.
constexpr std::array<std::array<AxisStep, 2>, 3> kSectionAxes = {{
    {{{0, s0}, {2, s3}}},
    {{{1, s1}, {2, s3}}},
    {{{0, s0}, {1, s2}}},
}};

// Plane codes 70-72 and 83-85 name a section plane.
std::optional<Target> SectionTarget(int16_t code)
{
    switch (code) {
    case 70:
    case 83:
        return PlaneA;
    case 71:
    case 84:
        return PlaneB;
    case 72:
    case 85:
        return PlaneC;
    default:
        return std::nullopt;
    }
}

std::optional<Target> ViewTarget(int16_t preset)
{
    switch (preset) {
    case 100:
    case 101:
        return ViewPresets100;
    case 102:
    case 103:
        return ViewPresets102;
    case 104:
    case 105:
        return ViewPresets104;
    default:
        return std::nullopt;
    }
}

bool IsVolumeCode(int16_t code) { return code == 73 || code == 82; }
bool MovesAtHalf(int16_t code) { return code >= 83 && code <= 85; }

// The target of a plane code and preset; empty when the code moves nothing.
std::optional<Target> TargetOf(int16_t code, int16_t preset)
{
    return IsVolumeCode(code) ? ViewTarget(preset) : SectionTarget(code);
}

// Plane codes a move accepts: 70-73 and 82-85.
bool MoveAccepts(int16_t code) { return SectionTarget(code).has_value() || IsVolumeCode(code); }

// What a move acts on, or its answer when it moves nothing.
struct MoveCheck {
    uint32_t result;
    std::optional<Target> target;
};

// `scale` is the slice spacing of a slice move or the pixel scale of a move
// within the plane.
MoveCheck CheckMove(int16_t code, int16_t preset, double scale)
{
    if (!MoveAccepts(code)) {
        return {ERR_BAD_INDEX, std::nullopt};
    }
    if (scale == 0.0 || !std::isfinite(scale)) {
        return {ERR_OUT_OF_RANGE, std::nullopt};
    }
    return {ERR_OK, TargetOf(code, preset)};
}

Vec3 Scaled(const Vec3& v, double factor) { return {v[0] * factor, v[1] * factor, v[2] * factor}; }

}  // namespace

void RotateVectorPair(Vec3& p, Vec3& q, double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const Vec3 oldP = p;
    for (size_t i = 0; i < 3; ++i) {
        p[i] = c * oldP[i] + s * q[i];
        q[i] = c * q[i] - s * oldP[i];
    }
}

OrientationCamera::OrientationCamera() = default;

void OrientationCamera::SetHome(const CameraFrame& initialFrame, const Vec3& savedPosition)
{
    initialFrame_ = initialFrame;
    savedPosition_ = savedPosition;
}

void OrientationCamera::Reset()
{
    position_ = Scaled(savedPosition_, unitFactor_);
    frame_ = initialFrame_;
    moveAmount_ = {0.0, 0.0, 0.0};
    framesGiven_ = false;
}

uint32_t OrientationCamera::SetPlaneCode(int16_t code)
{
    if (code == 74) {
        return ERR_BAD_INDEX;
    }
    planeCode_ = code;
    return ERR_OK;
}

void OrientationCamera::SetFrames(const CameraFrame& frame, const Vec3& position, const Vec3& amounts)
{
    frame_ = frame;
    position_ = position;
    moveAmount_ = amounts;
    framesGiven_ = true;
}

void OrientationCamera::SetVectorsFromRecord(const ViewMatrix& record, bool scannerFile)
{
    frame_[0] = {record[0], record[1], record[2]};
    frame_[1] = {record[4], -record[5], record[6]};
    frame_[2] = {record[8], record[9], -record[10]};
    const double t0 = record[3];
    const double t1 = record[7];
    const double t2 = record[11];
    if (scannerFile) {
        position_ = {s0 * t0, s1 * t1, s3 * t2};
    } else {
        position_[0] += -s0 * t0;
        position_[1] += -s1 * t1;
        position_[2] += s3 * t2;
    }
}

void OrientationCamera::ChangeUnitFactor(double unitFactor)
{
    position_ = Scaled(position_, 1.0 / unitFactor_);
    moveAmount_ = Scaled(moveAmount_, 1.0 / unitFactor_);
    unitFactor_ = unitFactor;
    if (!framesGiven_) {
        position_ = Scaled(position_, unitFactor_);
        moveAmount_ = Scaled(moveAmount_, unitFactor_);
    }
}

void OrientationCamera::MoveAlongAxis(size_t axis, double distance, double amount)
{
    for (size_t i = 0; i < 3; ++i) {
        position_[i] += distance * frame_[axis][i];
    }
    moveAmount_[axis] += amount;
}

uint32_t OrientationCamera::MoveSlice(double sliceSpacing, double amount)
{
    const MoveCheck check = CheckMove(planeCode_, preset_, sliceSpacing);
    if (!check.target) {
        return check.result;
    }
    const double scaled = MovesAtHalf(planeCode_) ? amount / 2.0 : amount;
    const AxisStep& step = kSliceMoves[*check.target];
    const double slices = step.sign * scaled;
    MoveAlongAxis(step.axis, slices * sliceSpacing * unitFactor_, slices);
    return ERR_OK;
}

uint32_t OrientationCamera::Translate(int32_t first, int32_t second, double pixelScale)
{
    const MoveCheck check = CheckMove(planeCode_, preset_, pixelScale);
    if (!check.target) {
        return check.result;
    }
    const double divisor = MovesAtHalf(planeCode_) ? 2.0 : 1.0;
    const double a = first / divisor;
    const double b = second / divisor;
    for (const PlaneStep& move : kTranslateMoves[*check.target]) {
        const double pixels = move.step.sign * (move.takesSecond ? b : a);
        MoveAlongAxis(move.step.axis, pixels / pixelScale, pixels);
    }
    return ERR_OK;
}

uint32_t OrientationCamera::RotateAxis(int16_t axis, double degrees)
{
    if (axis < 0 || axis > 2) {
        return ERR_BAD_INDEX;
    }
    const auto target = TargetOf(planeCode_, preset_);
    if (!target) {
        return ERR_OK;  // codes 74-81 and codes outside 70-85 turn nothing
    }
    const AxisStep& turn = kTurns[static_cast<size_t>(axis)][*target];
    const auto& pair = kTurnPairs[turn.axis];
    RotateVectorPair(frame_[pair[0]], frame_[pair[1]], turn.sign * degrees * kDegreesToRadians);
    return ERR_OK;
}

std::optional<SectionPlane> OrientationCamera::BuildSectionPlane(int32_t width, int32_t height) const
{
    const auto target = SectionTarget(planeCode_);
    if (!target) {
        return std::nullopt;
    }
    const auto& [u, v] = kSectionAxes[*target];
    SectionPlane plane;
    plane.first = Scaled(frame_[u.axis], u.sign);
    plane.second = Scaled(frame_[v.axis], v.sign);
    const double uc = u.sign * moveAmount_[u.axis] + (width - 1) / 2.0;
    const double vc = v.sign * moveAmount_[v.axis] + (height - 1) / 2.0;
    for (size_t i = 0; i < 3; ++i) {
        plane.origin[i] = position_[i] - unitFactor_ * (uc * plane.first[i] + vc * plane.second[i]);
    }
    plane.firstScale = unitFactor_;
    plane.secondScale = unitFactor_;
    plane.width = width;
    plane.height = height;
    return plane;
}

}  // namespace quadrel
