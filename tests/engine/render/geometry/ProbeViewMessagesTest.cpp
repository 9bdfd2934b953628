// The 3D view of a uniform geometry-1 volume through Msg3DPool: the volume of
// data code 50, 51 or 52 handed over and prepared with ECM_PREPARE_RENDER 0x10 or
// 0x00, rendered by ECM_EXECUTE 0x38 (or 0x00 with the planes) and read back by
// ECM_GET_IMAGE 0x30 and 0x32 with the image mix at 0 and 100. The grey value is
// fully opaque under the window 0..255 and factor 2, so every ray that meets the
// volume shows the value of its first sample, as the class-level rules give it;
// other rays are 0 (or the empty value of their mode).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"

namespace quadrel::geometry_test {
namespace {

using test::CanaryBuffer;
using test::Msg3DCall;
using test::SetViewSize;

constexpr int32_t kSide = 40;
constexpr uint8_t kGrey = 200;
constexpr uint8_t kColor = 200;
constexpr uint8_t kGate = 9;
// The signed value 200: magnitude 72 on the high side.
constexpr uint8_t kSigned = 200;
constexpr int32_t kFactor = 2;

std::array<uint8_t, 256> Curve(double g, double a, double b)
{
    return reference::GammaCurve(g, a, b);
}

// A geometry-1 acquisition wide enough that the middle of the model cube, where
// the engine's view looks without an orientation renderer, lies inside its fan.
ProbeVolume WideVolume()
{
    ProbeVolume volume = StandardProbeVolume(1);
    volume.lines = 21;
    volume.frames = 21;
    volume.samples = 64;
    volume.lineStep = 0.08;
    volume.frameStep = 0.09;
    return volume;
}

class ProbeViewMessages : public test::EngineStateTest {
protected:
    // Creates the engine, hands the uniform volume of the data code over, prepares
    // it with `prepare` and sets the opaque window and the view size.
    void Load(int32_t dataCode, uint32_t prepare)
    {
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        header_ = volume_.Header(dataCode);
        lineAngles_ = volume_.LineTable();
        frameAngles_ = volume_.FrameTable();
        channels_ = ConstantChannels(Geometry0Volume{}, 0, 0, 0);
        const size_t bytes = volume_.VoxelBytes();
        channels_.grey.assign(bytes, kGrey);
        channels_.color.assign(bytes, dataCode == DATA_CODE_GREY_SIGNED ? kGate : kColor);
        channels_.signedColor.assign(bytes, kSigned);
        ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header_.data()).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, channels_.grey.data()).Result,
                  ERR_OK);
        if (dataCode != DATA_CODE_GREY) {
            ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA2, 0, 0, 0, channels_.color.data())
                          .Result,
                      ERR_OK);
        }
        if (dataCode == DATA_CODE_GREY_SIGNED) {
            ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_SLICES, 0, 0, 0,
                                channels_.signedColor.data())
                          .Result,
                      ERR_OK);
        }
        ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST,
                            static_cast<int32_t>(lineAngles_.size()), 0, 0, lineAngles_.data())
                      .Result,
                  ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
                            static_cast<int32_t>(frameAngles_.size()), 0, 0, frameAngles_.data())
                      .Result,
                  ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, prepare).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_GAMMA, 0, kFactor).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_GRAY_WINDOW, 0, 0, 255).Result, ERR_OK);
        ASSERT_EQ(SetViewSize(3, kSide, kSide), ERR_OK);
    }

    // Image 0x30 (or 0x32) with the mix at `mix` percent: the primary image at 0,
    // the companion at 100.
    std::vector<uint8_t> Fetch(uint32_t cmd, int32_t mix)
    {
        EXPECT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, mix).Result, ERR_OK);
        const size_t pixels = size_t{kSide} * kSide;
        CanaryBuffer buffer(pixels);
        EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, cmd, 0, 0, 0, nullptr, buffer.Data()).Result, ERR_OK);
        EXPECT_TRUE(buffer.UntouchedFrom(pixels));
        return buffer.Image(pixels);
    }

    ProbeVolume volume_ = WideVolume();

private:
    std::vector<uint8_t> header_;
    std::vector<double> lineAngles_;
    std::vector<double> frameAngles_;
    Channels channels_;
};

// The centre pixel shows `shown`. On unsmoothed buffers the rendered pixels (in a
// preview those of even row and column, not in the last row or column) are one of
// `allowed` or `shown`; smoothing softens the volume's faces, so there only the
// centre ray counts, within `tolerance` where the mode shows the face sample
// itself. Grey modes leave the last row and column of a full render to 0; the
// colour modes render them.
void ExpectRays(const std::vector<uint8_t>& image, bool preview, const std::vector<int>& allowed,
                int shown, bool smoothed, bool lastRendered = false, int tolerance = 0)
{
    EXPECT_NEAR(image[static_cast<size_t>(kSide / 2 * kSide + kSide / 2)], shown,
                smoothed ? tolerance : 0);
    if (smoothed) {
        return;
    }
    size_t shownCount = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const int pixel = image[static_cast<size_t>(y * kSide + x)];
            const bool last = y == kSide - 1 || x == kSide - 1;
            if (last && !preview && !lastRendered) {
                ASSERT_EQ(pixel, 0) << x << "," << y;
                continue;
            }
            if ((last && preview) || (preview && (x % 2 != 0 || y % 2 != 0))) {
                continue;
            }
            ASSERT_TRUE(pixel == shown || std::find(allowed.begin(), allowed.end(), pixel) != allowed.end())
                << x << "," << y << ": " << pixel;
            shownCount += pixel == shown ? 1 : 0;
        }
    }
    EXPECT_GT(shownCount, 0u);
}

