#include "engine/core/SecondVolumeEngine.h"

namespace quadrel {

SecondVolumeEngine::~SecondVolumeEngine()
{
    static_cast<void>(SecondVolumeEngine::Exit());
}

uint32_t SecondVolumeEngine::Init()
{
    CreateWorkingObjects(true);
    return ERR_OK;
}

uint32_t SecondVolumeEngine::Exit()
{
    ReleaseVolumeObjects();
    return ERR_OK;
}

}  // namespace quadrel
