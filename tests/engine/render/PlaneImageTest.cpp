// Handing out images: ids, copies, the 3D blend with mix and 1 - mix, and both
// resamplers against their scalar references.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/ImageResampling.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/reference/ResampleReference.h"

namespace quadrel {
namespace {

using render_test::ExposedCartesianRenderer;
using render_test::SeededSource;
using Image = std::vector<uint8_t>;

// Each call advances the shared source by one draw per pixel, so the seed and the order of calls
// together fix the bytes, and two images drawn in a row from one source are independent data.
Image RandomImage(SeededSource& source, size_t pixels)
{
    Image image(pixels);
    for (auto& pixel : image) {
        pixel = source.Byte();
    }
    return image;
}

TEST(PlaneImageTest, IdsAndMissingImages)
{
    FrameBlendState frames;
    CartesianRenderer50 renderer(frames);
    // The 0xEE fill is a marker: if a refused call wrote even one byte, the comparison after the
    // loop would show it.
    Image out(16, 0xEE);
    struct Case {
        int16_t id;
        uint32_t expected;
    };
    // Nothing is sized yet: every real id answers 1108; 74 and ids outside 70-81 are no ids.
    const Case unsized[] = {{69, ERR_BAD_INDEX},   {74, ERR_BAD_INDEX},   {82, ERR_BAD_INDEX},
                            {-73, ERR_BAD_INDEX},  {70, ERR_NULL_OBJECT}, {73, ERR_NULL_OBJECT},
                            {75, ERR_NULL_OBJECT}, {78, ERR_NULL_OBJECT}, {79, ERR_NULL_OBJECT},
                            {80, ERR_NULL_OBJECT}, {81, ERR_NULL_OBJECT}};
    for (const Case& c : unsized) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(renderer.GetPlaneImage(c.id, 0, out.data()), c.expected);
    }
    EXPECT_EQ(out, Image(16, 0xEE));
    // Image and display are both 4 x 4, so the successful copy below needs exactly the 16 bytes
    // that the buffer holds.
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_B, 4, 4, 4, 4), ERR_OK);
    // The null destination is tried after sizing, so the error can only come from the pointer and
    // not from an image that does not exist yet.
    EXPECT_EQ(renderer.GetPlaneImage(PLANE_B, 0, nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.GetPlaneImage(PLANE_B, 0, out.data()), ERR_OK);
    // The cut pair exists once any plane is sized; A has no size yet, so nothing is copied.
    EXPECT_EQ(renderer.GetPlaneImage(IMAGE_CUT, 0, out.data()), ERR_OK);
    // The grey class has no colour pair.
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_3D, 4, 4, 4, 4), ERR_OK);
    EXPECT_EQ(renderer.GetPlaneImage(IMAGE_3D_COLOR, 0, out.data()), ERR_NULL_OBJECT);
}

TEST(PlaneImageTest, ThreeDimensionalBlendFollowsTheMode)
{
    FrameBlendState frames;
    ExposedCartesianRenderer renderer(frames);
    // Sizing comes before the pixels are written, because an unsized view has no images to hold
    // them. Equal image and display sizes keep resampling out of this test, leaving the per-pixel
    // blend alone.
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_3D, 5, 3, 5, 3), ERR_OK);
    SeededSource source(5);
    const Image primary = RandomImage(source, 15);
    const Image companion = RandomImage(source, 15);
    std::copy(primary.begin(), primary.end(), renderer.Primary());
    std::copy(companion.begin(), companion.end(), renderer.Companion());
    // The mix is set once, ahead of the loop. Changing the mode must not disturb it, or the fixed
    // 768 and 256 weights expected for id 79 would fail in a later round.
    ASSERT_EQ(renderer.SetImageMix(0.25), ERR_OK);
    for (int16_t mode = 0; mode <= 17; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
        const bool inverse = mode == 9 || (mode >= 12 && mode <= 16);
        // W = trunc(0.25 x 1024) = 256, or trunc(0.75 x 1024) = 768 for 9 and 12-16.
        const int32_t w = inverse ? 768 : 256;
        Image out(15, 0);
        ASSERT_EQ(renderer.GetPlaneImage(PLANE_3D, 0, out.data()), ERR_OK);
        Image alternative(15, 0);
        ASSERT_EQ(renderer.GetPlaneImage(IMAGE_3D_ALT, 0, alternative.data()), ERR_OK);
        for (size_t i = 0; i < 15; ++i) {
            // With primary 200 and companion 100, a weight of 256 gives (153600 + 25600) >> 10 =
            // 175, and the inverse weight of 768 gives (51200 + 76800) >> 10 = 125. The shift
            // drops the fraction instead of rounding.
            EXPECT_EQ(out[i], (primary[i] * (1024 - w) + companion[i] * w) >> 10);
            // Id 79 always takes the mix itself.
            EXPECT_EQ(alternative[i], (primary[i] * 768 + companion[i] * 256) >> 10);
        }
    }
}

