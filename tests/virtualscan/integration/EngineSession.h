#pragma once
// What the integration tests do through libsweepcast.so with the real engine:
// one message with its reply, the phantom files a suite writes, and the load
// and view set-up every test starts with.

#include <cstdint>
#include <string>
#include <vector>

#include "sweepcast/msg2d.h"

namespace sweepcast::test {

// Side of the largest image a caller hands a buffer for.
constexpr int32_t kLargestImageSide = 576;

struct Reply {
    int32_t Result;
    Msg2DReply Words;
};

// One message through Msg2DPool; checks that the result and the reply's result
// agree.
Reply Send(uint32_t msg, int32_t cmd = 0, int32_t p0 = 0, int32_t p1 = 0, void* ptr = nullptr,
           void* replyPtr = nullptr);

// A file in the test folder named for this test process (ctest runs tests in
// parallel): "<stem>-<pid><suffix>".
std::string PhantomFilePath(const std::string& stem, const std::string& suffix);

// CREATE, INIT and FILE_LOAD of a phantom.
void Load(const std::string& path);

// After a load: INIT_MSV, the display size and the engine's reference size.
void PrepareView(int32_t width, int32_t height);

// SLICE_CONTROL, EXECUTE and GET_IMAGE of reference plane 0, 1 or 2 (plane A
// unless given) into a fresh buffer of the largest image, cut to width x
// height.
std::vector<uint8_t> Slice(int32_t index, int32_t width, int32_t height, int32_t plane = 0);

}  // namespace sweepcast::test
