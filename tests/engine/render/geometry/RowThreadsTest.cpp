// Every render family gives the same bytes on one thread and on many: each
// renderer class (Cartesian and acquisition geometries 0-4, data codes 50-52)
// renders seeded scenes (turned, zoomed and shifted views, odd image sizes,
// display sizes that resample, render boxes) with the row runner on 1, 2, 3 and
// 7 threads in one-row ranges, and every output byte (section planes, slab
// planes, 3D views of every mode in preview and full quality, box volumes, box
// export, masked slices) equals the one-thread bytes. The one-thread renders are
// the ones the reference tests hold to the scalar references.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/document/ParallelRows.h"
#include "engine/maths/GrayMap.h"
#include "engine/render/VolumeRendererBase.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"

namespace quadrel::geometry_test {
namespace {

// One thread has to come first, because the test takes the bytes of the first runner as the
// reference for the others.
constexpr int32_t kThreadCounts[] = {1, 2, 3, 7};
constexpr int16_t kGreyModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// These modes are added only for data codes other than DATA_CODE_GREY.
constexpr int16_t kColorModes[] = {20, 21, 22, 25, 26, 27, 28, 29};

// One seeded scene: image and display sizes, the view and the boxes.
struct Scene {
    int32_t planeWidth[3];
    int32_t planeHeight[3];
    int32_t viewWidth;
    int32_t viewHeight;
    // Added to both the width and the height of every image to get its display size; 0 means that
    // both sizes are equal and nothing is resampled.
    int32_t displayExtra;
    ViewMatrix transform;
    RenderBox viewBox;
    RenderBox exportBox;
    float depth;
    int32_t slabMode;
};

// A view turned by random angles about the volume's middle, zoomed 25-400 % and
// shifted: view point (c, r, k) maps to middle + R S ((c, r, k) - image middle) + pan.
ViewMatrix RandomView(std::mt19937& random, int32_t side, int32_t width, int32_t height)
{
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    // The zoom is drawn evenly in its logarithm, so 25-50 % comes up as often as 200-400 %.
    std::uniform_real_distribution<double> zoomLog(std::log(0.25), std::log(4.0));
    std::uniform_real_distribution<double> pan(-0.15 * side, 0.15 * side);
    const double a = angle(random);
    const double b = angle(random);
    const double c = angle(random);
    // Volume units per view pixel. At 100 % the longer image edge spans the volume's edge; with
    // side 32, a 41 x 20 image and 200 % the step is 32 / 41 / 2 = 0.39.
    const double s = 1.0 / std::exp(zoomLog(random)) * side / std::max(width, height);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);
    // Rz(a) Ry(b) Rx(c).
    const double r[3][3] = {
        {ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc},
        {sa * cb, sa * sb * sc + ca * cc, sa * sb * cc - ca * sc},
        {-sb, cb * sc, cb * cc},
    };
    const double middle[3] = {width / 2.0, height / 2.0, side / 2.0};
    ViewMatrix m{};
    for (int i = 0; i < 3; ++i) {
        // The shift starts at the volume's middle plus the pan and loses the turned, scaled image
        // middle, so that the image middle lands on the volume's middle plus the pan.
        double t = side / 2.0 + pan(random);
        for (int j = 0; j < 3; ++j) {
            m[static_cast<size_t>(4 * i + j)] = r[i][j] * s;
            t -= r[i][j] * s * middle[j];
        }
        m[static_cast<size_t>(4 * i + 3)] = t;
    }
    m[15] = 1.0;
    return m;
}

// Builds a scene from the seed alone, apart from the volume's side. The standard distributions may
// give other numbers with another library, which does no harm here: every thread count in a run
// gets the same Scene object.
Scene MakeScene(uint32_t seed, int32_t side)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> size(9, 41);
    Scene scene{};
    for (int i = 0; i < 3; ++i) {
        // Setting the lowest bit makes the width odd and keeps it within 9 to 41: 10 becomes 11
        // and 40 becomes 41.
        scene.planeWidth[i] = size(random) | 1;
        scene.planeHeight[i] = size(random);
    }
    scene.viewWidth = size(random) | 1;
    scene.viewHeight = size(random);
    scene.displayExtra = std::uniform_int_distribution<int32_t>(0, 9)(random);
    scene.transform = RandomView(random, side, scene.viewWidth, scene.viewHeight);
    std::uniform_int_distribution<int32_t> margin(0, 4);
    // Braces evaluate their entries from left to right, so the four margins are drawn in a fixed
    // order. The smallest image, 9 pixels, with margins of 4 on both sides still leaves pixel 4 to
    // 4, so the box is never inverted.
    scene.viewBox = {margin(random),
                     margin(random),
                     -side,
                     scene.viewWidth - 1 - margin(random),
                     scene.viewHeight - 1 - margin(random),
                     side};
    // The box may start up to 3 voxels before the volume and end well past it, so clipping is
    // covered too. With side 32, a start of 16 and an extent of 32 end at 48.
    std::uniform_int_distribution<int32_t> low(-3, side / 2);
    std::uniform_int_distribution<int32_t> extent(1, side);
    scene.exportBox.x0 = low(random);
    scene.exportBox.y0 = low(random);
    scene.exportBox.z0 = low(random);
    scene.exportBox.x1 = scene.exportBox.x0 + extent(random);
    scene.exportBox.y1 = scene.exportBox.y0 + extent(random);
    scene.exportBox.z1 = scene.exportBox.z0 + extent(random);
    scene.depth = std::uniform_real_distribution<float>(0.0f, static_cast<float>(side))(random);
    scene.slabMode = std::uniform_int_distribution<int32_t>(0, 2)(random);
    return scene;
}

