// The 3D views of the geometry 1-4 families against the scalar reference ray
// caster, pixel for pixel: every grey mode and every two-channel mode of both
// families, full quality and preview, on random volumes (dense and sparse),
// opacity tables, floors, boxes and transforms.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer51.h"
#include "engine/render/geometry/Geometry23Renderer52.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/reference/geometry/ProbeRayReference.h"

namespace quadrel::geometry_test {
namespace {

// Draws seeded random scenes, renders each with a production renderer and with a scalar reference
// ray caster, and requires the images to match byte for byte. RandomView sets up one scene and
// hands the same inputs to both sides; CompareGrey and CompareColor then step through the modes
// and both qualities. Before each render both sides are filled with kPrefill, so a pixel that only
// one side writes shows up as a difference unless the written value equals the fill. One generator
// runs through the four trials of a case, so adding, removing or reordering a draw changes the
// scenes after it.
constexpr uint8_t kPrefill = 0xE1;

// Zeroes about three voxels in four, so that rays cross empty space.
void Sparsify(std::vector<uint8_t>& voxels, std::mt19937& random)
{
    for (auto& v : voxels) {
        if (random() % 4 != 0) {
            v = 0;
        }
    }
}

// Pixels other than the empty-ray value and the prefill.
size_t Lit(const std::vector<uint8_t>& image, uint8_t empty = 0)
{
    size_t count = 0;
    for (const uint8_t v : image) {
        // 128 and 1 are left out as well, because signed images hold 128 outside the box and an
        // empty ray gives 1 in the mode-22 companion. A real sample with one of these values is
        // missed, which can only lower the count.
        count += v != empty && v != 128 && v != 1 && v != kPrefill ? 1 : 0;
    }
    return count;
}

// A renderer of class R on a random probe volume with a random view, box and
// opacity settings; `reference` carries the same inputs.
template <typename R>
struct RandomView {
    // The rig must be declared before the renderer, which is constructed from rig.frames and
    // destroyed first. The reference keeps raw pointers into the rig's vectors, so these must not
    // be resized while the view is in use.
    ProbeRig rig;
    GrayMap map;
    Exposed<R> renderer{rig.frames};
    ProbeReferenceInputs mapping;
    ProbeRayInputs reference;
    int32_t width = 0;
    int32_t height = 0;

    RandomView(int32_t geometry, int32_t dataCode, int trial, std::mt19937& random)
    {
        // Setup uses EXPECT because gtest's fatal assertions cannot be used in a constructor; a
        // failed step is recorded and the remaining steps still run.
        EXPECT_TRUE(PrepareRandomProbe(renderer, rig, geometry, dataCode, random));
        // Odd trials are sparse, even ones dense. The voxels change in place, so pointers to the
        // buffers stay valid.
        if (trial % 2 == 1) {
            Sparsify(rig.channels.grey, random);
            Sparsify(rig.extra, random);
            Sparsify(rig.channels.signedColor, random);
            // With signed colour this volume stays as drawn, since its zero samples act there as
            // closed gates and not as empty colour.
            if (dataCode == DATA_CODE_GREY_COLOR) {
                Sparsify(rig.channels.color, random);
            }
        }
        width = 9 + trial;
        // Trials 0 to 3 give views of 9x8, 10x11, 11x9 and 12x12.
        height = 8 + (trial * 3) % 5;
        EXPECT_TRUE(SizeView(renderer, PLANE_3D, width, height));
        const ViewMatrix matrix = RandomProbeTransform(random, width, rig.volume);
        EXPECT_EQ(renderer.SetTransform(matrix), ERR_OK);
        const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        // Each draw goes into a named local, because draws written as function arguments could run
        // in any order and the reference needs the same values later. The box may start at column
        // -1 and end at row `height`, one past the image, but it is never empty: at width 9, z0 is
        // at most 2 and z1 at least 5.
        const int32_t x0 = pick(3) - 1;
        const int32_t y0 = pick(3);
        const int32_t z0 = pick(5) - 2;
        const int32_t x1 = width - 1 - pick(3);
        const int32_t y1 = height - pick(3);
        const int32_t z1 = width + pick(9) - 4;
        renderer.SetRenderBox(x0, y0, z0, x1, y1, z1);
        const int32_t low = 40 + pick(90);
        const double factor = 0.3 + 0.2 * pick(8);
        map.Build(low, 255, 0.0, 1.0, factor);
        const double floors[3] = {0.0, 0.05, 0.3};
        const double opacityFloor = floors[pick(3)];
        EXPECT_EQ(renderer.SetOpacityCurve(&map, opacityFloor, 1.0), ERR_OK);
        const int32_t threshold = pick(12);
        renderer.SetThresholds(threshold, 255);
        const int32_t colorStart = pick(60);
        const int32_t colorEnd = 200 + pick(56);
        EXPECT_EQ(renderer.SetColorOpacityRange(colorStart, colorEnd), ERR_OK);
        const double exponent = 0.2 + 0.3 * pick(8);
        EXPECT_EQ(renderer.SetColorExponent(exponent), ERR_OK);
        mapping = ProbeInputsOf(rig.volume);
        // The family follows from the geometry number alone, so the caller must pass a renderer
        // class R of the same family.
        reference.family = geometry == 1 || geometry == 4 ? ProbeFamily::G14 : ProbeFamily::G23;
        reference.grey = rig.channels.grey.data();
        reference.extra = rig.extra.data();
        reference.color = rig.channels.color.data();
        reference.signedColor = rig.channels.signedColor.data();
        reference.volumeBytes = static_cast<int64_t>(rig.volume.VoxelBytes());
        reference.matrix = matrix;
        reference.x0 = x0;
        reference.y0 = y0;
        reference.z0 = z0;
        reference.x1 = x1;
        reference.y1 = y1;
        reference.z1 = z1;
        reference.width = width;
        reference.height = height;
        // The ramp is computed anew from the window's low end and factor, not copied from `map`,
        // so a difference between the two tables can show in the images.
        reference.opacity = reference::GrayRamp(low, 255, factor);
        reference.opacityFloor = opacityFloor;
        reference.sampleThreshold = threshold;
        reference.colorRangeStart = colorStart;
        reference.colorRangeEnd = colorEnd;
        reference.colorExponent = exponent;
    }

