// The two-channel 3D view of the geometry-0 classes (modes 20-22 and 25-29, data
// codes 51 and 52): pixel for pixel against the scalar reference on random small
// volumes in full quality and preview, and the edge cases of the pass as tables
// per data code.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/reference/geometry/Geometry0ColorRayReference.h"

namespace quadrel::geometry_test {
namespace {

constexpr int32_t kSide = 16;
constexpr int32_t kSteps = 32;
constexpr size_t kPixels = size_t{kSide} * kSide;
constexpr uint32_t kFull = 1;
constexpr uint32_t kPreview = 0;
constexpr uint8_t kMarker = 0xE1;
constexpr int16_t kModes[] = {20, 21, 22, 25, 26, 27, 28, 29};

// Rays along Z through the fan: X = x - 8, Y = y / 4 - 2, Z = z + 15; every ray of
// the whole box meets 32 inside samples.
ViewMatrix RayTransform()
{
    return MakeTransform({1, 0, 0}, {0, 0.25, 0}, {0, 0, 1}, {-8, -2, 15});
}

std::array<uint8_t, 256> Curve(double g, double a, double b)
{
    return reference::GammaCurve(g, a, b);
}

// A two-channel renderer of data code 51 or 52 on the fixture volume with its 3D
// images sized kSide x kSide, the ray transform, the whole box and an opacity
// curve opaque from entry 1 on. The settings the reference needs go through the
// rig, which gives the renderer each value and keeps its own copy for the
// reference: nothing the reference gets is read back from the renderer, so a
// setter that stored a wrong value would show.
template <typename R>
struct ColorRig {
    RendererRig rig;
    GrayMap map;
    // The test's settings as the reference takes them; the fields no setter below
    // sets keep the reference's defaults (sample threshold 2, colour ramp from 0
    // to 255 with exponent 1), which are the renderer's.
    ReferenceColorInputs settings;
    std::unique_ptr<Exposed<R>> renderer;
    int32_t dataCode;

    ColorRig(int32_t code, Channels channels) : dataCode(code)
    {
        rig.channels = std::move(channels);
        renderer = std::make_unique<Exposed<R>>(rig.frames);
        EXPECT_TRUE(Prepare(*renderer, rig, code));
        EXPECT_TRUE(SizeView(*renderer, PLANE_3D, kSide, kSide));
        settings.width = kSide;
        settings.height = kSide;
        EXPECT_TRUE(SetGrayWindow(0, 255.0));
        SetTransform(RayTransform());
        SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kSteps - 1);
    }

    // The grey opacity ramp of the window low..255 with factor, for the renderer
    // and the reference.
    [[nodiscard]] bool SetGrayWindow(int32_t low, double factor)
    {
        map.Build(low, 255, 0.0, 1.0, factor);
        settings.opacity = reference::GrayRamp(low, 255, factor);
        return renderer->SetOpacityCurve(&map, 0.0, 1.0) == ERR_OK;
    }

    void SetTransform(const ViewMatrix& transform)
    {
        EXPECT_EQ(renderer->SetTransform(transform), ERR_OK);
        settings.matrix = transform;
    }

