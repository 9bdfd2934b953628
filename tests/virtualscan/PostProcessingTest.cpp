// Post-processing: each step against the scalar reference on random small
// images and against hand-worked values, the settings message, and the
// pipeline and speckle call inside ICM_GET_IMAGE.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "tests/virtualscan/PostProcessReference.h"
#include "tests/virtualscan/SweepcastFixture.h"
#include "virtualscan/DenollCall.h"
#include "virtualscan/ImagePostProcessor.h"

namespace sweepcast::test {
namespace {

using reference::Image;

// The tests pass generators with fixed seeds, so a failing image comes back on the next run.
// Drawing one more value anywhere changes the images that follow from the same generator.
Image RandomImage(std::mt19937& random, int width, int height)
{
    Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height))};
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& p : image.Pixels) {
        p = static_cast<uint8_t>(byte(random));
    }
    return image;
}

// The pipeline works in place, so it gets a copy and the input stays available for the reference.
// A new processor is used for each call, so no state carries over from one image to the next.
Image Processed(const Image& in, const PostProcessSettings& settings)
{
    Image out = in;
    ImagePostProcessor().RunPipeline(settings, out.Pixels, in.Width, in.Height);
    return out;
}

// Widths around and past eight and sixteen pixels reach the kernels' wide
// paths and their tails.
const std::pair<int, int> kSizes[] = {{1, 1}, {1, 7}, {7, 1},  {2, 2},   {3, 3},   {4, 5},
                                      {5, 4}, {9, 6}, {10, 3}, {16, 16}, {31, 17}, {67, 5}};

// The levels sit at and just past the 16-bit limits and at the 32-bit ones, where a kernel that
// narrows the level or its products would differ from the 64-bit reference. Level 0 has to return
// the image as it was.
TEST(PostProcessorKernels, SharpenMatchesTheReference)
{
    std::mt19937 random(11);
    const int32_t levels[] = {0,
                              1,
                              256,
                              1024,
                              5000,
                              -256,
                              32767,
                              -32768,
                              32768,
                              -32769,
                              std::numeric_limits<int32_t>::max(),
                              std::numeric_limits<int32_t>::min()};
    for (const auto& [w, h] : kSizes) {
        for (const int32_t level : levels) {
            const Image in = RandomImage(random, w, h);
            PostProcessSettings settings;
            // Set directly and not through Apply, so AnyStepOn is not updated. The pipeline has to
            // go by the flag of the step itself.
            settings.SharpenOn = true;
            settings.SharpenLevel = level;
            EXPECT_EQ(Processed(in, settings).Pixels, reference::Sharpen(in, level).Pixels)
                << w << "x" << h << " level " << level;
        }
    }
}

// In a 3 x 3 image only the centre has eight neighbours, so S is the sum of the border: 400 for
// the first image and 2000 for the dark one.
TEST(PostProcessorKernels, SharpenHandWorked)
{
    // c + (L / 1024)(8c - S): 100 + 0.25 x 400 = 200; 100 + 1 x 400 clamps to 255;
    // 100 - 0.25 x (800 - 1600) ... clamps to 0 for bright neighbours.
    Image in{3, 3, {50, 50, 50, 50, 100, 50, 50, 50, 50}};
    PostProcessSettings settings;
    settings.SharpenOn = true;
    settings.SharpenLevel = 256;
    EXPECT_EQ(Processed(in, settings).At(1, 1), 200);
    settings.SharpenLevel = 1024;
    EXPECT_EQ(Processed(in, settings).At(1, 1), 255);
    Image dark{3, 3, {250, 250, 250, 250, 100, 250, 250, 250, 250}};
    settings.SharpenLevel = 256;
    EXPECT_EQ(Processed(dark, settings).At(1, 1), 0);  // 100 + 0.25 x (800 - 2000) = -200
    // Borders are kept.
    EXPECT_EQ(Processed(in, settings).At(0, 0), 50);
    // One row or one column: nothing changes.
    Image row{5, 1, {0, 200, 0, 200, 0}};
    EXPECT_EQ(Processed(row, settings).Pixels, row.Pixels);
}

