// A geometry-0 volume handed over through Msg3DPool (ECM_SET_SCAN_INFO,
// ECM_SET_VOLUME, ECM_SET_ANGLE_TABLE) and prepared with ECM_PREPARE_RENDER:
// its section planes and 3D view through ECM_EXECUTE and ECM_GET_IMAGE on
// constant volumes, where every pixel is the constant or the empty value, and
// the acquisition header check on geometry-0 headers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/GammaLut.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"

namespace quadrel::geometry_test {
namespace {

using test::CanaryBuffer;
using test::Msg3DCall;
using test::SetViewSize;

constexpr uint32_t kReload = 0x20;
constexpr int32_t kPlaneSide = 48;
constexpr int32_t kViewSide = 40;
constexpr uint8_t kGrey = 90;
constexpr uint8_t kGate = 9;
constexpr uint8_t kSigned = 200;

// The fixture volume widened so that the view centre the engine takes without an
// orientation renderer (the middle of the model cube, 31.5 on each axis) lies
// inside the fan: 65 lines (half span 32), frames 0.08 rad apart.
Geometry0Volume CentredVolume()
{
    Geometry0Volume volume = StandardVolume();
    volume.lines = 65;
    volume.frameStep = 0.08;
    return volume;
}

class Geometry0Messages : public test::EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    }

    // Hands the volume's header, angle tables and the channels of the data code
    // over, then prepares; the preparation's status.
    uint32_t HandOver(std::vector<uint8_t> header, size_t lineEntries, size_t frameEntries,
                      const Channels& channels)
    {
        header_ = std::move(header);
        channels_ = channels;
        lineAngles_ = volume_.LineTable();
        frameAngles_ = volume_.FrameTable();
        lineAngles_.resize(std::max(lineEntries, lineAngles_.size()), lineAngles_.back());
        frameAngles_.resize(std::max(frameEntries, frameAngles_.size()), frameAngles_.back());
        static_cast<void>(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header_.data()));
        static_cast<void>(
            Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, channels_.grey.data()));
        if (!channels_.color.empty()) {
            static_cast<void>(
                Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA2, 0, 0, 0, channels_.color.data()));
        }
        if (!channels_.signedColor.empty()) {
            static_cast<void>(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_SLICES, 0, 0, 0,
                                        channels_.signedColor.data()));
        }
        if (lineEntries > 0) {
            EXPECT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST,
                                static_cast<int32_t>(lineEntries), 0, 0, lineAngles_.data())
                          .Result,
                      ERR_OK);
        }
        if (frameEntries > 0) {
            EXPECT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
                                static_cast<int32_t>(frameEntries), 0, 0, frameAngles_.data())
                          .Result,
                      ERR_OK);
        }
        return Msg3DCall(ECM_PREPARE_RENDER, kReload).Result;
    }

    uint32_t HandOverStandard(int32_t dataCode)
    {
        const uint8_t gate = dataCode == DATA_CODE_GREY_SIGNED ? kGate : kSigned;
        return HandOver(
            volume_.Header(dataCode), static_cast<size_t>(volume_.lines),
            static_cast<size_t>(volume_.frames),
            ConstantChannels(volume_, kGrey, dataCode == DATA_CODE_GREY ? 0 : gate, kSigned));
    }

    // ECM_GET_IMAGE of `cmd` into a caller buffer of `pixels` bytes and a canary tail.
    std::vector<uint8_t> Fetch(uint32_t cmd, size_t pixels)
    {
        CanaryBuffer buffer(pixels);
        EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, cmd, 0, 0, 0, nullptr, buffer.Data()).Result, ERR_OK)
            << cmd;
        EXPECT_TRUE(buffer.UntouchedFrom(pixels)) << cmd;
        return buffer.Image(pixels);
    }

    Geometry0Volume volume_ = CentredVolume();

private:
    std::vector<uint8_t> header_;
    Channels channels_;
    std::vector<double> lineAngles_;
    std::vector<double> frameAngles_;
};

// Every pixel is one of the allowed values; `shown` at least once when `shownRequired`.
void ExpectOnly(const std::vector<uint8_t>& image, std::initializer_list<int> allowed, int shown,
                bool shownRequired = true)
{
    size_t shownCount = 0;
    for (const uint8_t pixel : image) {
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), int{pixel}), allowed.end())
            << int{pixel};
        shownCount += pixel == shown ? 1 : 0;
    }
    if (shownRequired) {
        EXPECT_GT(shownCount, 0u) << shown;
    }
}

