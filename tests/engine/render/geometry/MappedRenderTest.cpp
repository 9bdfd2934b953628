// The sample-map renderers at class level, on word-41 volumes of geometry 0 and
// of geometries 1 and 4 with maps built from their own geometry: mapped planes
// and the mapped 3D view in every grey mode equal the scalar references on the
// production-built maps, byte for byte; maps that no longer fit their plane size
// or render box are refused without a write; what the classes keep of their grey
// class (grey channel view, slabs); the attenuated-sum accumulator alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/document/ParallelRows.h"
#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry0MapRenderer.h"
#include "engine/render/geometry/Geometry14MapRenderer.h"
#include "engine/render/ray_accumulators.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/reference/geometry/MappedReference.h"
#include "tests/support/FailingAllocations.h"

namespace quadrel::geometry_test {
namespace {

// The row runners every exactness test renders on: the calling thread, and three
// threads taking one row at a time.
const std::vector<std::unique_ptr<ParallelRows>>& Runners()
{
    // The lambda runs once, on the first call, and the runners then live until the program ends,
    // so a renderer given one through SetParallelRows can't outlast it.
    static const std::vector<std::unique_ptr<ParallelRows>> runners = [] {
        std::vector<std::unique_ptr<ParallelRows>> made;
        made.push_back(std::make_unique<ParallelRows>(1));
        made.push_back(std::make_unique<ParallelRows>(3, ParallelRows::Ranges::OneRow));
        return made;
    }();
    return runners;
}

// Written over image buffers before a render, so that a pixel still holding it afterwards counts
// as not written. It must differ from 0, because 0 is what a mapped plane writes where its map
// entry is not flagged.
constexpr uint8_t kCanary = 0xC7;

// A map renderer of class R on a random word-41 volume of `geometry` (0, 1 or
// 4) with an extra volume unlike the grey one.
template <typename R>
struct MappedScene {
    // Only one of the two rigs is filled: this one for geometry 0, the probe for 1 and 4. Both are
    // declared ahead of the renderer so that they are destroyed after it, since the renderer is
    // built on their frames and prepared on their voxels.
    RendererRig fan;
    ProbeRig probe;
    std::vector<uint8_t> fanExtra;
    std::unique_ptr<Exposed<R>> renderer;
    GrayMap grayMap;
    // The reference's own copy of the grey opacity ramp.
    reference::OpacityRamp ramp = reference::GrayRamp(90, 255, 3.0);
    int32_t geometry;
    // These two point into the voxel vectors of the chosen rig and own nothing. A test may
    // overwrite voxels in place, but resizing a vector would leave the pointer dangling.
    const uint8_t* grey = nullptr;
    const uint8_t* extra = nullptr;

    // Fills the rig that fits the geometry, prepares the renderer on it and then sets the opacity
    // curve. The checks are EXPECT because gtest's ASSERT macros can't be used in a constructor,
    // so a failed Prepare is recorded and the test carries on.
    MappedScene(int32_t geometryCode, uint32_t seed) : geometry(geometryCode)
    {
        std::mt19937 random(seed);
        if (geometry == 0) {
            // The sampling word has to be in the volume before Prepare is handed the rig below.
            fan.volume.sampling = 41.0;
            fan.channels = {RandomVoxels(fan.volume, seed), {}, {}};
            // The next seed gives voxels unlike the grey ones, so a render that reads the wrong
            // volume does not match the reference.
            fanExtra = RandomVoxels(fan.volume, seed + 1);
            renderer = std::make_unique<Exposed<R>>(fan.frames);
            EXPECT_TRUE(Prepare(*renderer, fan, DATA_CODE_GREY, fanExtra.data()));
            grey = fan.channels.grey.data();
            extra = fanExtra.data();
        } else {
            FillRandomProbe(probe, geometry, DATA_CODE_GREY, random);
            // Set after FillRandomProbe, which is given the whole rig to fill, and before Prepare
            // reads it.
            probe.volume.sampling = 41.0;
            renderer = std::make_unique<Exposed<R>>(probe.frames);
            EXPECT_TRUE(Prepare(*renderer, probe, DATA_CODE_GREY, probe.extra.data()));
            grey = probe.channels.grey.data();
            extra = probe.extra.data();
        }
        // The window 90 to 255 and the 3.0 repeat the arguments of `ramp` above. Change them
        // together, or the renderer and the reference work with different opacities.
        grayMap.Build(90, 255, 0.0, 1.0, 3.0);
        EXPECT_EQ(renderer->SetOpacityCurve(&grayMap, 0.0, 0.5), ERR_OK);
    }