TEST(PostProcessorKernels, ThresholdEdges)
{
    Image in{6, 1, {9, 10, 11, 199, 200, 201}};
    // The row holds the values just below, at and just above each bound: 10 is cleared and 11
    // kept, 200 is kept and 201 cleared.
    PostProcessSettings settings;
    settings.ThresholdOn = true;
    settings.ThresholdLow = 10;
    settings.ThresholdHigh = 200;
    // At most low, or above high: 0.
    EXPECT_EQ(Processed(in, settings).Pixels, (std::vector<uint8_t>{0, 0, 11, 199, 200, 0}));
    // Bounds outside 0..255, crossed or equal bounds, and the extremes.
    const std::pair<int32_t, int32_t> bounds[] = {
        {-5, 300},
        {254, 300},
        {255, 300},
        {100, 100},
        {100, 99},
        {-1, -1},
        {-1, 0},
        {0, 255},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
    std::mt19937 random(12);
    // 527 pixels do not divide by 16, so the leftover pixels after the wide steps are compared as
    // well.
    const Image noise = RandomImage(random, 31, 17);
    // {-5, 300} and the int32 extremes keep all pixels, {254, 300} keeps only 255, and {255, 300}
    // clears everything. Bounds cut down to a byte, where 300 would become 44, would give other
    // results.
    for (const auto& [low, high] : bounds) {
        settings.ThresholdLow = low;
        settings.ThresholdHigh = high;
        EXPECT_EQ(Processed(noise, settings).Pixels, reference::Threshold(noise, low, high).Pixels)
            << low << ".." << high;
    }
}

TEST(PostProcessorKernels, CurveTablesMatchTheReferenceForEveryEntry)
{
    // The large values drive the exponent to its ends. At the int32 maximum the powers vanish, so
    // entries 1 to 127 are 1 and entries 128 to 254 are 251.
    for (const int32_t value :
         {0, 1, 5, 25, -1, -10, -25, 100, -100, 100000, -100000,
          std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        const auto table = ImagePostProcessor::CurveTable(value);
        const std::vector<int> expected = reference::CurveTable(value);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(table[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                << "value " << value << " entry " << i;
        }
    }
    // Hand-worked for value 0: 1 at entry 1, 125 at 127, 126 at 128, 250 at 254.
    const auto identityish = ImagePostProcessor::CurveTable(0);
    // Value 0 gives exponent 1 but not an identity table: the dark half is scaled by 124.508 /
    // 126.5, and the bright half is measured down from 251. Entries 0 and 255 are fixed outside
    // the formulas.
    EXPECT_EQ(identityish[0], 0);
    EXPECT_EQ(identityish[1], 1);
    EXPECT_EQ(identityish[127], 125);
    EXPECT_EQ(identityish[128], 126);
    EXPECT_EQ(identityish[254], 250);
    EXPECT_EQ(identityish[255], 255);
}

TEST(PostProcessorKernels, AutoContrastOnATwoLevelImage)
{
    // Half 50, half 150: low 50, high 150; 50 -> 0, 150 -> 255.
    Image in{4, 4, {}};
    for (int i = 0; i < 16; ++i) {
        in.Pixels.push_back(i % 2 == 0 ? 50 : 150);
    }
    // With 16 pixels one is enough for either limit, so the two levels themselves become the
    // limits and are stretched to 0 and 255.
    PostProcessSettings settings;
    settings.AutoContrastOn = true;
    const Image out = Processed(in, settings);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out.Pixels[static_cast<size_t>(i)], i % 2 == 0 ? 0 : 255);
    }
    // Entry 100 of that table: trunc(50 x 255 / 100 + 0.5) = 128.
    in.Pixels[0] = 100;
    EXPECT_EQ(Processed(in, settings).Pixels[0], 128);
}

// No pixel lies between 1 and 254, so neither search finds a limit and the start values remain.
// Entry 0 is below low and stays 0, which keeps the image black.
TEST(PostProcessorKernels, AutoContrastOnAnAllBlackImageUsesLow1High254)
{
    Image black{8, 8, std::vector<uint8_t>(64, 0)};
    PostProcessSettings settings;
    settings.AutoContrastOn = true;
    EXPECT_EQ(Processed(black, settings).Pixels, black.Pixels);
    // The table is read directly because a black image uses only entry 0 of it.
    const auto table = ImagePostProcessor::AutoContrastTable(black.Pixels);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[2], 1);  // trunc(1 x 255 / 253 + 0.5)
    EXPECT_EQ(table[254], 255);
    EXPECT_EQ(table[255], 255);
}