    [[nodiscard]] size_t Pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }

    [[nodiscard]] std::array<uint8_t*, 4> Images() const
    {
        // The order is the grey pair, then the colour pair; CompareColor matches these by index
        // with the buffers it gives the reference.
        return {renderer.Primary(), renderer.Companion(), renderer.ColorPrimary(),
                renderer.ColorCompanion()};
    }
};

template <typename R>
void CompareGrey(int32_t geometry, uint32_t seed)
{
    std::mt19937 random(seed);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(testing::Message() << "geometry " << geometry << " trial " << trial);
        RandomView<R> view(geometry, DATA_CODE_GREY, trial, random);
        const size_t pixels = view.Pixels();
        std::vector<uint8_t> primary(pixels);
        std::vector<uint8_t> companion(pixels);
        size_t lit = 0;
        for (int16_t mode = 0; mode <= 17; ++mode) {
            for (const uint32_t quality : {0u, 1u}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " quality " << quality);
                ASSERT_EQ(view.renderer.SetRenderMode(mode), ERR_OK);
                std::memset(view.renderer.Primary(), kPrefill, pixels);
                std::memset(view.renderer.Companion(), kPrefill, pixels);
                std::memset(primary.data(), kPrefill, pixels);
                std::memset(companion.data(), kPrefill, pixels);
                ASSERT_EQ(view.renderer.RenderView(quality), ERR_OK);
                // The flags run opposite ways: quality word 0 asks the renderer for full quality,
                // while the reference takes true for it.
                ReferenceProbeGreyView(view.mapping, view.reference, mode, quality == 0,
                                       primary.data(), companion.data());
                // A failed ASSERT leaves only this helper, so the test still goes on to the next
                // geometry.
                ASSERT_EQ(std::memcmp(view.renderer.Primary(), primary.data(), pixels), 0);
                ASSERT_EQ(std::memcmp(view.renderer.Companion(), companion.data(), pixels), 0);
                lit += Lit(primary) + Lit(companion);
            }
        }
        // The views show something: most rays meet the volume.
        EXPECT_GT(lit, pixels * 18);
    }
}

TEST(ProbeRayReference, GreyModesEqualTheReference)
{
    CompareGrey<Geometry14Renderer50>(1, 11);
    CompareGrey<Geometry14Renderer50>(4, 12);
    CompareGrey<Geometry23Renderer50>(2, 13);
    CompareGrey<Geometry23Renderer50>(3, 14);
}

template <typename R>
void CompareColor(int32_t geometry, int32_t dataCode, uint32_t seed)
{
    std::mt19937 random(seed);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(testing::Message() << "geometry " << geometry << " trial " << trial);
        RandomView<R> view(geometry, dataCode, trial, random);
        const size_t pixels = view.Pixels();
        std::array<std::vector<uint8_t>, 4> expected;
        size_t lit = 0;
        // Modes 23 and 24 are missing because the two-channel renderers refuse them with
        // ERR_BAD_INDEX.
        for (const int16_t mode : {20, 21, 22, 25, 26, 27, 28, 29}) {
            for (const uint32_t quality : {0u, 1u}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " quality " << quality);
                ASSERT_EQ(view.renderer.SetRenderMode(mode), ERR_OK);
                std::array<uint8_t*, 4> references{};
                for (size_t i = 0; i < 4; ++i) {
                    std::memset(view.Images()[i], kPrefill, pixels);
                    expected[i].assign(pixels, kPrefill);
                    references[i] = expected[i].data();
                }
                ASSERT_EQ(view.renderer.RenderView(quality), ERR_OK);
                ReferenceProbeColorView(view.mapping, view.reference, dataCode, mode, quality == 0,
                                        references);
                for (size_t i = 0; i < 4; ++i) {
                    SCOPED_TRACE(i);
                    ASSERT_EQ(std::memcmp(view.Images()[i], expected[i].data(), pixels), 0);
                    lit += Lit(expected[i], dataCode == DATA_CODE_GREY_SIGNED ? 126 : 0);
                }
            }
        }
        // Eight modes, two qualities and four images allow at most 64 counts per pixel; the bound
        // is an eighth of that.
        EXPECT_GT(lit, pixels * 8);
    }
}

TEST(ProbeRayReference, ColorModesEqualTheReference)
{
    // The 51 classes go with DATA_CODE_GREY_COLOR and the 52 classes with DATA_CODE_GREY_SIGNED.
    // Geometries 1 and 2 run with both codes, each under its own seed.
    CompareColor<Geometry14Renderer51>(1, DATA_CODE_GREY_COLOR, 21);
    CompareColor<Geometry14Renderer52>(4, DATA_CODE_GREY_SIGNED, 22);
    CompareColor<Geometry23Renderer51>(3, DATA_CODE_GREY_COLOR, 23);
    CompareColor<Geometry23Renderer52>(2, DATA_CODE_GREY_SIGNED, 24);
    CompareColor<Geometry14Renderer52>(1, DATA_CODE_GREY_SIGNED, 25);
    CompareColor<Geometry23Renderer51>(2, DATA_CODE_GREY_COLOR, 26);
}

}  // namespace
}  // namespace quadrel::geometry_test
