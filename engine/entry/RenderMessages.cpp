/*
 * Turns checked render messages into calls on the global engine and, while it exists, on the
 * second engine; in most cases the status of the last call made is the answer. ExecuteMessage
 * splits its sub-codes into three groups: those that depend on whether the second engine exists,
 * the masked view, and those that run on the main engine either way. Image read-back maps a
 * sub-code to an image id before picking the engine to ask. Both engines are shared globals that
 * this code neither creates nor releases, and gEngine is dereferenced on the strength of the
 * dispatcher's check.
 */
#include "engine/entry/RenderMessages.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/entry/RequestWords.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// Goes through the signed low word and back to unsigned, which keeps the 16 bits as they are:
// Param0 = -1 gives 65535, and 0x00010005 gives 5.
uint16_t Word(int32_t parameter)
{
    return static_cast<uint16_t>(LowWord(parameter));
}

// All three planes with the build flag and the slice word, the first
// failing plane ending the pass; then `renderView`.
template <typename RenderView>
uint32_t ExecuteAll(VolumeEngine& engine, const Msg3DRequest& request, bool build,
                    const RenderView& renderView)
{
    const uint16_t slice = Word(request.Param0);
    uint32_t status = engine.ExecutePlaneA(build, slice);
    if (status == ERR_OK) {
        status = engine.ExecutePlaneB(build, slice);
    }
    if (status == ERR_OK) {
        status = engine.ExecutePlaneC(build, slice);
    }
    if (status != ERR_OK) {
        return status;
    }
    // Param0's low word serves twice: as the slice of the three planes above and as the flags of
    // the view here. Planes already rendered are not undone when a later one fails.
    return renderView(slice, LowWord(request.Param1));
}

// Passes build flag false throughout, unlike the variant with a second engine, because no other
// engine has to build a matrix from the planes afterwards.
uint32_t ExecuteWithoutSecondEngine(VolumeEngine& engine, const Msg3DRequest& request)
{
    const uint16_t word = Word(request.Param0);
    switch (request.Cmd) {
        case ECC_EXECUTE_ALL:
            return ExecuteAll(engine, request, false, [&](uint16_t flags, int16_t selector) {
                return engine.RenderVolume(flags, selector);
            });
        case ECC_EXECUTE_A:
            return engine.ExecutePlaneA(false, word);
        case ECC_EXECUTE_B:
            return engine.ExecutePlaneB(false, word);
        case ECC_EXECUTE_C:
            return engine.ExecutePlaneC(false, word);
        case ECC_EXECUTE_VIEW:
            return engine.RenderVolume(word, LowWord(request.Param1));
        case ECC_EXECUTE_SECOND_VIEW:
            return ERR_OK;
        default:
            return ERR_NULL_OBJECT;
    }
}

// The engine renders the planes with build flag 1 and the second engine
// the 3D view; a plane's matrix is built again in the second engine's view
// after the engine's plane rendered.
uint32_t ExecuteWithSecondEngine(VolumeEngine& engine, SecondVolumeEngine& second,
                                 const Msg3DRequest& request)
{
    const uint16_t word = Word(request.Param0);
    uint32_t status = ERR_OK;
    switch (request.Cmd) {
        case ECC_EXECUTE_ALL:
            return ExecuteAll(engine, request, true, [&](uint16_t flags, int16_t selector) {
                return second.RenderVolume(flags, selector);
            });
        case ECC_EXECUTE_A:
            status = engine.ExecutePlaneA(true, word);
            // The second engine is asked only after the plane rendered, so a failed plane leaves
            // its matrix as it was and the plane's own status is answered.
            return status == ERR_OK ? second.BuildPlaneMatrixA(true) : status;
        case ECC_EXECUTE_B:
            status = engine.ExecutePlaneB(true, word);
            return status == ERR_OK ? second.BuildPlaneMatrixB(true) : status;
        case ECC_EXECUTE_C:
            status = engine.ExecutePlaneC(true, word);
            return status == ERR_OK ? second.BuildPlaneMatrixC(true) : status;
        case ECC_EXECUTE_VIEW:
            return ERR_OK;
        case ECC_EXECUTE_SECOND_VIEW:
            return second.RenderVolume(word, LowWord(request.Param1));
        default:
            return ERR_NULL_OBJECT;
    }
}

// Sub-code 0x140: the second engine's cut along a plane, tested here
// because the row itself needs only the engine.
uint32_t ExecuteMaskedView(const Msg3DRequest& request)
{
    // Both the existence flag and the pointer must hold before the dereference below; either one
    // missing gives the same answer.
    if (!gSecondVolumeEngineExists || !gSecondVolumeEngine) {
        return ERR_NULL_OBJECT;
    }
    return gSecondVolumeEngine->RenderMaskedView(Word(request.Param0), LowWord(request.Param1),
                                                 LowWord(request.Param2));
}

