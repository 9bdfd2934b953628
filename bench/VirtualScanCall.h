#pragma once
// Messages to a virtual-scan library's entry with zeroed reply words, and the
// set-up of its view on a file, shared by the benchmarks that drive the
// library. The entry is the one the benchmark links, or one it found in a
// library it opened itself.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "sweepcast/msg2d.h"

namespace quadrel::bench {

class VirtualScanCall {
public:
    using Entry = decltype(&Msg2DPool);

    constexpr explicit VirtualScanCall(Entry entry) : entry_(entry) {}

    // False when no entry was found.
    [[nodiscard]] bool Ready() const { return entry_ != nullptr; }

    // Inline, so that a constant entry is called directly in timed loops.
    int32_t Send(uint32_t msg, int32_t cmd = 0, int32_t p0 = 0, int32_t p1 = 0, void* ptr = nullptr,
                 void* replyPtr = nullptr) const
    {
        Msg2DRequest request{msg, cmd, p0, p1, 0, 0, ptr};
        Msg2DReply reply{0, 0, 0, 0, 0, 0, replyPtr};
        return entry_(&request, &reply);
    }

    // Creates the library's state, loads the file at path and sets a display
    // of side x side pixels at the reference size the library proposes. Sends
    // every message; the first answer that is not ERR_OK, or ERR_OK.
    [[nodiscard]] int32_t Open(const std::string& path, int32_t side) const;

    // Releases the library's state.
    void Close() const;

    // True when the set-up answered ERR_OK; otherwise skips the run with the
    // answer and releases the library's state.
    bool Opened(benchmark::State& state, int32_t answer) const;

private:
    Entry entry_;
};

}  // namespace quadrel::bench
