#pragma once
// The 75 messages: number, handler and the command rule the entry applies
// before the handler runs.

#include <array>
#include <cstdint>

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

struct MessageRow {
    uint32_t Number = 0;
    MessageHandler Handler = nullptr;
    // When CommandCount > 0, a Cmd outside the first CommandCount entries of
    // Commands is answered with UnknownCommandAnswer without the handler.
    std::array<int32_t, 6> Commands{};
    int CommandCount = 0;
    int32_t UnknownCommandAnswer = ERR_OK;
    // Exit and release delete the controller after their handler.
    bool EndsController = false;
};

inline constexpr int kMessageCount = 75;

// The row of a message number, or null outside the table.
[[nodiscard]] const MessageRow* FindMessage(uint32_t number);

// Every row, in ascending number order.
[[nodiscard]] const std::array<MessageRow, kMessageCount>& MessageRows();

}  // namespace sweepcast
