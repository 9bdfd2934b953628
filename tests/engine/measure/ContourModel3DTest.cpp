// The 3D contour model on circle contours, whose mesh is a sphere: the mesh
// positions and normals, round sections on the three planes, the volume
// against the analytic one, disc slices, and the transform it reports; and the
// winding of the faces the view draws over any of its meshes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <numbers>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/ContourModel3D.h"
#include "engine/measure/MeasureManager.h"

namespace quadrel {
namespace {

constexpr double kCentreX = 700.0;
constexpr double kCentreY = 900.0;
constexpr int32_t kRadius = 40;
constexpr int32_t kPoints = 80;

// A manager whose 30 contours are circles of kRadius about the centre (the stand-in
// algorithm on a square reference box), every key angle measured.
std::unique_ptr<MeasureManager> SphereManager()
{
    auto manager = std::make_unique<MeasureManager>();
    manager->SelectAlgorithm(1);
    manager->Setup(SceneSetupBlock{30.0, kPoints, kCentreX - kRadius, kCentreY - kRadius,
                                   kCentreX + kRadius, kCentreY + kRadius, 0, 0});
    for (const double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
        EXPECT_EQ(manager->RunAtAngle(MeasureImage{angle, 4, 4, nullptr}), ERR_OK);
    }
    manager->InterpolateContours();
    manager->InterpolateFromKeyContours();
    return manager;
}

// The quad the measurement view draws at contour i and point j with step s (1, or 2 for
// every second contour and point): contour i to i + s, and past contour 29 onto contour 0
// in reverse point order; the corner order turns at the half contour.
std::array<std::pair<int32_t, int32_t>, 4> DrawnQuad(int32_t n, int32_t s, int32_t i, int32_t j)
{
    const auto m = [n](int32_t k) { return ((k % n) + n) % n; };
    const int32_t next = i + s;
    if (next < ContourMesh::kContours) {
        return j < n / 2 ? std::array{std::pair{i, j}, std::pair{i, m(j + s)}, std::pair{next, m(j + s)},
                                      std::pair{next, j}}
                         : std::array{std::pair{i, j}, std::pair{next, j}, std::pair{next, m(j + s)},
                                      std::pair{i, m(j + s)}};
    }
    return j < n / 2 ? std::array{std::pair{i, j}, std::pair{i, m(j + s)}, std::pair{0, m(n - s - j)},
                                  std::pair{0, m(n - j)}}
                     : std::array{std::pair{i, j}, std::pair{0, m(n - j)}, std::pair{0, m(n - s - j)},
                                  std::pair{i, m(j + s)}};
}

// Every quad the view draws (both steps) winds counter-clockwise seen from outside: its
// normal by that rule (Newell's sum over its corners, which also serves the triangles at
// the poles) points away from the body's centre and along the mesh's own normals there.
void ExpectFacesOutward(const ContourMesh& mesh, const Vec3& centre)
{
    const int32_t n = mesh.Points();
    ASSERT_GT(n, 0);
    for (const int32_t s : {1, 2}) {
        for (int32_t i = 0; i < ContourMesh::kContours; i += s) {
            for (int32_t j = 0; j < n; j += s) {
                const auto quad = DrawnQuad(n, s, i, j);
                Vec3 winding{};
                Vec3 middle{};
                Vec3 normals{};
                for (size_t c = 0; c < quad.size(); ++c) {
                    const Vec3 p = mesh.GetCurrentPoint(quad[c].first, quad[c].second);
                    const Vec3 q = mesh.GetCurrentPoint(quad[(c + 1) % 4].first, quad[(c + 1) % 4].second);
                    const Vec3 normal = mesh.GetCurrentNormal(quad[c].first, quad[c].second);
                    winding[0] += (p[1] - q[1]) * (p[2] + q[2]);
                    winding[1] += (p[2] - q[2]) * (p[0] + q[0]);
                    winding[2] += (p[0] - q[0]) * (p[1] + q[1]);
                    for (size_t a = 0; a < 3; ++a) {
                        middle[a] += (p[a] - centre[a]) / 4.0;
                        normals[a] += normal[a];
                    }
                }
                ASSERT_GT(Vec3Length(winding), 1e-6) << "step " << s << " quad " << i << ", " << j;
                ASSERT_GT(Vec3Dot(winding, middle), 0.0) << "step " << s << " quad " << i << ", " << j;
                ASSERT_GT(Vec3Dot(winding, normals), 0.0) << "step " << s << " quad " << i << ", " << j;
            }
        }
    }
}

class SphereModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = SphereManager();
        model_.BuildFromContours(manager_.get());
    }

