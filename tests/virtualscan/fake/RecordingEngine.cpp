/*
 * Takes the place of the engine and filter entry points: the two C functions at the end forward
 * each call to a process-wide recorder that tests script and inspect. An engine request is
 * recorded first, then answered from the one-time queue, the standing answers, the image or a
 * default, in that order. The filter has no script and writes a predictable pattern instead.
 */
#include "tests/virtualscan/fake/RecordingEngine.h"

#include <algorithm>
#include <cstring>

#include "denoll/denoll.h"

namespace sweepcast::test {

std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    return out << std::hex << "{0x" << sent.Msg << ", 0x" << sent.Cmd << std::dec << ", "
               << sent.Param0 << ", " << sent.Param1 << ", " << sent.Param2 << "}";
}

RecordingEngine& RecordingEngine::Instance()
{
    // One shared object, because Msg3DPool receives no context that could tell it which recorder a
    // test uses.
    static RecordingEngine engine;
    return engine;
}

void RecordingEngine::Reset()
{
    calls_.clear();
    standing_.clear();
    once_.clear();
    image_.clear();
}

void RecordingEngine::Answer(uint32_t msg, uint32_t cmd, ScriptedAnswer answer)
{
    // Replaces an earlier standing answer for the same pair; one-time answers already queued still
    // go first.
    standing_[{msg, cmd}] = std::move(answer);
}

void RecordingEngine::AnswerOnce(uint32_t msg, uint32_t cmd, ScriptedAnswer answer)
{
    once_[{msg, cmd}].push_back(std::move(answer));
}

void RecordingEngine::SetImage(std::vector<uint8_t> image)
{
    image_ = std::move(image);
}

std::vector<Sent> RecordingEngine::SentWords() const
{
    std::vector<Sent> words;
    for (const EngineCall& call : calls_) {
        words.push_back(call.Words);
    }
    return words;
}

uint32_t RecordingEngine::Handle(const Msg3DRequest& request, Msg3DReply& reply)
{
    // Taken before the reply is filled in below, so it shows the words as the caller passed them.
    // The reply's Ptr doesn't count.
    const bool zeroed = reply.Result == 0 && reply.Aux == 0 && reply.Param0 == 0 &&
                        reply.Param1 == 0 && reply.Param2 == 0;
    calls_.push_back({{request.Msg, request.Cmd, request.Param0, request.Param1, request.Param2},
                      request.Ptr,
                      reply.Ptr,
                      zeroed});
    ScriptedAnswer answer;
    const Key key{request.Msg, request.Cmd};
    // A used-up queue stays in the map, hence the check for empty as well as for presence.
    if (auto queued = once_.find(key); queued != once_.end() && !queued->second.empty()) {
        answer = queued->second.front();
        queued->second.pop_front();
    } else if (auto standing = standing_.find(key); standing != standing_.end()) {
        // Copied rather than moved, so the same answer serves the next request too. A standing
        // answer for an image request hides image_.
        answer = standing->second;
    } else if (request.Msg == ECM_GET_IMAGE && request.Cmd <= ECC_COLOR_IMAGE_C) {
        answer.Bytes = image_;
    }
    reply.Result = answer.Result;
    reply.Aux = 1;
    reply.Param0 = answer.Param0;
    reply.Param1 = answer.Param1;
    reply.Param2 = answer.Param2;
    if (!answer.Bytes.empty() && reply.Ptr != nullptr) {
        // Copies every scripted byte, so the caller's buffer must hold at least that many.
        std::memcpy(reply.Ptr, answer.Bytes.data(), answer.Bytes.size());
    }
    // Comes after the copy, so the bytes land in the caller's buffer and not at the replacement
    // address.
    if (answer.ReplacePtr) {
        reply.Ptr = *answer.ReplacePtr;
    }
    return reply.Result;
}

RecordingFilter& RecordingFilter::Instance()
{
    static RecordingFilter filter;
    return filter;
}

int32_t RecordingFilter::Handle(const uint8_t* source, uint8_t* target, const int32_t dims[3],
                                const void* params)
{
    FilterCall call;
    call.Source = source;
    call.Target = target;
    std::copy_n(dims, 3, call.Dims.begin());
    // Reads 60 bytes, 15 words of 4, so params must point to at least that much.
    std::memcpy(call.Params.data(), params, sizeof call.Params);
    const size_t bytes = static_cast<size_t>(dims[0]) * static_cast<size_t>(dims[1]);
    // Compared before the loop below overwrites target.
    call.SourceEqualedTarget = std::equal(source, source + bytes, target);
    for (size_t i = 0; i < bytes; ++i) {
        // Wraps at 256: a source byte of 200 gives 301, stored as 45.
        target[i] = static_cast<uint8_t>(source[i] + kMarker);
    }
    calls_.push_back(call);
    return 7;
}

}  // namespace sweepcast::test

extern "C" uint32_t Msg3DPool(Msg3DRequest* request, Msg3DReply* reply)
{
    return sweepcast::test::RecordingEngine::Instance().Handle(*request, *reply);
}

extern "C" int32_t B_Image_Filter(const uint8_t* src_copy, uint8_t* dst_image, const int32_t dims[3],
                                  const void* params15)
{
    return sweepcast::test::RecordingFilter::Instance().Handle(src_copy, dst_image, dims, params15);
}
