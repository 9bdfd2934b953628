/*
 * Renders planes in the engine and fetches their images into the caller's buffer, where
 * post-processing then changes them in place. Execute and GetImage first translate the request's
 * Cmd to an engine sub-code and answer ERR_BAD_INDEX for one they do not know. Settings stored by
 * SetPostProcessing act when an image is next fetched, except the invert flag, which Execute hands
 * to the engine ahead of the render.
 */
#include "virtualscan/ImageMessages.h"

#include <optional>
#include <span>

#include "virtualscan/DenollCall.h"
#include "virtualscan/EngineLink.h"

namespace sweepcast {

namespace {

// The engine's image sub-code for an ICM_GET_IMAGE command.
std::optional<uint32_t> ImageSubCode(int32_t cmd)
{
    switch (cmd) {
        case ICC_IMAGE_A:
            return ECC_IMAGE_A;
        case ICC_COLOR_IMAGE_A:
            return ECC_COLOR_IMAGE_A;
        case ICC_IMAGE_B:
            return ECC_IMAGE_B;
        case ICC_COLOR_IMAGE_B:
            return ECC_COLOR_IMAGE_B;
        case ICC_IMAGE_C:
            return ECC_IMAGE_C;
        case ICC_COLOR_IMAGE_C:
            return ECC_COLOR_IMAGE_C;
        default:
            return std::nullopt;
    }
}

std::optional<uint32_t> ExecuteSubCode(int32_t cmd)
{
    switch (cmd) {
        case ICC_PLANE_A:
            return ECC_EXECUTE_A;
        case ICC_PLANE_B:
            return ECC_EXECUTE_B;
        case ICC_PLANE_C:
            return ECC_EXECUTE_C;
        default:
            return std::nullopt;
    }
}

constexpr int32_t kImageRequestCode = 50;

}  // namespace

int32_t Execute(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    // Sent before the command is checked, so an unknown command still updates the engine's invert
    // state. Its result is dropped: the answer is that of the render.
    EngineResult({.Msg = ECM_SET_INVERT, .Param0 = controller.Post.InvertOn ? 1 : 0});
    const std::optional<uint32_t> sub = ExecuteSubCode(request.Cmd);
    if (!sub) {
        return ERR_BAD_INDEX;
    }
    return EngineResult({.Msg = ECM_EXECUTE, .Cmd = *sub, .Param0 = 1});
}

int32_t GetImage(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply& reply)
{
    const std::optional<uint32_t> sub = ImageSubCode(request.Cmd);
    if (!sub) {
        return ERR_BAD_INDEX;
    }
    // The engine writes straight into this buffer, so a null one is refused before the call.
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const int32_t result = EngineResult(
        {.Msg = ECM_GET_IMAGE, .Cmd = *sub, .Param0 = kImageRequestCode, .ReplyPtr = reply.Ptr});
    if (result != ERR_OK) {
        return result;
    }
    // The low bit of the engine sub-code tells colour from grey. A new sub-code must keep to this,
    // or a colour image would run through the grey steps.
    const bool colour = (*sub & 0x01u) != 0;
    if (colour) {
        return PostProcessImage(controller, reply.Ptr, ImageTreatment::FlipsOnly, false);
    }
    // The speckle filter is tied to one slice: with SpeckleSlice 40 and slice 41 current, the
    // image gets the pipeline alone.
    const PostProcessSettings& post = controller.Post;
    return PostProcessImage(controller, reply.Ptr, ImageTreatment::Grey,
                            post.SpeckleSlice == controller.View.CurrentSlice);
}

int32_t PostProcessImage(VirtualScanController& controller, void* buffer, ImageTreatment treatment,
                         bool speckleThisImage)
{
    if (!controller.PostProcessor) {
        return ERR_NULL_OBJECT;
    }
    const MultiSliceState& view = controller.View;
    // An image of no size gets no post-processing: the pipeline divides by its sides.
    if (view.Width < 1 || view.Height < 1) {
        return ERR_OK;
    }
    // The pointer carries no length, so the caller must own at least Width x Height bytes: 262144
    // for 512 x 512.
    const std::span<uint8_t> image(
        static_cast<uint8_t*>(buffer),
        static_cast<size_t>(view.Width) * static_cast<size_t>(view.Height));
    const PostProcessSettings& post = controller.Post;
    if (treatment == ImageTreatment::FlipsOnly) {
        const PostProcessSettings flips = post.FlipsOnly();
        // Tested on the reduced settings, since the flag in post also covers steps that a colour
        // image does not get.
        if (flips.AnyStepOn) {
            controller.PostProcessor->RunPipeline(flips, image, view.Width, view.Height);
        }
        return ERR_OK;
    }
    if (post.AnyStepOn) {
        controller.PostProcessor->RunPipeline(post, image, view.Width, view.Height);
    }
    // Runs after the pipeline and on its result, even when no pipeline step is on. The filter's
    // code is dropped, so a work buffer that is too small leaves the image unfiltered and the
    // answer ERR_OK.
    if (post.SpeckleOn && speckleThisImage) {
        static_cast<void>(RunDenollFilter(image, controller.WorkBuffer, view.Width, view.Height));
    }
    return ERR_OK;
}

int32_t SetPostProcessing(VirtualScanController& controller, const Msg2DRequest& request,
                          Msg2DReply&)
{
    controller.Post.Apply(request.Cmd, request.Param0, request.Param1, request.Param2);
    return ERR_OK;
}

int32_t PostProcQuery(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    return request.Ptr == nullptr || !controller.PostProcessor
               ? static_cast<int32_t>(ERR_NULL_OBJECT)
               : ERR_OK;
}

int32_t PostProcSet(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    return controller.PostProcessor ? ERR_OK : static_cast<int32_t>(ERR_NULL_OBJECT);
}

}  // namespace sweepcast