// Sub-codes whose calls are the same with or without a second engine. The update cases pass build
// flag true in both situations, and a sub-code not listed here ends in ERR_NULL_OBJECT.
uint32_t ExecuteEitherWay(VolumeEngine& engine, const Msg3DRequest& request)
{
    const uint16_t word = Word(request.Param0);
    switch (request.Cmd) {
        case ECC_EXECUTE_MAPPED_A:
            return engine.RenderMappedPlane(PLANE_A, word);
        case ECC_EXECUTE_MAPPED_B:
            return engine.RenderMappedPlane(PLANE_B, word);
        case ECC_EXECUTE_MAPPED_C:
            return engine.RenderMappedPlane(PLANE_C, word);
        case ECC_EXECUTE_MAPPED_VIEW:
            return engine.RenderMappedView(word);
        case ECC_EXECUTE_A_UPDATE: {
            // Plane A's update has a second step that B and C lack: the view transform is
            // refreshed, and only if the plane rendered. Otherwise the plane's status is answered
            // and the transform stays untouched.
            const uint32_t status = engine.ExecutePlaneA(true, word);
            return status == ERR_OK ? engine.UpdateViewTransform() : status;
        }
        case ECC_EXECUTE_B_UPDATE:
            return engine.ExecutePlaneB(true, word);
        case ECC_EXECUTE_C_UPDATE:
            return engine.ExecutePlaneC(true, word);
        case ECC_EXECUTE_CUT_A:
            return engine.RenderCutPlane(PLANE_A, word);
        case ECC_EXECUTE_CUT_B:
            return engine.RenderCutPlane(PLANE_B, word);
        case ECC_EXECUTE_CUT_C:
            return engine.RenderCutPlane(PLANE_C, word);
        case ECC_EXECUTE_ORIENTATION:
            return engine.DrawOrientation();
        case ECC_EXECUTE_GL_SCENE:
            return engine.RenderGlScene();
        default:
            return ERR_NULL_OBJECT;
    }
}

// A comparison by number, not a list: every value up to ECC_EXECUTE_SECOND_VIEW counts as
// second-engine dependent. A new sub-code numbered in that range must be handled in both switches
// above, or it answers ERR_NULL_OBJECT.
bool TakesPartSecondEngine(uint32_t subCode)
{
    return subCode <= ECC_EXECUTE_SECOND_VIEW;
}

// The renderer image id of a read-back sub-code; 0 for the sub-codes whose
// images come from elsewhere.
int16_t ImageIdOf(uint32_t subCode)
{
    switch (subCode) {
        case ECC_IMAGE_A:
            return PLANE_A;
        case ECC_COLOR_IMAGE_A:
            return IMAGE_PLANE_A2;
        case ECC_IMAGE_B:
            return PLANE_B;
        case ECC_COLOR_IMAGE_B:
            return IMAGE_PLANE_B2;
        case ECC_IMAGE_C:
            return PLANE_C;
        case ECC_COLOR_IMAGE_C:
            return IMAGE_PLANE_C2;
        case ECC_IMAGE_3D:
            return PLANE_3D;
        case ECC_IMAGE_3D_2:
            return IMAGE_3D_ALT;
        case ECC_IMAGE_3D_3:
            return IMAGE_3D_COLOR;
        case ECC_IMAGE_EXTRA_1:
            return IMAGE_CUT;
        case ECC_IMAGE_EXTRA_2:
            return IMAGE_CUT2;
        default:
            return 0;
    }
}

}  // namespace

uint32_t PrepareRenderMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    if (request.Cmd == ECC_PREPARE_AFTER_LOAD) {
        // The flag goes straight into the reply's Param0 by reference, so the caller reads the
        // outcome there and not from the returned code.
        static_cast<void>(gEngine->PrepareAfterLoad(reply.Param0));
        return ERR_OK;
    }
    return gEngine->ReloadVolume(static_cast<uint32_t>(request.Param0));
}

uint32_t ExecuteMessage(const Msg3DRequest& request, Msg3DReply&)
{
    VolumeEngine& engine = *gEngine;
    if (TakesPartSecondEngine(request.Cmd)) {
        // The flag is read anew for each message, so creating or releasing the second engine
        // changes the path from the next message on.
        if (!gSecondVolumeEngineExists) {
            return ExecuteWithoutSecondEngine(engine, request);
        }
        return ExecuteWithSecondEngine(engine, *gSecondVolumeEngine, request);
    }
    if (request.Cmd == ECC_EXECUTE_MASKED_VIEW) {
        return ExecuteMaskedView(request);
    }
    return ExecuteEitherWay(engine, request);
}

uint32_t GetImageMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    auto* destination = static_cast<uint8_t*>(reply.Ptr);
    // The orientation and GL images have no renderer id, so they must be taken out before the
    // lookup below, which would turn them into 0 and an error.
    if (request.Cmd == ECC_IMAGE_ORIENTATION) {
        return gEngine->GetOrientationImage(destination);
    }
    if (request.Cmd == ECC_IMAGE_GL_SCENE) {
        return gEngine->ReadGlImage(destination);
    }
    const int16_t id = ImageIdOf(request.Cmd);
    if (id == 0) {
        return ERR_NULL_OBJECT;
    }
    const bool secondEngineImage = request.Cmd == ECC_IMAGE_3D || request.Cmd == ECC_IMAGE_3D_2 ||
                                   request.Cmd == ECC_IMAGE_3D_3;
    // Without a second engine the three 3D images fall through to the main engine under the same
    // id. Plane and cut images go to the main engine in both cases.
    if (secondEngineImage && gSecondVolumeEngineExists) {
        return gSecondVolumeEngine->GetImage(id, request.Param0, destination);
    }
    return gEngine->GetImage(id, request.Param0, destination);
}

// The sub-code is itself the level, so Cmd = 3 asks for level 3, while 0xFFFFFFFF arrives as -1.
uint32_t FilterVolumeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Levels are small; a word beyond int32 wraps to a level off the table.
    return gEngine->FilterVolume(static_cast<int32_t>(request.Cmd));
}

}  // namespace quadrel
