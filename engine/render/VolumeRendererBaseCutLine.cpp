// VolumeRendererBase: the cut line on plane A's image.

#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// A point is inside the plane's image, or the answer for it. A point far off the
// image would make a line of billions of points and overflow its 32-bit span.
uint32_t CheckPoint(const PlaneGeometry& plane, int32_t x, int32_t y)
{
    // The size is tested before the point, so a plane without an image answers ERR_BAD_SIZE rather
    // than a range error.
    if (plane.imageWidth < 1 || plane.imageHeight < 1) {
        return ERR_BAD_SIZE;
    }
    // Both upper bounds are exclusive: in an image 512 wide, x = 511 passes and x = 512 is
    // refused.
    if (x < 0 || y < 0 || x >= plane.imageWidth || y >= plane.imageHeight) {
        return ERR_OUT_OF_RANGE;
    }
    return ERR_OK;
}

}  // namespace

// The point and the mode are both checked before Begin runs, so a refused call leaves the current
// line untouched.
uint32_t VolumeRendererBase::BeginCutLine(int32_t x, int32_t y, uint16_t mode)
{
    const uint32_t status = CheckPoint(planes_[0], x, y);
    if (status != ERR_OK) {
        return status;
    }
    if (mode != CutLine::kStraight && mode != CutLine::kFreeHand) {
        return ERR_BAD_INDEX;
    }
    cutLine_.Begin(x, y, mode);
    return ERR_OK;
}

uint32_t VolumeRendererBase::ExtendCutLine(int32_t x, int32_t y)
{
    const uint32_t status = CheckPoint(planes_[0], x, y);
    if (status != ERR_OK) {
        return status;
    }
    return cutLine_.Extend(x, y, planes_[0].imageHeight);
}

uint32_t VolumeRendererBase::FinishCutLine(int32_t x, int32_t y)
{
    const uint32_t status = CheckPoint(planes_[0], x, y);
    if (status != ERR_OK) {
        return status;
    }
    cutLine_.Finish(x, y, planes_[0].imageHeight);
    return ERR_OK;
}

// Both ends must lie on the image before anything is drawn, and the first end's error is the one
// returned when both fail.
uint32_t VolumeRendererBase::DrawCutSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    uint32_t status = CheckPoint(planes_[0], x0, y0);
    if (status == ERR_OK) {
        status = CheckPoint(planes_[0], x1, y1);
    }
    if (status != ERR_OK) {
        return status;
    }
    cutLine_.DrawSegment(x0, y0, x1, y1);
    return ERR_OK;
}

// Either pointer may be null when the caller wants only one end of the range.
void VolumeRendererBase::GetCutLineRange(int32_t* first, int32_t* last) const
{
    int32_t firstRow = 0;
    int32_t lastRow = 0;
    cutLine_.GetRange(firstRow, lastRow);
    if (first != nullptr) {
        *first = firstRow;
    }
    if (last != nullptr) {
        *last = lastRow;
    }
}

uint32_t VolumeRendererBase::ShiftCutLineX(int32_t dx)
{
    return cutLine_.ShiftX(dx);
}

uint32_t VolumeRendererBase::ShiftCutLineY(int32_t dy)
{
    return cutLine_.ShiftY(dy);
}

// The two cut images go together with the line. With them reset, GetPlaneImage answers
// ERR_NULL_OBJECT for IMAGE_CUT and IMAGE_CUT2.
void VolumeRendererBase::ClearCutLine()
{
    cutImages_[0].reset();
    cutImages_[1].reset();
    cutLine_.Clear();
}

}  // namespace quadrel