    void SetRenderBox(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
    {
        renderer->SetRenderBox(x0, y0, z0, x1, y1, z1);
        settings.x0 = x0;
        settings.y0 = y0;
        settings.z0 = z0;
        settings.x1 = x1;
        settings.y1 = y1;
        settings.z1 = z1;
    }

    // The lowest sample value a ray takes, and the colour opacity ramp from
    // `start` to 255 with `exponent`.
    void SetSampleRules(int32_t threshold, int32_t start, double exponent)
    {
        renderer->SetThresholds(threshold, 255);
        EXPECT_EQ(renderer->SetColorOpacityRange(start, 255), ERR_OK);
        EXPECT_EQ(renderer->SetColorExponent(exponent), ERR_OK);
        settings.lowThreshold = threshold;
        settings.userStart = start;
        settings.colorRangeEnd = 255;
        settings.userExponent = exponent;
    }

    [[nodiscard]] std::array<uint8_t*, 4> Images() const
    {
        return {renderer->Primary(), renderer->Companion(), renderer->ColorPrimary(),
                renderer->ColorCompanion()};
    }

    void Mark() const
    {
        for (uint8_t* image : Images()) {
            std::memset(image, kMarker, kPixels);
        }
    }

    uint32_t Render(int16_t mode, uint32_t flags)
    {
        EXPECT_EQ(renderer->SetRenderMode(mode), ERR_OK);
        Mark();
        return renderer->RenderView(flags);
    }

    [[nodiscard]] uint8_t At(size_t image, int32_t x, int32_t y) const
    {
        return Images()[image][static_cast<size_t>(y) * kSide + static_cast<size_t>(x)];
    }

    [[nodiscard]] bool Untouched() const
    {
        for (const uint8_t* image : Images()) {
            if (std::count(image, image + kPixels, kMarker) !=
                static_cast<std::ptrdiff_t>(kPixels)) {
                return false;
            }
        }
        return true;
    }

    [[nodiscard]] ReferenceColorInputs ReferenceInputs() const
    {
        ReferenceColorInputs in = settings;
        in.grey = rig.channels.grey.data();
        in.color = rig.channels.color.data();
        in.signedColor =
            rig.channels.signedColor.empty() ? nullptr : rig.channels.signedColor.data();
        return in;
    }
};

using Rig51 = ColorRig<Geometry0Renderer51>;
using Rig52 = ColorRig<Geometry0Renderer52>;

// Random channels: grey and values random, the code-52 gate bytes 0..5 so that
// about half the cells pass.
Channels RandomChannels(const Geometry0Volume& volume, uint32_t seed)
{
    Channels channels;
    channels.grey = RandomVoxels(volume, seed);
    channels.color = RandomVoxels(volume, seed + 1);
    channels.signedColor = RandomVoxels(volume, seed + 2);
    return channels;
}

template <typename Rig>
void ExpectMatchesReference(Rig& rig, int16_t mode, uint32_t flags, const char* label)
{
    ASSERT_EQ(rig.Render(mode, flags), ERR_OK) << label << " mode " << mode;
    std::array<std::vector<uint8_t>, 4> expected;
    std::array<uint8_t*, 4> pointers{};
    for (size_t i = 0; i < 4; ++i) {
        expected[i].assign(kPixels, kMarker);
        pointers[i] = expected[i].data();
    }
    ReferenceColorView(ReferenceInputsOf(rig.rig.volume), rig.ReferenceInputs(),
                       rig.dataCode, mode, flags == kPreview, pointers);
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t* actual = rig.Images()[i];
        for (size_t p = 0; p < kPixels; ++p) {
            ASSERT_EQ(actual[p], expected[i][p])
                << label << " mode " << mode << (flags == kPreview ? " preview" : " full")
                << " image " << i << " pixel (" << p % kSide << ", " << p / kSide << ")";
        }
    }
}

template <typename Rig>
void RunRandomComparisons(int32_t dataCode)
{
    std::mt19937 random(dataCode * 7919u);
    std::uniform_int_distribution<int32_t> threshold(0, 12);
    std::uniform_int_distribution<int32_t> start(0, 60);
    std::uniform_real_distribution<double> exponent(0.2, 2.5);
    std::uniform_real_distribution<double> factor(1.0, 24.0);
    std::uniform_int_distribution<int32_t> bound(-3, kSide + 2);
    std::uniform_int_distribution<int32_t> depth(-6, 40);
    for (uint32_t seed = 0; seed < 4; ++seed) {
        const Geometry0Volume volume = StandardVolume();
        Channels channels = RandomChannels(volume, 100 * seed + static_cast<uint32_t>(dataCode));
        if (dataCode == DATA_CODE_GREY_SIGNED) {
            for (uint8_t& gate : channels.color) {
                gate = static_cast<uint8_t>(gate % 6);
            }
        }
        Rig rig(dataCode, std::move(channels));
        const int32_t lowest = threshold(random);
        const int32_t colorStart = seed == 0 ? 0 : start(random);
        rig.SetSampleRules(lowest, colorStart, exponent(random));
        const int32_t low = start(random);
        ASSERT_TRUE(rig.SetGrayWindow(low, factor(random)));
        rig.SetTransform(RandomTransform(random, kSide));
        // The whole box, then boxes cut by the image, thin boxes and a one-voxel box.
        const std::array<std::array<int32_t, 6>, 4> boxes{{
            {0, 0, 0, kSide - 1, kSide - 1, kSide - 1},
            {bound(random), bound(random), depth(random), bound(random), bound(random),
             depth(random)},
            {3, 0, 2, 3, kSide - 1, 30},
            {5, 6, 7, 5, 6, 7},
        }};
        for (const auto& b : boxes) {
            rig.SetRenderBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            for (const int16_t mode : kModes) {
                ExpectMatchesReference(rig, mode, kFull, "full");
                ExpectMatchesReference(rig, mode, kPreview, "preview");
            }
        }
    }
}

TEST(Geometry0ColorRayTest, GreyAndColourModesEqualTheScalarReferenceOnRandomVolumes)
{
    RunRandomComparisons<Rig51>(DATA_CODE_GREY_COLOR);
}

TEST(Geometry0ColorRayTest, SignedColourModesEqualTheScalarReferenceOnRandomVolumes)
{
    RunRandomComparisons<Rig52>(DATA_CODE_GREY_SIGNED);
}

template <typename Rig>
void ExpectRefusals(Rig& rig)
{
    for (const int16_t mode : kModes) {
        EXPECT_EQ(rig.Render(mode, 2), ERR_BAD_INDEX) << mode;
        EXPECT_TRUE(rig.Untouched()) << mode;
    }
    // The routines shared by several modes refuse a render mode not theirs.
    struct Shared {
        int16_t mode;
        bool composite;
    };
    for (const Shared row : {Shared{20, true}, Shared{28, true}, Shared{29, true},
                             Shared{22, false}, Shared{25, false}, Shared{27, false}}) {
        ASSERT_EQ(rig.renderer->SetRenderMode(row.mode), ERR_OK);
        rig.Mark();
        const uint32_t status = row.composite ? rig.renderer->RenderGreyColorComposite(kFull)
                                              : rig.renderer->RenderGreyMaximumColor(kFull);
        EXPECT_EQ(status, ERR_BAD_INDEX) << row.mode;
        EXPECT_TRUE(rig.Untouched()) << row.mode;
    }
    // The single-mode routines render their own mode whatever the render mode says,
    // and take the quality bits as RenderView does.
    ASSERT_EQ(rig.renderer->SetRenderMode(27), ERR_OK);
    rig.Mark();
    EXPECT_EQ(rig.renderer->RenderColorMean(3), ERR_BAD_INDEX);
    EXPECT_TRUE(rig.Untouched());
    EXPECT_EQ(rig.renderer->RenderColorMean(kFull), ERR_OK);
    EXPECT_EQ(rig.renderer->RenderColorAttenuated(kFull), ERR_OK);
    EXPECT_EQ(rig.renderer->RenderColorMaximum(0x10000), ERR_OK);
    EXPECT_EQ(rig.renderer->RenderGreyColorComposite(kFull), ERR_OK);
    for (const int16_t mode : {19, 23, 24, 30, 0}) {
        EXPECT_EQ(rig.Render(mode, kPreview), ERR_BAD_INDEX) << mode;
        EXPECT_TRUE(rig.Untouched()) << mode;
        EXPECT_DOUBLE_EQ(rig.renderer->RenderScale(), 0.96);
    }
}

TEST(Geometry0ColorRayTest, BadQualityBitsAndForeignModesLeaveTheImagesUnchanged)
{
    const Geometry0Volume volume = StandardVolume();
    Rig51 color(DATA_CODE_GREY_COLOR, ConstantChannels(volume, 90, 200, 0));
    ExpectRefusals(color);
    Rig52 signedColor(DATA_CODE_GREY_SIGNED, ConstantChannels(volume, 90, 9, 200));
    ExpectRefusals(signedColor);
}

// What a mode writes inside and outside the render box when no ray has a sample
// (z0 > z1): per image, the empty-ray value inside and the fill outside.
struct EmptyCase {
    int16_t mode;
    std::array<int, 4> inside;
    std::array<int, 4> outside;
};

constexpr EmptyCase kEmpty51[] = {
    {20, {0, 0, -1, -1}, {0, 0, -1, -1}}, {21, {0, 0, -1, -1}, {0, 0, -1, -1}},
    {22, {0, 1, -1, -1}, {0, 0, -1, -1}}, {25, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {27, {0, 0, 0, 0}, {0, 0, 0, 0}},     {28, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {29, {0, 0, 0, 0}, {0, 0, 0, 0}},
};
constexpr EmptyCase kEmpty52[] = {
    {20, {126, 126, -1, -1}, {128, 128, -1, -1}}, {21, {126, 126, -1, -1}, {128, 128, -1, -1}},
    {22, {126, 126, -1, -1}, {128, 128, -1, -1}}, {25, {0, 0, 126, 126}, {0, 0, 128, 128}},
    {26, {0, 0, 126, 126}, {0, 0, 128, 128}},     {28, {0, 0, 126, 126}, {0, 0, 128, 128}},
    {29, {0, 0, 126, 126}, {0, 0, 128, 128}},
};

template <typename Rig, size_t N>
void ExpectEmptyRays(Rig& rig, const EmptyCase (&cases)[N])
{
    // Columns 2..13 and rows 3..12 inside; the steps inverted.
    rig.renderer->SetRenderBox(2, 3, 20, 13, 12, 10);
    for (const EmptyCase& row : cases) {
        for (const uint32_t flags : {kFull, kPreview}) {
            ASSERT_EQ(rig.Render(row.mode, flags), ERR_OK) << row.mode;
            for (size_t i = 0; i < 4; ++i) {
                if (row.inside[i] < 0) {
                    EXPECT_EQ(std::count(rig.Images()[i], rig.Images()[i] + kPixels, kMarker),
                              static_cast<std::ptrdiff_t>(kPixels))
                        << "mode " << row.mode << " does not write image " << i;
                    continue;
                }
                EXPECT_EQ(rig.At(i, 6, 8), row.inside[i]) << row.mode << " image " << i;
                EXPECT_EQ(rig.At(i, 0, 8), row.outside[i]) << row.mode << " image " << i;
                EXPECT_EQ(rig.At(i, 6, 14), row.outside[i]) << row.mode << " image " << i;
            }
        }
    }
}

TEST(Geometry0ColorRayTest, EmptyRaysAndPixelsOutsideTheBoxGetTheModesEmptyValues)
{
    const Geometry0Volume volume = StandardVolume();
    Rig51 color(DATA_CODE_GREY_COLOR, ConstantChannels(volume, 90, 200, 0));
    ExpectEmptyRays(color, kEmpty51);
    Rig52 signedColor(DATA_CODE_GREY_SIGNED, ConstantChannels(volume, 90, 9, 200));
    ExpectEmptyRays(signedColor, kEmpty52);
}

TEST(Geometry0ColorRayTest, AnOpaqueFirstColourSampleFixesModeTwenty)
{
    const Geometry0Volume volume = StandardVolume();
    Rig51 rig(DATA_CODE_GREY_COLOR, ConstantChannels(volume, 90, 255, 0));
    ASSERT_EQ(rig.renderer->GetOpacityTable()[255], 1024);
    // Box 16 x 16 x 32: n = trunc(sqrt(15^2 + 15^2 + 31^2)) = 37, k0 = (37 - 30) >> 1 = 3.
    const std::vector<int32_t> depth = reference::DepthAttenuation(37, false);
    const auto composite = Curve(1.2, 30, 30);
    const auto attenuated = Curve(1.4, 40, 40);
    ASSERT_EQ(rig.Render(20, kFull), ERR_OK);
    EXPECT_EQ(rig.At(0, 7, 9), composite[255]);
    EXPECT_EQ(rig.At(1, 7, 9), attenuated[static_cast<size_t>(depth[3])]);
    ASSERT_EQ(rig.Render(20, kPreview), ERR_OK);
    // 1024 x 983 x 255 >> 20 = 244.
    EXPECT_EQ(rig.At(0, 8, 8), composite[244]);
    EXPECT_EQ(rig.At(0, 9, 9), composite[244]) << "filled from its neighbour";
}

TEST(Geometry0ColorRayTest, ColourAtTheThresholdTakesNoPart)
{
    const Geometry0Volume volume = StandardVolume();
    Rig51 rig(DATA_CODE_GREY_COLOR, ConstantChannels(volume, 90, 40, 0));
    rig.renderer->SetThresholds(40, 255);
    ASSERT_EQ(rig.Render(22, kFull), ERR_OK);
    EXPECT_EQ(rig.At(0, 7, 7), 0);
    EXPECT_EQ(rig.At(1, 7, 7), 1) << "no mean: 1, not 0";
    ASSERT_EQ(rig.Render(21, kFull), ERR_OK);
    EXPECT_EQ(rig.At(1, 7, 7), Curve(-0.96, 49, 35)[0]);
    rig.renderer->SetThresholds(39, 255);
    ASSERT_EQ(rig.Render(22, kFull), ERR_OK);
    EXPECT_EQ(rig.At(1, 7, 7), Curve(1.0, 35, 45)[40]);
    ASSERT_EQ(rig.Render(21, kFull), ERR_OK);
    EXPECT_EQ(rig.At(1, 7, 7), Curve(-0.96, 49, 35)[40]);
}

TEST(Geometry0ColorRayTest, ModeTwentyEightShowsTheSameGreyTwice)
{
    const Geometry0Volume volume = StandardVolume();
    Rig51 rig(DATA_CODE_GREY_COLOR, RandomChannels(volume, 5));
    ASSERT_EQ(rig.renderer->SetColorOpacityRange(30, 255), ERR_OK);
    ASSERT_EQ(rig.Render(28, kFull), ERR_OK);
    EXPECT_TRUE(std::equal(rig.Images()[0], rig.Images()[0] + kPixels, rig.Images()[1]));
    EXPECT_GT(
        std::count_if(rig.Images()[0], rig.Images()[0] + kPixels, [](uint8_t v) { return v != 0; }),
        0);
}

// Code 52, mode 20 on constant volumes: the gate, the neutral band and the side.
struct SignedCase {
    uint8_t gate;
    uint8_t value;
    int32_t threshold;
    // -1 low side, 0 nothing composited, 1 high side.
    int side;
};

constexpr SignedCase kSignedCases[] = {
    {2, 200, 2, 0},    // the gate must exceed 2
    {3, 200, 2, 1},    // 3 passes it
    {9, 140, 12, 0},   // distance 12 = threshold: neutral, weight 0
    {9, 141, 12, 1},   // distance 13
    {9, 115, 13, 0},   // distance 13 = threshold
    {9, 100, 13, -1},  // low side
};

TEST(Geometry0ColorRayTest, SignedSamplesPassTheGateAndLeaveTheNeutralBand)
{
    const Geometry0Volume volume = StandardVolume();
    for (const SignedCase& row : kSignedCases) {
        Rig52 rig(DATA_CODE_GREY_SIGNED, ConstantChannels(volume, 90, row.gate, row.value));
        rig.renderer->SetThresholds(row.threshold, 255);
        ASSERT_EQ(rig.renderer->SetColorOpacityRange(20, 255), ERR_OK);
        ASSERT_EQ(rig.Render(20, kFull), ERR_OK);
        const uint8_t primary = rig.At(0, 7, 7);
        const uint8_t companion = rig.At(1, 7, 7);
        switch (row.side) {
            case 0:
                EXPECT_EQ(primary, 126) << int{row.value};
                EXPECT_EQ(companion, 126) << int{row.value};
                break;
            case 1:
                EXPECT_GT(primary, 128) << int{row.value};
                EXPECT_GT(companion, 128) << int{row.value};
                break;
            default:
                EXPECT_LT(primary, 126) << int{row.value};
                EXPECT_LT(companion, 126) << int{row.value};
                break;
        }
    }
}

TEST(Geometry0ColorRayTest, AUserColourStartOfZeroMakesEverySampleColour)
{
    const Geometry0Volume volume = StandardVolume();
    Rig51 color(DATA_CODE_GREY_COLOR, ConstantChannels(volume, 200, 1, 0));
    ASSERT_EQ(color.renderer->SetColorOpacityRange(0, 255), ERR_OK);
    Rig52 signedColor(DATA_CODE_GREY_SIGNED, ConstantChannels(volume, 200, 1, 128));
    ASSERT_EQ(signedColor.renderer->SetColorOpacityRange(0, 255), ERR_OK);
    for (const int16_t mode : {26, 28}) {
        ASSERT_EQ(color.Render(mode, kFull), ERR_OK);
        ASSERT_EQ(signedColor.Render(mode, kFull), ERR_OK);
        for (size_t image = 0; image < 2; ++image) {
            EXPECT_EQ(std::count(color.Images()[image], color.Images()[image] + kPixels, 0),
                      static_cast<std::ptrdiff_t>(kPixels))
                << mode;
            EXPECT_EQ(
                std::count(signedColor.Images()[image], signedColor.Images()[image] + kPixels, 0),
                static_cast<std::ptrdiff_t>(kPixels))
                << mode;
        }
    }
}

TEST(Geometry0ColorRayTest, TheHalfScaleDepthTableOfAOneVoxelBoxHoldsOneDefinedEntry)
{
    const Geometry0Volume volume = StandardVolume();
    Rig52 rig(DATA_CODE_GREY_SIGNED, ConstantChannels(volume, 90, 9, 255));
    rig.renderer->SetRenderBox(7, 7, 9, 7, 7, 9);
    ASSERT_EQ(rig.Render(20, kFull), ERR_OK);
    EXPECT_GT(rig.At(1, 7, 7), 128);
    EXPECT_EQ(rig.At(1, 6, 7), 128);
    // A box narrow across the ray: k runs past the table's end and stays on its last entry.
    rig.renderer->SetRenderBox(7, 7, 0, 7, 7, kSteps - 1);
    ASSERT_EQ(rig.Render(20, kFull), ERR_OK);
    EXPECT_GT(rig.At(1, 7, 7), 128);
}

}  // namespace
}  // namespace quadrel::geometry_test