    // Both result sets, 10 pixels inside and 5 outside the contours, and their meshes.
    ResultFlags BuildBothResultSets()
    {
        manager_->SetMeasureSet(SceneMeasureSet{SCENE_STATE_BOTH, 0, 10, 5});
        model_.SetMeasureSet(SceneMeasureSet{SCENE_STATE_BOTH, 0, 10, 5});
        ResultFlags flags{1, 0, 0};
        manager_->GetResultFlags(flags);
        EXPECT_EQ(flags, (ResultFlags{1, 1, 1}));
        model_.UpdateResultMeshes(*manager_, flags);
        return flags;
    }

    std::unique_ptr<MeasureManager> manager_;
    ContourModel3D model_{SCENE_DEFAULT_POINTS};
};

TEST_F(SphereModel, ContourPointsLieOnTheSphereWithOutwardUnitNormals)
{
    const ContourMesh& mesh = model_.General();
    ASSERT_EQ(mesh.Points(), kPoints);
    for (int32_t k = 0; k < ContourMesh::kContours; ++k) {
        for (int32_t j = 0; j < kPoints; ++j) {
            const Vec3 p = mesh.GetCurrentPoint(k, j);
            const Vec3 n = mesh.GetCurrentNormal(k, j);
            ASSERT_NEAR(Vec3Length(p), kRadius, 1e-9);
            ASSERT_NEAR(Vec3Length(n), 1.0, 1e-12);
            // On a sphere the outward normal is the position's direction.
            ASSERT_GT(Vec3Dot(n, p) / kRadius, 0.99);
            ASSERT_EQ(mesh.GetSecondPoint(k, j), p);
        }
    }
    // Contour 15 lies at 90 degrees: its image x becomes the model's y.
    const Vec3 side = mesh.GetCurrentPoint(15, kPoints / 4);
    EXPECT_NEAR(side[0], 0.0, 1e-9);
    EXPECT_NEAR(std::abs(side[1]), kRadius, 1e-9);
    EXPECT_NEAR(side[2], 0.0, 1e-9);
}

TEST_F(SphereModel, SectionsThroughTheCentreAreRound)
{
    for (const int32_t plane : {SCENE_PLANE_Z, SCENE_PLANE_X, SCENE_PLANE_Y}) {
        SCOPED_TRACE(plane);
        auto section = std::make_unique<SceneSectionBlock>();
        model_.SectionOnViewPlane(ResultFlags{1, 0, 0}, plane, kCentreX, kCentreY, *section);
        ASSERT_GE(section->Counts[0], 40.0);
        EXPECT_EQ(section->Counts[1], 0.0);
        EXPECT_EQ(section->Counts[2], 0.0);
        double previous = -10.0;
        for (int32_t i = 0; i < static_cast<int32_t>(section->Counts[0]); ++i) {
            const double u = section->Points[0][2 * i] - kCentreX;
            const double v = section->Points[0][2 * i + 1] - kCentreY;
            // Cuts of chords lie inside the sphere by at most the chord's sag.
            EXPECT_NEAR(std::hypot(u, v), kRadius, 0.01 * kRadius);
            const double angle = std::atan2(v, u);
            EXPECT_GT(angle, previous);
            previous = angle;
        }
    }
    auto section = std::make_unique<SceneSectionBlock>();
    EXPECT_THROW(model_.SectionOnViewPlane(ResultFlags{}, 148, 0, 0, *section),
                 qex::qexInvalidArgument);
}

TEST_F(SphereModel, VolumeWithinOnePercentOfTheBall)
{
    model_.SetScale(0.5);
    SceneVolumeRecord volume{};
    model_.ComputeVolume(ResultFlags{1, 0, 0}, volume);
    const double radiusMm = kRadius * 0.5;
    const double ball = 4.0 / 3.0 * std::numbers::pi * radiusMm * radiusMm * radiusMm;
    EXPECT_NEAR(volume.General, ball, 0.01 * ball);
    EXPECT_EQ(volume.FirstResult, 0.0);
    EXPECT_EQ(volume.SliceSpacing, 0.5);
    // Zoom, rotation and shift do not change it.
    model_.SetZoom(250);
    model_.Rotate(2, 40);
    model_.Translate(3, 17.0);
    SceneVolumeRecord moved{};
    model_.ComputeVolume(ResultFlags{1, 0, 0}, moved);
    EXPECT_EQ(moved.General, volume.General);
}