TEST_F(Geometry0Messages, SectionPlanesOfConstantVolumesShowTheConstantOrEmpty)
{
    struct Case {
        int32_t dataCode;
        // The second image: not written (-1), the colour, or the signed value.
        int second;
        int secondEmpty;
    };
    for (const Case& row : {Case{DATA_CODE_GREY, -1, 0}, Case{DATA_CODE_GREY_COLOR, kSigned, 0},
                            Case{DATA_CODE_GREY_SIGNED, kSigned, 128}}) {
        SCOPED_TRACE(row.dataCode);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(HandOverStandard(row.dataCode), ERR_OK);
        const size_t pixels = size_t{kPlaneSide} * kPlaneSide;
        for (int32_t plane = 0; plane < 3; ++plane) {
            ASSERT_EQ(SetViewSize(plane, kPlaneSide, kPlaneSide), ERR_OK);
        }
        const std::array<uint32_t, 3> executes{ECC_EXECUTE_A, ECC_EXECUTE_B, ECC_EXECUTE_C};
        const std::array<uint32_t, 3> greyImages{ECC_IMAGE_A, ECC_IMAGE_B, ECC_IMAGE_C};
        const std::array<uint32_t, 3> secondImages{ECC_COLOR_IMAGE_A, ECC_COLOR_IMAGE_B,
                                                   ECC_COLOR_IMAGE_C};
        for (size_t plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(plane);
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, executes[plane], 1).Result, ERR_OK);
            // Plane B through the view centre passes beside the fan.
            const bool meetsFan = plane != 1;
            ExpectOnly(Fetch(greyImages[plane], pixels), {0, kGrey}, kGrey, meetsFan);
            if (row.second >= 0) {
                ExpectOnly(Fetch(secondImages[plane], pixels), {row.secondEmpty, row.second},
                           row.second, meetsFan);
            }
        }
    }
}

// The 3D view through the entry: in the engine's first render mode (composite
// grey) the grey channel through selector 60 renders and the fetched image shows
// the volume, while selector 61 refuses the mode; after ECM_SET_RENDER_MODE 28
// selector 61 renders both channels and the colour pair shows the colour.
TEST_F(Geometry0Messages, TheThreeDViewRendersThroughTheEntry)
{
    const size_t pixels = size_t{kViewSide} * kViewSide;
    for (const int32_t dataCode : {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        SCOPED_TRACE(dataCode);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(HandOverStandard(dataCode), ERR_OK);
        ASSERT_EQ(SetViewSize(3, kViewSide, kViewSide), ERR_OK);
        for (const int32_t quality : {1, 0}) {
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, quality, 60).Result, ERR_OK);
            const std::vector<uint8_t> image = Fetch(ECC_IMAGE_3D, pixels);
            EXPECT_GT(std::count_if(image.begin(), image.end(), [](uint8_t v) { return v != 0; }),
                      0)
                << quality;
        }
        if (dataCode == DATA_CODE_GREY) {
            continue;
        }
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 61).Result, ERR_BAD_INDEX);
        // Mode 28 through selector 61: the colour pair shows the colour somewhere.
        ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 28).Result, ERR_OK);
        for (const int32_t quality : {1, 0}) {
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, quality, 61).Result, ERR_OK);
            const std::vector<uint8_t> color = Fetch(ECC_IMAGE_3D_3, pixels);
            const int empty = dataCode == DATA_CODE_GREY_COLOR ? 0 : 128;
            EXPECT_GT(
                std::count_if(color.begin(), color.end(),
                              [empty](uint8_t v) { return v != empty && v != 126 && v != 0; }),
                0)
                << quality;
        }
    }
}

// Geometry-0 headers whose counts, stride or angle tables disagree with the
// volume are refused before a renderer is made: the planes then have none.
TEST_F(Geometry0Messages, RefusedHeadersMakeNoRenderer)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        size_t offset;
        double value;
        size_t lineEntries;
        size_t frameEntries;
        uint32_t result;
    };
    const size_t lines = static_cast<size_t>(volume_.lines);
    const size_t frames = static_cast<size_t>(volume_.frames);
    const std::vector<Row> rows{
        {"as built", INFO_DATA_CODE, 50, lines, frames, ERR_OK},
        {"stride one short", INFO_SLICE_BYTES, volume_.FrameStride() - 1.0, lines, frames,
         ERR_BAD_SIZE},
        {"lines 0", INFO_LINE_COUNT, 0, lines, frames, ERR_BAD_SIZE},
        {"lines 1", INFO_LINE_COUNT, 1, lines, frames, ERR_BAD_SIZE},
        {"frames 4096", INFO_FRAME_COUNT, 4096, lines, frames, ERR_BAD_SIZE},
        {"samples NaN", INFO_SAMPLES_PER_LINE, nan, lines, frames, ERR_BAD_SIZE},
        {"voxel bytes one short", INFO_VOXEL_COUNT, static_cast<double>(volume_.VoxelBytes()) - 1.0,
         lines, frames, ERR_BAD_SIZE},
        {"line table one short", INFO_DATA_CODE, 50, lines - 1, frames, ERR_BAD_SIZE},
        {"frame table one short", INFO_DATA_CODE, 50, lines, frames - 1, ERR_BAD_SIZE},
        {"no frame table", INFO_DATA_CODE, 50, lines, 0, ERR_NULL_OBJECT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        std::vector<uint8_t> header = volume_.Header(DATA_CODE_GREY);
        test::PutDouble(header, row.offset, row.value);
        EXPECT_EQ(HandOver(header, row.lineEntries, row.frameEntries,
                           ConstantChannels(volume_, kGrey, 0, 0)),
                  row.result);
        EXPECT_EQ(SetViewSize(0, kPlaneSide, kPlaneSide),
                  row.result == ERR_OK ? ERR_OK : ERR_NULL_OBJECT);
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result,
                  row.result == ERR_OK ? ERR_OK : ERR_NULL_OBJECT);
    }
}

}  // namespace
}  // namespace quadrel::geometry_test