size_t Pixels(int32_t width, int32_t height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Returns nothing so that ASSERT can be used. A null pointer fails the test and leaves only this
// function; the caller goes on without those bytes.
void Append(std::vector<uint8_t>& bytes, const uint8_t* data, size_t count)
{
    ASSERT_NE(data, nullptr);
    bytes.insert(bytes.end(), data, data + count);
}

// Every output of the scene on `renderer`, in one byte string, with the
// renderer's results.
std::vector<uint8_t> RenderAll(VolumeRendererBase& renderer, const Scene& scene, int32_t dataCode,
                               int32_t side)
{
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> results;
    for (int i = 0; i < 3; ++i) {
        const auto id = static_cast<int16_t>(PLANE_A + i);
        const int32_t w = scene.planeWidth[i];
        const int32_t h = scene.planeHeight[i];
        EXPECT_EQ(
            renderer.SetPlaneImageSize(id, w + scene.displayExtra, h + scene.displayExtra, w, h),
            ERR_OK);
    }
    EXPECT_EQ(renderer.SetPlaneImageSize(PLANE_3D, scene.viewWidth + scene.displayExtra,
                                         scene.viewHeight + scene.displayExtra, scene.viewWidth,
                                         scene.viewHeight),
              ERR_OK);
    EXPECT_EQ(renderer.SetTransform(scene.transform), ERR_OK);
    renderer.SetSlabParams(1.5f, scene.slabMode);

    // Reads one image at its display size, not its render size, and keeps the result code. The
    // buffer starts as zeros, so a call that writes nothing still adds the same bytes in every
    // run.
    const auto fetch = [&](int16_t id, int32_t w, int32_t h) {
        std::vector<uint8_t> image(Pixels(w + scene.displayExtra, h + scene.displayExtra));
        results.push_back(renderer.GetPlaneImage(id, 0, image.data()));
        bytes.insert(bytes.end(), image.begin(), image.end());
    };
    using Slot = uint32_t (VolumeRendererBase::*)(uint32_t, float);
    const Slot planes[3] = {&VolumeRendererBase::RenderPlaneA, &VolumeRendererBase::RenderPlaneB,
                            &VolumeRendererBase::RenderPlaneC};
    const Slot slabs[3] = {&VolumeRendererBase::RenderSlabPlaneA,
                           &VolumeRendererBase::RenderSlabPlaneB,
                           &VolumeRendererBase::RenderSlabPlaneC};
    // Sections and slabs share one signature, so the same loop draws both. The slabs come second
    // and overwrite nothing needed, since each plane's images are fetched right after its render.
    for (const Slot* slots : {planes, slabs}) {
        for (int i = 0; i < 3; ++i) {
            results.push_back((renderer.*slots[i])(0, scene.depth));
            // Adding i to the first id relies on the three plane ids being consecutive, and
            // likewise for the second set of images below.
            fetch(static_cast<int16_t>(PLANE_A + i), scene.planeWidth[i], scene.planeHeight[i]);
            fetch(static_cast<int16_t>(IMAGE_PLANE_A2 + i), scene.planeWidth[i],
                  scene.planeHeight[i]);
        }
    }

    const RenderBox& v = scene.viewBox;
    renderer.SetRenderBox(v.x0, v.y0, v.z0, v.x1, v.y1, v.z1);
    std::vector<int16_t> modes(std::begin(kGreyModes), std::end(kGreyModes));
    if (dataCode != DATA_CODE_GREY) {
        modes.insert(modes.end(), std::begin(kColorModes), std::end(kColorModes));
    }
    // The view box set above holds for all modes. Each mode is rendered with both flag values, and
    // for codes with colour the colour image is fetched after grey modes as well.
    for (const int16_t mode : modes) {
        for (const uint32_t flags : {0u, 1u}) {
            EXPECT_EQ(renderer.SetRenderMode(mode), ERR_OK);
            results.push_back(renderer.RenderView(flags));
            fetch(PLANE_3D, scene.viewWidth, scene.viewHeight);
            fetch(IMAGE_3D_ALT, scene.viewWidth, scene.viewHeight);
            if (dataCode != DATA_CODE_GREY) {
                fetch(IMAGE_3D_COLOR, scene.viewWidth, scene.viewHeight);
            }
        }
    }

    const RenderBox& e = scene.exportBox;
    renderer.SetRenderBox(e.x0, e.y0, e.z0, e.x1, e.y1, e.z1);
    // Both box ends are inclusive, hence the + 1. An axis from 2 to 9 has 8 voxels, or 10 with a
    // border of 2.
    const auto boxBytes = [](int32_t a, int32_t b, int32_t border) {
        return static_cast<size_t>(b - a + 1 + border);
    };
    // ExtractBoxVolumes yields two more voxels per axis than the box: 8 x 8 x 8 becomes 10 x 10 x
    // 10, or 1000 bytes per volume.
    const size_t bordered =
        boxBytes(e.x0, e.x1, 2) * boxBytes(e.y0, e.y1, 2) * boxBytes(e.z0, e.z1, 2);
    // Copies the renderer's box volumes into the string and must run before FreeBoxVolumes. If the
    // first is null only the result code is kept; otherwise the second must exist too, while the
    // third and fourth are optional.
    const auto appendBoxVolumes = [&](size_t count) {
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        results.push_back(renderer.GetBoxVolumes(&first, &second));
        if (first == nullptr) {
            return;
        }
        Append(bytes, first, count);
        Append(bytes, second, count);
        if (renderer.GetBoxVolume3() != nullptr) {
            Append(bytes, renderer.GetBoxVolume3(), count);
        }
        if (renderer.GetBoxVolume4() != nullptr) {
            Append(bytes, renderer.GetBoxVolume4(), count);
        }
    };
    results.push_back(renderer.ExtractBoxVolumes());
    appendBoxVolumes(bordered);
    renderer.FreeBoxVolumes();

    const size_t plain =
        boxBytes(e.x0, e.x1, 0) * boxBytes(e.y0, e.y1, 0) * boxBytes(e.z0, e.z1, 0);
    // Three buffers without a border lie one behind the other. The fill value makes bytes that the
    // export leaves alone the same in every run, so they cannot cause a false difference.
    std::vector<uint8_t> exported(3 * plain, 0x5A);
    results.push_back(renderer.ExtractBoxToBuffers(exported.data(), exported.data() + plain,
                                                   exported.data() + 2 * plain));
    bytes.insert(bytes.end(), exported.begin(), exported.end());

    const int32_t w = scene.planeWidth[0];
    const int32_t h = scene.planeHeight[0];
    const int16_t count = 5;
    // One byte per pixel for each of the five slices, about three in four of them set.
    std::vector<uint8_t> mask(Pixels(w, h) * count);
    // The seed comes from the image size, so every thread count gets the same mask: 11 x 20 gives
    // 11 * 131 + 20 = 1461.
    std::mt19937 random(static_cast<uint32_t>(w * 131 + h));
    for (uint8_t& m : mask) {
        m = static_cast<uint8_t>(random() % 4 != 0);
    }
    results.push_back(renderer.ExtractMaskedSlices(mask.data(), mask.size(),
                                                   static_cast<int16_t>(side / 3), count));
    // Masked slices have no border, so each volume is as long as the mask itself.
    appendBoxVolumes(mask.size());
    renderer.FreeBoxVolumes();

    // The low 16 bits of each result are kept, low byte first: 0x1234 adds 0x34 and 0x12. A call
    // that fails on one thread count only therefore shows up even if its pixels match.
    for (const uint32_t result : results) {
        bytes.push_back(static_cast<uint8_t>(result & 0xFF));
        bytes.push_back(static_cast<uint8_t>(result >> 8));
    }
    return bytes;
}

TEST(RowThreads, EveryFamilyRendersTheSameBytesOnAnyThreadCount)
{
    // The runners are created once, before all renderers, and outlive them; each one serves every
    // family, code and seed in turn.
    std::vector<std::unique_ptr<ParallelRows>> runners;
    for (const int32_t threads : kThreadCounts) {
        runners.push_back(std::make_unique<ParallelRows>(threads, ParallelRows::Ranges::OneRow));
    }
    GrayMap map;
    map.Build(20, 220, 0.0, 1.0, 1.5);
    for (const int32_t family : {kCartesian, 0, 1, 2, 3, 4}) {
        for (const int32_t dataCode :
             {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
            for (uint32_t seed = 1; seed <= 2; ++seed) {
                SCOPED_TRACE(testing::Message()
                             << "family " << family << " code " << dataCode << " seed " << seed);
                // The volume's seed depends on the family as well: family 0 with seed 1 gives 97 +
                // 7 = 104. The volume is made once and shared by all thread counts.
                FamilyVolume volume = MakeFamilyVolume(
                    family, dataCode, seed * 97 + static_cast<uint32_t>(family + 1) * 7);
                // The family is not part of this seed, so families whose volumes have the same
                // side get the same scene.
                const Scene scene =
                    MakeScene(seed * 31 + static_cast<uint32_t>(dataCode), volume.dims);
                std::vector<uint8_t> oneThread;
                for (const auto& runner : runners) {
                    SCOPED_TRACE(testing::Message() << "threads " << runner->Threads());
                    // The blend state and the renderer are new for each thread count, so nothing
                    // carries over from the run before. The state is declared first and so is
                    // destroyed after the renderer that was made with it.
                    FrameBlendState frames;
                    const std::unique_ptr<VolumeRendererBase> renderer =
                        MakeFamilyRenderer(family, dataCode, frames);
                    ASSERT_TRUE(PrepareFamilyRenderer(*renderer, volume));
                    // The runner has to be set before RenderAll, as that is where all the
                    // rendering happens.
                    renderer->SetParallelRows(*runner);
                    ASSERT_EQ(renderer->SetOpacityCurve(&map, 0.05, 1.0), ERR_OK);
                    ASSERT_EQ(renderer->SetColorOpacityRange(10, 250), ERR_OK);
                    const std::vector<uint8_t> bytes =
                        RenderAll(*renderer, scene, dataCode, volume.dims);
                    // Empty only for the first runner, the one with a single thread; later runners
                    // are compared with its bytes.
                    if (oneThread.empty()) {
                        oneThread = bytes;
                        // The scene meets the volume: not every byte is 0.
                        EXPECT_NE(std::count(bytes.begin(), bytes.end(), 0),
                                  static_cast<std::ptrdiff_t>(bytes.size()));
                    } else {
                        // The length is checked first, since a run that got no box volumes gives a
                        // shorter string than one that did.
                        ASSERT_EQ(bytes.size(), oneThread.size());
                        EXPECT_TRUE(bytes == oneThread);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace quadrel::geometry_test
