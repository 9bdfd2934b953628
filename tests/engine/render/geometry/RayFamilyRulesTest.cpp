// The ray rules of the geometry 1-4 families on one synthetic mapping where every
// point is inside: with every grey value and colour somewhat opaque and every
// code-52 gate open, the two families render every mode alike in full quality; in
// a preview only the modes with an early-stop level (grey 0, two-channel 25-29 of
// geometries 1 and 4) may differ.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/GammaLut.h"
#include "engine/render/geometry/AcquisitionViewRenderer.h"
#include "engine/render/geometry/GreyRayModes.h"

namespace quadrel {
namespace {

// Ten frames of 12 lines of 40 samples make 4800 bytes. RandomVolumes sizes its buffers from these
// three counts and the mapping computes offsets from them, so they must change together or offsets
// leave the buffers.
constexpr int32_t kLines = 12;
constexpr int32_t kSamples = 40;
constexpr int32_t kFrames = 10;
constexpr int32_t kSide = 11;

// (x, y, z) -> line x, frame y, sample z, wrapped into the grid, weights from the
// sixteenths of each coordinate.
class WrappedGridMapping : public AcquisitionCell {
public:
    // The two strides, 40 bytes to the next line and 480 to the next frame, must agree with the
    // factors in the offset of MapGroup4.
    WrappedGridMapping() : AcquisitionCell(kSamples, kLines * kSamples) {}