TEST(PostProcessorKernels, AutoContrastMatchesTheReference)
{
    std::mt19937 random(13);
    for (const auto& [w, h] : kSizes) {
        Image in = RandomImage(random, w, h);
        // Narrow the range so the percent limits fall inside it.
        for (auto& p : in.Pixels) {
            // p / 4 is 0 to 63, so the pixels lie between 60 and 123. In the 1 x 1 image both
            // limits meet at its only pixel, which covers the case without a range to divide by.
            p = static_cast<uint8_t>(60 + p / 4);
        }
        PostProcessSettings settings;
        settings.AutoContrastOn = true;
        EXPECT_EQ(Processed(in, settings).Pixels, reference::AutoContrast(in).Pixels)
            << w << "x" << h;
    }
}

TEST(PostProcessorKernels, FlipsAtOddAndEvenSizes)
{
    // At an odd size the middle column or row has to stay in place; at an even size each one
    // moves. The random images add single rows and columns and widths that leave a tail.
    Image odd{3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    PostProcessSettings lr;
    lr.FlipLROn = true;
    EXPECT_EQ(Processed(odd, lr).Pixels, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
    PostProcessSettings tb;
    tb.FlipTBOn = true;
    EXPECT_EQ(Processed(odd, tb).Pixels, (std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
    Image even{2, 2, {1, 2, 3, 4}};
    EXPECT_EQ(Processed(even, tb).Pixels, (std::vector<uint8_t>{3, 4, 1, 2}));
    EXPECT_EQ(Processed(even, lr).Pixels, (std::vector<uint8_t>{2, 1, 4, 3}));
    std::mt19937 random(14);
    for (const auto& [w, h] : kSizes) {
        const Image in = RandomImage(random, w, h);
        EXPECT_EQ(Processed(in, lr).Pixels, reference::FlipLeftRight(in).Pixels);
        EXPECT_EQ(Processed(in, tb).Pixels, reference::FlipTopBottom(in).Pixels);
    }
}

TEST(PostProcessorKernels, GradientSelectors)
{
    // g = 100 x 0.01 / 4 = 0.25: rows or columns scaled by 0, 0.25, 0.5, 0.75 (or 1 for 4 steps).
    const Image flat{4, 4, std::vector<uint8_t>(16, 200)};
    // Indexed by selector - 1. The fifth entry is the unchanged image, for a selector that has no
    // gradient.
    const std::vector<uint8_t> expected[] = {
        {0, 0, 0, 0, 50, 50, 50, 50, 100, 100, 100, 100, 150, 150, 150, 150},
        {200, 200, 200, 200, 150, 150, 150, 150, 100, 100, 100, 100, 50, 50, 50, 50},
        {200, 150, 100, 50, 200, 150, 100, 50, 200, 150, 100, 50, 200, 150, 100, 50},
        {0, 50, 100, 150, 0, 50, 100, 150, 0, 50, 100, 150, 0, 50, 100, 150},
        std::vector<uint8_t>(16, 200),
    };
    for (int32_t selector = 1; selector <= 5; ++selector) {
        PostProcessSettings settings;
        // Goes through Apply, because a selector without a gradient, such as 5, must still count
        // as a step that is on.
        settings.Apply(MI_POST_GRADIENT_MASK, selector, 100, 0);
        EXPECT_TRUE(settings.AnyStepOn);
        EXPECT_EQ(Processed(flat, settings).Pixels, expected[selector - 1])
            << "selector " << selector;
    }
    std::mt19937 random(15);
    for (const auto& [w, h] : kSizes) {
        const Image in = RandomImage(random, w, h);
        // -40 gives factors of zero or less, so the image turns black; 1000000 pushes nonzero
        // products over 255. 37 has no exact float form, so production must multiply and divide in
        // the same order as the reference.
        for (const int32_t value :
             {1, 37, 250, -40, 1000000, std::numeric_limits<int32_t>::max()}) {
            for (int32_t selector = 1; selector <= 4; ++selector) {
                PostProcessSettings settings;
                settings.Apply(MI_POST_GRADIENT_MASK, selector, value, 0);
                EXPECT_EQ(Processed(in, settings).Pixels,
                          reference::GradientMask(in, selector, value).Pixels);
            }
        }
    }
}

// Random combinations check the order of the steps, which the tests of single steps cannot. The
// rounds go through all sizes in turn, about 16 times each.
TEST(PostProcessorKernels, WholePipelineMatchesTheReference)
{
    std::mt19937 random(16);
    std::bernoulli_distribution coin(0.5);
    for (int round = 0; round < 200; ++round) {
        const auto& [w, h] = kSizes[static_cast<size_t>(round) % std::size(kSizes)];
        const Image in = RandomImage(random, w, h);
        reference::Steps steps;
        steps.Sharpen = coin(random);
        steps.SharpenLevel = static_cast<int32_t>(random() % 3000);
        steps.Threshold = coin(random);
        steps.ThresholdLow = static_cast<int32_t>(random() % 60);
        // 180 to 259, so some upper bounds lie above the byte range. The lower bound is 0 to 59
        // and never crosses it.
        steps.ThresholdHigh = 180 + static_cast<int32_t>(random() % 80);
        steps.Curve = coin(random);
        steps.CurveValue = static_cast<int32_t>(random() % 60) - 30;
        steps.AutoContrast = coin(random);
        steps.FlipLR = coin(random);
        steps.FlipTB = coin(random);
        // A drawn 0 also means no gradient, so this step is on in two of five rounds on average.
        steps.GradientSelector = coin(random) ? static_cast<int32_t>(random() % 5) : 0;
        steps.GradientValue = static_cast<int32_t>(random() % 400);
        PostProcessSettings settings;
        // A step that is off still gets its values, so a value alone must not switch it on. The
        // reference steps and these settings have to be filled from the same fields.
        settings.Apply(MI_POST_SHARPEN, steps.Sharpen ? 1 : 0, steps.SharpenLevel, 0);
        settings.Apply(MI_POST_THRESHOLD, steps.Threshold ? 1 : 0, steps.ThresholdLow,
                       steps.ThresholdHigh);
        settings.Apply(MI_POST_CURVE, steps.Curve ? 1 : 0, steps.CurveValue, 0);
        settings.Apply(MI_POST_AUTOCONTRAST, steps.AutoContrast ? 1 : 0, 0, 0);
        settings.Apply(MI_POST_FLIPIMAGE_LR, steps.FlipLR ? 1 : 0, 0, 0);
        settings.Apply(MI_POST_FLIPIMAGE_TB, steps.FlipTB ? 1 : 0, 0, 0);
        // The gradient has no on switch: the first argument is the selector, and 0 turns it off.
        settings.Apply(MI_POST_GRADIENT_MASK, steps.GradientSelector, steps.GradientValue, 0);
        EXPECT_EQ(Processed(in, settings).Pixels, reference::Pipeline(in, steps).Pixels)
            << "round " << round;
    }
}

// One settings object runs through the whole test, so each check depends on the calls before it.
TEST(PostProcessSettingsTest, KindsAndTheirFlags)
{
    PostProcessSettings settings;
    // The level is stored even though the step does not turn on.
    settings.Apply(MI_POST_SHARPEN, 2, 700, 0);
    EXPECT_FALSE(settings.SharpenOn) << "only 1 is on";
    EXPECT_EQ(settings.SharpenLevel, 700);
    EXPECT_FALSE(settings.AnyStepOn);
    settings.Apply(MI_POST_INVERT, 1, 0, 0);
    EXPECT_TRUE(settings.AnyStepOn);
    // These two are set just before the reset, to show which values MI_POST_NONE clears and which
    // it leaves.
    settings.Apply(MI_POST_SPECKREST, 1, 4, 0);
    settings.Apply(MI_POST_GRADIENT_MASK, 3, 90, 0);
    settings.Apply(MI_POST_NONE, 0, 0, 0);
    EXPECT_FALSE(settings.AnyStepOn);
    EXPECT_FALSE(settings.InvertOn);
    // The level returns to 256, the same default as in the reference steps, while the gradient
    // loses its selector but keeps its value.
    EXPECT_EQ(settings.SharpenLevel, 256);
    EXPECT_EQ(settings.GradientSelector, 0);
    EXPECT_EQ(settings.GradientValue, 90) << "kept by MI_POST_NONE";
    EXPECT_TRUE(settings.SpeckleOn) << "kept by MI_POST_NONE";
    EXPECT_EQ(settings.SpeckleSlice, 4);
    settings.Apply(MI_POST_SPECKREST, 0, 4, 0);
    EXPECT_FALSE(settings.AnyStepOn) << "speckle is not a step";
    // An unknown kind is ignored even with its first argument at 1.
    settings.Apply(42, 1, 1, 1);
    EXPECT_FALSE(settings.AnyStepOn);
}

// ICM_GET_IMAGE with the recording engine writing a known image.
class GetImagePostProcessingTest : public SweepcastTest {
protected:
    // Width and height differ so that swapping them would show. The image is 30 bytes, far smaller
    // than the buffer it is fetched into.
    static constexpr int kWidth = 6;
    static constexpr int kHeight = 5;

    void SetUp() override
    {
        // The base set-up has to run first, since the view and the recording engine are used right
        // after it.
        SweepcastTest::SetUp();
        PrepareView(kWidth, kHeight);
        std::mt19937 random(17);
        engineImage_ = RandomImage(random, kWidth, kHeight);
        Engine().SetImage(engineImage_.Pixels);
    }

    // Fetches one image into a full-size buffer and returns only its 30 pixels. The check of the
    // result is an EXPECT because gtest's ASSERT macros need a function that returns void.
    std::vector<uint8_t> Fetch(int32_t cmd)
    {
        std::vector<uint8_t> buffer(576 * 576, 0xEE);
        EXPECT_EQ(Result({.Msg = ICM_GET_IMAGE, .Cmd = cmd, .ReplyPtr = buffer.data()}), 1);
        // Nothing past width x height is touched.
        for (size_t i = kWidth * kHeight; i < buffer.size(); ++i) {
            // The rest of the buffer must still hold the 0xEE fill. One report is enough, so the
            // loop stops at the first changed byte instead of listing up to 331746 of them.
            if (buffer[i] != 0xEE) {
                ADD_FAILURE() << "byte " << i << " written";
                break;
            }
        }
        buffer.resize(kWidth * kHeight);
        return buffer;
    }

    // Sends the settings the way a caller does: Cmd is the kind, Param0 the switch or selector,
    // and Param1 and Param2 the values. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void SetPost(int32_t kind, int32_t on, int32_t value1 = 0, int32_t value2 = 0)
    {
        ASSERT_EQ(Result({.Msg = ICM_SET_POST_PROCESSING,
                          .Cmd = kind,
                          .Param0 = on,
                          .Param1 = value1,
                          .Param2 = value2}),
                  1);
    }

    // Kept as a reference image and not as plain bytes, so the tests can run the reference steps
    // on it.
    Image engineImage_;
};

TEST_F(GetImagePostProcessingTest, NoStepsLeavesTheEnginesImage)
{
    EXPECT_EQ(Fetch(ICC_IMAGE_A), engineImage_.Pixels);
    EXPECT_TRUE(Filter().Calls().empty());
}

TEST_F(GetImagePostProcessingTest, GreyImagesRunTheWholePipeline)
{
    SetPost(MI_POST_SHARPEN, 1, 512);
    SetPost(MI_POST_AUTOCONTRAST, 1);
    SetPost(MI_POST_FLIPIMAGE_TB, 1);
    reference::Steps steps;
    steps.Sharpen = true;
    steps.SharpenLevel = 512;
    steps.AutoContrast = true;
    steps.FlipTB = true;
    const std::vector<uint8_t> expected = reference::Pipeline(engineImage_, steps).Pixels;
    // The second fetch must give the same pixels, so the first may not leave changes in the
    // settings or in the engine's image.
    EXPECT_EQ(Fetch(ICC_IMAGE_A), expected);
    EXPECT_EQ(Fetch(ICC_IMAGE_C), expected);
}

// Sharpen, threshold and the speckle filter are all on, the last for the current slice 0, and none
// may touch a colour image. The flip is the one step here that has to apply. The image is handled
// as width x height bytes, like a grey one.
TEST_F(GetImagePostProcessingTest, ColourImagesAreOnlyFlipped)
{
    SetPost(MI_POST_SHARPEN, 1, 512);
    SetPost(MI_POST_THRESHOLD, 1, 100, 150);
    SetPost(MI_POST_SPECKREST, 1, 0);
    EXPECT_EQ(Fetch(ICC_COLOR_IMAGE_B), engineImage_.Pixels);
    SetPost(MI_POST_FLIPIMAGE_LR, 1);
    EXPECT_EQ(Fetch(ICC_COLOR_IMAGE_B), reference::FlipLeftRight(engineImage_).Pixels);
    EXPECT_TRUE(Filter().Calls().empty());
}

TEST_F(GetImagePostProcessingTest, SpeckleRunsOnlyForItsSliceWithTheFixedArguments)
{
    // The filter is tied to slice 3 while the view is still on slice 0, so the first fetch must
    // not call it.
    SetPost(MI_POST_SPECKREST, 1, 3);
    EXPECT_EQ(Fetch(ICC_IMAGE_A), engineImage_.Pixels) << "current slice 0";
    EXPECT_TRUE(Filter().Calls().empty());
    // Moving to the slice is enough; the filter does not have to be set again.
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 3}), 1);
    const std::vector<uint8_t> filtered = Fetch(ICC_IMAGE_B);
    ASSERT_EQ(Filter().Calls().size(), 1u);
    const FilterCall& call = Filter().Calls()[0];
    // The filter gets two separate buffers that hold the same pixels when it is called, so the
    // image has to be copied before the call.
    EXPECT_TRUE(call.SourceEqualedTarget);
    EXPECT_NE(static_cast<const void*>(call.Source), static_cast<const void*>(call.Target));
    EXPECT_EQ(call.Dims, (std::array<int32_t, 3>{kWidth, kHeight, 1}));
    const std::array<uint32_t, 15> block = {500,  0x3F666666, 0x3F333333, 0x3E4CCCCD, 0x3E4CCCCD,
                                            1000, 0x3F666666, 0x3F333333, 0x3E4CCCCD, 0x3E4CCCCD,
                                            2000, 0x3F666666, 0x3F000000, 0,          0};
    // Compared as 32-bit words, so each argument has to match bit for bit.
    EXPECT_EQ(call.Params, block);
    for (size_t i = 0; i < filtered.size(); ++i) {
        // The recording filter adds its marker to each pixel, wrapping at 256. Finding it in the
        // result shows that the filter's output reached the caller's buffer.
        EXPECT_EQ(filtered[i],
                  static_cast<uint8_t>(engineImage_.Pixels[i] + RecordingFilter::kMarker));
    }
    // Leaving the slice turns the filter off again: the count stays at 1 although an image is
    // fetched.
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 4}), 1);
    Fetch(ICC_IMAGE_A);
    EXPECT_EQ(Filter().Calls().size(), 1u);
    SetPost(MI_POST_NONE, 0);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 3}), 1);
    Fetch(ICC_IMAGE_A);
    EXPECT_EQ(Filter().Calls().size(), 2u) << "MI_POST_NONE keeps the speckle filter";
}

