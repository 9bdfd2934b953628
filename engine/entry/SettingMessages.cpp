#include "engine/entry/SettingMessages.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/entry/RequestWords.h"
#include "engine/maths/AxisRemap.h"

namespace quadrel {

namespace {

constexpr int32_t kZoomPercentMin = 25;
constexpr int32_t kZoomPercentMax = 400;

// The engine a routed setting goes to: the second engine while it exists.
VolumeEngine& SettingTarget()
{
    if (gSecondVolumeEngineExists) {
        return *gSecondVolumeEngine;
    }
    return *gEngine;
}

}  // namespace

uint32_t SetViewSizeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const uint32_t status = gEngine->SetViewSize(PlaneCode(request.Cmd), request.Param0,
                                                 request.Param1);
    // Only a size the engine took is remembered: the memo gives the contour
    // slices their first depth and the second engine its sizes, and a refused
    // size (0 pixels high, or no volume yet) would move the one and hand the
    // other a size the engine never had.
    if (status == ERR_OK) {
        DispatchMemo.ViewSize[static_cast<size_t>(SubCodeIndex(request.Cmd))] =
            ViewSizeMemo{request.Param0, request.Param1};
    }
    return status;
}

uint32_t SetRenderModeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const int16_t mode = LowWord(request.Param0);
    if (gSecondVolumeEngineExists) {
        return gSecondVolumeEngine->SetRenderMode(static_cast<uint16_t>(mode));
    }
    DispatchMemo.RenderMode = mode;
    return gEngine->SetRenderMode(static_cast<uint16_t>(mode));
}

uint32_t SetViewAngleMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const int32_t axis = SubCodeIndex(request.Cmd);
    const double degrees = static_cast<double>(request.Param0);
    if (!gSecondVolumeEngineExists) {
        return gEngine->RotateView(axis, degrees);
    }
    // Both engines turn; the engine's status, stored last, is the answer.
    static_cast<void>(gSecondVolumeEngine->RotateView(axis, degrees));
    const MappedAxis mapped = RemapViewAngleAxis(axis, DispatchMemo.SecondGridFlag == 1,
                                                 DispatchMemo.SecondOrientation);
    return gEngine->RotateViewMapped(true, mapped.Axis, mapped.Negated ? -degrees : degrees);
}

uint32_t SetMagnificationMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const int32_t percent = request.Param0;
    if (!gSecondVolumeEngineExists) {
        const uint32_t status = gEngine->SetZoomPercent(percent);
        // Only a zoom the engine can hold becomes the divisor of a later
        // mirrored zoom.
        if (percent >= kZoomPercentMin && percent <= kZoomPercentMax) {
            DispatchMemo.ZoomPercent = percent;
        }
        return status;
    }
    // The second engine's zoom is relative to the last engine-only zoom; a
    // mirrored zoom outside int32 is not sent. The engine's status, stored
    // last, is the answer.
    if (const std::optional<int32_t> mirrored =
            MirroredZoomPercent(percent, DispatchMemo.ZoomPercent)) {
        static_cast<void>(gSecondVolumeEngine->SetZoomPercent(*mirrored));
    }
    return gEngine->SetZoomPercent(percent);
}

uint32_t TranslateViewMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->TranslateView(SubCodeIndex(request.Cmd), request.Param0);
}

uint32_t SetGrayWindowMessage(const Msg3DRequest& request, Msg3DReply&)
{
    VolumeEngine& target = SettingTarget();
    const uint32_t status = target.SetGrayWindow(request.Param0, request.Param1);
    if (status != ERR_OK) {
        return status;
    }
    if (!gSecondVolumeEngineExists) {
        DispatchMemo.GrayLow = request.Param0;
        DispatchMemo.GrayHigh = request.Param1;
    }
    return target.RebuildGrayTables();
}

uint32_t SetImageMixMessage(const Msg3DRequest& request, Msg3DReply&)
{
    if (gSecondVolumeEngineExists) {
        return gSecondVolumeEngine->SetImageMix(request.Param0);
    }
    DispatchMemo.ImageMix = request.Param0;
    return gEngine->SetImageMix(request.Param0);
}

uint32_t SetGammaMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const double gamma = static_cast<double>(request.Param0);
    DispatchMemo.Gamma = gamma;
    VolumeEngine& target = SettingTarget();
    const uint32_t status = target.SetGamma(gamma);
    if (status != ERR_OK) {
        return status;
    }
    return target.RebuildGrayTables();
}

uint32_t SetThresholdsMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const uint32_t status = gEngine->SetThresholds(request.Param0, request.Param1);
    if (!gSecondVolumeEngineExists) {
        return status;
    }
    return gSecondVolumeEngine->SetThresholds(request.Param0, request.Param1);
}

}  // namespace quadrel
