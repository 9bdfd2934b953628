#include "engine/core/EngineGlobals.h"

#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"

namespace quadrel {

std::unique_ptr<VolumeEngine> gEngine;
std::unique_ptr<SecondVolumeEngine> gSecondVolumeEngine;
bool gSecondVolumeEngineExists = false;
std::unique_ptr<uint8_t[]> gScratchBuffer;
Scene3DHolder gScene3D{nullptr, nullptr};
DispatchMemoRecord DispatchMemo;

void ResetDispatchMemo()
{
    DispatchMemo = DispatchMemoRecord{};
}

}  // namespace quadrel
