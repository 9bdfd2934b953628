// The cut operations of the axis-walk renderers one behaviour at a time: the
// plane walks against the reference walk for every plane and orientation on
// one-cell and random masks (and a plane image larger than the mask), the edge
// cases of the cut as table rows, and the refusals, which change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/maths/GrayMap.h"
#include "engine/render/CartesianAxisRenderer50.h"
#include "engine/render/CartesianAxisRenderer51.h"
#include "engine/render/CartesianAxisRenderer52.h"
#include "tests/engine/render/ColorRenderTestSupport.h"
#include "tests/reference/AxisCutReference.h"

namespace quadrel {
namespace {

using render_test::SeededSource;

constexpr uint8_t kCanary = 0xA5;
constexpr int32_t kN = 9;
constexpr int32_t kView = 8;

template <typename Renderer>
using Exposed = render_test::ExposedColorRenderer<Renderer>;

// A kN^3 volume of each channel seen straight on, the three section planes and
// the 3D view sized, a ramp opacity.
template <typename Renderer>
class CutFixture {
public:
    explicit CutFixture(int32_t code, uint32_t seed = 7) : code_(code)
    {
        SeededSource source(seed);
        const size_t bytes = static_cast<size_t>(kN) * kN * kN;
        for (auto* volume : {&grey_, &extra_, &color_, &signed_}) {
            volume->resize(bytes);
        }
        for (size_t i = 0; i < bytes; ++i) {
            grey_[i] = static_cast<uint8_t>(source.Int(1, 255));
            extra_[i] = static_cast<uint8_t>(source.Int(1, 255));
            color_[i] = static_cast<uint8_t>(source.Int(3, 255));
            signed_[i] = static_cast<uint8_t>(source.Int(0, 255));
        }
        const auto header = render_test::MakeColorHeader(kN * kN, kN, code);
        EXPECT_EQ(renderer_.InitGeometry(header.data(), nullptr, 0, nullptr, 0, kN, kN, kN),
                  ERR_OK);
        if (code == DATA_CODE_GREY) {
            EXPECT_EQ(renderer_.SetInputsGrey(grey_.data(), extra_.data()), ERR_OK);
        } else if (code == DATA_CODE_GREY_COLOR) {
            EXPECT_EQ(renderer_.SetInputsColor(grey_.data(), extra_.data(), color_.data()), ERR_OK);
        } else {
            EXPECT_EQ(renderer_.SetInputsSignedColor(grey_.data(), extra_.data(), color_.data(),
                                                     signed_.data()),
                      ERR_OK);
        }
        const double middle = 0.5 * (kN - 1);
        EXPECT_EQ(renderer_.SetTransform(render_test::MakeViewTransform(
                      {0.0, 0.0, 0.0}, 1.0, {middle, middle, middle}, kView, kView)),
                  ERR_OK);
        // The rays cross the volume about step 3, the view centre's.
        renderer_.SetRenderBox(0, 0, -5, kView - 1, kView - 1, 11);
        for (const int16_t plane : {PLANE_A, PLANE_B, PLANE_C, PLANE_3D}) {
            EXPECT_EQ(renderer_.SetPlaneImageSize(plane, kView, kView, kView, kView), ERR_OK);
        }
        grayMap_.Build(0, 255, 0.0, 1.0, 1.0);
        EXPECT_EQ(renderer_.SetOpacityCurve(&grayMap_, 0.0, 1.0), ERR_OK);
        EXPECT_EQ(renderer_.SetRenderMode(code == DATA_CODE_GREY ? 1 : 20), ERR_OK);
    }

    Exposed<Renderer>& Object() { return renderer_; }

    // Every input byte, in channel order.
    [[nodiscard]] std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> all;
        for (const auto* volume : {&grey_, &extra_, &color_, &signed_}) {
            all.insert(all.end(), volume->begin(), volume->end());
        }
        return all;
    }

