#pragma once
// The engine's message catalogue: one row per known message number (127),
// sorted by number and found in one step through a hash of the number. A row
// says which sub-codes the message knows, what an unknown sub-code answers,
// which object the message needs, which handler runs it and what an
// unexpected exception answers. Its tests are inline: every message runs them.

#include <algorithm>
#include <cstdint>
#include <span>

#include "quadrel/msg3d.h"

namespace quadrel {

// Runs one message whose number, sub-code and required object the
// dispatcher has already checked; returns the result code. The reply holds
// its presets and the caller's Ptr.
using MessageHandler = uint32_t (*)(const Msg3DRequest& request, Msg3DReply& reply);

// The object a message needs before its handler may run.
enum class Requirement : uint8_t {
    Nothing,       // creation, release, no-operation and scene-holder messages
    Engine,        // gEngine
    SecondEngine,  // gEngine and the second engine (cut mask, second-engine loads)
    Scene,         // the measurement scene holder gScene3D
};

struct CatalogueRow {
    uint32_t Message = 0;
    // The ECM_ name of quadrel/msg3d.h.
    const char* Name = "";
    // Known sub-codes, sorted, compared as whole 32-bit values. Empty: the
    // message takes every sub-code (ignores Cmd or passes it on as a value).
    std::span<const uint32_t> SubCodes;
    // Known sub-codes that do nothing and answer ERR_OK, sorted.
    std::span<const uint32_t> IdleSubCodes;
    // The answer to a sub-code the message does not know: ERR_UNKNOWN_MESSAGE,
    // ERR_BAD_INDEX, or ERR_OK with nothing done.
    uint32_t UnknownSubCodeAnswer = ERR_UNKNOWN_MESSAGE;
    Requirement Needs = Requirement::Engine;
    // The answer when the needed object is missing.
    uint32_t MissingAnswer = ERR_NULL_OBJECT;
    MessageHandler Handler = nullptr;
    // A sub-code that works on the measurement scene instead of the row's
    // object: it needs gScene3D (and nothing else) and runs SceneHandler.
    uint32_t SceneSubCode = 0;
    MessageHandler SceneHandler = nullptr;
    // The answer when the handler throws anything but std::bad_alloc:
    // ERR_LOAD_FAILED for loads, ERR_IO for save and export, else
    // ERR_NULL_OBJECT.
    uint32_t FailureCode = ERR_NULL_OBJECT;

    [[nodiscard]] bool TakesEverySubCode() const { return SubCodes.empty(); }
    [[nodiscard]] bool IsSceneSubCode(uint32_t subCode) const
    {
        return SceneHandler != nullptr && subCode == SceneSubCode;
    }
    [[nodiscard]] bool KnowsSubCode(uint32_t subCode) const
    {
        return TakesEverySubCode() ||
               std::binary_search(SubCodes.begin(), SubCodes.end(), subCode) ||
               IsIdleSubCode(subCode);
    }
    [[nodiscard]] bool IsIdleSubCode(uint32_t subCode) const
    {
        return !IdleSubCodes.empty() &&
               std::binary_search(IdleSubCodes.begin(), IdleSubCodes.end(), subCode);
    }
};

// All rows, sorted by message number.
[[nodiscard]] std::span<const CatalogueRow> CatalogueRows();
// The row of a message number, or null for an unknown number.
[[nodiscard]] const CatalogueRow* FindCatalogueRow(uint32_t message);

}  // namespace quadrel