TEST_F(GetImagePostProcessingTest, SpeckleFollowsThePipeline)
{
    // Slice 0 is the current one after the set-up, so no slice message is needed.
    SetPost(MI_POST_SPECKREST, 1, 0);
    SetPost(MI_POST_FLIPIMAGE_LR, 1);
    const std::vector<uint8_t> image = Fetch(ICC_IMAGE_A);
    const std::vector<uint8_t> flipped = reference::FlipLeftRight(engineImage_).Pixels;
    for (size_t i = 0; i < image.size(); ++i) {
        // Each pixel has to carry both the flip and exactly one marker, so neither result may be
        // lost when the other is stored.
        EXPECT_EQ(image[i], static_cast<uint8_t>(flipped[i] + RecordingFilter::kMarker));
    }
}

// The engine's 1109 goes back to the caller, and the filter must not run on a buffer that holds no
// image.
TEST_F(GetImagePostProcessingTest, AFailingEngineImageIsNotProcessed)
{
    SetPost(MI_POST_INVERT, 1);
    SetPost(MI_POST_SPECKREST, 1, 0);
    Engine().Answer(ECM_GET_IMAGE, ECC_IMAGE_A, {.Result = 1109});
    std::vector<uint8_t> buffer(576 * 576, 0xEE);
    EXPECT_EQ(Result({.Msg = ICM_GET_IMAGE, .Cmd = ICC_IMAGE_A, .ReplyPtr = buffer.data()}), 1109);
    EXPECT_TRUE(Filter().Calls().empty());
}