    // Replaces every input byte, in channel order (as Bytes gives them).
    void SetBytes(const std::vector<uint8_t>& all)
    {
        auto at = all.begin();
        for (auto* volume : {&grey_, &extra_, &color_, &signed_}) {
            std::copy_n(at, volume->size(), volume->begin());
            at += static_cast<std::ptrdiff_t>(volume->size());
        }
    }

    [[nodiscard]] std::vector<uint8_t> Images()
    {
        std::vector<uint8_t> all;
        const size_t pixels = static_cast<size_t>(kView) * kView;
        for (uint8_t* image : {renderer_.Primary(), renderer_.Companion()}) {
            all.insert(all.end(), image, image + pixels);
        }
        return all;
    }

    void FillImages(uint8_t value)
    {
        const size_t pixels = static_cast<size_t>(kView) * kView;
        for (uint8_t* image : {renderer_.Primary(), renderer_.Companion()}) {
            std::fill_n(image, pixels, value);
        }
    }

    // The reference walk's cut over copies of the inputs.
    struct ReferenceCopy {
        std::vector<uint8_t> grey;
        std::vector<uint8_t> extra;
        std::vector<uint8_t> color;
        std::vector<uint8_t> signedColor;
        reference::AxisCutScene cut;

        [[nodiscard]] std::vector<uint8_t> Bytes() const
        {
            std::vector<uint8_t> all;
            for (const auto* volume : {&grey, &extra, &color, &signedColor}) {
                all.insert(all.end(), volume->begin(), volume->end());
            }
            return all;
        }
    };

