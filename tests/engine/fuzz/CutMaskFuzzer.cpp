// Fuzz target: random call sequences on the second engine's cut tool.
// Input: records of 8 bytes: u8 operation, u8 a, u8 b, u8 c, i16 x, i16 y
// (little-endian). Attach sizes the mask 1..40 x 1..40 cells over channel
// buffers of 1..4096 bytes, sometimes with a missing or short source; points
// reach from a few cells to the whole 32-bit range, zooms include 0, negative,
// NaN and infinite values; a stroke may end with a caller mask of the right or
// a wrong size. Between calls the target reads every shown byte and mask cell,
// writes the writable copies as a cutting render would, and traps when the
// tool answers unlike its contract or writes a caller's source.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/measure/CutMask.h"
#include "quadrel/msg3d.h"

namespace {

constexpr size_t kRecordBytes = 8;
constexpr size_t kMaxChannelBytes = 4096;
constexpr int32_t kMaxSide = 40;

constexpr std::array<double, 16> kZooms = {1.0,
                                           0.5,
                                           2.0,
                                           0.37,
                                           3.3,
                                           1e-3,
                                           1e6,
                                           1e300,
                                           0.0,
                                           -0.0,
                                           -1.0,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::denorm_min(),
                                           1.0};
// Scale 1 appears twice, so half of all scale bytes keep a point within the 16-bit range.
constexpr std::array<int64_t, 4> kPointScales = {1, 1, 1000, 65537};

struct Record {
    uint8_t operation;
    uint8_t a;
    uint8_t b;
    uint8_t c;
    int16_t x;
    int16_t y;
};

// The caller guarantees eight readable bytes. A word passes through uint16_t before it becomes
// signed, so FF FF reads as -1.
Record ReadRecord(const uint8_t* bytes)
{
    const auto word = [&](size_t at) {
        return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
    };
    return {bytes[0], bytes[1], bytes[2], bytes[3], word(4), word(6)};
}

// The product is formed in 64 bits and then clamped, because the largest scale can leave the
// 32-bit range: -32768 x 65537 is -2147516416, which becomes -2147483648.
int32_t Point(int16_t value, uint8_t scale)
{
    const int64_t wide = int64_t{value} * kPointScales[scale % kPointScales.size()];
    return static_cast<int32_t>(std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A trap stops the run at once, so the fuzzer keeps the input as a crash. Unlike assert, it also
// works in builds with NDEBUG.
void Check(bool holds)
{
    if (!holds) {
        __builtin_trap();
    }
}

// Needs an attached mask. It holds only while no caller mask has been taken over, as such a mask
// may contain any value.
bool OnlyRuleValues(const quadrel::CutMask& cut)
{
    const size_t cells = static_cast<size_t>(cut.Width()) * static_cast<size_t>(cut.Height());
    return std::all_of(cut.GetMask(), cut.GetMask() + cells, [](uint16_t value) {
        return value == 0 || value == 1 || value == 10 || value == 20 || value == 30 ||
               value == 100;
    });
}

// The caller's buffers: three sources with their own byte patterns, a short
// one, and caller masks.
struct Buffers {
    // Byte i of a channel is i x (channel + 3) + channel, cut to eight bits: byte 1 is 3, 5 and 7
    // in the three channels.
    std::array<std::vector<uint8_t>, 3> sources;
    // Half the largest size, so it is too short only for byte sizes above 2048.
    std::vector<uint8_t> shortSource;
    std::vector<uint16_t> callerMask;

    Buffers() : shortSource(kMaxChannelBytes / 2, 0x5A)
    {
        for (size_t channel = 0; channel < sources.size(); ++channel) {
            sources[channel].resize(kMaxChannelBytes);
            for (size_t i = 0; i < kMaxChannelBytes; ++i) {
                sources[channel][i] = static_cast<uint8_t>(i * (channel + 3) + channel);
            }
        }
    }

    // The constructor fills the buffers the same way each time, so a new object serves as the
    // reference. The caller mask is left out because strokes refill it on purpose.
    [[nodiscard]] bool SourcesUnchanged() const
    {
        const Buffers fresh;
        return sources == fresh.sources && shortSource == fresh.shortSource;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using quadrel::CutMask;
    // Declared before the tool and so destroyed after it, since the tool is handed spans into
    // these buffers.
    Buffers buffers;
    CutMask cut;
    // The target's own record of whether images are attached; the tool's answers are checked
    // against it after each call.
    bool attached = false;
    bool cleanMask = false;  // the mask holds only what the tool rules write
    // Volatile keeps the compiler from dropping the reads, so a sanitizer sees every byte and cell
    // being loaded.
    volatile uint32_t sink = 0;
    for (size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
        const Record r = ReadRecord(data + at);
        switch (r.operation % 13) {
            case 0: {
                const int32_t width = 1 + r.a % kMaxSide;
                const int32_t height = 1 + r.b % kMaxSide;
                // The byte size is chosen independently of the cell count. An x of -1 becomes
                // 65535, and 1 + 65535 % 4096 gives the largest size, 4096.
                const uint32_t byteSize =
                    1 + static_cast<uint16_t>(r.x) % static_cast<uint32_t>(kMaxChannelBytes);
                const uint16_t code = (r.c & 1) != 0 ? 50 : 51;
                std::span<const uint8_t> second = buffers.sources[1];
                std::span<const uint8_t> third = buffers.sources[2];
                if ((r.c & 2) != 0) {
                    second = buffers.shortSource;
                }
                if ((r.c & 4) != 0) {
                    third = {};
                }
                const bool widthRefused = (r.c & 8) != 0;
                // Must be taken before AttachImages, which may change the width and height being
                // compared.
                const bool sameSize = cut.Width() == width && cut.Height() == height;
                const uint32_t result =
                    cut.AttachImages(buffers.sources[0], second, third, byteSize,
                                     widthRefused ? 0 : width, height, code);
                // With the short source, 2048 bytes are accepted and 2049 refused. A missing third
                // source matters only for code 51, because code 50 uses two channels.
                const bool good =
                    !widthRefused && second.size() >= byteSize && (code == 50 || !third.empty());
                Check((result == ERR_OK) == good);
                // A refused attach changes neither flag, so later checks expect a tool that held
                // images before to go on working with them.
                if (good) {
                    // A new size starts from a zeroed mask; the same size keeps it.
                    cleanMask = !sameSize || cleanMask;
                    attached = true;
                }
                break;
            }
            case 1:
                // Modes are 58 to 67, or any 16-bit number when the top bit of a is set. All must
                // be accepted, even with nothing attached.
                Check(cut.SetToolMode((r.a & 0x80) != 0
                                          ? static_cast<uint16_t>(r.x)
                                          : static_cast<uint16_t>(58 + r.a % 10)) == ERR_OK);
                break;
            case 2: {
                const double zoomX = kZooms[r.a % kZooms.size()];
                const double zoomY = kZooms[(r.a >> 4) % kZooms.size()];
                const uint32_t result =
                    cut.BeginStroke(zoomX, zoomY, Point(r.x, r.b), Point(r.y, r.c));
                // With nothing attached the answer must be ERR_NULL_OBJECT even for a bad zoom, so
                // that test has to come first in the tool.
                Check(attached || result == ERR_NULL_OBJECT);
                const bool goodZoom =
                    std::isfinite(zoomX) && zoomX > 0.0 && std::isfinite(zoomY) && zoomY > 0.0;
                // Both zeros, negative, NaN and infinite zooms must be refused. The smallest
                // denormal and 1e300 count as good zooms, for which no particular answer is
                // demanded.
                Check(!attached || goodZoom || result == ERR_OUT_OF_RANGE);
                if (result == ERR_OK) {
                    // A stroke that begins zeroes the mask, which also removes values left by an
                    // earlier caller mask.
                    cleanMask = true;
                    Check(std::all_of(cut.GetMask(),
                                      cut.GetMask() + static_cast<size_t>(cut.Width()) *
                                                          static_cast<size_t>(cut.Height()),
                                      [](uint16_t value) { return value == 0; }));
                }
                break;
            }
            case 3:
                // ERR_NULL_OBJECT must come back exactly when nothing is attached; any other
                // answer passes while images are attached.
                Check((cut.TrackPoint(Point(r.x, r.b), Point(r.y, r.c)) == ERR_NULL_OBJECT) ==
                      !attached);
                break;
            case 4: {
                std::span<const uint16_t> caller;
                // The remainder of a by 4 decides: 0 and 1 pass no mask, 2 one of the right size,
                // 3 one with a cell too many. A 5 x 4 mask thus gets 20 or 21 cells.
                if (attached && r.a % 4 >= 2) {
                    const size_t cells =
                        static_cast<size_t>(cut.Width()) * static_cast<size_t>(cut.Height());
                    buffers.callerMask.assign(cells + (r.a % 4 == 3 ? 1 : 0),
                                              static_cast<uint16_t>(r.b * 257 + r.c));
                    caller = buffers.callerMask;
                }
                const uint32_t result = cut.EndStroke(Point(r.x, r.b), Point(r.y, r.c), caller);
                Check(attached || result == ERR_NULL_OBJECT);
                if (result == ERR_OK) {
                    // A finished stroke can be undone, and it must discard whatever could still be
                    // redone.
                    Check(cut.GetUndoAvailable() && !cut.GetRedoAvailable());
                    if (!caller.empty()) {
                        cleanMask = false;
                    }
                    Check(!cleanMask || OnlyRuleValues(cut));
                }
                break;
            }
            case 5:
                // Undo, like Redo below, must succeed whenever images are attached, even with no
                // step to take.
                Check((cut.Undo() == ERR_OK) == attached);
                break;
            case 6:
                Check((cut.Redo() == ERR_OK) == attached);
                break;
            case 7:
                Check((cut.ShowOriginal() == ERR_OK) == attached);
                Check(!attached || cut.GetSourceShown());
                break;
            case 8:
                // Also sent with nothing attached. Afterwards the tool must answer as it did
                // before the first attach, so both flags are reset.
                cut.Release();
                attached = false;
                cleanMask = false;
                Check(cut.GetMask() == nullptr);
                break;
            case 9:
                cut.ClearMask();
                cleanMask = attached;
                break;
            case 10: {
                std::array<const uint8_t*, 3> current = {nullptr, nullptr, nullptr};
                const uint32_t result = cut.GetImages(current[0], current[1], current[2]);
                Check((result == ERR_OK) == attached);
                if (result == ERR_OK) {
                    // Code 50 has two channels, so the third pointer is not read for it.
                    const size_t channels = cut.ChannelCode() == 50 ? 2 : 3;
                    for (size_t channel = 0; channel < channels; ++channel) {
                        for (size_t i = 0; i < cut.ByteSize(); ++i) {
                            sink = sink + current[channel][i];
                        }
                    }
                }
                break;
            }
            case 11: {
                std::array<uint8_t*, 3> current = {nullptr, nullptr, nullptr};
                const uint32_t result = cut.GetWritableImages(current[0], current[1], current[2]);
                Check(attached || result == ERR_NULL_OBJECT);
                // While the source is shown the answer must be ERR_ALREADY_EXISTS, so the writes
                // below are skipped and cannot reach a caller's source.
                Check(!attached || (result == ERR_ALREADY_EXISTS) == cut.GetSourceShown());
                if (result == ERR_OK) {
                    const size_t channels = cut.ChannelCode() == 50 ? 2 : 3;
                    // An attached byte size is at least 1, so the remainder is defined, and the
                    // count is cut at the end. With 100 bytes, x = 250 and a = 200, bytes 50 to 99
                    // are filled.
                    const size_t first = static_cast<uint16_t>(r.x) % cut.ByteSize();
                    const size_t count = std::min<size_t>(r.a, cut.ByteSize() - first);
                    for (size_t channel = 0; channel < channels; ++channel) {
                        std::fill_n(current[channel] + first, count, r.b);
                    }
                }
                break;
            }
            // Reached by operation 12 alone.
            default: {
                Check((cut.GetMask() != nullptr) == attached);
                if (attached) {
                    const size_t cells =
                        static_cast<size_t>(cut.Width()) * static_cast<size_t>(cut.Height());
                    for (size_t i = 0; i < cells; ++i) {
                        sink = sink + cut.GetMask()[i];
                    }
                }
                break;
            }
        }
    }
    // One comparison after the last record covers writes made by any call of the sequence.
    Check(buffers.SourcesUnchanged());
    return 0;
}