TEST_F(SphereModel, SlicesAreDiscs)
{
    SceneSliceRange range{};
    model_.GetSliceRange(range);
    EXPECT_EQ(range.FirstSlice, -kRadius);
    EXPECT_EQ(range.LastSlice, kRadius);
    EXPECT_EQ(range.Width, SCENE_SLICE_SIDE);
    EXPECT_EQ(range.Height, SCENE_SLICE_SIDE);
    ASSERT_EQ(range.Count, 2 * kRadius + 1);
    std::vector<uint8_t> slices(static_cast<size_t>(range.Count) * SCENE_SLICE_BYTES);
    model_.RasteriseSlices(range, slices.data(), slices.size());
    for (const int32_t z : {-30, 0, 20}) {
        SCOPED_TRACE(z);
        const uint8_t* slice = slices.data() + static_cast<size_t>(z + kRadius) * SCENE_SLICE_BYTES;
        const double discRadius = std::sqrt(double{kRadius} * kRadius - static_cast<double>(z) * z);
        int64_t marked = 0;
        for (int32_t v = 0; v < SCENE_SLICE_SIDE; ++v) {
            for (int32_t u = 0; u < SCENE_SLICE_SIDE; ++u) {
                const uint8_t value = slice[v * SCENE_SLICE_SIDE + u];
                ASSERT_LE(value, 1);
                marked += value;
                const double distance = std::hypot(u - 99.5, v - 99.5);
                if (distance < discRadius - 1.5) {
                    ASSERT_EQ(value, 1) << u << ", " << v;
                }
                if (distance > discRadius + 0.5) {
                    ASSERT_EQ(value, 0) << u << ", " << v;
                }
            }
        }
        const double area = std::numbers::pi * discRadius * discRadius;
        EXPECT_NEAR(static_cast<double>(marked), area, 0.03 * area);
    }
    EXPECT_THROW(model_.RasteriseSlices(range, slices.data(), slices.size() - 1),
                 qex::qexInvalidArgument);
}

TEST_F(SphereModel, ZoomRotationAndShiftPlaceTheMesh)
{
    // The mesh's point 0 lies on the axis, at the pole of largest z.
    const Vec3 pole = model_.General().GetCurrentPoint(0, 0);
    EXPECT_NEAR(pole[2], kRadius, 1e-9);
    model_.SetBaseZoom(100);
    model_.SetZoom(200);
    EXPECT_NEAR(model_.General().GetCurrentPoint(0, 0)[2], 2.0 * kRadius, 1e-9);
    // A quarter turn about x takes z to the y axis.
    model_.Rotate(1, 90);
    const Vec3 turned = model_.General().GetCurrentPoint(0, 0);
    EXPECT_NEAR(std::abs(turned[1]), 2.0 * kRadius, 1e-9);
    EXPECT_NEAR(turned[2], 0.0, 1e-9);
    model_.Translate(1, 5.0);
    EXPECT_NEAR(model_.General().GetCurrentPoint(0, 0)[0], turned[0] + 5.0, 1e-9);
    model_.Reset();
    EXPECT_NEAR(model_.General().GetCurrentPoint(0, 0)[2], kRadius, 1e-9);
    EXPECT_NEAR(model_.General().GetCurrentPoint(0, 0)[0], 0.0, 1e-9);
}

TEST_F(SphereModel, TransformRecordsTheTurnsModThreeSixty)
{
    model_.Rotate(1, 30);
    model_.Rotate(1, 350);
    model_.Rotate(3, -90);
    model_.Rotate(4, 10);
    Msg3DReply reply{7, 8, 0, 0, 0, &reply};
    model_.SetTransform(2, reply);
    EXPECT_EQ(reply.Param0, 20);
    EXPECT_EQ(reply.Param1, 0);
    EXPECT_EQ(reply.Param2, 270);
    EXPECT_EQ(reply.Result, 7u);
    EXPECT_EQ(reply.Aux, 8u);
    EXPECT_EQ(reply.Ptr, &reply);
    SceneTransformRecord record{};
    model_.ApplyTransform(record);
    EXPECT_EQ(record.RotationX, 20);
    EXPECT_EQ(record.RotationZ, 270);
    EXPECT_EQ(record.ZoomPercent, 100);
    EXPECT_EQ(record.Mode, 2);
}

TEST_F(SphereModel, ResultMeshesFollowTheFlags)
{
    const ResultFlags flags = BuildBothResultSets();
    // The result outlines come from the contour shell, which draws and traces whole pixels:
    // each point within 3.5 px of the band's edge, the whole outline at most 2 px inwards on
    // average (ContourShellTest), so the inner sphere's radius lies between 28 and 30.5.
    EXPECT_NEAR(Vec3Length(model_.FirstResult().GetCurrentPoint(4, 9)), kRadius - 10, 3.5);
    EXPECT_NEAR(Vec3Length(model_.SecondResult().GetCurrentPoint(4, 9)), kRadius + 5, 3.5);
    model_.SetScale(1.0);
    SceneVolumeRecord volume{};
    model_.ComputeVolume(flags, volume);
    const auto ball = [](double r) { return 4.0 / 3.0 * std::numbers::pi * r * r * r; };
    EXPECT_GT(volume.FirstResult, 0.99 * ball(28.0));
    EXPECT_LT(volume.FirstResult, 1.01 * ball(30.5));
    // A flag turned off clears its mesh.
    model_.UpdateResultMeshes(*manager_, ResultFlags{1, 0, 1});
    EXPECT_TRUE(model_.FirstResult().Empty());
    EXPECT_FALSE(model_.SecondResult().Empty());
}

