#pragma once
// The post-processing settings that ICM_SET_POST_PROCESSING changes one kind
// at a time, with their defaults.

#include <cstdint>

namespace sweepcast {

struct PostProcessSettings {
    bool AnyStepOn = false;
    bool InvertOn = false;
    bool SharpenOn = false;
    bool ThresholdOn = false;
    bool AutoContrastOn = false;
    bool CurveOn = false;
    bool FlipLROn = false;
    bool FlipTBOn = false;
    bool SpeckleOn = false;
    int32_t SharpenLevel = 256;
    int32_t ThresholdLow = 0;
    int32_t ThresholdHigh = 255;
    int32_t GradientSelector = 0;
    int32_t GradientValue = 0;
    int32_t CurveValue = 0;
    int32_t SpeckleSlice = 0;

    // One ICM_SET_POST_PROCESSING: kind, on (exactly 1) and two values.
    void Apply(int32_t kind, int32_t on, int32_t value1, int32_t value2);

    // The settings of a colour image: only the two flips.
    [[nodiscard]] PostProcessSettings FlipsOnly() const;

private:
    void ResetSteps();
    void RecomputeAnyStepOn();
};

}  // namespace sweepcast
