/*
 * Sets up the library's view by a fixed sequence of messages and turns a failed set-up into a
 * skipped run. Opened already closes after a failure, so its caller can simply return.
 */
#include "bench/VirtualScanCall.h"

namespace quadrel::bench {

int32_t VirtualScanCall::Open(const std::string& path, int32_t side) const
{
    std::string name = path;
    double refSize = 0.0;
    // The braced list is evaluated left to right and in full before the loop starts, so refSize is
    // filled by the get message before the set message sends it back.
    for (const int32_t result : {Send(ICM_CREATE_VIRTUALSCAN), Send(ICM_INIT_VIRTUALSCAN),
                                 Send(ICM_FILE_LOAD, 0, 0, 0, name.data()), Send(ICM_INIT_MSV),
                                 Send(ICM_SET_DISPLAY_SIZE, 0, side, side),
                                 Send(ICM_GET_REF_SIZE_MM, 0, 0, 0, nullptr, &refSize),
                                 Send(ICM_SET_REF_SIZE_MM, 0, 0, 0, &refSize)}) {
        if (result != static_cast<int32_t>(ERR_OK)) {
            return result;
        }
    }
    return static_cast<int32_t>(ERR_OK);
}

void VirtualScanCall::Close() const
{
    Send(ICM_RELEASE_VIRTUALSCAN);
}

bool VirtualScanCall::Opened(benchmark::State& state, int32_t answer) const
{
    if (answer == static_cast<int32_t>(ERR_OK)) {
        return true;
    }
    state.SkipWithError(("the set-up answered " + std::to_string(answer)).c_str());
    Close();
    return false;
}

}  // namespace quadrel::bench
