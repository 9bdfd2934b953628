#pragma once
// Stand-ins for the engine's Msg3DPool and Denoll's B_Image_Filter, linked
// into the unit tests in their place. The engine records every request and
// answers from a script; the filter records its arguments and writes a
// marker into its target.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "quadrel/msg3d.h"

namespace sweepcast::test {

// The words of one engine request, as a test writes its expected sequence.
struct Sent {
    uint32_t Msg = 0;
    uint32_t Cmd = 0;
    int32_t Param0 = 0;
    int32_t Param1 = 0;
    int32_t Param2 = 0;

    bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& sent);

struct EngineCall {
    Sent Words;
    void* Ptr = nullptr;       // the request's Ptr
    void* ReplyPtr = nullptr;  // the reply's Ptr as Sweepcast set it
    bool ReplyWasZeroed = false;
};

struct ScriptedAnswer {
    uint32_t Result = ERR_OK;
    int32_t Param0 = 0;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    std::optional<void*> ReplacePtr{};  // written into the reply's Ptr
    std::vector<uint8_t> Bytes{};     // copied into the buffer at the reply's Ptr
};

class RecordingEngine {
public:
    static RecordingEngine& Instance();

    // Forgets the calls, the script and the image.
    void Reset();
    // The answer to every (msg, cmd) request from now on.
    void Answer(uint32_t msg, uint32_t cmd, ScriptedAnswer answer);
    // An answer used once, before the standing one.
    void AnswerOnce(uint32_t msg, uint32_t cmd, ScriptedAnswer answer);
    // The bytes ECM_GET_IMAGE writes for grey and colour plane images.
    void SetImage(std::vector<uint8_t> image);

    [[nodiscard]] const std::vector<EngineCall>& Calls() const { return calls_; }
    [[nodiscard]] std::vector<Sent> SentWords() const;
    void ClearCalls() { calls_.clear(); }

    uint32_t Handle(const Msg3DRequest& request, Msg3DReply& reply);

private:
    using Key = std::pair<uint32_t, uint32_t>;
    std::vector<EngineCall> calls_;
    std::map<Key, ScriptedAnswer> standing_;
    std::map<Key, std::deque<ScriptedAnswer>> once_;
    std::vector<uint8_t> image_;
};

struct FilterCall {
    const uint8_t* Source = nullptr;
    uint8_t* Target = nullptr;
    std::array<int32_t, 3> Dims{};
    std::array<uint32_t, 15> Params{};
    bool SourceEqualedTarget = false;
};

class RecordingFilter {
public:
    static RecordingFilter& Instance();
    void Reset() { calls_.clear(); }
    [[nodiscard]] const std::vector<FilterCall>& Calls() const { return calls_; }

    // What the filter writes: each source byte plus this marker, modulo 256.
    static constexpr uint8_t kMarker = 101;

    int32_t Handle(const uint8_t* source, uint8_t* target, const int32_t dims[3], const void* params);

private:
    std::vector<FilterCall> calls_;
};

}  // namespace sweepcast::test