    // Draws from the caller's generator, so consecutive calls give different views while a fixed
    // seed keeps a test repeatable. An extra draw in a test changes the views that follow it.
    [[nodiscard]] ViewMatrix Transform(std::mt19937& random, int32_t side) const
    {
        return geometry == 0 ? RandomTransform(random, side)
                             : RandomProbeTransform(random, side, probe.volume);
    }

    // Sizes the 3D view, builds the volume map over `box` and fills both 3D
    // images with the canary.
    void BuildView(const ViewMatrix& matrix, int32_t side, const RenderBox& box)
    {
        // Size, transform and box come first because the map is built from the renderer's current
        // state. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(SizeView(*renderer, PLANE_3D, side, side));
        ASSERT_EQ(renderer->SetTransform(matrix), ERR_OK);
        renderer->SetRenderBox(box.x0, box.y0, box.z0, box.x1, box.y1, box.z1);
        ASSERT_EQ(renderer->BuildVolumeSampleMap(1), ERR_OK);
    }

    // Describes the renderer's current state to the reference, so call it after BuildView and
    // before the map is freed. The map itself comes from the renderer: a comparison tests how
    // entries are sampled and composited, not how they were built.
    [[nodiscard]] ReferenceMappedViewInputs ReferenceInputs(int32_t mode, int32_t side) const
    {
        ReferenceMappedViewInputs in;
        const RenderBox& box = renderer->GetRenderBox();
        // Box corners are inclusive, hence the + 1 on each axis. The box 3..14, 2..16, 1..20 gives
        // 12 * 15 * 20 = 3600 entries, and a box of a single voxel gives 1.
        const auto entries = static_cast<size_t>(box.x1 - box.x0 + 1) *
                             static_cast<size_t>(box.y1 - box.y0 + 1) *
                             static_cast<size_t>(box.z1 - box.z0 + 1);
        in.map = ReferenceEntriesOf(renderer->VolumeSampleMap().Entries(), entries);
        in.grey = grey;
        in.extra = extra;
        in.samplesPerLine = renderer->SamplesPerLine();
        in.frameStride = renderer->FrameStride();
        in.box = {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
        in.width = side;
        in.height = side;
        in.opacity = ramp;
        in.mode = mode;
        // Geometries 1 and 4 use the coarse search in the reference and geometry 0 does not. A
        // test can switch the field off afterwards to see what the other rule would give.
        in.coarseSearch = geometry != 0;
        return in;
    }

    // Returns the primary image followed by the companion, so companion pixel i sits at side *
    // side + i. `side` must be the current side of the 3D view, because the lengths are worked out
    // from it and not asked of the renderer.
    [[nodiscard]] std::vector<uint8_t> Images(int32_t side) const
    {
        const auto pixels = static_cast<size_t>(side) * static_cast<size_t>(side);
        std::vector<uint8_t> images(renderer->Primary(), renderer->Primary() + pixels);
        images.insert(images.end(), renderer->Companion(), renderer->Companion() + pixels);
        return images;
    }

    // `side` must not exceed the current 3D view, or the fill runs past the images. It can be
    // const because it writes through the pointers the renderer hands out and leaves the scene's
    // own members alone.
    void FillCanaries(int32_t side) const
    {
        const auto pixels = static_cast<size_t>(side) * static_cast<size_t>(side);
        std::memset(renderer->Primary(), kCanary, pixels);
        std::memset(renderer->Companion(), kCanary, pixels);
    }
};

// Any id other than PLANE_A and PLANE_B ends up at plane C, so callers must keep to the three
// plane ids.
uint32_t RenderMappedPlane(MappedSamplingRenderer& renderer, int16_t planeId)
{
    return planeId == PLANE_A   ? renderer.RenderMappedPlaneA()
           : planeId == PLANE_B ? renderer.RenderMappedPlaneB()
                                : renderer.RenderMappedPlaneC();
}

// For each size and plane this builds a fresh map, renders it, and runs the reference over the
// same map entries. Size, transform and map are set again on each pass because a map serves only
// the image size it was built for.
template <typename R>
void ExpectMappedPlanesEqualTheReference(int32_t geometry, const ParallelRows& rows)
{
    SCOPED_TRACE(testing::Message() << "geometry " << geometry << " threads " << rows.Threads());
    MappedScene<R> scene(geometry, 11 + static_cast<uint32_t>(geometry));
    scene.renderer->SetParallelRows(rows);
    std::mt19937 random(3);
    struct Size {
        int32_t width;
        int32_t height;
    };
    // The small image is not square, so swapped width and height would show. The large one gives
    // the row runner 600 rows to share out.
    for (const Size size : {Size{21, 13}, Size{600, 600}}) {
        for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
            // The plane ids are consecutive, so the difference is the 0 to 2 index that
            // PlaneSampleMap takes.
            const auto index = static_cast<size_t>(plane - PLANE_A);
            ASSERT_TRUE(SizeView(*scene.renderer, plane, size.width, size.height));
            ASSERT_EQ(scene.renderer->SetTransform(scene.Transform(random, size.width)), ERR_OK);
            // Half way between 0 and width - 1: 10 for width 21, and 299.5 for width 600, which
            // also gives a depth that is not a whole number.
            ASSERT_EQ(scene.renderer->BuildPlaneSampleMap(plane, (size.width - 1) * 0.5f), ERR_OK);
            const auto pixels = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
            // Without the fill, a pixel the render skipped could still hold a matching value from
            // earlier.
            std::memset(scene.renderer->PlaneGrey(plane), kCanary, pixels);
            std::memset(scene.renderer->PlaneSecond(plane), kCanary, pixels);
            ASSERT_EQ(RenderMappedPlane(*scene.renderer, plane), ERR_OK);
            std::vector<uint8_t> expected(pixels);
            const SampleMapEntry* map = scene.renderer->PlaneSampleMap(index);
            ReferenceMappedPlane(ReferenceEntriesOf(map, pixels).data(), scene.grey,
                                 scene.renderer->SamplesPerLine(),
                                 scene.renderer->FrameStride(), size.width, size.height,
                                 expected.data());
            ASSERT_TRUE(
                std::equal(expected.begin(), expected.end(), scene.renderer->PlaneGrey(plane)))
                << "plane " << plane << " width " << size.width;
            // Two blank images would also be equal, so more than an eighth of the entries must hit
            // the volume. For 21 x 13 that is 273 / 8 = 34, so at least 35 flagged entries.
            const auto flagged = std::count_if(map, map + pixels,
                                               [](const SampleMapEntry& e) { return e.flag == 1; });
            EXPECT_GT(flagged, static_cast<ptrdiff_t>(pixels / 8))
                << "the plane should see the volume";
            // Map row 0 lands on the last image row.
            const SampleMapEntry& first = map[0];
            // For 21 x 13 this is pixel 12 * 21 = 252, the start of the bottom row. It is worked
            // out from one entry alone, so the row flip is checked apart from the reference's full
            // plane.
            EXPECT_EQ(scene.renderer->PlaneGrey(plane)[(size.height - 1) * size.width],
                      first.flag == 1 ? ReferenceMappedSample(scene.grey, ReferenceEntryOf(first),
                                                              scene.renderer->SamplesPerLine(),
                                                              scene.renderer->FrameStride())
                                      : 0);
            // A mapped plane writes the grey image only, so the second image must still be all
            // canary.
            EXPECT_TRUE(std::all_of(scene.renderer->PlaneSecond(plane),
                                    scene.renderer->PlaneSecond(plane) + pixels,
                                    [](uint8_t v) { return v == kCanary; }));
        }
    }
}

TEST(MappedPlaneTest, EqualsTheReferenceForBothClasses)
{
    // One class serves geometries 1 and 4, so it runs on a volume of each. The scenes are seeded
    // by geometry, so both runners render the same data.
    for (const auto& rows : Runners()) {
        ExpectMappedPlanesEqualTheReference<Geometry0MapRenderer>(0, *rows);
        ExpectMappedPlanesEqualTheReference<Geometry14MapRenderer>(1, *rows);
        ExpectMappedPlanesEqualTheReference<Geometry14MapRenderer>(4, *rows);
    }
}

// A map is read only at the image size it was built for; without maps 1108.
TEST(MappedPlaneTest, MapsOfAnotherSizeOrNeverBuiltAreRefused)
{
    MappedScene<Geometry14MapRenderer> scene(1, 5);
    std::mt19937 random(8);
    ASSERT_TRUE(SizeView(*scene.renderer, PLANE_B, 20, 16));
    std::memset(scene.renderer->PlaneGrey(PLANE_B), kCanary, 20 * 16);
    // The answer for a plane whose map was never built is the same as for a size that does not
    // match. ERR_NULL_OBJECT comes only after FreeSampleMaps below.
    EXPECT_EQ(scene.renderer->RenderMappedPlaneB(), ERR_ALREADY_EXISTS) << "never built";
    ASSERT_EQ(scene.renderer->SetTransform(scene.Transform(random, 20)), ERR_OK);
    ASSERT_EQ(scene.renderer->BuildPlaneSampleMap(PLANE_B, 9.5f), ERR_OK);
    ASSERT_EQ(scene.renderer->RenderMappedPlaneB(), ERR_OK);
    // One case changes only the width and the other only the height, both against the 20 x 16 map,
    // which is not rebuilt. 20 x 15 needs 300 entries and the map has 320, so the refusal depends
    // on equal dimensions and not on having enough entries.
    for (const auto& [width, height] : {std::pair{24, 16}, std::pair{20, 15}}) {
        ASSERT_TRUE(SizeView(*scene.renderer, PLANE_B, width, height));
        const auto pixels = static_cast<size_t>(width * height);
        std::memset(scene.renderer->PlaneGrey(PLANE_B), kCanary, pixels);
        EXPECT_EQ(scene.renderer->RenderMappedPlaneB(), ERR_ALREADY_EXISTS);
        EXPECT_TRUE(std::all_of(scene.renderer->PlaneGrey(PLANE_B),
                                scene.renderer->PlaneGrey(PLANE_B) + pixels,
                                [](uint8_t v) { return v == kCanary; }));
    }
    // Plane A was never built either; a plane without rows answers 1.
    ASSERT_TRUE(SizeView(*scene.renderer, PLANE_A, 20, 16));
    EXPECT_EQ(scene.renderer->RenderMappedPlaneA(), ERR_ALREADY_EXISTS);
    // Freeing drops the maps of all planes at once: plane B, which rendered above, now answers
    // like the planes that never had a map.
    scene.renderer->FreeSampleMaps();
    for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
        EXPECT_EQ(RenderMappedPlane(*scene.renderer, plane), ERR_NULL_OBJECT);
    }
    EXPECT_EQ(scene.renderer->RenderMappedView(1), ERR_NULL_OBJECT);
}

TEST(MappedPlaneTest, APlaneWithoutRowsAnswersOne)
{
    MappedScene<Geometry0MapRenderer> scene(0, 6);
    // Whether a height of 0 can be set at all is decided by SetPlaneImageSize, so the test skips
    // itself if that call refuses.
    if (scene.renderer->SetPlaneImageSize(PLANE_C, 20, 0, 20, 0) != ERR_OK) {
        GTEST_SKIP() << "the base refuses planes without rows";
    }
    // No map was built in this scene, yet the answer is ERR_OK: with no rows to render, the
    // missing map is not an error.
    EXPECT_EQ(scene.renderer->RenderMappedPlaneC(), ERR_OK);
}

// Builds one map and renders it in modes 0 to 17, since the mode changes how entries are combined
// and not the entries themselves. The canaries are refilled for each mode, so nothing left by the
// previous one can pass as a result.
template <typename R>
void ExpectMappedViewsEqualTheReference(int32_t geometry, int32_t side, const RenderBox& box,
                                        uint32_t seed, const ParallelRows& rows)
{
    SCOPED_TRACE(testing::Message()
                 << "geometry " << geometry << " box " << box.x0 << ".." << box.x1 << ", " << box.y0
                 << ".." << box.y1 << ", " << box.z0 << ".." << box.z1 << " threads "
                 << rows.Threads());
    MappedScene<R> scene(geometry, seed);
    scene.renderer->SetParallelRows(rows);
    std::mt19937 random(seed);
    scene.BuildView(scene.Transform(random, side), side, box);
    const auto pixels = static_cast<size_t>(side) * static_cast<size_t>(side);
    for (int16_t mode = 0; mode <= 17; ++mode) {
        ASSERT_EQ(scene.renderer->SetRenderMode(mode), ERR_OK);
        scene.FillCanaries(side);
        ASSERT_EQ(scene.renderer->RenderMappedView(0), ERR_OK) << "mode " << mode;
        // The reference images start from the canary too. A pixel the reference leaves alone, such
        // as one outside the box, must then be left alone by the renderer as well.
        std::vector<uint8_t> primary(pixels, kCanary);
        std::vector<uint8_t> companion(pixels, kCanary);
        ReferenceMappedView(scene.ReferenceInputs(mode, side), primary.data(), companion.data());
        ASSERT_TRUE(std::equal(primary.begin(), primary.end(), scene.renderer->Primary()))
            << "mode " << mode;
        ASSERT_TRUE(std::equal(companion.begin(), companion.end(), scene.renderer->Companion()))
            << "mode " << mode;
        EXPECT_EQ(scene.renderer->RenderScale(), 1.0);
        // Boxes one voxel wide show too little for this check and are left out. For the others
        // both images together must hold more than 4 different values, so an empty render can't
        // pass by matching an empty reference. The sort is needed because std::unique drops only
        // neighbouring duplicates.
        if (box.x1 - box.x0 > 4) {
            std::vector<uint8_t> seen(primary);
            seen.insert(seen.end(), companion.begin(), companion.end());
            std::sort(seen.begin(), seen.end());
            EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 4)
                << "mode " << mode << " should show the volume";
        }
    }
}