TEST_F(SphereModel, ProfileIsReadOnceAfterItIsBuilt)
{
    auto profile = std::make_unique<SceneProfile>();
    EXPECT_THROW(model_.ReadProfile(*profile), qex::qexNullPoint);
    SceneProfileRange range{};
    model_.PrepareProfile(range);
    EXPECT_NEAR(range.Low, -kRadius, 1e-9);
    EXPECT_NEAR(range.High, kRadius, 1e-9);
    auto built = std::make_unique<SceneProfile>();
    model_.BuildProfile(SceneProfilePlane{SCENE_PLANE_Y}, built.get());
    EXPECT_EQ(built->PlaneCode, SCENE_PLANE_Y);
    EXPECT_GE(built->PointCount, double{kPoints});
    EXPECT_LE(built->PointCount, 256.0);
    EXPECT_NEAR(built->Low, -kRadius, 0.01 * kRadius);
    EXPECT_NEAR(built->High, kRadius, 0.01 * kRadius);
    model_.ReadProfile(*profile);
    EXPECT_EQ(std::memcmp(profile.get(), built.get(), sizeof(SceneProfile)), 0);
    EXPECT_THROW(model_.ReadProfile(*profile), qex::qexNullPoint);
    EXPECT_THROW(model_.BuildProfile(SceneProfilePlane{144}, nullptr), qex::qexInvalidArgument);
}

// Circle and ellipse contours in every order an outline may come in (point 0 on top or at
// the bottom of the image, y down, first half on either side) give a mesh whose drawn faces
// all face out.
TEST(ContourMeshWinding, EveryDrawnFaceFacesOutWhateverTheContourOrder)
{
    struct Case {
        const char* name;
        double side;    // +1: the first half runs through x > 0
        double top;     // +1: point 0 at the image's top (smallest y)
        double width;
        double height;
        double centreY;
    };
    const Case cases[] = {
        {"top, right first", 1, 1, 40, 40, 0},  {"top, left first", -1, 1, 40, 40, 0},
        {"bottom, right first", 1, -1, 40, 40, 0}, {"bottom, left first", -1, -1, 40, 40, 0},
        {"tall ellipse off the centre", 1, 1, 25, 60, 12},
    };
    for (const int32_t points : {8, 40, 80}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << points << " points");
            ContourRing ring;
            ring.Reset(points);
            for (int32_t k = 0; k < ContourRing::kContours; ++k) {
                std::span<Point2D> contour = ring.Contour(k);
                for (int32_t j = 0; j < points; ++j) {
                    const double t = 2.0 * std::numbers::pi * j / points;
                    contour[static_cast<size_t>(j)] =
                        Point2D{c.side * c.width * std::sin(t), c.centreY - c.top * c.height * std::cos(t)};
                }
            }
            ContourMesh mesh;
            mesh.Build(ring);
            ExpectFacesOutward(mesh, Vec3{0.0, 0.0, c.centreY});
        }
    }
}

// The result meshes, built from the contour shell's outlines, face out as the general one.
TEST_F(SphereModel, GeneralAndResultMeshesFaceOut)
{
    ExpectFacesOutward(model_.General(), Vec3{});
    static_cast<void>(BuildBothResultSets());
    ExpectFacesOutward(model_.FirstResult(), Vec3{});
    ExpectFacesOutward(model_.SecondResult(), Vec3{});
    // Turned and zoomed, the faces still face out.
    model_.Rotate(2, 40);
    model_.SetZoom(150);
    ExpectFacesOutward(model_.General(), Vec3{});
    ExpectFacesOutward(model_.SecondResult(), Vec3{});
}

TEST(ContourModelEmpty, NothingBuiltMeansNoSlicesAndNoProfile)
{
    ContourModel3D model(SCENE_DEFAULT_POINTS);
    SceneSliceRange range{9, 9, 9, 9, 9};
    model.GetSliceRange(range);
    EXPECT_EQ(range.Count, 0);
    EXPECT_THROW(model.BuildProfile(SceneProfilePlane{SCENE_PLANE_Z}, nullptr), qex::qexEmpty);
    EXPECT_THROW(model.BuildFromContours(nullptr), qex::qexInvalidArgument);
}

}  // namespace
}  // namespace quadrel
