/*
 * Defines the process-wide engines, scene and memo; the three class headers are included because
 * destroying a unique_ptr's object needs its complete type.
 */
#include "engine/core/EngineGlobals.h"

#include "engine/core/Scene3D.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"

namespace quadrel {

std::unique_ptr<VolumeEngine> gEngine;
std::unique_ptr<SecondVolumeEngine> gSecondVolumeEngine;
bool gSecondVolumeEngineExists = false;
std::unique_ptr<uint8_t[]> gScratchBuffer;
std::unique_ptr<Scene3D> gScene3D;
DispatchMemoRecord DispatchMemo;

void ResetDispatchMemo()
{
    DispatchMemo = DispatchMemoRecord{};
}

}  // namespace quadrel