TEST(MappedViewTest, EveryModeEqualsTheReferenceForBothClasses)
{
    constexpr int32_t kSide = 18;
    const RenderBox whole{0, 0, 0, kSide - 1, kSide - 1, kSide - 1};
    // The z range runs to 20, past the image side of 18: x and y have to fit the image, while z
    // counts steps along the ray.
    const RenderBox inner{3, 2, 1, 14, 16, 20};
    // One pixel with 18 entries behind it; the next box shrinks that to a single entry. They
    // exercise rays and rows of minimal length.
    const RenderBox needle{7, 9, 0, 7, 9, kSide - 1};
    const RenderBox voxel{5, 5, 8, 5, 5, 8};
    for (const auto& rows : Runners()) {
        // Starts again at 40 for each runner, so both render the same scenes. The four boxes use
        // seeds 40 to 47, two each, and the geometry-4 run uses 48.
        uint32_t seed = 40;
        for (const RenderBox& box : {whole, inner, needle, voxel}) {
            ExpectMappedViewsEqualTheReference<Geometry0MapRenderer>(0, kSide, box, seed++, *rows);
            ExpectMappedViewsEqualTheReference<Geometry14MapRenderer>(1, kSide, box, seed++, *rows);
        }
        ExpectMappedViewsEqualTheReference<Geometry14MapRenderer>(4, kSide, whole, seed++, *rows);
    }
}

