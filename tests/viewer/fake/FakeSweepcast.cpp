// The scripted stand-in for libsweepcast.so (see FakeSweepcast.h).
#include "tests/viewer/fake/FakeSweepcast.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "sweepcast/msg2d.h"

// Answers the message interface from a script held in memory, so that a test can foresee each
// reply. A test first resets the library with its script, then lets the code under test send
// messages, and finally reads back the recorded calls. Each message is recorded, may throw if the
// script says so, gets default reply fields, is answered by its kind and receives its result last.
// The script and the call list are globals shared by all entry points, and a reset replaces both.
#define FAKE_EXPORT __attribute__((visibility("default")))

namespace {

// One byte per pixel for the grey images and three for the colour ones. These sizes are written in
// full, so a caller's reply buffer must be at least as large.
constexpr size_t kImageBytes = 576u * 576u;
constexpr size_t kColorImageBytes = kImageBytes * 3u;
constexpr size_t kScanInfoBytes = 16384;
constexpr size_t kUserInfoBytes = 8192;

FakeSweepcastScript gScript = FakeSweepcastStartScript();
std::vector<FakeSweepcastCall> gCalls;

// Each byte depends only on its index and the script's seed, so a test can recompute what a buffer
// should hold, and another seed makes a fresh image distinguishable from an old one.
void Fill(void* buffer, size_t bytes)
{
    if (buffer == nullptr) {
        return;
    }
    auto* target = static_cast<uint8_t*>(buffer);
    for (size_t index = 0; index < bytes; ++index) {
        target[index] = FakeSweepcastPattern(index, gScript.Seed);
    }
}

void WriteInt(void* buffer, int32_t value)
{
    // Copied bytewise, so the caller's buffer need not be aligned for the type. A null buffer is
    // skipped.
    if (buffer != nullptr) {
        std::memcpy(buffer, &value, sizeof value);
    }
}

void WriteDouble(void* buffer, double value)
{
    if (buffer != nullptr) {
        std::memcpy(buffer, &value, sizeof value);
    }
}

// Copies what the request points at now, because the caller's buffer may be gone when the test
// looks. The two pointers themselves are kept only as values to compare.
void Record(const Msg2DRequest& request, const Msg2DReply& reply)
{
    FakeSweepcastCall call{};
    call.Msg = request.Msg;
    call.Cmd = request.Cmd;
    call.Param0 = request.Param0;
    call.Param1 = request.Param1;
    call.Param2 = request.Param2;
    call.Param3 = request.Param3;
    call.RequestPtr = request.Ptr;
    call.ReplyPtr = reply.Ptr;
    if (request.Ptr != nullptr) {
        if (request.Msg == ICM_FILE_LOAD) {
            // Copies at most one byte less than the field holds. The record starts zeroed, so the
            // text is terminated even when a long path is cut off.
            std::strncpy(call.Text, static_cast<const char*>(request.Ptr), sizeof call.Text - 1);
        } else if (request.Msg == ICM_SET_REF_SIZE_MM) {
            std::memcpy(&call.Number, request.Ptr, sizeof call.Number);
        } else if (request.Msg == ICM_SET_USER2_INFO) {
            const auto* bytes = static_cast<const uint8_t*>(request.Ptr);
            for (size_t index = 0; index < kUserInfoBytes; ++index) {
                // A block of 8192 bytes is reduced to the sum of its bytes, which is enough to
                // compare with the sum of what was sent.
                call.Number += bytes[index];
            }
        }
    }
    gCalls.push_back(call);
}

// Has to run after Fill, which would overwrite these three values. With a DataCode of 0 the block
// keeps the plain pattern.
void WriteScanFields(void* block)
{
    if (block == nullptr || gScript.DataCode == 0.0) {
        return;
    }
    auto* bytes = static_cast<uint8_t*>(block);
    std::memcpy(bytes + 8, &gScript.GridFlag, sizeof(double));
    std::memcpy(bytes + 16, &gScript.Geometry, sizeof(double));
    std::memcpy(bytes + 32, &gScript.DataCode, sizeof(double));
}

void WriteEndPoints(Msg2DReply& reply)
{
    reply.Param0 = gScript.EndPoints[0];
    reply.Param1 = gScript.EndPoints[1];
    reply.Param2 = gScript.EndPoints[2];
    reply.Param3 = gScript.EndPoints[3];
}

void Answer(const Msg2DRequest& request, Msg2DReply& reply)
{
    switch (request.Msg) {
        case ICM_GET_INFO:
            if (request.Cmd == ICC_SCAN_INFO) {
                Fill(reply.Ptr, kScanInfoBytes);
                WriteScanFields(reply.Ptr);
            } else if (request.Cmd == ICC_USER_INFO || request.Cmd == ICC_USER2_INFO) {
                Fill(reply.Ptr, kUserInfoBytes);
            }
            break;
        case ICM_GET_IMAGE:
        case ICM_GET_OBLIQUE_IMAGE:
            Fill(reply.Ptr, kImageBytes);
            break;
        case ICM_GET_VCT_IMAGE:
        case ICM_GET_OH_IMAGE:
            Fill(reply.Ptr, kColorImageBytes);
            break;
        case ICM_GET_REF_SIZE_MM:
            WriteDouble(reply.Ptr, gScript.RefSizeMm);
            break;
        case ICM_GET_PLANE_SIZE:
            // Adding the command gives each plane its own size, so mixed-up planes show.
            WriteInt(reply.Ptr, gScript.PlaneSize + request.Cmd);
            break;
        case ICM_GET_MM_PER_PIXEL:
            WriteDouble(reply.Ptr, gScript.MmPerPixel);
            break;
        case ICM_GET_SLICE_RANGE: {
            // The plane commands are 0x10 apart: the first plus 0x20 is plane 2, whose two values
            // start at SliceRanges[4]. For a plane of 3 or more the buffer stays untouched.
            const int32_t plane = (request.Cmd - ICC_VCT_PLANE_1) / 0x10;
            if (plane >= 0 && plane < 3 && reply.Ptr != nullptr) {
                std::memcpy(reply.Ptr, &gScript.SliceRanges[2 * plane], 2 * sizeof(int32_t));
            }
            break;
        }
        case ICM_GET_OBLIQUE_CONTOUR_4LOAD:
            if (request.Cmd == ICC_GET_OBLIQUE_CONTOUR_NUMBER) {
                reply.Param0 = gScript.ContourCount;
            } else if (request.Cmd == ICC_GET_OBLIQUE_CONTOUR_DATA && reply.Ptr != nullptr) {
                // At most the capacity in Param0 (below 1: no limit); Param0
                // answers the points copied.
                const int32_t limit = request.Param0 < 1 ? gScript.ContourCount : request.Param0;
                // With 10 scripted points and a capacity of 4, 4 are copied; a negative count
                // gives 0.
                const int32_t copied = std::max(0, std::min(gScript.ContourCount, limit));
                auto* target = static_cast<uint8_t*>(reply.Ptr);
                for (int32_t index = 0; index < copied; ++index) {
                    const ObliqueContourPoint point{FakeContourX(static_cast<size_t>(index)),
                                                    FakeContourY(static_cast<size_t>(index))};
                    std::memcpy(target + static_cast<size_t>(index) * sizeof point, &point,
                                sizeof point);
                }
                reply.Param0 = copied;
            }
            break;
        case ICM_SET_OBLIQUE_OFFSET:
        case ICM_OBLIQUE_LINE_ROTATION:
            WriteEndPoints(reply);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" {

// The exported entry point. The call is recorded before anything can throw, so a test also finds
// the calls that failed.
FAKE_EXPORT int32_t Msg2DPool(Msg2DRequest* request, Msg2DReply* reply)
{
    Record(*request, *reply);
    // Message 0 means that nothing throws. Kind 1 throws a standard exception, the others an int,
    // which a handler for std::exception does not catch. In both cases the reply is still as the
    // caller passed it.
    if (gScript.ThrowOnMessage != 0 && request->Msg == gScript.ThrowOnMessage) {
        if (gScript.ThrowKind == 1) {
            throw std::runtime_error("scripted failure");
        }
        throw 7;
    }
    // Defaults go in before Answer, which may overwrite them. Param2 and Param3 keep the caller's
    // values unless end points are written.
    reply->Result = 1;
    reply->Aux = 1;
    reply->Param0 = 0;
    reply->Param1 = 0;
    Answer(*request, *reply);
    // Set after Answer, so a message scripted to fail still fills its buffers, and callers have to
    // go by the result.
    reply->Result = gScript.FailMessage != 0 && request->Msg == gScript.FailMessage
                        ? gScript.FailResult
                        : gScript.Result;
    return reply->Result;
}

FAKE_EXPORT void FakeSweepcastReset(const FakeSweepcastScript* script)
{
    gScript = *script;
    gCalls.clear();
}

FAKE_EXPORT int32_t FakeSweepcastCallCount(void)
{
    return static_cast<int32_t>(gCalls.size());
}

// Gives null outside the recorded range. The pointer leads into the vector, so it holds only until
// the next message or reset, either of which can move or drop the entries.
FAKE_EXPORT const FakeSweepcastCall* FakeSweepcastCallAt(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= gCalls.size()) {
        return nullptr;
    }
    return &gCalls[static_cast<size_t>(index)];
}
}