    std::unique_ptr<ReferenceCopy> Reference(const std::vector<uint16_t>& mask, int32_t width,
                                             int32_t height) const
    {
        auto copy = std::make_unique<ReferenceCopy>();
        copy->grey = grey_;
        copy->extra = extra_;
        copy->color = color_;
        copy->signedColor = signed_;
        reference::AxisCutScene& cut = copy->cut;
        cut.mask = mask.data();
        cut.maskWidth = width;
        cut.maskHeight = height;
        cut.grey = copy->grey.data();
        cut.extra = copy->extra.data();
        cut.color = code_ == DATA_CODE_GREY_COLOR ? copy->color.data() : nullptr;
        cut.signedColor = code_ == DATA_CODE_GREY_SIGNED ? copy->signedColor.data() : nullptr;
        cut.nx = kN;
        cut.ny = kN;
        cut.nz = kN;
        cut.sliceSize = kN * kN;
        cut.voxelCount = int64_t{kN} * kN * kN;
        return copy;
    }

private:
    int32_t code_;
    std::vector<uint8_t> grey_;
    std::vector<uint8_t> extra_;
    std::vector<uint8_t> color_;
    std::vector<uint8_t> signed_;
    FrameBlendState frames_;
    Exposed<Renderer> renderer_{frames_};
    GrayMap grayMap_;
};

// A matrix of plane axes through the volume: columns C0, C1, C2 (x1024 after the
// scale) and origin T, row-major.
ViewMatrix RandomMatrix(SeededSource& source)
{
    ViewMatrix m{};
    for (int k = 0; k < 3; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            m[static_cast<size_t>(4 * axis + k)] = source.Real(-1.1, 1.1);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        m[static_cast<size_t>(4 * axis + 3)] = source.Real(-2.0, kN + 1.0);
    }
    m[15] = 1.0;
    return m;
}

template <typename Renderer>
void CompareWalk(int32_t code, int16_t plane, uint16_t orientation, const ViewMatrix& matrix,
                 const std::vector<uint16_t>& mask, int32_t maskWidth, int32_t maskHeight)
{
    CutFixture<Renderer> fixture(code);
    auto& renderer = fixture.Object();
    const auto expected = fixture.Reference(mask, maskWidth, maskHeight);
    reference::WalkPlanes planes{kView, kView, kView, kView, kView, kView};
    // Plane A's rays: the plane's width for the grey class, z1 - z0 for the colour ones.
    const int64_t rayLengthA = code == DATA_CODE_GREY ? kView : 16;
    ASSERT_EQ(reference::WalkPlane(expected->cut, orientation, plane,
                                   std::array<double, 16>(matrix), planes, rayLengthA),
              ERR_OK);
    ASSERT_EQ(renderer.CutAlongPlane(orientation, 1, plane, matrix,
                                     MaskView{mask.data(), maskWidth, maskHeight}),
              ERR_OK);
    EXPECT_EQ(fixture.Bytes(), expected->Bytes());
    EXPECT_EQ(renderer.Cut().orientation, orientation);
    EXPECT_EQ(renderer.Cut().mask.cells, nullptr);
}

TEST(AxisCutRendererTest, WalksEraseWhereTheReferenceWalkDoes)
{
    SeededSource source(99);
    for (const int16_t plane : {PLANE_A, PLANE_B, PLANE_C}) {
        for (const uint16_t orientation : {0, 1, 2}) {
            for (int trial = 0; trial < 6; ++trial) {
                SCOPED_TRACE("plane " + std::to_string(plane) + " orientation " +
                             std::to_string(orientation) + " trial " + std::to_string(trial));
                const ViewMatrix matrix = RandomMatrix(source);
                // One cell of a mask like the image, then a random mask of another size.
                std::vector<uint16_t> one(static_cast<size_t>(kView) * kView, 0);
                one[static_cast<size_t>(source.Int(0, kView * kView - 1))] = 1;
                CompareWalk<CartesianAxisRenderer50>(DATA_CODE_GREY, plane, orientation, matrix,
                                                     one, kView, kView);
                const int32_t w = source.Int(1, 11);
                const int32_t h = source.Int(1, 11);
                std::vector<uint16_t> random(static_cast<size_t>(w) * static_cast<size_t>(h));
                for (auto& cell : random) {
                    cell = static_cast<uint16_t>(source.Int(0, 2));
                }
                CompareWalk<CartesianAxisRenderer51>(DATA_CODE_GREY_COLOR, plane, orientation,
                                                     matrix, random, w, h);
                CompareWalk<CartesianAxisRenderer52>(DATA_CODE_GREY_SIGNED, plane, orientation,
                                                     matrix, random, w, h);
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

// A walk of a straight plane-A frame (rows along y, columns along x, rays along z)
// from a one-cell mask erases exactly the cells of that pixel's ray.
TEST(AxisCutRendererTest, OneCellWalkErasesTheCellsOfItsRay)
{
    struct Row {
        int32_t row;
        int32_t column;
    };
    const Row rows[] = {{0, 0}, {3, 5}, {7, 7}, {2, 6}};
    for (const Row& cell : rows) {
        SCOPED_TRACE("cell " + std::to_string(cell.row) + ", " + std::to_string(cell.column));
        CutFixture<CartesianAxisRenderer50> fixture(DATA_CODE_GREY);
        const auto before = fixture.Bytes();
        std::vector<uint16_t> mask(static_cast<size_t>(kView) * kView, 0);
        mask[static_cast<size_t>(cell.row * kView + cell.column)] = 1;
        // C0 = x, C1 = y, C2 = z, T = (0.5, 0.5, 0): pixel (j, i) walks x = i, y = j.
        const ViewMatrix matrix{1, 0, 0, 0.5, 0, 1, 0, 0.5, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(fixture.Object().CutAlongPlane(0, 1, PLANE_A, matrix,
                                                 MaskView{mask.data(), kView, kView}),
                  ERR_OK);
        const auto after = fixture.Bytes();
        const size_t volume = static_cast<size_t>(kN) * kN * kN;
        for (size_t index = 0; index < volume; ++index) {
            const auto x = static_cast<int32_t>(index % kN);
            const auto y = static_cast<int32_t>(index / kN % kN);
            const auto z = static_cast<int32_t>(index / (kN * kN));
            // Cells (i, j, k) for k = 0..kView - 1 with k < kN - 1: voxels i..i+1,
            // j..j+1, 0..kView (grey and extra).
            const bool erased = (x == cell.column || x == cell.column + 1) &&
                                (y == cell.row || y == cell.row + 1) && z <= kView &&
                                cell.column < kN - 1 && cell.row < kN - 1;
            ASSERT_EQ(after[index], erased ? 0 : before[index]) << "grey voxel " << index;
            ASSERT_EQ(after[volume + index], erased ? 0 : before[volume + index])
                << "extra voxel " << index;
        }
    }
}

// Pixels of a plane image beyond the mask are not cut: an all-ones mask smaller
// than the plane image erases what the same mask erases on a plane of its size.
TEST(AxisCutRendererTest, PlaneImageLargerThanTheMaskCutsOnlyUnderIt)
{
    SeededSource source(5);
    for (const int16_t plane : {PLANE_A, PLANE_B, PLANE_C}) {
        SCOPED_TRACE("plane " + std::to_string(plane));
        const ViewMatrix matrix = RandomMatrix(source);
        const std::vector<uint16_t> mask(5 * 4, 1);
        CutFixture<CartesianAxisRenderer51> large(DATA_CODE_GREY_COLOR);
        CutFixture<CartesianAxisRenderer51> exact(DATA_CODE_GREY_COLOR);
        ASSERT_EQ(exact.Object().SetPlaneImageSize(plane, 5, 4, 5, 4), ERR_OK);
        // Orientation 2: no mirrored columns, no flipped rows.
        ASSERT_EQ(large.Object().CutAlongPlane(2, 1, plane, matrix, MaskView{mask.data(), 5, 4}),
                  ERR_OK);
        ASSERT_EQ(exact.Object().CutAlongPlane(2, 1, plane, matrix, MaskView{mask.data(), 5, 4}),
                  ERR_OK);
        // Plane B and C rays are as long as the plane is wide or high: compare plane A
        // only where the ray length does not depend on the image.
        if (plane == PLANE_A) {
            EXPECT_EQ(large.Bytes(), exact.Bytes());
        }
        EXPECT_NE(large.Bytes(), CutFixture<CartesianAxisRenderer51>(DATA_CODE_GREY_COLOR).Bytes());
    }
}

enum class Expect : uint8_t {
    // Volumes unchanged, images as the plain render of the same mode.
    Untouched,
    // Volumes unchanged, images differ from the plain render.
    HiddenOnly,
    // Volumes changed.
    Erased,
};

// RenderWithCut edge cases on the grey class (mode 1, both qualities).
TEST(AxisCutRendererTest, RenderWithCutEdgeCases)
{
    struct Row {
        const char* name;
        uint16_t value;
        bool oddCellsOnly;
        uint8_t cutFlag;
        double depth;
        int32_t erase;
        uint32_t flags;
        Expect expect;
    };
    const Row rows[] = {
        {"mask without a 1", 0, false, 1, 1.0, 1, 1, Expect::Untouched},
        {"mask of 2", 2, false, 1, 1.0, 1, 1, Expect::Untouched},
        {"mask of 255", 255, false, 1, 1.0, 1, 1, Expect::Untouched},
        {"depth fraction 0", 1, false, 1, 0.0, 1, 1, Expect::Untouched},
        {"cut flag clear", 1, false, 0, 1.0, 1, 1, Expect::Untouched},
        {"erase 0 hides only", 1, false, 1, 1.0, 0, 1, Expect::HiddenOnly},
        {"full depth erases", 1, false, 1, 1.0, 1, 1, Expect::Erased},
        {"preview reads even rows and columns only", 1, true, 1, 1.0, 1, 0, Expect::Untouched},
        {"preview erases", 1, false, 1, 0.5, 1, 0, Expect::Erased},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CutFixture<CartesianAxisRenderer50> fixture(DATA_CODE_GREY);
        auto& renderer = fixture.Object();
        const auto before = fixture.Bytes();
        fixture.FillImages(kCanary);
        ASSERT_EQ(renderer.RenderView(row.flags), ERR_OK);
        const auto plain = fixture.Images();
        std::vector<uint16_t> mask(static_cast<size_t>(kView) * kView, 0);
        for (int32_t r = 0; r < kView; ++r) {
            for (int32_t c = 0; c < kView; ++c) {
                const bool odd = r % 2 == 1 || c % 2 == 1;
                if (!row.oddCellsOnly || odd) {
                    mask[static_cast<size_t>(r * kView + c)] = row.value;
                }
            }
        }
        fixture.FillImages(kCanary);
        ASSERT_EQ(renderer.RenderWithCut(row.flags, row.cutFlag,
                                         MaskView{mask.data(), kView, kView}, row.depth, row.erase),
                  ERR_OK);
        const auto cutImages = fixture.Images();
        switch (row.expect) {
            case Expect::Untouched:
                EXPECT_EQ(fixture.Bytes(), before);
                EXPECT_EQ(cutImages, plain);
                break;
            case Expect::HiddenOnly:
                EXPECT_EQ(fixture.Bytes(), before);
                EXPECT_NE(cutImages, plain);
                break;
            case Expect::Erased:
                EXPECT_NE(fixture.Bytes(), before);
                break;
        }
        EXPECT_EQ(renderer.Cut().cutFlag, 0);
        EXPECT_EQ(renderer.Cut().mask.cells, nullptr);
        // The next plain render shows the volume as it now is, without a cut.
        if (row.expect == Expect::HiddenOnly) {
            fixture.FillImages(kCanary);
            ASSERT_EQ(renderer.RenderView(row.flags), ERR_OK);
            EXPECT_EQ(fixture.Images(), plain);
        }
    }
}

// The full-quality loops one row and column short write 0 in image line 0 and
// the last column; the sum loops write every pixel.
TEST(AxisCutRendererTest, FullQualityEdgesReadZeroOrTheirRay)
{
    for (const int16_t mode : {0, 1, 2, 3, 4, 7, 17}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        CutFixture<CartesianAxisRenderer50> fixture(DATA_CODE_GREY);
        auto& renderer = fixture.Object();
        ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
        // Every pixel is written: two renders over different fills agree.
        fixture.FillImages(0x5A);
        ASSERT_EQ(renderer.RenderView(1), ERR_OK);
        const auto first = fixture.Images();
        fixture.FillImages(kCanary);
        ASSERT_EQ(renderer.RenderView(1), ERR_OK);
        EXPECT_EQ(fixture.Images(), first);
        const bool whole = mode == 3 || mode == 7;
        for (uint8_t* image : {renderer.Primary(), renderer.Companion()}) {
            for (int32_t line = 0; line < kView; ++line) {
                for (int32_t c = 0; c < kView; ++c) {
                    const uint8_t pixel = image[line * kView + c];
                    if (!whole && (line == 0 || c == kView - 1)) {
                        EXPECT_EQ(pixel, 0) << line << ", " << c;
                    }
                }
            }
        }
    }
}

// What an erase writes per data code: grey and extra 0; code 51 the colour 0;
// code 52 the signed colour 128 and the gate kept.
TEST(AxisCutRendererTest, EraseWritesEachDataCodesEmptyValues)
{
    struct Row {
        int32_t code;
        bool colorZero;
        bool signedNeutral;
    };
    const Row rows[] = {{DATA_CODE_GREY_COLOR, true, false}, {DATA_CODE_GREY_SIGNED, false, true}};
    const std::vector<uint16_t> mask(static_cast<size_t>(kView) * kView, 1);
    const ViewMatrix matrix{1, 0, 0, 0.5, 0, 1, 0, 0.5, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Row& row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code));
        const auto check = [&](auto& fixture) {
            const auto before = fixture.Bytes();
            ASSERT_EQ(fixture.Object().CutAlongPlane(0, 1, PLANE_A, matrix,
                                                     MaskView{mask.data(), kView, kView}),
                      ERR_OK);
            const auto after = fixture.Bytes();
            const size_t n = static_cast<size_t>(kN) * kN * kN;
            // Voxel (1, 1, 1) lies in the erased block.
            const size_t v = 1 + kN + kN * kN;
            EXPECT_EQ(after[v], 0);
            EXPECT_EQ(after[n + v], 0);
            EXPECT_EQ(after[2 * n + v], row.colorZero ? 0 : before[2 * n + v]);
            EXPECT_EQ(after[3 * n + v], row.signedNeutral ? 128 : before[3 * n + v]);
        };
        if (row.code == DATA_CODE_GREY_COLOR) {
            CutFixture<CartesianAxisRenderer51> fixture(row.code);
            check(fixture);
        } else {
            CutFixture<CartesianAxisRenderer52> fixture(row.code);
            check(fixture);
        }
    }
}

// Refusals answer their code and change no byte of volumes or images.
TEST(AxisCutRendererTest, RefusalsChangeNothing)
{
    const std::vector<uint16_t> ones(static_cast<size_t>(kView) * kView, 1);
    const MaskView mask{ones.data(), kView, kView};
    const ViewMatrix straight{1, 0, 0, 0.5, 0, 1, 0, 0.5, 0, 0, 1, 0, 0, 0, 0, 1};
    ViewMatrix nan = straight;
    nan[2] = std::nan("");
    // Corners beyond int32: a step of 2000 voxels walked 8 times from near the limit.
    ViewMatrix far = straight;
    far[2] = 2000.0;
    far[3] = 2.09e6;
    struct Row {
        const char* name;
        int slot;
        int16_t plane;
        const ViewMatrix* matrix;
        MaskView mask;
        double depth;
        uint32_t result;
    };
    const Row rows[] = {
        {"render with a mask without cells", 1, 0, nullptr, MaskView{}, 1.0, ERR_NULL_OBJECT},
        {"render with a depth not finite", 1, 0, nullptr, mask, std::nan(""), ERR_OUT_OF_RANGE},
        {"render with a depth beyond int32", 1, 0, nullptr, mask, 1.0e12, ERR_OUT_OF_RANGE},
        {"walk with a mask without cells", 2, PLANE_A, &straight, MaskView{}, 0.0,
         ERR_NULL_OBJECT},
        {"walk of plane 73", 2, PLANE_3D, &straight, mask, 0.0, ERR_BAD_INDEX},
        {"walk with a matrix entry not finite", 2, PLANE_A, &nan, mask, 0.0, ERR_OUT_OF_RANGE},
        {"walk beyond int32 positions", 2, PLANE_A, &far, mask, 0.0, ERR_OUT_OF_RANGE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CutFixture<CartesianAxisRenderer50> fixture(DATA_CODE_GREY);
        auto& renderer = fixture.Object();
        fixture.FillImages(kCanary);
        const auto bytes = fixture.Bytes();
        const auto images = fixture.Images();
        const uint32_t result =
            row.slot == 1 ? renderer.RenderWithCut(1, 1, row.mask, row.depth, 1)
                          : renderer.CutAlongPlane(1, 1, row.plane, *row.matrix, row.mask);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(fixture.Bytes(), bytes);
        EXPECT_EQ(fixture.Images(), images);
        EXPECT_EQ(renderer.Cut().mask.cells, nullptr);
    }
}

// A code-51 mode-20 render after an erase shows no interpolated fringe: where the
// plain counterpart's trilinear colour samples blend the erased voxels into a
// fringe, the axis-walk samples are 0, so those pixels read as an empty ray.
TEST(AxisCutRendererTest, ErasedRegionHasNoColourFringe)
{
    CutFixture<CartesianAxisRenderer51> axis(DATA_CODE_GREY_COLOR);
    const size_t voxels = static_cast<size_t>(kN) * kN * kN;
    std::vector<uint8_t> flat(4 * voxels, 100);
    std::fill_n(flat.begin() + static_cast<std::ptrdiff_t>(2 * voxels), voxels, 200);
    axis.SetBytes(flat);
    // Columns 0-3 of a straight plane A: voxels x = 0..4 erased through the depth.
    std::vector<uint16_t> mask(static_cast<size_t>(kView) * kView, 0);
    for (int32_t r = 0; r < kView; ++r) {
        std::fill_n(mask.begin() + r * kView, 4, 1);
    }
    const ViewMatrix straight{1, 0, 0, 0.5, 0, 1, 0, 0.5, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(axis.Object().CutAlongPlane(0, 1, PLANE_A, straight,
                                          MaskView{mask.data(), kView, kView}),
              ERR_OK);
    CutFixture<render_test::Exposed51::Base> plain(DATA_CODE_GREY_COLOR);
    plain.SetBytes(axis.Bytes());
    ASSERT_EQ(axis.Object().RenderView(1), ERR_OK);
    ASSERT_EQ(plain.Object().RenderView(1), ERR_OK);
    const uint8_t* axisImage = axis.Object().Primary();
    const uint8_t* plainImage = plain.Object().Primary();
    // Image column 0 looks through erased voxels only.
    const uint8_t empty = axisImage[static_cast<size_t>(kView / 2) * kView];
    int32_t fringe = 0;
    for (size_t pixel = 0; pixel < static_cast<size_t>(kView) * kView; ++pixel) {
        if (axisImage[pixel] != plainImage[pixel]) {
            ++fringe;
            EXPECT_EQ(axisImage[pixel], empty) << "pixel " << pixel;
        }
    }
    EXPECT_GT(fringe, 0);
}

// The colour classes: a grey mode through RenderView or RenderWithCut is 1109; a
// plane-A walk over an empty depth range erases nothing.
TEST(AxisCutRendererTest, ColorClassEdgeCases)
{
    const std::vector<uint16_t> ones(static_cast<size_t>(kView) * kView, 1);
    const MaskView mask{ones.data(), kView, kView};
    CutFixture<CartesianAxisRenderer52> fixture(DATA_CODE_GREY_SIGNED);
    auto& renderer = fixture.Object();
    ASSERT_EQ(renderer.SetRenderMode(1), ERR_OK);
    EXPECT_EQ(renderer.RenderView(1), ERR_BAD_INDEX);
    EXPECT_EQ(renderer.RenderWithCut(1, 1, mask, 1.0, 1), ERR_BAD_INDEX);
    EXPECT_EQ(renderer.RenderGreyWithCut(1, 1, mask, 0.0, 1), ERR_OK);
    ASSERT_EQ(renderer.SetRenderMode(20), ERR_OK);
    renderer.SetRenderBox(0, 0, 3, kView - 1, kView - 1, 3);
    const auto before = fixture.Bytes();
    const ViewMatrix straight{1, 0, 0, 0.5, 0, 1, 0, 0.5, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(renderer.CutAlongPlane(0, 1, PLANE_A, straight, mask), ERR_OK);
    EXPECT_EQ(fixture.Bytes(), before);
    // A depth range of 2^32 - 1 steps takes plane-A rays beyond int32 positions.
    renderer.SetRenderBox(0, 0, std::numeric_limits<int32_t>::min(), kView - 1, kView - 1,
                          std::numeric_limits<int32_t>::max());
    EXPECT_EQ(renderer.CutAlongPlane(0, 1, PLANE_A, straight, mask), ERR_OUT_OF_RANGE);
    EXPECT_EQ(fixture.Bytes(), before);
}

}  // namespace
}  // namespace quadrel