TEST(PlaneImageTest, ColourPairForTwoChannelData)
{
    FrameBlendState frames;
    CartesianRenderer50 renderer(frames);
    auto header = render_test::MakeCartesianHeader(4, 2.0);
    // This replaces the grey code that the header builder wrote. It has to happen before
    // InitGeometry reads the header, as the data code decides whether the view gets a colour pair.
    render_test::WriteDouble(header, INFO_DATA_CODE, DATA_CODE_GREY_COLOR);
    ASSERT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 2, 2, 2), ERR_OK);
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_3D, 3, 3, 3, 3), ERR_OK);
    Image out(9, 0xEE);
    EXPECT_EQ(renderer.GetPlaneImage(IMAGE_3D_COLOR, 0, out.data()), ERR_OK);
    // Nothing has been rendered, so both images of the pair are still zero and so is their blend.
    // Any 0xEE left over would mean the call succeeded without writing the pixel.
    EXPECT_EQ(out, Image(9, 0));
}

TEST(PlaneImageTest, PlaneImagesCopyOrResample)
{
    FrameBlendState frames;
    CartesianRenderer50 renderer(frames);
    // Same size: a plain copy of image size bytes (zero-filled images).
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_A, 7, 5, 7, 5), ERR_OK);
    Image out(35, 0xEE);
    EXPECT_EQ(renderer.GetPlaneImage(PLANE_A, 0, out.data()), ERR_OK);
    EXPECT_EQ(out, Image(35, 0));
    // Different display: resampled to the display size; the 3D view blends while it
    // resamples.
    FrameBlendState frames3d;
    ExposedCartesianRenderer view(frames3d);
    // The display size comes first and the image size second: 6 x 4 = 24 stored pixels become 11 x
    // 9 = 99 displayed ones. The resampling functions take the two sizes in the opposite order,
    // source first.
    ASSERT_EQ(view.SetPlaneImageSize(PLANE_3D, 11, 9, 6, 4), ERR_OK);
    SeededSource source(9);
    const Image primary = RandomImage(source, 24);
    const Image companion = RandomImage(source, 24);
    std::copy(primary.begin(), primary.end(), view.Primary());
    std::copy(companion.begin(), companion.end(), view.Companion());
    // No render mode is set on this renderer, and the reference receives 0.6 and not 0.4, so a new
    // renderer must blend with the mix itself.
    ASSERT_EQ(view.SetImageMix(0.6), ERR_OK);
    Image blended(99, 0xEE);
    ASSERT_EQ(view.GetPlaneImage(PLANE_3D, 0, blended.data()), ERR_OK);
    Image expected(99, 0);
    reference::BlendResampled(primary.data(), companion.data(), expected.data(), 6, 4, 11, 9, 0.6);
    EXPECT_EQ(blended, expected);
}

