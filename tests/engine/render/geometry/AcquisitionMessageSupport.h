#pragma once
// Volumes of every renderer family written as .qdr files (information block,
// user block, angle tables and one voxel chunk per channel of the data code),
// loaded and prepared through Msg3DPool, and the same volumes on renderer
// objects made directly, so that a test compares the entry's images with the
// class-level renders of the transform and depth the engine used.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/maths/ViewMatrix.h"
#include "engine/render/FrameBlendState.h"
#include "engine/render/VolumeRendererBase.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"

namespace quadrel::geometry_test {

// The family of a volume: a Cartesian grid or acquisition geometry 0-4.
inline constexpr int32_t kCartesian = -1;

// A volume of one family and data code with seeded voxels in every channel of
// the code; colour bytes of data code 52 lie in 0..4 so that both outcomes of
// the signed gate are common.
struct FamilyVolume {
    int32_t family = kCartesian;
    int32_t dataCode = DATA_CODE_GREY;
    int32_t dims = 0;
    std::vector<uint8_t> header;
    std::vector<double> lineTable;
    std::vector<double> frameTable;
    Channels channels;
};

// Geometries 0-4 are shaped so that the engine's first view (the middle of the
// model cube) lies inside the scanned region.
[[nodiscard]] FamilyVolume MakeFamilyVolume(int32_t family, int32_t dataCode, uint32_t seed);

// Writes the volume as a .qdr file.
void WriteFamilyQdr(const std::string& path, const FamilyVolume& volume);

// Fresh engine, ECM_FILE_LOAD and ECM_PREPARE_RENDER 0x10; the preparation's
// result (its reply P0, the file-loaded flag, is checked to be 1).
[[nodiscard]] uint32_t LoadAndPrepareFile(const std::string& path);

// The class the factory makes for a volume of the family, made directly.
[[nodiscard]] std::unique_ptr<VolumeRendererBase> MakeFamilyRenderer(int32_t family,
                                                                      int32_t dataCode,
                                                                      FrameBlendState& frames);

// InitGeometry with the volume's header and tables, then the inputs of its
// data code without an extra volume; false on any failure.
[[nodiscard]] bool PrepareFamilyRenderer(VolumeRendererBase& renderer, FamilyVolume& volume);

// ECM_GET_IMAGE of `cmd` into a caller buffer of `pixels` bytes; the bytes past
// them must stay untouched.
[[nodiscard]] std::vector<uint8_t> FetchImage(uint32_t cmd, size_t pixels,
                                              uint32_t expected = ERR_OK);

// GetPlaneImage of `id` at `pixels` bytes.
[[nodiscard]] std::vector<uint8_t> ClassImage(VolumeRendererBase& renderer, int16_t id,
                                              size_t pixels);

}  // namespace quadrel::geometry_test
