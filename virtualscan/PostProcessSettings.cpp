/*
 * Keeps the image post-processing switches and their values, changed one kind per call, with
 * AnyStepOn as a summary of the steps. A change ends by deriving that summary again, while the
 * reset clears it directly and returns early. FlipsOnly builds a reduced copy and leaves this
 * object as it was.
 */
#include "virtualscan/PostProcessSettings.h"

#include "sweepcast/msg2d.h"

namespace sweepcast {

void PostProcessSettings::ResetSteps()
{
    SharpenLevel = 256;
    InvertOn = SharpenOn = ThresholdOn = AutoContrastOn = CurveOn = FlipLROn = FlipTBOn = false;
    ThresholdLow = 0;
    ThresholdHigh = 255;
    GradientSelector = 0;
    CurveValue = 0;
    AnyStepOn = false;
}

void PostProcessSettings::RecomputeAnyStepOn()
{
    AnyStepOn = InvertOn || SharpenOn || ThresholdOn || AutoContrastOn || CurveOn || FlipLROn ||
                FlipTBOn || GradientSelector != 0;
}

void PostProcessSettings::Apply(int32_t kind, int32_t on, int32_t value1, int32_t value2)
{
    const bool isOn = on == 1;
    switch (kind) {
    case MI_POST_NONE:
        ResetSteps();
        return;
    case MI_POST_INVERT:
        InvertOn = isOn;
        break;
    case MI_POST_SHARPEN:
        SharpenOn = isOn;
        // Stored even when the step is being switched off, so value1 replaces the earlier level
        // either way.
        SharpenLevel = value1;
        break;
    case MI_POST_THRESHOLD:
        ThresholdOn = isOn;
        ThresholdLow = value1;
        ThresholdHigh = value2;
        break;
    case MI_POST_GRADIENT_MASK:
        // Here on is a selector, not a switch: 3 is kept as 3, and any value but 0 makes AnyStepOn
        // true.
        GradientSelector = on;
        GradientValue = value1;
        break;
    case MI_POST_AUTOCONTRAST:
        AutoContrastOn = isOn;
        break;
    case MI_POST_CURVE:
        CurveOn = isOn;
        CurveValue = value1;
        break;
    case MI_POST_FLIPIMAGE_LR:
        FlipLROn = isOn;
        break;
    case MI_POST_FLIPIMAGE_TB:
        FlipTBOn = isOn;
        break;
    case MI_POST_SPECKREST:
        SpeckleOn = isOn;
        SpeckleSlice = value1;
        break;
    default:
        break;
    }
    RecomputeAnyStepOn();
}

PostProcessSettings PostProcessSettings::FlipsOnly() const
{
    PostProcessSettings flips;
    flips.FlipLROn = FlipLROn;
    flips.FlipTBOn = FlipTBOn;
    flips.AnyStepOn = FlipLROn || FlipTBOn;
    return flips;
}

}  // namespace sweepcast