    // Maps four points at once and marks every lane inside. The largest offset is 8 * 480 + 10 *
    // 40 + 38 = 4278, and its neighbour one step further on all three axes is 4799, the last byte
    // of a volume.
    void MapGroup4(const Point4& points, MappedGroup4& out) const
    {
        for (size_t lane = 0; lane < 4; ++lane) {
            // Splits a coordinate into a cell index and a weight of 0 to 15. For v = 2.3, 36.8 is
            // floored to 36, which gives weight 4 and index 2. The sign is dropped, so -2.3 lands
            // in the same place.
            const auto cell = [](float v, int32_t count, int32_t& weight) {
                const auto sixteenths = static_cast<int32_t>(std::floor(std::fabs(v) * 16.0f));
                weight = sixteenths & 15;
                // The modulus is count - 1, not count, so that index + 1 is still in the grid.
                // With 10 frames, 9.5 becomes index 9 % 9 = 0 with weight 8.
                return (sixteenths >> 4) % (count - 1);
            };
            const int32_t line = cell(points.x[lane], kLines, out.lineWeight[lane]);
            const int32_t frame = cell(points.y[lane], kFrames, out.frameWeight[lane]);
            const int32_t sample = cell(points.z[lane], kSamples, out.sampleWeight[lane]);
            out.inside[lane] = true;
            out.offset[lane] = int64_t{frame} * kLines * kSamples + int64_t{line} * kSamples + sample;
        }
    }
};

struct Volumes {
    std::vector<uint8_t> grey, extra, color, signedColor;
};

// Fills four volumes of equal size one after another from the same generator, so a fixed seed
// gives the same bytes and a changed order of volumes gives others.
Volumes RandomVolumes(std::mt19937& random)
{
    const auto bytes = static_cast<size_t>(kFrames * kLines * kSamples);
    Volumes v;
    // The loop runs over pointers; a list of the vectors themselves would hold copies and leave v
    // empty.
    for (auto* volume : {&v.grey, &v.extra, &v.color, &v.signedColor}) {
        volume->resize(bytes);
        for (auto& b : *volume) {
            b = static_cast<uint8_t>(random() >> 24);
        }
    }
    // Gates open everywhere.
    for (auto& b : v.color) {
        // Setting bit 3 keeps the other bits random: 0 becomes 8 and 0x57 becomes 0x5F.
        b = static_cast<uint8_t>(b | 8);
    }
    return v;
}

ViewMatrix View()
{
    ViewMatrix m{};
    m[0] = 0.7;
    m[2] = 0.1;
    m[3] = 0.3;
    m[5] = 0.6;
    m[7] = 0.2;
    m[8] = 0.05;
    m[10] = 0.45;
    m[11] = 0.4;
    return m;
}

// Renders one grey mode under the given rules and returns the primary and the companion image. All
// inputs but the rules are the same for both families, so a difference between two results comes
// from Rules alone.
template <typename Rules>
std::array<std::vector<uint8_t>, 2> GreyImages(const Volumes& v, const GreyRayMode& mode,
                                               bool preview, const int32_t* opacity,
                                               const uint8_t* curve)
{
    // Both images start as zeros, so pixels that a mode leaves unwritten compare equal.
    std::array<std::vector<uint8_t>, 2> images{std::vector<uint8_t>(kSide * kSide),
                                               std::vector<uint8_t>(kSide * kSide)};
    AcquisitionRayInputs in;
    in.grey = v.grey.data();
    in.extra = v.extra.data();
    in.transform = View();
    in.box = {0, 0, 0, kSide - 1, kSide - 1, 70};
    in.width = kSide;
    in.height = kSide;
    in.primary = images[0].data();
    in.companion = images[1].data();
    in.opacity = opacity;
    in.primaryCurve = curve;
    in.companionCurve = curve;
    in.opacityLimit = preview ? 983 : 1024;
    in.preview = preview;
    // The level is read only in a preview and only if the family has one; otherwise it stays 0,
    // which is how the families come to differ.
    in.stopLevel = preview && Rules::kGreyPreviewStop ? *Rules::kGreyPreviewStop : 0;
    in.volumeBytes = static_cast<int64_t>(v.grey.size());
    in.samplesPerLine = kSamples;
    const WrappedGridMapping mapping;
    AcquisitionRayEngine<WrappedGridMapping, Rules> engine(mapping, in,
                                                           ParallelRows::CallingThreadOnly());
    // A failed run is recorded with EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns images.
    EXPECT_EQ(engine.Run(mode), ERR_OK);
    return images;
}

// The colour counterpart of GreyImages: Channels chooses how the colour volumes are read, Rules
// the family, and all four output images are returned for comparison.
template <typename Rules, typename Channels>
std::array<std::vector<uint8_t>, 4> ColorImages(const Volumes& v, const CartesianColorModeTraits& traits,
                                                bool preview, const int32_t* opacity,
                                                const SignedSplit& split)
{
    std::array<std::vector<uint8_t>, 4> images;
    AcquisitionColorInputs in;
    for (size_t i = 0; i < 4; ++i) {
        images[i].assign(kSide * kSide, 0);
        in.images[i] = images[i].data();
    }
    in.voxels = {v.grey.data(), v.color.data(), v.signedColor.data(), 2};
    in.transform = View();
    in.box = {0, 0, 0, kSide - 1, kSide - 1, 70};
    in.width = kSide;
    in.height = kSide;
    // One table serves all five opacity inputs, so no grey value or colour is left out by a table
    // of its own.
    in.opacity = opacity;
    in.grey1 = opacity;
    in.grey2 = opacity;
    in.color1 = opacity;
    in.color2 = opacity;
    in.split = split;
    in.cap = preview ? 983 : 1024;
    in.preview = preview;
    in.stopLevel = preview && Rules::kColorPreviewStop ? *Rules::kColorPreviewStop : 0;
    in.extra = v.extra.data();
    in.volumeBytes = static_cast<int64_t>(v.grey.size());
    in.samplesPerLine = kSamples;
    const WrappedGridMapping mapping;
    AcquisitionColorRayEngine<WrappedGridMapping, Channels, Rules> engine(
        mapping, in, ParallelRows::CallingThreadOnly());
    EXPECT_EQ(engine.Run(traits), ERR_OK);
    return images;
}

TEST(RayFamilyRules, FamiliesDifferOnlyWhereTheirRulesDo)
{
    std::mt19937 random(3);
    const Volumes v = RandomVolumes(random);
    // Every value somewhat opaque; the extra volume's bytes never average 0.
    GrayMap map;
    map.Build(0, 255, 0.0, 1.0, 0.4);
    std::array<uint8_t, 256> curve{};
    GammaLut(1.2, 30, 30, curve.data());
    // The engines get raw pointers into map, curve, low and high, so these locals must live until
    // the last render of the test.
    const int32_t* opacity = map.Entries().data();
    std::array<int32_t, 256> low{};
    std::array<int32_t, 256> high{};
    static_cast<void>(BuildSignedSplitTables(low.data(), high.data()));
    const SignedSplit split{low.data(), high.data()};
    size_t previewDifferences = 0;
    for (const bool preview : {false, true}) {
        for (const GreyRayMode& mode : kGreyRayModes) {
            SCOPED_TRACE(testing::Message() << "grey " << mode.mode << " preview " << preview);
            const auto g14 = GreyImages<Geometry14RayRules>(v, mode, preview, opacity, curve.data());
            const auto g23 = GreyImages<Geometry23RayRules>(v, mode, preview, opacity, curve.data());
            const bool same = g14 == g23;
            // In full quality every grey mode must match; in a preview mode 0 is excused, and its
            // difference is only counted.
            if (!preview || mode.mode != 0) {
                EXPECT_TRUE(same);
            }
            previewDifferences += same ? 0 : 1;
        }
        for (const ColorFamily family : {ColorFamily::GreyColor, ColorFamily::SignedColor}) {
            for (const CartesianColorModeTraits& traits : CartesianColorRows(family)) {
                SCOPED_TRACE(testing::Message() << "colour " << traits.mode << " preview " << preview);
                const bool sign = family == ColorFamily::SignedColor;
                // The channel rules are template arguments, so the choice made at run time has to
                // name both instantiations.
                const auto g14 = sign ? ColorImages<Geometry14RayRules, GatedSignedChannels>(v, traits, preview, opacity, split)
                                      : ColorImages<Geometry14RayRules, ThresholdedColorChannels>(v, traits, preview, opacity, split);
                const auto g23 = sign ? ColorImages<Geometry23RayRules, GatedSignedChannels>(v, traits, preview, opacity, split)
                                      : ColorImages<Geometry23RayRules, ThresholdedColorChannels>(v, traits, preview, opacity, split);
                const bool same = g14 == g23;
                // Modes 20 to 22 must match even in a preview; those from 25 on may differ there.
                if (!preview || traits.mode < 25) {
                    EXPECT_TRUE(same);
                }
                previewDifferences += same ? 0 : 1;
            }
        }
    }
    // The early-stop levels of geometries 1 and 4 show in a preview.
    EXPECT_GT(previewDifferences, 0u);
}

// The first point of a ray, 0.3 + 0.7 x + 0.1 w at x = 3: the exact column term
// 2.0999999642... gives 0.3 + 2.0999999642 + 0.1 w, the single-precision one
// 2.0999999046; at w = 0 and w = 5 the two sums round to neighbouring floats. The
// geometry-0 family keeps the exact term, geometries 1-4 round it; restarts of a
// march take their start from the same pixel start.
TEST(RayFamilyRules, ColumnTermOfTheFirstPoint)
{
    // Only the x row is filled, so the row term adds nothing to x and the row number 4 does not
    // matter.
    ViewMatrix m{};
    m[0] = 0.7;
    m[2] = 0.1;
    m[3] = 0.3;
    const FloatTransform columns = FloatTransform::From(m);
    const Vec3f rowTerm = RoundedProduct(columns.column[1], 4);
    struct Case {
        ColumnTerm rule;
        int64_t w;
        float x;
    };
    // The expected values are neighbouring floats, about 2.4000001 and 2.3999999 at w = 0.
    // Hexadecimal literals name them exactly, with no decimal rounding in between.
    for (const Case& c : {Case{Geometry0RayRules::kColumnTerm, 0, 0x1.333334p+1f},
                          Case{Geometry14RayRules::kColumnTerm, 0, 0x1.333332p+1f},
                          Case{Geometry23RayRules::kColumnTerm, 0, 0x1.333332p+1f},
                          Case{Geometry0RayRules::kColumnTerm, 5, 0x1.733334p+1f},
                          Case{Geometry14RayRules::kColumnTerm, 5, 0x1.733332p+1f}}) {
        const PixelRayStart pixel(columns, rowTerm, 3, c.rule);
        // The comparison has to be exact: EXPECT_FLOAT_EQ accepts a distance of four float steps
        // and would hide the single step tested here.
        EXPECT_EQ(pixel.At(c.w).x, c.x) << static_cast<int>(c.rule) << " w " << c.w;
    }
}

}  // namespace
}  // namespace quadrel