// Grey and extra bright only in a thin shell of the sample range: rays whose
// every fourth entry misses the shell pass it by in the geometry 1/4 class's
// mode 0, while the geometry-0 rule composites it.
TEST(MappedViewTest, TheCoarseSearchCanStepOverAThinStretch)
{
    constexpr int32_t kSide = 24;
    MappedScene<Geometry14MapRenderer> scene(1, 71);
    const int32_t samples = scene.probe.volume.samples;
    for (std::vector<uint8_t>* volume : {&scene.probe.channels.grey, &scene.probe.extra}) {
        // Samples of a line lie next to each other, so i % samples is the position along the line,
        // and only position 24 is bright. The vectors keep their size, so the scene's pointers
        // into them stay valid.
        for (size_t i = 0; i < volume->size(); ++i) {
            (*volume)[i] = i % static_cast<size_t>(samples) == 24 ? 250 : 0;
        }
    }
    std::mt19937 random(2);
    scene.BuildView(scene.Transform(random, kSide), kSide,
                    {0, 0, 0, kSide - 1, kSide - 1, kSide - 1});
    ASSERT_EQ(scene.renderer->SetRenderMode(0), ERR_OK);
    ASSERT_EQ(scene.renderer->RenderMappedView(1), ERR_OK);
    const auto pixels = static_cast<size_t>(kSide * kSide);
    std::vector<uint8_t> coarse(2 * pixels, kCanary);
    std::vector<uint8_t> everyEntry(2 * pixels, kCanary);
    // The same inputs go through the reference twice, first with the coarse search and then
    // without it, so a difference between the two results can come only from that rule.
    ReferenceMappedViewInputs in = scene.ReferenceInputs(0, kSide);
    ReferenceMappedView(in, coarse.data(), coarse.data() + pixels);
    in.coarseSearch = false;
    ReferenceMappedView(in, everyEntry.data(), everyEntry.data() + pixels);
    EXPECT_EQ(scene.Images(kSide), coarse);
    size_t passedBy = 0;
    // Counts over the primary image only, which is the first half of each buffer. Some pixels must
    // differ, or the scene would not exercise the coarse search, and some must agree, so the rule
    // does not change the whole image.
    for (size_t i = 0; i < pixels; ++i) {
        passedBy += coarse[i] != everyEntry[i] ? 1 : 0;
    }
    EXPECT_GT(passedBy, 0u) << "some rays should step over the shell";
    EXPECT_LT(passedBy, pixels);
}

