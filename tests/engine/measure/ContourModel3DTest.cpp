// The 3D contour model on circle contours, whose mesh is a sphere: the mesh
// positions and normals, round sections on the three planes, the volume
// against the analytic one, disc slices, and the transform it reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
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

class SphereModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = SphereManager();
        model_.BuildFromContours(manager_.get());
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
    EXPECT_NEAR(side[1], kRadius, 1e-9);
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
    const Vec3 top = model_.General().GetCurrentPoint(0, 0);
    EXPECT_NEAR(top[2], -kRadius, 1e-9);
    model_.SetBaseZoom(100);
    model_.SetZoom(200);
    EXPECT_NEAR(model_.General().GetCurrentPoint(0, 0)[2], -2.0 * kRadius, 1e-9);
    // A quarter turn about x takes -z to +y (row vectors).
    model_.Rotate(1, 90);
    const Vec3 turned = model_.General().GetCurrentPoint(0, 0);
    EXPECT_NEAR(std::abs(turned[1]), 2.0 * kRadius, 1e-9);
    EXPECT_NEAR(turned[2], 0.0, 1e-9);
    model_.Translate(1, 5.0);
    EXPECT_NEAR(model_.General().GetCurrentPoint(0, 0)[0], turned[0] + 5.0, 1e-9);
    model_.Reset();
    EXPECT_NEAR(model_.General().GetCurrentPoint(0, 0)[2], -kRadius, 1e-9);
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
    manager_->SetMeasureSet(SceneMeasureSet{SCENE_STATE_BOTH, 0, 10, 5});
    model_.SetMeasureSet(SceneMeasureSet{SCENE_STATE_BOTH, 0, 10, 5});
    ResultFlags flags{1, 0, 0};
    manager_->GetResultFlags(flags);
    ASSERT_EQ(flags, (ResultFlags{1, 1, 1}));
    model_.UpdateResultMeshes(*manager_, flags);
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