TEST(PlaneImageTest, ResamplersMatchTheirReferences)
{
    // One source runs through all the size combinations, so adding, removing or reordering a side
    // changes the pixels and weights of every case after it.
    SeededSource source(31);
    // The lists combine to 9 x 3 x 9 x 4 = 972 cases, covering enlarging, shrinking, equal sides
    // and single-pixel sides, on each axis independently.
    const int32_t sides[] = {1, 2, 3, 5, 8, 13, 20, 31, 40};
    for (const int32_t sw : sides) {
        for (const int32_t sh : {1, 4, 17}) {
            for (const int32_t dw : sides) {
                for (const int32_t dh : {1, 3, 16, 39}) {
                    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh) + " -> " +
                                 std::to_string(dw) + "x" + std::to_string(dh));
                    const auto sourcePixels = static_cast<size_t>(sw * sh);
                    const Image a = RandomImage(source, sourcePixels);
                    const Image b = RandomImage(source, sourcePixels);
                    const auto pixels = static_cast<size_t>(dw * dh);
                    // The two buffers start with different markers, so a pixel that both
                    // resamplers failed to write would still compare as unequal.
                    Image out(pixels, 0xEE);
                    Image expected(pixels, 0xDD);
                    ASSERT_EQ(ResampleBilinear(a.data(), out.data(), sw, sh, dw, dh), ERR_OK);
                    reference::ResampleBilinear(a.data(), expected.data(), sw, sh, dw, dh);
                    ASSERT_EQ(out, expected);
                    // The weight lies in [0, 1), so it stays within what the blend accepts; a
                    // weight above 1 is refused, as the last test shows.
                    const double weight = source.Real(0.0, 1.0);
                    ASSERT_EQ(BlendResampledImages(a.data(), b.data(), out.data(), sw, sh, dw, dh,
                                                   weight),
                              ERR_OK);
                    reference::BlendResampled(a.data(), b.data(), expected.data(), sw, sh, dw, dh,
                                              weight);
                    ASSERT_EQ(out, expected);
                }
            }
        }
    }
}

TEST(PlaneImageTest, DoublingLeavesTwoEmptyColumnsAndRows)
{
    // A constant source keeps every interpolated pixel at 200, so any other value in the output
    // can only come from the margin.
    Image source(288 * 288, 200);
    Image out(576 * 576, 0xEE);
    ASSERT_EQ(ResampleBilinear(source.data(), out.data(), 288, 288, 576, 576), ERR_OK);
    // Ratio 2.0 gives margins of round(2.0) = 2.
    for (size_t y = 0; y < 576; ++y) {
        for (size_t x = 0; x < 576; ++x) {
            // The margin sits at the right and bottom ends only: 576 - 2 = 574 is the first empty
            // column and the first empty row.
            const bool margin = x >= 574 || y >= 574;
            ASSERT_EQ(out[y * 576 + x], margin ? 0 : 200) << y << " " << x;
        }
    }
    // A destination no taller than its margin is all zero: 2 rows from 1 row (ratio 2).
    Image small(8, 0xEE);
    // Only the first 4 bytes of the large source are used here, as a 4 x 1 image. The width ratio
    // is 1, so it is the height, 2 rows with a margin of 2, that empties the result.
    ASSERT_EQ(ResampleBilinear(source.data(), small.data(), 4, 1, 4, 2), ERR_OK);
    EXPECT_EQ(small, Image(8, 0));
}

TEST(PlaneImageTest, ResamplerRefusals)
{
    const Image source(16, 1);
    Image out(16, 0xEE);
    struct Case {
        const char* name;
        const uint8_t* source;
        uint8_t* destination;
        int32_t sw, sh, dw, dh;
        double weight;
        uint32_t expected;
    };
    const Case cases[] = {
        {"null destination", source.data(), nullptr, 4, 4, 4, 4, 0.5, ERR_NULL_OBJECT},
        {"null source", nullptr, out.data(), 4, 4, 4, 4, 0.5, ERR_NULL_OBJECT},
        {"empty source", source.data(), out.data(), 0, 4, 4, 4, 0.5, ERR_BAD_SIZE},
        {"huge side", source.data(), out.data(), 4, 4, 9000, 4, 0.5, ERR_OUT_OF_RANGE},
        {"empty destination", source.data(), out.data(), 4, 4, 0, 4, 0.5, ERR_OK},
    };
    // Both functions must give the same answer for each row. The weight reaches only the blend,
    // and the single source pointer serves as both of its inputs, so the null source row makes
    // both null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResampleBilinear(c.source, c.destination, c.sw, c.sh, c.dw, c.dh), c.expected);
        EXPECT_EQ(BlendResampledImages(c.source, c.source, c.destination, c.sw, c.sh, c.dw, c.dh,
                                       c.weight),
                  c.expected);
    }
    // All sizes and pointers are valid here, which leaves the weight of 1.5 as the only reason to
    // refuse.
    EXPECT_EQ(BlendResampledImages(source.data(), source.data(), out.data(), 4, 4, 4, 4, 1.5),
              ERR_OUT_OF_RANGE);
    // None of the calls above may write, including the empty destination that returns ERR_OK. The
    // 9000 x 4 request would need 36000 bytes, so it has to be refused before the first write into
    // these 16.
    EXPECT_EQ(out, Image(16, 0xEE));
}

}  // namespace
}  // namespace quadrel