TEST(MappedViewTest, PairModesRenderAlikeAndTheFlagsAreNotRead)
{
    constexpr int32_t kSide = 14;
    MappedScene<Geometry0MapRenderer> scene(0, 90);
    std::mt19937 random(4);
    scene.BuildView(scene.Transform(random, kSide), kSide,
                    {0, 0, 0, kSide - 1, kSide - 1, kSide - 1});
    // The checks are EXPECT because the lambda returns the images, and gtest's ASSERT macros need
    // a function that returns void.
    const auto render = [&](int16_t mode, uint32_t flags) {
        EXPECT_EQ(scene.renderer->SetRenderMode(mode), ERR_OK);
        EXPECT_EQ(scene.renderer->RenderMappedView(flags), ERR_OK);
        return scene.Images(kSide);
    };
    // Modes 6 and 9 give the same two images, and so do 5 and 14. The three renders in mode 3 then
    // differ only in their flags, 1, 0 and 7, and must not differ in a single byte.
    EXPECT_EQ(render(6, 1), render(9, 1));
    EXPECT_EQ(render(5, 1), render(14, 1));
    const std::vector<uint8_t> full = render(3, 1);
    EXPECT_EQ(render(3, 0), full);
    EXPECT_EQ(render(3, 7), full);
}

// Modes outside 0-17 answer 1109 after the preview scale was set to 1.0; a box
// other than the map's, or a 3D image that no longer holds the map's box, 1114;
// no map 1108. Nothing is written.
TEST(MappedViewTest, RefusalsWriteNothing)
{
    constexpr int32_t kSide = 16;
    MappedScene<Geometry14MapRenderer> scene(4, 21);
    std::mt19937 random(6);
    const ViewMatrix matrix = scene.Transform(random, kSide);
    scene.BuildView(matrix, kSide, {0, 0, 0, kSide - 1, kSide - 1, kSide - 1});
    // Refills the canaries before each refused render and checks both images afterwards. It works
    // at side kSide only, which is why the case with the smaller view below is written out by
    // hand.
    const auto expectUntouched = [&](uint32_t expected, const char* what) {
        scene.FillCanaries(kSide);
        EXPECT_EQ(scene.renderer->RenderMappedView(1), expected) << what;
        const std::vector<uint8_t> images = scene.Images(kSide);
        EXPECT_TRUE(std::all_of(images.begin(), images.end(), [](uint8_t v) {
            return v == kCanary;
        })) << what;
    };
    // The values just outside each end of the valid range 0 to 17.
    for (const int16_t mode : {int16_t{18}, int16_t{-1}}) {
        ASSERT_EQ(scene.renderer->SetOpacityCurve(&scene.grayMap, 0.0, 0.5), ERR_OK);
        ASSERT_EQ(scene.renderer->SetRenderMode(mode), ERR_OK);
        expectUntouched(ERR_BAD_INDEX, "mode");
        EXPECT_EQ(scene.renderer->RenderScale(), 1.0);
    }
    ASSERT_EQ(scene.renderer->SetRenderMode(3), ERR_OK);
    // One z layer fewer than the map holds. The map would have enough entries for this box, but
    // the box has to be the very one it was built for.
    scene.renderer->SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kSide - 2);
    expectUntouched(ERR_ALREADY_EXISTS, "another box");
    // Puts the map's box back, so that the next refusal is due to the image size alone.
    scene.renderer->SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kSide - 1);
    // The 3D view made smaller after the build.
    ASSERT_TRUE(SizeView(*scene.renderer, PLANE_3D, kSide - 2, kSide - 2));
    // The view is now 14 x 14, so filling and reading go by the smaller side; 16 x 16 would run
    // past the images.
    scene.FillCanaries(kSide - 2);
    EXPECT_EQ(scene.renderer->RenderMappedView(1), ERR_ALREADY_EXISTS);
    const std::vector<uint8_t> shrunk = scene.Images(kSide - 2);
    EXPECT_TRUE(std::all_of(shrunk.begin(), shrunk.end(), [](uint8_t v) { return v == kCanary; }));
    // Back at full size the map renders again.
    ASSERT_TRUE(SizeView(*scene.renderer, PLANE_3D, kSide, kSide));
    // Shows that the map survived the refusals and the resizing, since it is not rebuilt here.
    EXPECT_EQ(scene.renderer->RenderMappedView(1), ERR_OK);
    // The pass buffers cannot be allocated: 1108, images untouched.
    for (const int16_t mode : {int16_t{3}, int16_t{4}, int16_t{17}}) {
        ASSERT_EQ(scene.renderer->SetRenderMode(mode), ERR_OK);
        scene.FillCanaries(kSide);
        uint32_t result = 0;
        {
            // The scope ends right after the render, so only its allocations fail. The result is
            // carried out and checked later because building the image copy and gtest's messages
            // need memory themselves.
            const test::FailingAllocations failing(0);
            result = scene.renderer->RenderMappedView(1);
        }
        EXPECT_EQ(result, ERR_NULL_OBJECT) << mode;
        const std::vector<uint8_t> images = scene.Images(kSide);
        EXPECT_TRUE(
            std::all_of(images.begin(), images.end(), [](uint8_t v) { return v == kCanary; }));
    }
    // Comes last because the cases above need the map in place; the view is back at kSide, so the
    // helper can be used again.
    scene.renderer->FreeSampleMaps();
    expectUntouched(ERR_NULL_OBJECT, "no map");
}

