/*
 * Holds the post-processing switches and levels and passes each change to the library through
 * sender_. Values that travel together, such as the sharpen switch and its level, are sent as a
 * set, with the stored partner filled in by whichever setter runs. SetSpeckleSlice and Reset do
 * not notify, so a caller that wants a new picture after them must ask for it.
 */
#include "viewer/view/TPostProcess.h"

#include <algorithm>
#include <cstddef>

namespace quadrel {

TPostProcess::TPostProcess(PostProcessSender& sender) : sender_(sender) {}

void TPostProcess::SetInvert(bool on)
{
    invert_ = on;
    sender_.SendPostInvert(invert_);
    Notify(OnInvertChange);
}

void TPostProcess::SetSharpen(bool on)
{
    sharpen_ = on;
    sender_.SendPostSharpen(sharpen_, sharpenLevel_);
    Notify(OnSharpenChange);
}

void TPostProcess::SetSharpenLevel(int32_t level)
{
    // A level of 50 becomes 100 and 900 becomes 400. It is sent even while sharpening is off,
    // together with the off switch.
    sharpenLevel_ = std::clamp(level, kMinSharpenLevel, kMaxSharpenLevel);
    sender_.SendPostSharpen(sharpen_, sharpenLevel_);
    Notify(OnSharpenLevelChange);
}

void TPostProcess::SetAutoContrast(bool on)
{
    autoContrast_ = on;
    sender_.SendPostAutoContrast(autoContrast_);
    Notify(OnAutoContrastChange);
}

void TPostProcess::SetSpeckle(bool on)
{
    speckle_ = on;
    sender_.SendPostSpeckrest(speckle_, speckleSlice_);
    Notify(OnSpeckleChange);
}

void TPostProcess::SetSpeckleSlice(int32_t slice)
{
    speckleSlice_ = slice;
    // While the filter is off the slice is only stored; SetSpeckle sends it later.
    if (speckle_) {
        sender_.SendPostSpeckrest(true, speckleSlice_);
    }
}

void TPostProcess::SetFlipLR(bool on)
{
    flipLR_ = on;
    sender_.SendPostFlipImageLR(flipLR_);
    Notify(OnFlipLRChange);
}

void TPostProcess::SetFlipTB(bool on)
{
    flipTB_ = on;
    sender_.SendPostFlipImageTB(flipTB_);
    Notify(OnFlipTBChange);
}

void TPostProcess::SetThreshold(bool on)
{
    threshold_ = on;
    sender_.SendPostThreshold(threshold_, thresholdLow_, thresholdHigh_);
    Notify(OnThresholdChange);
}

void TPostProcess::SetThresholdLow(int32_t low)
{
    if (!threshold_) {
        return;
    }
    // With high at 150, a low of 200 becomes 149. High stays at 1 or more, so the upper limit
    // never falls below 0.
    thresholdLow_ = std::clamp(low, 0, thresholdHigh_ - 1);
    sender_.SendPostThreshold(threshold_, thresholdLow_, thresholdHigh_);
    Notify(OnThresholdLowChange);
}

void TPostProcess::SetThresholdHigh(int32_t high)
{
    if (!threshold_) {
        return;
    }
    if (high > 254) {
        thresholdHigh_ = 255;
    } else if (high <= thresholdLow_) {
        // With low at 100, a high of 80 becomes 101. Low is at most 254, so this cannot exceed
        // 255.
        thresholdHigh_ = thresholdLow_ + 1;
    } else {
        thresholdHigh_ = high;
    }
    sender_.SendPostThreshold(threshold_, thresholdLow_, thresholdHigh_);
    Notify(OnThresholdHighChange);
}

void TPostProcess::SetGradientSide(int32_t side)
{
    if (side < 0 || side >= kGradientSides) {
        return;
    }
    // Choosing side 2 sends 2 with 200; choosing it again sends 0 with 0.
    gradientSide_ = side == gradientSide_ ? 0 : side;
    sender_.SendPostGradientMask(gradientSide_,
                                 gradientValues_[static_cast<size_t>(gradientSide_)]);
    Notify(OnGradientChange);
}

void TPostProcess::Reset()
{
    sender_.SendPostNone();
    // MI_POST_NONE leaves the library's speckle filter as it was.
    sender_.SendPostSpeckrest(false, speckleSlice_);
    // The fields are set directly because the setters would send each value and fire callbacks.
    // speckleSlice_ keeps its value.
    invert_ = false;
    sharpen_ = false;
    autoContrast_ = false;
    speckle_ = false;
    flipLR_ = false;
    flipTB_ = false;
    threshold_ = false;
    gradientSide_ = 0;
    thresholdLow_ = 0;
    thresholdHigh_ = 255;
    sharpenLevel_ = kDefaultSharpenLevel;
    gradientValues_ = kGradientDefaults;
}

// The setting's own callback runs first, so its handler is done before a render is requested.
void TPostProcess::Notify(const Callback& own)
{
    if (own) {
        own(*this);
    }
    if (OnRequestRender) {
        OnRequestRender(*this);
    }
}

}  // namespace quadrel
