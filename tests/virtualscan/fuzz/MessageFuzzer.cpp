// Fuzz target: short message sequences against the recording engine. Each
// step takes bytes for the message (one of the 75, or a raw number), the
// command, four parameters, whether the pointers are null, and the engine's
// answer to everything the step sends. Pointers, when set, name a buffer as
// large as the largest image.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sweepcast/msg2d.h"
#include "tests/virtualscan/AllMessages.h"
#include "tests/virtualscan/fake/RecordingEngine.h"

namespace {


constexpr std::array<int32_t, 18> kCommands = {0,      1,      2,      3,      0x1100, 0x1101,
                                               0x1110, 0x1111, 0x1120, 0x1121, 0x1130, 0x1210,
                                               0x1220, 0x1230, 0x1410, 0x1420, 0x1430, 0x1610};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    [[nodiscard]] bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(Byte()) << (8 * i);
        }
        return static_cast<int32_t>(value);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A small parameter most of the time, any word otherwise.
int32_t Parameter(Reader& reader)
{
    const uint8_t kind = reader.Byte();
    if (kind < 160) {
        return static_cast<int32_t>(kind % 40) - 4;
    }
    if (kind < 220) {
        return 500 + static_cast<int32_t>(kind);
    }
    return reader.Word();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using sweepcast::test::kAllMessages;
    using sweepcast::test::RecordingEngine;
    static std::vector<uint8_t> buffer(576 * 576 * 3);
    RecordingEngine& engine = RecordingEngine::Instance();
    engine.Reset();
    Reader reader(data, size);
    for (int step = 0; step < 32 && !reader.Empty(); ++step) {
        const uint8_t selector = reader.Byte();
        const uint32_t msg = selector < 240 ? kAllMessages[selector % kAllMessages.size()]
                                            : static_cast<uint32_t>(reader.Word());
        const uint8_t commandByte = reader.Byte();
        const int32_t cmd =
            commandByte < 240 ? kCommands[commandByte % kCommands.size()] : reader.Word();
        Msg2DRequest request{msg, cmd, Parameter(reader), Parameter(reader), Parameter(reader),
                             Parameter(reader), nullptr};
        const uint8_t pointers = reader.Byte();
        if ((pointers & 1) != 0) {
            std::fill(buffer.begin(), buffer.begin() + 8, reader.Byte());
            request.Ptr = buffer.data();
        }
        Msg2DReply reply{0, 0, 0, 0, 0, 0, (pointers & 2) != 0 ? buffer.data() : nullptr};
        // Everything this step sends gets the same answer.
        const uint32_t answer = (pointers & 4) != 0 ? ERR_NULL_OBJECT : ERR_OK;
        for (const uint32_t engineMsg :
             {ECM_CREATE_ENGINE, ECM_PREPARE_RENDER, ECM_GET_INFO, ECM_SET_VIEW_SIZE, ECM_GET_IMAGE,
              ECM_EXECUTE, ECM_OBLIQUE_CONTOUR, ECM_SET_OBLIQUE_OFFSET, ECM_GET_OBLIQUE_CONTOUR_4LOAD}) {
            for (const uint32_t sub : {0x00u, 0x01u, 0x10u, 0x20u, 0x30u, 0x60u, 0x70u, 0x80u, 0x160u}) {
                engine.Answer(engineMsg, sub, {.Result = answer});
            }
        }
        const int32_t result = Msg2DPool(&request, &reply);
        if (result != reply.Result || reply.Aux != 1) {
            __builtin_trap();
        }
        engine.ClearCalls();
    }
    Msg2DRequest exit{ICM_EXIT_VIRTUALSCAN, 0, 0, 0, 0, 0, nullptr};
    Msg2DReply reply{};
    Msg2DPool(&exit, &reply);
    return 0;
}
