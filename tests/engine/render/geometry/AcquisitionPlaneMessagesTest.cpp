// Geometry 1-4 volumes read from generated .qdr files through Msg3DPool:
// ECM_PREPARE_RENDER makes the family's class, ECM_EXECUTE 0x10/0x20/0x30 and
// ECM_GET_IMAGE give the class-level renders of the plane matrix and depth the
// engine used, and headers that disagree with their volume are refused before
// any renderer is made.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/RendererFactory.h"
#include "engine/core/VolumeEngine.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"

namespace quadrel::geometry_test {
namespace {

using test::Msg3DCall;
using test::SetViewSize;

// Used as the ECM_PREPARE_RENDER command by the refusal test, which hands over header and voxels
// by message; the image test prepares through LoadAndPrepareFile instead.
constexpr uint32_t kReload = 0x20;
// Planes A, B and C of different sizes, widths not multiples of four.
constexpr std::array<std::array<int32_t, 2>, 3> kPlaneSizes{{{46, 48}, {41, 36}, {50, 39}}};
// This array, kPlaneSizes and the two image arrays below are all indexed by the same plane number
// 0..2, so their entries must stay in the order A, B, C.
constexpr std::array<uint32_t, 3> kExecutes{ECC_EXECUTE_A, ECC_EXECUTE_B, ECC_EXECUTE_C};
constexpr std::array<uint32_t, 3> kGreyImages{ECC_IMAGE_A, ECC_IMAGE_B, ECC_IMAGE_C};
constexpr std::array<uint32_t, 3> kSecondImages{ECC_COLOR_IMAGE_A, ECC_COLOR_IMAGE_B,
                                                ECC_COLOR_IMAGE_C};

// Googletest builds a new fixture object for each test, so each one gets its own scratch folder
// object.
class AcquisitionPlaneMessages : public test::EngineStateTest {
protected:
    test::ScratchFolder folder_;
};

// Turns the loop's plane index into the matching member call; 0 is A, 1 is B and everything else
// is C. The renderer must already hold its transform and image size.
uint32_t RenderClassPlane(VolumeRendererBase& renderer, size_t plane, uint32_t flags, float depth)
{
    switch (plane) {
        case 0:
            return renderer.RenderPlaneA(flags, depth);
        case 1:
            return renderer.RenderPlaneB(flags, depth);
        default:
            return renderer.RenderPlaneC(flags, depth);
    }
}

// Cuts the table to `entries`, or lengthens it by its last step, so that it
// stays strictly in order as every angle table taken must.
void ResizeInStep(std::vector<double>& table, size_t entries)
{
    // The table must not be empty, since back() is read when it grows. A single entry has no last
    // step, so 0.01 stands in. For example 0, 0.1, 0.2 grown to five entries gains about 0.3 and
    // 0.4.
    const double step = table.size() > 1 ? table.back() - table[table.size() - 2] : 0.01;
    while (table.size() < entries) {
        table.push_back(table.back() + step);
    }
    // Does the cutting; after the loop has lengthened a table the size already matches and this
    // changes nothing.
    table.resize(entries);
}

// Serves as a measure of how much of the volume a plane shows, taking 0 as background.
size_t NonZero(const std::vector<uint8_t>& image)
{
    return static_cast<size_t>(
        std::count_if(image.begin(), image.end(), [](uint8_t v) { return v != 0; }));
}

// Each plane's grey and second image through the entry equals the class-level
// render with the engine's matrix and depth, with and without ECM_SET_INVERT.
TEST_F(AcquisitionPlaneMessages, PlanesEqualTheClassLevelRenders)
{
    for (const int32_t geometry : {1, 2, 3, 4}) {
        for (const int32_t dataCode :
             {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
            SCOPED_TRACE(testing::Message() << "geometry " << geometry << " code " << dataCode);
            // The seed differs between geometries for the same data code: geometry 1 with code 50
            // gives 60, geometry 2 gives 70.
            FamilyVolume volume =
                MakeFamilyVolume(geometry, dataCode, static_cast<uint32_t>(geometry * 10 + dataCode));
            // Every combination reuses this name, so the file is written anew before each load.
            const std::string path = folder_.File("planes.qdr");
            WriteFamilyQdr(path, volume);
            ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
            // Declared before the renderer that receives it by reference, so that it is destroyed
            // after the renderer.
            FrameBlendState frames;
            const std::unique_ptr<VolumeRendererBase> expected =
                MakeFamilyRenderer(geometry, dataCode, frames);
            ASSERT_TRUE(PrepareFamilyRenderer(*expected, volume));
            // Both sides get identical sizes before anything is rendered; otherwise the byte
            // comparison below would have images of different shape.
            for (size_t plane = 0; plane < 3; ++plane) {
                const auto [w, h] = kPlaneSizes[plane];
                ASSERT_EQ(SetViewSize(static_cast<int32_t>(plane), w, h), ERR_OK);
                ASSERT_EQ(expected->SetPlaneImageSize(static_cast<int16_t>(PLANE_A + plane), w, h,
                                                      w, h),
                          ERR_OK);
            }
            // Planes through the first view's centre that show the volume; one
            // of them may pass beside the scanned region.
            int32_t meeting = 0;
            // Holds the images of the pass without inversion. The second pass compares against
            // them, so invert 0 has to run before invert 1.
            std::array<std::vector<uint8_t>, 3> plain;
            for (const int32_t invert : {0, 1}) {
                // The flag is set on the engine and on the directly made renderer together, so
                // both sides render under the same setting.
                ASSERT_EQ(Msg3DCall(ECM_SET_INVERT, 0, invert).Result, ERR_OK);
                expected->SetPlaneInvert(invert);
                for (size_t plane = 0; plane < 3; ++plane) {
                    SCOPED_TRACE(testing::Message() << "plane " << plane << " invert " << invert);
                    const auto [w, h] = kPlaneSizes[plane];
                    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
                    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 1).Result, ERR_OK);
                    // Read after the execute, so that it describes the render just made. The
                    // direct renderer then repeats it with the same matrix and depth, and the test
                    // need not know how the engine chose its view.
                    const VolumeEngine::PlaneInputs& used = gEngine->LastPlaneInputs(plane);
                    // The transform is replaced for each plane, because the one renderer object
                    // draws all three in turn.
                    ASSERT_EQ(expected->SetTransform(used.Matrix), ERR_OK);
                    ASSERT_EQ(RenderClassPlane(*expected, plane, 1, used.Depth), ERR_OK);
                    const std::vector<uint8_t> grey = FetchImage(kGreyImages[plane], pixels);
                    EXPECT_EQ(grey, ClassImage(*expected, static_cast<int16_t>(PLANE_A + plane),
                                               pixels));
                    if (invert == 0) {
                        // A plane counts as showing the volume when more than an eighth of its
                        // pixels are not 0. Plane A has 46 * 48 = 2208 pixels, so it needs at
                        // least 277.
                        meeting += NonZero(grey) > pixels / 8 ? 1 : 0;
                        plain[plane] = grey;
                    } else if (NonZero(plain[plane]) > 0) {
                        // Geometry 1/4 planes show 255 - grey, geometry 2/3 ignore the flag.
                        EXPECT_EQ(grey == plain[plane], geometry == 2 || geometry == 3);
                    }
                    if (dataCode != DATA_CODE_GREY) {
                        // The second image comes from the same execute and the same class-level
                        // render as the grey one, so nothing is rendered again. Grey volumes have
                        // no colour channel and skip this.
                        EXPECT_EQ(FetchImage(kSecondImages[plane], pixels),
                                  ClassImage(*expected,
                                             static_cast<int16_t>(IMAGE_PLANE_A2 + plane),
                                             pixels));
                    }
                }
            }
            // Guards against a hollow pass, since two black images would also be equal. Only the
            // pass without inversion adds to the count, so at most 3 is possible.
            EXPECT_GE(meeting, 2);
            // Every family extracts its box volumes and exports plane A's box.
            EXPECT_EQ(Msg3DCall(ECM_EXTRACT_BOX_VOLUMES, 0).Result, ERR_OK);
            const std::string exported = folder_.File("export.qdr");
            // The message takes a mutable pointer, hence the cast on the path.
            EXPECT_EQ(Msg3DCall(ECM_FILE_EXPORT, 0, 0, 0, 0, const_cast<char*>(exported.c_str()))
                          .Result,
                      ERR_OK);
            EXPECT_TRUE(test::FileExists(exported));
        }
    }
}

// Geometry 1-4 headers whose counts, stride or angle tables disagree with the
// volume handed over are refused before the factory is asked; the planes then
// have no renderer.
TEST_F(AcquisitionPlaneMessages, RefusedHeadersMakeNoRenderer)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const int32_t geometry : {1, 2, 3, 4}) {
        const ProbeVolume shape = StandardProbeVolume(geometry);
        const auto lines = static_cast<size_t>(shape.lines);
        const auto frames = static_cast<size_t>(shape.frames);
        // One case: the header double at offset is overwritten with value, and the two entry
        // counts say how long the angle tables sent are. A count of 0 means that the table is not
        // sent at all.
        struct Row {
            const char* name;
            size_t offset;
            double value;
            size_t lineEntries;
            size_t frameEntries;
            uint32_t result;
        };
        // The first row is the control that must succeed; rows about tables alone reuse its header
        // write. The 2048 and 4096 rows lengthen their table to match, so that the count itself is
        // what gets refused. The voxel row takes whole strides for all frames but the last, which
        // needs just lines * samples bytes, and goes one below: with 3 frames, a stride of 100 and
        // 90 bytes of samples, 2 * 100 + 90 - 1 = 289.
        const std::vector<Row> rows{
            {"as built", INFO_DATA_CODE, 50, lines, frames, ERR_OK},
            {"stride one short", INFO_SLICE_BYTES, shape.FrameStride() - 1.0, lines, frames,
             ERR_BAD_SIZE},
            {"lines 1", INFO_LINE_COUNT, 1, lines, frames, ERR_BAD_SIZE},
            {"lines 2048", INFO_LINE_COUNT, 2048, 2048, frames, ERR_BAD_SIZE},
            {"frames 0", INFO_FRAME_COUNT, 0, lines, frames, ERR_BAD_SIZE},
            {"frames 4096", INFO_FRAME_COUNT, 4096, lines, 4096, ERR_BAD_SIZE},
            {"samples 1", INFO_SAMPLES_PER_LINE, 1, lines, frames, ERR_BAD_SIZE},
            {"samples NaN", INFO_SAMPLES_PER_LINE, nan, lines, frames, ERR_BAD_SIZE},
            {"voxel bytes one short", INFO_VOXEL_COUNT,
             static_cast<double>((frames - 1) * static_cast<size_t>(shape.FrameStride()) +
                                 lines * static_cast<size_t>(shape.samples)) -
                 1.0,
             lines, frames, ERR_BAD_SIZE},
            {"voxel bytes infinite", INFO_VOXEL_COUNT, INFINITY, lines, frames, ERR_BAD_SIZE},
            {"line table one short", INFO_DATA_CODE, 50, lines - 1, frames, ERR_BAD_SIZE},
            {"frame table one short", INFO_DATA_CODE, 50, lines, frames - 1, ERR_BAD_SIZE},
            {"no line table", INFO_DATA_CODE, 50, 0, frames, ERR_NULL_OBJECT},
            {"no frame table", INFO_DATA_CODE, 50, lines, 0, ERR_NULL_OBJECT},
        };
        // A constant value is enough because no image is compared here; what matters is the size,
        // which fits the unaltered shape.
        const std::vector<uint8_t> voxels(shape.VoxelBytes(), 90);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "geometry " << geometry << ": " << row.name);
            // Each row starts from a restored factory and a newly created engine, since MakeCalls
            // is compared with 0 or 1 for that row alone.
            RendererFactory::Instance().RestoreDefaults();
            ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
            std::vector<uint8_t> header = shape.Header(DATA_CODE_GREY);
            // The header is built afresh for each row and then changed in one place, so no
            // alteration carries over to the next.
            test::PutDouble(header, row.offset, row.value);
            std::vector<double> lineAngles = shape.LineTable();
            std::vector<double> frameAngles = shape.FrameTable();
            // The lower limit of 1 keeps the local table from becoming empty; a row with 0 entries
            // skips sending it further down.
            ResizeInStep(lineAngles, std::max(row.lineEntries, size_t{1}));
            ResizeInStep(frameAngles, std::max(row.frameEntries, size_t{1}));
            // The answers to these two messages are dropped on purpose: the row is judged by what
            // the preparation returns.
            static_cast<void>(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()));
            static_cast<void>(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0,
                                        const_cast<uint8_t*>(voxels.data())));
            if (row.lineEntries > 0) {
                // The table has to be accepted by itself, even when its length disagrees with the
                // header, so that the refusal comes from the preparation that sees both.
                ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST,
                                    static_cast<int32_t>(row.lineEntries), 0, 0,
                                    lineAngles.data())
                              .Result,
                          ERR_OK);
            }
            if (row.frameEntries > 0) {
                ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
                                    static_cast<int32_t>(row.frameEntries), 0, 0,
                                    frameAngles.data())
                              .Result,
                          ERR_OK);
            }
            EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, kReload).Result, row.result);
            const bool made = row.result == ERR_OK;
            // A count of 0 shows that the refusal came before the factory was asked, which the
            // result code alone would not prove.
            EXPECT_EQ(RendererFactory::Instance().MakeCalls(), made ? 1u : 0u);
            // Without a renderer the calls that need one answer the preparation's code.
            EXPECT_EQ(SetViewSize(0, 32, 32), row.result);
            EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, row.result);
        }
    }
    // The factory is reached through a shared instance, so it is put back once more after the last
    // row for whatever test runs next.
    RendererFactory::Instance().RestoreDefaults();
}

}  // namespace
}  // namespace quadrel::geometry_test
