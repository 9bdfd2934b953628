/*
 * Turns cut messages into calls on the second engine, taking the words a command needs from the
 * request and handing back a status from the engine. No state is kept here, so whatever one
 * message leaves for the next is held by the engine. The global engine pointer is dereferenced
 * without a test, so these handlers must run only while that engine exists.
 */
#include "engine/entry/CutMessages.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/entry/RequestWords.h"

namespace quadrel {

namespace {

constexpr int32_t kCutModeApplyEachStroke = 66;
constexpr int32_t kCutModeHold = 67;
constexpr int32_t kFullCut = 100;

SecondVolumeEngine& Second()
{
    return *gSecondVolumeEngine;
}

}  // namespace

uint32_t CutAttachMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Second().AttachCutMask();
}

uint32_t CutInputMessage(const Msg3DRequest& request, Msg3DReply&)
{
    switch (request.Cmd) {
        case ECC_CUT_BEGIN:
            return Second().CutBeginStroke(request.Param0, request.Param1);
        case ECC_CUT_TRACK:
            return Second().CutTrackPoint(request.Param0, request.Param1);
        // Every other sub-code ends the stroke, so a new one needs its own case above. Only this
        // branch reads Ptr.
        default:
            return Second().CutEndStroke(request.Param0, request.Param1,
                                         static_cast<const uint16_t*>(request.Ptr));
    }
}

uint32_t CutSetToolMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Second().SetCutTool(LowWord(request.Param0));
}

uint32_t CutRedoAvailableMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    uint8_t available = 0;
    const uint32_t status = Second().GetCutRedoAvailable(available);
    // Only a value of exactly 1 counts as available. The reply is written whatever the status, and
    // the variable starts at 0, so a call that fails without setting it reports 0.
    reply.Param0 = available == 1 ? 1 : 0;
    return status;
}

uint32_t CutUndoAvailableMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    uint8_t available = 0;
    const uint32_t status = Second().GetCutUndoAvailable(available);
    reply.Param0 = available == 1 ? 1 : 0;
    return status;
}

uint32_t CutHistoryMessage(const Msg3DRequest& request, Msg3DReply&)
{
    switch (request.Cmd) {
        case ECC_CUT_UNDO:
            return Second().CutUndo();
        case ECC_CUT_REDO:
            return Second().CutRedo();
        default:
            return Second().CutShowOriginal();
    }
}

uint32_t CutSetModeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    switch (request.Cmd) {
        case ECC_CUT_MODE_DEFAULT:
            // The status of the mode call is dropped, and the apply runs whatever that status was.
            static_cast<void>(Second().SetCutMode(kCutModeApplyEachStroke, kFullCut));
            return Second().SetCutApply(1);
        case ECC_CUT_MODE_PERCENT:
            // This branch stores the mode without applying it; the sub-code handled below applies
            // without touching the mode.
            return Second().SetCutMode(kCutModeHold, request.Param0);
        default:
            return Second().SetCutApply(1);
    }
}

uint32_t CutFreeMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Second().ReleaseCutMask();
}

}  // namespace quadrel
