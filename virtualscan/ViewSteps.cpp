/*
 * Turns the controller's view state into engine messages and engine replies back into state. The
 * view vectors make a round trip: GetViewVectors fills the stored array, and
 * ApplyReferenceSizeAndVectors sends it back after the reference size. Preparation after a load
 * runs in a fixed order, and a failed step ends it before the information block is read.
 */
#include "virtualscan/ViewSteps.h"

#include <cstring>
#include <vector>

#include "engine/maths/CheckedConversion.h"
#include "virtualscan/EngineLink.h"
#include "virtualscan/MessageHandler.h"

namespace sweepcast {

namespace {

std::optional<int32_t> PanHundredths(double pan)
{
    // The fraction is cut off, not rounded: a pan of 1.875 gives 187. The result is empty when the
    // value does not fit.
    return quadrel::TruncToInt32(pan * 100.0);
}

double ReadDouble(const std::vector<uint8_t>& block, size_t offset)
{
    // Copied bytewise because the block is raw bytes with no promise of a double's alignment; the
    // offset must leave eight bytes before the end.
    double value = 0.0;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

}  // namespace

int32_t ResetView(int32_t mode)
{
    return EngineResult({.Msg = ECM_RESET_VIEW, .Param0 = mode});
}

int32_t UpdateTransform(int32_t plane)
{
    return EngineResult({.Msg = ECM_UPDATE_TRANSFORM, .Cmd = PlaneSubCode(plane)});
}

int32_t UpdateAllTransforms()
{
    int32_t result = ERR_OK;
    for (int32_t plane = 0; plane < 3; ++plane) {
        result = UpdateTransform(plane);
    }
    return result;
}

int32_t GetViewVectors(MultiSliceState& view)
{
    return EngineResult({.Msg = ECM_GET_VIEW_VECTORS, .ReplyPtr = view.ViewVectors.data()});
}

int32_t ApplyReferenceSizeAndVectors(MultiSliceState& view)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(view.RefSizeMm > 0.0)) {
        return ERR_OUT_OF_RANGE;
    }
    const int32_t result = EngineResult({.Msg = ECM_SET_REF_SIZE_MM, .Ptr = &view.RefSizeMm});
    if (result != ERR_OK) {
        return result;
    }
    return EngineResult({.Msg = ECM_SET_VIEW_VECTORS, .Ptr = view.ViewVectors.data()});
}

bool PanFits(const MultiSliceState& view)
{
    // Tests that each optional holds a value, not the value itself, so a pan of 0 fits.
    return PanHundredths(view.PanX) && PanHundredths(view.PanY);
}

int32_t MoveReferencePlane(const VirtualScanController& controller)
{
    const MultiSliceState& view = controller.View;
    const std::optional<int32_t> panX = PanHundredths(view.PanX);
    const std::optional<int32_t> panY = PanHundredths(view.PanY);
    if (!panX || !panY) {
        return ERR_OUT_OF_RANGE;
    }
    return EngineResult({.Msg = ECM_MOVE_PLANE,
                         .Cmd = PlaneSubCode(view.ReferencePlane),
                         .Param0 = *panX,
                         .Param1 = *panY,
                         .Param2 = controller.ScanMode});
}

SetUpOutcome PrepareAndReadScanInfo(VirtualScanController& controller)
{
    const Msg3DReply prepared =
        SendToEngine({.Msg = ECM_PREPARE_RENDER, .Cmd = ECC_PREPARE_AFTER_LOAD});
    if (prepared.Result != ERR_OK) {
        return {false, static_cast<int32_t>(prepared.Result)};
    }
    // Stored before the reload, so the new flag remains even if the reload then fails.
    controller.ColourFlag = prepared.Param0;
    // The after-load preparation answers 1 whatever it did; preparing again
    // through the reload answers how it went (the renderer's key, the
    // renderer and the view objects), so a volume that cannot be shown is
    // refused here instead of rendering nothing.
    const int32_t status = EngineResult({.Msg = ECM_PREPARE_RENDER, .Cmd = ECC_PREPARE_RELOAD});
    if (status != ERR_OK) {
        return {false, status};
    }
    const int32_t result =
        EngineResult({.Msg = ECM_GET_INFO, .Cmd = ECC_INFO_SCAN, .ReplyPtr = controller.Info.data()});
    if (result == ERR_OK) {
        // A data code that does not fit 32 bits leaves the previous one in place.
        controller.DataCode =
            quadrel::TruncToInt32(ReadDouble(controller.Info, INFO_DATA_CODE)).value_or(controller.DataCode);
        controller.AcquisitionGrid = ReadDouble(controller.Info, INFO_GRID_FLAG) != 0.0;
    }
    // Prepared is true even when the information read failed; the data code and grid flag then
    // keep their earlier values.
    return {true, result};
}

}  // namespace sweepcast
