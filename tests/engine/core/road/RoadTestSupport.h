#pragma once
// Fixtures of the render-road tests: volumes built in code (gradients and
// single bright voxels), written as .qdr files with the volume-file writer or
// handed over by pointer, and the message sequences that prepare and render
// them through Msg3DPool.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/document/InfoBlock.h"
#include "engine/glview/ViewGeometry.h"
#include "quadrel/msg3d.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/support/EngineStateTest.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel::test {

// A grey Cartesian volume, x fastest.
struct GreyVolume {
    int32_t Nx = 0;
    int32_t Ny = 0;
    int32_t Nz = 0;
    std::vector<uint8_t> Voxels;

    [[nodiscard]] uint8_t At(int32_t x, int32_t y, int32_t z) const;
};

// Voxel (x, y, z) = value(x, y, z).
[[nodiscard]] GreyVolume MakeVolume(int32_t nx, int32_t ny, int32_t nz,
                                    const std::function<uint8_t(int32_t, int32_t, int32_t)>& value);

// Writes header, user block, voxels and, when given, the second user block
// as a .qdr file.
void WriteQdr(const std::string& path, const std::vector<uint8_t>& header,
              const std::vector<uint8_t>& user, const std::vector<uint8_t>& voxels,
              const std::vector<uint8_t>& user2 = {}, const std::vector<uint8_t>& angles = {});
// The angle chunk: each table as its entry count (a double), then its entries.
[[nodiscard]] std::vector<uint8_t> AngleTablePayload(const std::vector<double>& first,
                                                     const std::vector<double>& second);
// A grey Cartesian volume as a .qdr file with a plain user block.
void WriteGreyQdr(const std::string& path, const GreyVolume& volume);

// `count` values from `first` on, `step` apart.
[[nodiscard]] std::vector<double> Ramp(size_t count, double first, double step);
// A fan (scan mode 0) of format version 1 as the scanner writes it, without
// its closing tag: the extents, spacing 0.3 mm, radii 20 and 8 samples,
// frame and line angles 0.8 rad wide around the perpendicular, and noise
// voxels (seed `seed`). Further tags may follow.
[[nodiscard]] volumegen::ScannerFileWriter ScannerFan(int16_t samples, int16_t lines,
                                                      int16_t frames, uint32_t seed);
// Fresh engine, file load, ECM_PREPARE_RENDER 0x10 (reply P0 the file-loaded
// flag is checked to be 1). Returns the preparation's reply.
Msg3DReply LoadAndPrepare(const std::string& path);

// ECM_SET_VIEW_SIZE of plane 70 + index (sub-code index x 0x10).
uint32_t SetViewSize(int32_t index, int32_t width, int32_t height);

// The engine's scan information block and user block, read through ECM_GET_INFO.
[[nodiscard]] ScanInfoBlock EngineHeader();
[[nodiscard]] UserInfoBlock EngineUserBlock();

// A view geometry prepared as the engine prepares a Cartesian volume of
// nx x ny x nz after a file load: the whole volume as the box, the loaded
// header and dimensions, no rotation, the standard oblique planes, the first
// preset, and the view offset at the volume's centre.
class ReferenceGeometry {
public:
    ReferenceGeometry(const ScanInfoBlock& header, int32_t nx, int32_t ny, int32_t nz);
    ReferenceGeometry(const ReferenceGeometry&) = delete;
    ReferenceGeometry& operator=(const ReferenceGeometry&) = delete;

    [[nodiscard]] ViewGeometry& Get() { return geometry_; }

private:
    ScanInfoBlock header_;
    ViewGeometry geometry_;
};

// A caller's image buffer: `bytes` bytes, then a canary tail that must stay.
class CanaryBuffer {
public:
    static constexpr uint8_t kCanary = 0xC5;
    static constexpr size_t kTail = 4096;

    explicit CanaryBuffer(size_t bytes);
    [[nodiscard]] uint8_t* Data() { return bytes_.data(); }
    [[nodiscard]] std::vector<uint8_t> Image(size_t count) const;
    // Every byte from `from` on is still the canary.
    [[nodiscard]] bool UntouchedFrom(size_t from) const;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace quadrel::test