// Maps built from transforms that are not numbers or far too large flag only
// entries whose eight voxels lie inside the volume; planes and views render
// them without reading past it.
TEST(MappedViewTest, HostileTransformsBuildMapsInsideTheVolume)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e30;
    for (const int32_t geometry : {0, 1}) {
        MappedScene<Geometry14MapRenderer> probe(1, 3);
        MappedScene<Geometry0MapRenderer> fan(0, 3);
        // The cast gives both branches the same base type, so one test body serves both classes.
        // The mapped calls are reached through the dynamic_cast below, which would throw if the
        // class did not have them.
        VolumeRendererBase& renderer =
            geometry == 0 ? static_cast<VolumeRendererBase&>(*fan.renderer) : *probe.renderer;
        auto& mapped = dynamic_cast<MappedSamplingRenderer&>(renderer);
        const size_t voxels =
            geometry == 0 ? fan.fan.volume.VoxelBytes() : probe.probe.volume.VoxelBytes();
        // An interpolated sample reads up to one frame, one line and one sample beyond its offset,
        // so that last voxel has to lie inside the volume. With a frame stride of 2000, 100
        // samples per line and 8000 voxels, 5898 is the highest offset allowed: 5898 + 2000 + 100
        // + 1 = 7999. Entries not flagged 1 pass whatever their offset is. The sum is done in
        // size_t so that it can't wrap in 32 bits.
        const auto inside = [&](const SampleMapEntry& e) {
            return e.flag != 1 || size_t{e.offset} + static_cast<size_t>(renderer.FrameStride()) +
                                          static_cast<size_t>(renderer.SamplesPerLine()) + 1 <
                                      voxels;
        };
        // In turn: an axis holding a NaN, normal axes with an origin far outside the volume, and
        // axes so long that a single step leaves it.
        for (const ViewMatrix& matrix :
             {MakeTransform({nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 30}),
              MakeTransform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {huge, -huge, huge}),
              MakeTransform({huge, huge, huge}, {huge, 0, 0}, {0, 0, huge}, {0, 0, 0})}) {
            ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
            for (const int32_t height : {1, 6}) {
                ASSERT_TRUE(SizeView(renderer, PLANE_A, 8, height));
                ASSERT_EQ(renderer.BuildPlaneSampleMap(PLANE_A, 2.0f), ERR_OK);
                const SampleMapEntry* map = renderer.PlaneSampleMap(0);
                EXPECT_TRUE(std::all_of(map, map + 8 * height, inside));
                EXPECT_EQ(mapped.RenderMappedPlaneA(), ERR_OK);
            }
            ASSERT_TRUE(SizeView(renderer, PLANE_3D, 6, 6));
            // 6 x 6 pixels with z from 0 to 9, which gives the 6 * 6 * 10 = 360 entries checked
            // below.
            renderer.SetRenderBox(0, 0, 0, 5, 5, 9);
            ASSERT_EQ(renderer.BuildVolumeSampleMap(1), ERR_OK);
            const SampleMapEntry* entries = renderer.VolumeSampleMap().Entries();
            EXPECT_TRUE(std::all_of(entries, entries + 6 * 6 * 10, inside));
            // The highest valid mode. The render must succeed even if the map has no flagged
            // entry.
            ASSERT_EQ(renderer.SetRenderMode(17), ERR_OK);
            EXPECT_EQ(mapped.RenderMappedView(1), ERR_OK);
        }
    }
}

