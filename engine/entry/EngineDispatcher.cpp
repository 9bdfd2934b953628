/*
 * Takes one message from its number to its handler. DispatchMessage presets the reply, looks the
 * number up in the catalogue and hands the row to RunRow, which settles sub-code and needed object
 * before the handler runs. Handlers may therefore use gEngine, the second engine or gScene3D
 * without testing for them, as far as their row demands it.
 */
#include "engine/entry/EngineDispatcher.h"

#include <new>

#include "engine/core/EngineGlobals.h"
#include "engine/entry/MessageCatalogue.h"

namespace quadrel {

namespace {

bool RequirementMet(Requirement needs)
{
    switch (needs) {
    case Requirement::Nothing:
        return true;
    case Requirement::Engine:
        return gEngine != nullptr;
    case Requirement::SecondEngine:
        return gEngine != nullptr && gSecondVolumeEngineExists;
    case Requirement::Scene:
        return gScene3D != nullptr;
    }
    // A value outside the enumerators counts as not met, so the handler does not run.
    return false;
}

uint32_t RunRow(const CatalogueRow& row, const Msg3DRequest& request, Msg3DReply& reply) noexcept
{
    // Idle codes are answered before the object check, so they succeed even without an engine.
    if (row.IsIdleSubCode(request.Cmd)) {
        return ERR_OK;
    }
    if (!row.KnowsSubCode(request.Cmd)) {
        return row.UnknownSubCodeAnswer;
    }
    // A scene sub-code swaps requirement and handler together: ECC_IMAGE_SCENE needs a scene but
    // no engine.
    const bool onScene = row.IsSceneSubCode(request.Cmd);
    if (!RequirementMet(onScene ? Requirement::Scene : row.Needs)) {
        return row.MissingAnswer;
    }
    try {
        return (onScene ? row.SceneHandler : row.Handler)(request, reply);
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    } catch (...) {
        return row.FailureCode;
    }
}

}  // namespace

uint32_t DispatchMessage(const Msg3DRequest& request, Msg3DReply& reply) noexcept
{
    reply.Result = ERR_OK;
    reply.Aux = 1;
    reply.Param0 = 0;
    reply.Param1 = 0;
    reply.Param2 = 0;
    const CatalogueRow* row = FindCatalogueRow(request.Msg);
    reply.Result = row == nullptr ? ERR_UNKNOWN_MESSAGE : RunRow(*row, request, reply);
    return reply.Result;
}

}  // namespace quadrel