TEST_F(GetImagePostProcessingTest, WithoutThePostProcessorTheImageAnswers1108)
{
    // Drops the controller from the set-up. The create that follows makes a new one, but the
    // failing engine leaves it without a post-processor.
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    Engine().AnswerOnce(ECM_CREATE_ENGINE, 0, {.Result = 1108});
    ASSERT_EQ(Result({.Msg = ICM_CREATE_VIRTUALSCAN}), 1108);
    std::vector<uint8_t> buffer(576 * 576, 0);
    EXPECT_EQ(Result({.Msg = ICM_GET_IMAGE, .Cmd = ICC_IMAGE_A, .ReplyPtr = buffer.data()}), 1108);
}

TEST_F(GetImagePostProcessingTest, NoDisplaySizeMeansNoProcessing)
{
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    // A new controller with no display size. The flip and the filter are both on, but without a
    // width and height there is no area to process, and the engine's success is still returned.
    Create();
    SetPost(MI_POST_FLIPIMAGE_LR, 1);
    SetPost(MI_POST_SPECKREST, 1, 0);
    std::vector<uint8_t> buffer(576 * 576, 0);
    EXPECT_EQ(Result({.Msg = ICM_GET_IMAGE, .Cmd = ICC_IMAGE_A, .ReplyPtr = buffer.data()}), 1);
    EXPECT_TRUE(Filter().Calls().empty());
}

TEST(DenollCallTest, MissingBuffersAnswer1108WithoutCallingTheFilter)
{
    // This test has no fixture and the recorder is a shared instance, so calls left by earlier
    // tests must be cleared before they are counted.
    RecordingFilter::Instance().Reset();
    std::vector<uint8_t> image(12, 1);
    std::vector<uint8_t> work(11, 0);
    // 4 x 3 needs 12 bytes and the work buffer has 11. The next call has an empty image and a
    // width of 0.
    EXPECT_EQ(RunDenollFilter(image, work, 4, 3), 1108);
    EXPECT_EQ(RunDenollFilter({}, work, 0, 3), 1108);
    work.resize(12);
    EXPECT_EQ(RunDenollFilter(image, work, 4, 3), 1) << "the filter's own answer is ignored";
    // Only the third call, with both buffers at 12 bytes, got as far as the filter.
    EXPECT_EQ(RecordingFilter::Instance().Calls().size(), 1u);
}

}  // namespace
}  // namespace sweepcast::test
