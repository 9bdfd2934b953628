/*
 * Creates the post-processor on first need and frees it together with the work buffer, after which
 * it can be created again.
 */
#include "virtualscan/VirtualScanController.h"

#include <new>

namespace sweepcast {

int32_t VirtualScanController::EnsurePostProcessor()
{
    if (PostProcessor) {
        return ERR_OK;
    }
    PostProcessor.reset(new (std::nothrow) ImagePostProcessor());
    return PostProcessor ? ERR_OK : ERR_NULL_OBJECT;
}

void VirtualScanController::ReleaseResources()
{
    PostProcessor.reset();
    // Assigning a new vector gives up the storage, which clear() would keep.
    WorkBuffer = std::vector<uint8_t>();
}

}  // namespace sweepcast
