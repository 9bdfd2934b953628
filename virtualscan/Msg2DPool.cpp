// The library's entry: presets the reply, finds the message, makes sure the
// controller exists, applies the entry's command rule and runs the handler.
// No exception leaves it.
#include <algorithm>
#include <memory>
#include <new>

#include "sweepcast/msg2d.h"
#include "virtualscan/MessageTable.h"

namespace sweepcast {

namespace {

// One controller serves successive requests: it appears with the first create or init message and
// lasts until an entry with EndsController has run.
std::unique_ptr<VirtualScanController> gController;

bool CreatesController(uint32_t number)
{
    return number == ICM_CREATE_VIRTUALSCAN || number == ICM_INIT_VIRTUALSCAN;
}

bool KnowsCommand(const MessageRow& row, int32_t cmd)
{
    const auto first = row.Commands.begin();
    return std::find(first, first + row.CommandCount, cmd) != first + row.CommandCount;
}

// The controller is made before the command rule is applied, so an init message whose Cmd is then
// refused still leaves one behind, while an unknown number never gets that far.
int32_t Dispatch(const Msg2DRequest& request, Msg2DReply& reply)
{
    const MessageRow* row = FindMessage(request.Msg);
    if (row == nullptr) {
        return ERR_UNKNOWN_MESSAGE;
    }
    if (!gController) {
        if (!CreatesController(request.Msg)) {
            return ERR_NULL_OBJECT;
        }
        gController = std::make_unique<VirtualScanController>();
    }
    if (row->CommandCount > 0 && !KnowsCommand(*row, request.Cmd)) {
        return row->UnknownCommandAnswer;
    }
    const int32_t result = row->Handler(*gController, request, reply);
    // Skipped when the handler throws, so the controller then stays for the next request.
    if (row->EndsController) {
        gController.reset();
    }
    return result;
}

}  // namespace

}  // namespace sweepcast

extern "C" int32_t Msg2DPool(Msg2DRequest* request, Msg2DReply* reply)
{
    if (request == nullptr || reply == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Preset before the lookup, so a refused message also answers with defined values. reply->Ptr
    // is left alone because handlers read it as the caller's output buffer.
    reply->Result = ERR_OK;
    reply->Aux = 1;
    reply->Param0 = 0;
    reply->Param1 = 0;
    int32_t result = ERR_NULL_OBJECT;
    try {
        result = sweepcast::Dispatch(*request, *reply);
    } catch (...) {
        result = ERR_NULL_OBJECT;
    }
    reply->Result = result;
    return result;
}
