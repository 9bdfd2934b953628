#include "engine/entry/EngineLifecycle.h"

#include <memory>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/entry/SceneMessages.h"

namespace quadrel {

namespace {

// Releases the second engine and its scratch buffer, then the engine, each
// through its Exit. Returns the last Exit's status, ERR_OK when nothing
// existed.
uint32_t ReleaseEngines()
{
    uint32_t status = ERR_OK;
    gScratchBuffer.reset();
    gSecondVolumeEngineExists = false;
    if (gSecondVolumeEngine) {
        status = gSecondVolumeEngine->Exit();
        gSecondVolumeEngine.reset();
    }
    if (gEngine) {
        status = gEngine->Exit();
        gEngine.reset();
    }
    return status;
}

// Ends the second engine: the engine's renderer frees the box volumes it
// handed over, the second engine (whose destructor runs its Exit) and its
// scratch buffer go, and the flag is cleared. Needs gEngine.
void EndSecondEngine()
{
    if (gSecondVolumeEngine) {
        // The box volumes are the renderer's own; a missing renderer has none
        // to free, so the status carries nothing for the reply.
        static_cast<void>(gEngine->ReleaseBoxVolumes());
        gSecondVolumeEngine.reset();
    }
    gScratchBuffer.reset();
    gSecondVolumeEngineExists = false;
}

uint32_t CreateSecondEngine()
{
    if (gSecondVolumeEngineExists) {
        return ERR_ALREADY_EXISTS;
    }
    // Everything is allocated and initialised before anything is stored, so
    // an allocation failure leaves no half-made second engine behind.
    auto second = std::make_unique<SecondVolumeEngine>();
    auto scratch = std::make_unique<uint8_t[]>(SCAN_INFO_BLOCK_BYTES);
    const uint32_t initStatus = second->Init();
    // The engine keeps its view in snapshot slot 2 while the second engine
    // exists. The reply is the second engine's Init status, which follows
    // this one.
    static_cast<void>(gEngine->SetViewSnapshotMode(SNAPSHOT_MODE_SECOND));
    gSecondVolumeEngine = std::move(second);
    gScratchBuffer = std::move(scratch);
    gSecondVolumeEngineExists = true;
    return initStatus;
}

}  // namespace

// A create over a live engine releases both engines first instead of losing the
// old one; the new engine is stored only once made, so out of memory leaves none.
uint32_t CreateEngineMessage(const Msg3DRequest&, Msg3DReply&)
{
    static_cast<void>(ReleaseEngines());
    auto engine = std::make_unique<VolumeEngine>();
    const uint32_t status = engine->Init();
    gEngine = std::move(engine);
    return status;
}

uint32_t ReleaseEngineMessage(const Msg3DRequest&, Msg3DReply&)
{
    return ReleaseEngines();
}

uint32_t SecondEngineMessage(const Msg3DRequest& request, Msg3DReply&)
{
    if (request.Cmd == ECC_ENGINE2_CREATE) {
        return CreateSecondEngine();
    }
    // A destroy without a second engine changes nothing and answers 1: no view
    // was saved for it, and restoring the never-written snapshot slot would
    // throw the engine's view (its zoom among it) away.
    if (!gSecondVolumeEngineExists) {
        return ERR_OK;
    }
    EndSecondEngine();
    return gEngine->GiveBackViewAfterSecondEngine();
}

uint32_t CameraStateMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    if (request.Cmd == ECC_CAMERA_GET) {
        static_cast<void>(DestroyScene3D(request, reply));
        EndSecondEngine();
        // The second engine's view snapshot is not restored here: the camera
        // read-out hands the 3D view over to the caller's GL camera.
        gEngine->LeaveSecondEngineViewMode();
    }
    VolumeEngine::CameraWords words;
    const uint32_t status = gEngine->CameraState(request.Cmd, words);
    if (status != ERR_OK) {
        return status;
    }
    reply.Param0 = words.ZoomPercent;
    if (request.Cmd == ECC_CAMERA_GET) {
        reply.Param1 = words.OffsetX;
        reply.Param2 = words.OffsetY;
        // The caller reads the record before its next message.
        reply.Ptr = const_cast<void*>(words.Record);
    }
    return status;
}

}  // namespace quadrel
