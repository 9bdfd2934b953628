#pragma once
// The view's post-processing settings. Each setter stores its value, sends it
// to the library, then calls its own callback and then OnRequestRender (each
// only when assigned; every callback gets this object as sender). The sender
// is not owned and must outlive this object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "viewer/binding/PostProcessSender.h"

namespace quadrel {

class TPostProcess {
public:
    using Callback = std::function<void(TPostProcess& sender)>;

    static constexpr int32_t kDefaultSharpenLevel = 100;
    static constexpr int32_t kMinSharpenLevel = 100;
    static constexpr int32_t kMaxSharpenLevel = 400;
    static constexpr int32_t kGradientSides = 5;

    explicit TPostProcess(PostProcessSender& sender);

    void SetInvert(bool on);
    void SetSharpen(bool on);
    // Held within 100..400.
    void SetSharpenLevel(int32_t level);
    void SetAutoContrast(bool on);
    void SetSpeckle(bool on);
    // The slice the speckle filter works on. Stored; sent again at once while
    // the filter is on, with no callback and no render request.
    void SetSpeckleSlice(int32_t slice);
    void SetFlipLR(bool on);
    void SetFlipTB(bool on);
    void SetThreshold(bool on);
    // Only while the threshold is on: held within 0..high - 1.
    void SetThresholdLow(int32_t low);
    // Only while the threshold is on: above 254 becomes 255, at or below low
    // becomes low + 1.
    void SetThresholdHigh(int32_t high);
    // Selects gradient side 0..4 and sends it with its table value; selecting
    // the side already selected turns the mask off (side 0). Other sides are
    // ignored.
    void SetGradientSide(int32_t side);
    // Sends MI_POST_NONE and the speckle filter off (which MI_POST_NONE
    // leaves as it was) and returns every setting to its default, without
    // callbacks.
    void Reset();

    [[nodiscard]] bool Invert() const { return invert_; }
    [[nodiscard]] bool Sharpen() const { return sharpen_; }
    [[nodiscard]] int32_t SharpenLevel() const { return sharpenLevel_; }
    [[nodiscard]] bool AutoContrast() const { return autoContrast_; }
    [[nodiscard]] bool Speckle() const { return speckle_; }
    [[nodiscard]] int32_t SpeckleSlice() const { return speckleSlice_; }
    [[nodiscard]] bool FlipLR() const { return flipLR_; }
    [[nodiscard]] bool FlipTB() const { return flipTB_; }
    [[nodiscard]] bool Threshold() const { return threshold_; }
    [[nodiscard]] int32_t ThresholdLow() const { return thresholdLow_; }
    [[nodiscard]] int32_t ThresholdHigh() const { return thresholdHigh_; }
    [[nodiscard]] int32_t GradientSide() const { return gradientSide_; }
    [[nodiscard]] const std::array<int32_t, kGradientSides>& GradientValues() const
    {
        return gradientValues_;
    }

    Callback OnInvertChange;
    Callback OnSharpenChange;
    Callback OnSharpenLevelChange;
    Callback OnAutoContrastChange;
    Callback OnSpeckleChange;
    Callback OnFlipLRChange;
    Callback OnFlipTBChange;
    Callback OnThresholdChange;
    Callback OnThresholdLowChange;
    Callback OnThresholdHighChange;
    Callback OnGradientChange;
    Callback OnRequestRender;

private:
    static constexpr std::array<int32_t, kGradientSides> kGradientDefaults{0, 200, 200, 200, 200};

    void Notify(const Callback& own);

    PostProcessSender& sender_;
    bool invert_ = false;
    bool sharpen_ = false;
    bool autoContrast_ = false;
    bool speckle_ = false;
    bool flipLR_ = false;
    bool flipTB_ = false;
    bool threshold_ = false;
    int32_t gradientSide_ = 0;
    int32_t thresholdLow_ = 0;
    int32_t thresholdHigh_ = 255;
    int32_t sharpenLevel_ = kDefaultSharpenLevel;
    int32_t speckleSlice_ = 0;
    std::array<int32_t, kGradientSides> gradientValues_ = kGradientDefaults;
};

}  // namespace quadrel
