/*
 * Keeps the frame count, index and record mode that decide whether a frame is recorded. The index
 * is checked when it is used, not when it is stored, so count and index may be set in either
 * order.
 */
#include "engine/render/FrameBlendState.h"

#include "quadrel/msg3d.h"

namespace quadrel {

void FrameBlendState::Reset()
{
    frameIndex_ = kResetFrameIndex;
    frameCount_ = 0;
    recordMode_ = kRecordingOff;
    turnAngle_ = 0;
}

void FrameBlendState::DropTables()
{
    Reset();
    greyA_ = nullptr;
    greyB_ = nullptr;
    colorA_ = nullptr;
    colorB_ = nullptr;
}

uint32_t FrameBlendState::SetBlendState(int32_t frameCount, int32_t recordMode, int32_t turnAngle)
{
    if (frameCount < 0 || frameCount > static_cast<int32_t>(PictureTable::Size)) {
        return ERR_OUT_OF_RANGE;
    }
    frameCount_ = frameCount;
    recordMode_ = recordMode;
    turnAngle_ = turnAngle;
    return ERR_OK;
}

uint32_t FrameBlendState::SetBlendFrameIndex(int32_t index)
{
    frameIndex_ = index;
    return ERR_OK;
}

uint32_t FrameBlendState::ResetBlendWeight()
{
    recordMode_ = kRecordingOff;
    return ERR_OK;
}

bool FrameBlendState::Recording() const
{
    // After Reset both tests fail: the mode is off, and a count of 0 holds no index.
    return recordMode_ != kRecordingOff && HoldsIndex(frameIndex_);
}

bool FrameBlendState::HoldsIndex(int32_t index) const
{
    return index >= 0 && index < frameCount_;
}

}  // namespace quadrel