// The map classes keep their grey class: its grey 3D view for the grey channel,
// its direct planes and its slabs.
TEST(MappedViewTest, TheClassesKeepTheirGreyClass)
{
    constexpr int32_t kSide = 12;
    MappedScene<Geometry0MapRenderer> fan(0, 33);
    std::mt19937 random(1);
    const ViewMatrix matrix = fan.Transform(random, kSide);
    fan.BuildView(matrix, kSide, {0, 0, 0, kSide - 1, kSide - 1, kSide - 1});
    ASSERT_EQ(fan.renderer->SetRenderMode(1), ERR_OK);
    ASSERT_EQ(fan.renderer->RenderGreyChannel(1), ERR_OK);
    const std::vector<uint8_t> channel = fan.Images(kSide);
    // The qualified name skips the override and runs the grey class's own view on the same object,
    // so transform, box and mode are the same. It draws into the same images, which is why the
    // first result was copied out beforehand.
    ASSERT_EQ(fan.renderer->Geometry0Renderer50::RenderView(1), ERR_OK);
    EXPECT_EQ(fan.Images(kSide), channel);

    MappedScene<Geometry14MapRenderer> probe(1, 34);
    // A plain grey renderer on the same rig as the map renderer, so the slabs compared below
    // differ only in the class that drew them.
    Exposed<Geometry14Renderer50> grey(probe.probe.frames);
    ASSERT_TRUE(Prepare(grey, probe.probe, DATA_CODE_GREY, probe.probe.extra.data()));
    const ViewMatrix planeMatrix = probe.Transform(random, kSide);
    // Both renderers get the same size, matrix, slab settings and depth, all set before the slab
    // is drawn.
    for (VolumeRendererBase* renderer : {static_cast<VolumeRendererBase*>(probe.renderer.get()),
                                         static_cast<VolumeRendererBase*>(&grey)}) {
        ASSERT_TRUE(SizeView(*renderer, PLANE_C, kSide, kSide));
        ASSERT_EQ(renderer->SetTransform(planeMatrix), ERR_OK);
        renderer->SetSlabParams(0.8f, 0);
        ASSERT_EQ(renderer->RenderSlabPlaneC(0, 5.5f), ERR_OK);
    }
    EXPECT_TRUE(std::equal(grey.PlaneGrey(PLANE_C), grey.PlaneGrey(PLANE_C) + kSide * kSide,
                           probe.renderer->PlaneGrey(PLANE_C)));
}

