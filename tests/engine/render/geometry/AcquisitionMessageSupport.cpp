/*
 * Builds synthetic volumes, writes them as .qdr files and renders them by two routes so that tests
 * can compare the results. MakeFamilyVolume fills a FamilyVolume, and that one object feeds both
 * sides: WriteFamilyQdr followed by LoadAndPrepareFile takes it through the message entry, while
 * MakeFamilyRenderer followed by PrepareFamilyRenderer puts the same header, tables and channels
 * on a renderer object. FetchImage then reads an image by message and ClassImage reads one from
 * the object, both as plain byte vectors of the requested pixel count. The volume has to be
 * written before it can be loaded, and a renderer has to be prepared before its images are asked
 * for.
 */
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/files/qdr/QdrChunk.h"
#include "engine/render/CartesianRenderer50.h"
#include "engine/render/CartesianRenderer51.h"
#include "engine/render/CartesianRenderer52.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer51.h"
#include "engine/render/geometry/Geometry23Renderer52.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"

namespace quadrel::geometry_test {

namespace {

constexpr int32_t kCartesianSide = 16;

// The voxel chunk: its byte count as a double, then the bytes.
std::vector<uint8_t> VoxelPayload(const std::vector<uint8_t>& voxels)
{
    return volumegen::ByteWriter().F64(static_cast<double>(voxels.size())).Bytes(voxels).Take();
}

// Geometry 1-4 acquisitions around the middle of a 32-voxel model cube: 65 lines
// 0.03 rad apart (or one unit apart for geometry 3), 64 samples; geometries 1
// and 4 with 21 frames 0.1 rad apart, geometries 2 and 3 with 40 frames one unit
// apart.
ProbeVolume CentredProbeVolume(int32_t geometry)
{
    // Members not set here keep the defaults of ProbeVolume. The 65 lines span 64 steps, so at
    // 0.03 rad the fan covers 1.92 rad; 21 frames at 0.1 rad cover 2.0 rad.
    ProbeVolume volume;
    volume.geometry = geometry;
    volume.lines = 65;
    volume.lineStep = 0.03;
    volume.samples = 64;
    volume.dims = 32;
    if (geometry == 2 || geometry == 3) {
        volume.frames = 40;
    } else {
        volume.frames = 21;
        volume.frameStep = 0.1;
    }
    return volume;
}

// Geometry 0: 65 lines (half span 32), frames 0.08 rad apart.
Geometry0Volume CentredGeometry0Volume()
{
    // Starts from the shared standard shape and overrides just the line count and frame step;
    // header, tables and voxel size are later derived from this one object, so they agree with
    // each other.
    Geometry0Volume volume = StandardVolume();
    volume.lines = 65;
    volume.frameStep = 0.08;
    return volume;
}

// The three template arguments must come in the order grey, grey with colour, grey with signed
// colour. A data code that matches neither of the first two falls through to the third class.
template <typename Grey, typename Color, typename SignedColor>
std::unique_ptr<VolumeRendererBase> MakeByCode(int32_t dataCode, FrameBlendState& frames)
{
    if (dataCode == DATA_CODE_GREY) {
        return std::make_unique<Grey>(frames);
    }
    if (dataCode == DATA_CODE_GREY_COLOR) {
        return std::make_unique<Color>(frames);
    }
    return std::make_unique<SignedColor>(frames);
}

}  // namespace

// Each branch sets dims, header and the voxel byte count from one shape, so the channels allocated
// afterwards match the header. The Cartesian branch leaves both angle tables empty, which
// WriteFamilyQdr takes as the sign to leave out their chunk.
FamilyVolume MakeFamilyVolume(int32_t family, int32_t dataCode, uint32_t seed)
{
    FamilyVolume volume;
    volume.family = family;
    volume.dataCode = dataCode;
    size_t bytes = 0;
    if (family == kCartesian) {
        volume.dims = kCartesianSide;
        volume.header =
            test::CartesianHeader(kCartesianSide, kCartesianSide, kCartesianSide, dataCode);
        // The first factor is a size_t, so the product is formed in that type: 16 * 16 * 16 = 4096
        // bytes per channel.
        bytes = size_t{kCartesianSide} * kCartesianSide * kCartesianSide;
    } else if (family == 0) {
        const Geometry0Volume shape = CentredGeometry0Volume();
        volume.dims = shape.dims;
        volume.header = shape.Header(dataCode);
        volume.lineTable = shape.LineTable();
        volume.frameTable = shape.FrameTable();
        bytes = shape.VoxelBytes();
    } else {
        const ProbeVolume shape = CentredProbeVolume(family);
        volume.dims = shape.dims;
        volume.header = shape.Header(dataCode);
        volume.lineTable = shape.LineTable();
        volume.frameTable = shape.FrameTable();
        bytes = shape.VoxelBytes();
    }
    // Seeding with the argument makes the voxels repeatable: the file and the directly made
    // renderer see the same bytes, and a failing case can be run again.
    std::mt19937 random(seed);
    volume.channels.grey = RandomBytes(bytes, random);
    if (dataCode != DATA_CODE_GREY) {
        // The last argument is an exclusive upper bound: 5 yields 0..4 for the signed code, 256
        // the full byte range. Grey volumes skip this and keep an empty colour channel.
        volume.channels.color =
            RandomBytes(bytes, random, dataCode == DATA_CODE_GREY_SIGNED ? 5 : 256);
    }
    if (dataCode == DATA_CODE_GREY_SIGNED) {
        volume.channels.signedColor = RandomBytes(bytes, random);
    }
    return volume;
}

// Optional chunks depend on which vectors are filled, not on the data code, so a channel left
// empty by MakeFamilyVolume gets no chunk. The line table alone decides for both tables, which
// therefore must be filled or empty together.
void WriteFamilyQdr(const std::string& path, const FamilyVolume& volume)
{
    volumegen::QdrFileWriter writer;
    writer.Chunk(QDR_TAG_INFO_BLOCK, volume.header)
        .Chunk(QDR_TAG_USER_INFO, test::PlainUserBlock(0.0, 1));
    if (!volume.lineTable.empty()) {
        writer.Chunk(QDR_TAG_ANGLE_TABLES,
                     test::AngleTablePayload(volume.lineTable, volume.frameTable));
    }
    writer.Chunk(QDR_TAG_VOXELS_1, VoxelPayload(volume.channels.grey));
    if (!volume.channels.color.empty()) {
        writer.Chunk(QDR_TAG_VOXELS_2, VoxelPayload(volume.channels.color));
    }
    if (!volume.channels.signedColor.empty()) {
        writer.Chunk(QDR_TAG_VOXELS_3, VoxelPayload(volume.channels.signedColor));
    }
    test::WriteWholeFile(path, writer.Bytes());
}

uint32_t LoadAndPrepareFile(const std::string& path)
{
    const Msg3DReply reply = test::LoadAndPrepare(path);
    return reply.Result;
}

// Must pair families as the engine's factory does, or comparisons would run against the wrong
// class. Geometries 1 and 4 share one set of classes; 2 and 3 share the set under default, which
// also catches any other value.
std::unique_ptr<VolumeRendererBase> MakeFamilyRenderer(int32_t family, int32_t dataCode,
                                                       FrameBlendState& frames)
{
    switch (family) {
        case kCartesian:
            return MakeByCode<CartesianRenderer50, CartesianRenderer51, CartesianRenderer52>(
                dataCode, frames);
        case 0:
            return MakeByCode<Geometry0Renderer50, Geometry0Renderer51, Geometry0Renderer52>(
                dataCode, frames);
        case 1:
        case 4:
            return MakeByCode<Geometry14Renderer50, Geometry14Renderer51, Geometry14Renderer52>(
                dataCode, frames);
        default:
            return MakeByCode<Geometry23Renderer50, Geometry23Renderer51, Geometry23Renderer52>(
                dataCode, frames);
    }
}

bool PrepareFamilyRenderer(VolumeRendererBase& renderer, FamilyVolume& volume)
{
    // Geometry comes first, and a failure here returns before any channel is handed over. The same
    // dims value serves for all three sides because the model is a cube.
    if (renderer.InitGeometry(volume.header.data(), volume.lineTable.data(),
                              volume.lineTable.size(), volume.frameTable.data(),
                              volume.frameTable.size(), volume.dims, volume.dims,
                              volume.dims) != ERR_OK) {
        return false;
    }
    // Non-const access is needed because the channel pointers are passed on as mutable data, which
    // is why the volume parameter is not const.
    Channels& c = volume.channels;
    switch (volume.dataCode) {
        case DATA_CODE_GREY:
            return renderer.SetInputsGrey(c.grey.data(), nullptr) == ERR_OK;
        case DATA_CODE_GREY_COLOR:
            return renderer.SetInputsColor(c.grey.data(), nullptr, c.color.data()) == ERR_OK;
        default:
            return renderer.SetInputsSignedColor(c.grey.data(), nullptr, c.color.data(),
                                                 c.signedColor.data()) == ERR_OK;
    }
}

std::vector<uint8_t> FetchImage(uint32_t cmd, size_t pixels, uint32_t expected)
{
    // EXPECT is used instead of ASSERT because a fatal assertion cannot return from a function
    // that yields a value; the image is handed back even after a mismatch. When an error is
    // expected, the untouched range starts at 0, so a refused request may not write a single byte.
    test::CanaryBuffer buffer(pixels);
    EXPECT_EQ(test::Msg3DCall(ECM_GET_IMAGE, cmd, 0, 0, 0, nullptr, buffer.Data()).Result,
              expected)
        << cmd;
    EXPECT_TRUE(buffer.UntouchedFrom(expected == ERR_OK ? pixels : 0)) << cmd;
    return buffer.Image(pixels);
}

std::vector<uint8_t> ClassImage(VolumeRendererBase& renderer, int16_t id, size_t pixels)
{
    // The 0xC5 filling makes a pixel the renderer never wrote differ from a black one. The 64
    // spare bytes give room past the image and are cut off before the return.
    std::vector<uint8_t> image(pixels + 64, 0xC5);
    EXPECT_EQ(renderer.GetPlaneImage(id, 0, image.data()), ERR_OK) << id;
    image.resize(pixels);
    return image;
}

}  // namespace quadrel::geometry_test