// Grey modes 0, 1 and 2 through selector 60 (the only road of code 50, which
// ignores the selector): the composites show the first sample through the curve
// (form T scaled by the preview's 983), the maximum and minimum their tables.
TEST_F(ProbeViewMessages, GreyModesShowTheFirstSample)
{
    const auto curve = Curve(1.2, 30, 30);
    const auto maximum = Curve(-0.96, 49, 35);
    const auto minimum = Curve(1.8, 0, 0);
    struct Row {
        int16_t mode;
        // Primary and companion, full quality and preview.
        std::array<int, 2> primary;
        std::array<int, 2> companion;
    };
    const int formT = curve[(kGrey * 983) >> 10];
    const std::vector<Row> rows{
        {0, {curve[kGrey], formT}, {curve[kGrey], formT}},
        {1, {curve[kGrey], curve[kGrey]}, {maximum[kGrey], maximum[kGrey]}},
        {2, {curve[kGrey], curve[kGrey]}, {minimum[kGrey], minimum[kGrey]}},
    };
    for (const int32_t dataCode : {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        for (const uint32_t prepare : {ECC_PREPARE_AFTER_LOAD, 0x00u}) {
            SCOPED_TRACE(testing::Message() << "code " << dataCode << " prepare " << prepare);
            Load(dataCode, prepare);
            for (const Row& row : rows) {
                ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, row.mode).Result, ERR_OK);
                for (const int32_t quality : {1, 0}) {
                    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " quality " << quality);
                    const int32_t selector = dataCode == DATA_CODE_GREY ? 62 : 60;
                    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, quality, selector).Result,
                              ERR_OK);
                    const size_t q = quality == 1 ? 0 : 1;
                    const int tolerance = row.mode == 0 ? 3 : 0;
                    ExpectRays(Fetch(ECC_IMAGE_3D, 0), quality == 0, {0}, row.primary[q],
                               prepare == 0, false, tolerance);
                    ExpectRays(Fetch(ECC_IMAGE_3D, 100), quality == 0, {0}, row.companion[q],
                               prepare == 0, false, tolerance);
                }
            }
        }
    }
}

// Mode 21 through selectors 61 and 62: the colour composite of the first sample
// and the colour maximum; code 51 through its curves, code 52 as signed bytes
// (magnitude 72 on the high side, the composite scaled by the preview's 983).
// Mode 23 and an unknown selector are refused.
TEST_F(ProbeViewMessages, ColourModesShowTheFirstSample)
{
    const auto curve = Curve(1.2, 30, 30);
    const auto maximum = Curve(-0.96, 49, 35);
    const int magnitude = kSigned - 128;
    for (const int32_t dataCode : {DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        const bool sign = dataCode == DATA_CODE_GREY_SIGNED;
        for (const uint32_t prepare : {ECC_PREPARE_AFTER_LOAD, 0x00u}) {
            SCOPED_TRACE(testing::Message() << "code " << dataCode << " prepare " << prepare);
            Load(dataCode, prepare);
            ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 23).Result, ERR_OK);
            EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 61).Result, ERR_BAD_INDEX);
            ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, RENDER_MODE_COLOR_MAXIMUM).Result, ERR_OK);
            EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 63).Result,
                      ERR_BAD_COLOR_SELECTOR);
            for (const int32_t selector : {61, 62}) {
                for (const int32_t quality : {1, 0}) {
                    SCOPED_TRACE(testing::Message() << "selector " << selector << " quality " << quality);
                    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, quality, selector).Result,
                              ERR_OK);
                    const int cap = quality == 1 ? 1024 : 983;
                    const int composite =
                        sign ? 128 + ((magnitude * cap) >> 10) : curve[(kColor * cap) >> 10];
                    const int largest = sign ? 128 + magnitude : maximum[kColor];
                    // Rays without colour: 0 (code 51); 126, or 128 outside the box (52).
                    const std::vector<int> empty = sign ? std::vector<int>{126, 128} : std::vector<int>{0};
                    ExpectRays(Fetch(ECC_IMAGE_3D, 0), quality == 0, empty, composite, prepare == 0, true);
                    ExpectRays(Fetch(ECC_IMAGE_3D, 100), quality == 0, empty, largest, prepare == 0, true);
                }
            }
        }
    }
}

// ECM_EXECUTE 0x00 renders the planes and then the 3D view.
TEST_F(ProbeViewMessages, ExecuteAllRendersTheViewToo)
{
    const auto curve = Curve(1.2, 30, 30);
    Load(DATA_CODE_GREY, ECC_PREPARE_AFTER_LOAD);
    for (int32_t plane = 0; plane < 3; ++plane) {
        ASSERT_EQ(SetViewSize(plane, 24, 24), ERR_OK);
    }
    ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, RENDER_MODE_MAXIMUM).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ALL, 1, 60).Result, ERR_OK);
    ExpectRays(Fetch(ECC_IMAGE_3D, 0), false, {0}, curve[kGrey], false);
}

}  // namespace
}  // namespace quadrel::geometry_test