// Z += table[p] a T with T before the update, p moving every step and held at
// the last entry.
TEST(StepAttenuatedSumTest, AddsTableTimesOpacityTimesTransmittanceAndMovesEveryStep)
{
    const int32_t table[3] = {255, 100, 7};
    StepAttenuatedSum sum;
    // Starts at entry 1, so the first Add weighs with 100. The two Advance calls would reach entry
    // 3 but stop at 2, so the next Add weighs with 7, and so does the last one after a further
    // Advance.
    sum.Start(table, 3, 1);
    sum.Add(1024, 1024);
    sum.Advance();
    sum.Advance();
    sum.Add(2, 1000);
    sum.Advance();
    sum.Add(3, 10);
    EXPECT_EQ(sum.sum, 100 * 1024 * 1024 + 7 * 2 * 1000 + 7 * 3 * 10);
    // The sum is 104857600 + 14000 + 210 = 104871810. Shifted right by 20 bits that is 100, so the
    // two small terms do not change the index.
    EXPECT_EQ(sum.CurveIndex(), ((100 * 1024 * 1024 + 7 * 2 * 1000 + 7 * 3 * 10) >> 20) & 255);
    sum.Start(table, 3, 7);
    sum.Add(1024, 1024);
    // The expected value holds nothing from the earlier additions, so this also shows that Start
    // clears the sum.
    EXPECT_EQ(sum.sum, 7 * 1024 * 1024) << "a start past the table is held at its last entry";
    const int32_t one[1] = {255};
    // With a single entry the start is also the last entry, so Advance has nowhere to go. 255 *
    // 1024 * 1024 shifted right by 20 is exactly 255, the highest index that the mask lets
    // through.
    sum.Start(one, 1, 0);
    sum.Add(1024, 1024);
    sum.Advance();
    EXPECT_EQ(sum.CurveIndex(), 255);
}

}  // namespace
}  // namespace quadrel::geometry_test
