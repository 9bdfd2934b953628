#pragma once
// Calling the engine entry from tests: a reply whose words start as sentinels
// (so a test sees which words the engine wrote), one call, and a table-style
// check of the reply's words.

#include <gtest/gtest.h>

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel::test {

// The values a reply holds before the call.
inline constexpr uint32_t kSentinelResult = 0xA5A5A5A5u;
inline constexpr uint32_t kSentinelAux = 0xA5A5A5A5u;
inline constexpr int32_t kSentinelParam = 0x5A5A5A5A;

// Sends one request through Msg3DPool. The reply starts with the sentinels
// above and Ptr = replyPtr. Records a test failure when the entry's return
// value differs from the reply's Result.
Msg3DReply Msg3DCall(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0, int32_t p2 = 0,
                     void* ptr = nullptr, void* replyPtr = nullptr);

// What a test expects of one reply word: a value, or nothing ("don't care").
struct ExpectedWord {
    bool Checked = true;
    int64_t Value = 0;
};

[[nodiscard]] constexpr ExpectedWord Is(int64_t value)
{
    return ExpectedWord{true, value};
}
inline constexpr ExpectedWord kDontCare{false, 0};
// The word as it was before the call.
inline constexpr ExpectedWord kSentinelKept{true, kSentinelParam};

struct ExpectedPointer {
    bool Checked = true;
    const void* Value = nullptr;
};

[[nodiscard]] constexpr ExpectedPointer PointsTo(const void* value)
{
    return ExpectedPointer{true, value};
}
inline constexpr ExpectedPointer kAnyPointer{false, nullptr};

// The whole reply. The defaults are the dispatcher's presets: Aux 1 and the
// three parameter words 0; Ptr as the caller set it must be named.
struct ExpectedReply {
    uint32_t Result = ERR_OK;
    ExpectedPointer Ptr = kAnyPointer;
    ExpectedWord Param0 = Is(0);
    ExpectedWord Param1 = Is(0);
    ExpectedWord Param2 = Is(0);
    ExpectedWord Aux = Is(1);
};

// Compares every checked word; the failure message names each word that
// differs.
[[nodiscard]] ::testing::AssertionResult ReplyMatches(const Msg3DReply& reply,
                                                      const ExpectedReply& expected);

}  // namespace quadrel::test
