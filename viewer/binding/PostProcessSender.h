#pragma once
// The post-processing messages (ICM_SET_POST_PROCESSING with one MI_POST_
// kind each) as TPostProcess sends them. The library binding implements it;
// tests record the calls.

#include <cstdint>

namespace quadrel {

class PostProcessSender {
public:
    virtual ~PostProcessSender() = default;

    virtual void SendPostNone() = 0;
    virtual void SendPostInvert(bool on) = 0;
    virtual void SendPostSharpen(bool on, int32_t level) = 0;
    virtual void SendPostThreshold(bool on, int32_t low, int32_t high) = 0;
    virtual void SendPostGradientMask(int32_t side, int32_t value) = 0;
    virtual void SendPostAutoContrast(bool on) = 0;
    virtual void SendPostFlipImageLR(bool on) = 0;
    virtual void SendPostFlipImageTB(bool on) = 0;
    // value: the one slice index the library filters.
    virtual void SendPostSpeckrest(bool on, int32_t value) = 0;
};

}  // namespace quadrel
