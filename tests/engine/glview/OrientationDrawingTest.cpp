// The orientation renderer's GL calls, through the recording table: the
// render's projection and model list, the draw's camera, plane list and
// passes, context selection, and the cases that must call nothing.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/LookAt.h"
#include "engine/glview/OrientationLists.h"
#include "engine/glview/OrientationRenderer.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/OrientationTestSupport.h"
#include "tests/engine/glview/RecordingGlApi.h"

namespace {

using quadrel::OrientationRenderer;
using quadrel::Vec3;
using quadrel::test::GlCall;
using quadrel::test::OrientationVolume;
using quadrel::test::RecordingGlApi;

// Used for computed arguments such as the projection and the camera. The pass table holds whole
// numbers and is compared exactly.
constexpr double kTolerance = 1e-9;

void ExpectArgs(const GlCall& call, const std::vector<double>& expected)
{
    // The size check comes first so that the loop cannot index past the recorded arguments. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(call.args.size(), expected.size()) << call.name;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(call.args[i], expected[i], kTolerance) << call.name << " argument " << i;
    }
}

// Geometry and output size are set, but nothing is rendered: Draw and CopyImage still refuse until
// RenderToImage has succeeded.
void Build(OrientationRenderer& renderer, const OrientationVolume& volume, int32_t width, int32_t height)
{
    ASSERT_EQ(renderer.BuildGeometry(volume.header.data(), volume.LineTable(), volume.FrameTable()), ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(width, height), ERR_OK);
}

// The calls between NewList(list) and its EndList.
std::vector<GlCall> ListCalls(const std::vector<GlCall>& calls, double list)
{
    // The flag is set anew at each NewList, so calls compiled into another list are left out. If
    // the same list is compiled twice, the contents of both follow one another in the result.
    std::vector<GlCall> inside;
    bool open = false;
    for (const GlCall& call : calls) {
        if (call.name == "NewList") {
            open = call.args[0] == list;
            continue;
        }
        if (call.name == "EndList") {
            open = false;
            continue;
        }
        if (open) {
            inside.push_back(call);
        }
    }
    return inside;
}

struct Strip {
    double mode;
    size_t vertices;
};

std::vector<Strip> Strips(const std::vector<GlCall>& calls)
{
    // Each Begin opens a new entry and the vertices after it count towards that entry, so a vertex
    // must not come before the first Begin. Calls of other kinds are passed over.
    std::vector<Strip> strips;
    for (const GlCall& call : calls) {
        if (call.name == "Begin") {
            strips.push_back({call.args[0], 0});
        } else if (call.name == "Vertex3d") {
            ++strips.back().vertices;
        }
    }
    return strips;
}

// Columns and rows fix how many strips the shell has and how long each one is. The name both finds
// the volume and labels the test.
struct MeshSize {
    const char* volume;
    size_t columns;
    size_t rows;
};

class OrientationModelList : public ::testing::TestWithParam<MeshSize> {};

INSTANTIATE_TEST_SUITE_P(Volumes, OrientationModelList,
                         ::testing::Values(MeshSize{"Cartesian", 2, 2}, MeshSize{"Geometry0", 2, 30},
                                           MeshSize{"Geometry1", 30, 30}, MeshSize{"Geometry2", 30, 2},
                                           MeshSize{"Geometry3", 2, 2}),
                         [](const ::testing::TestParamInfo<MeshSize>& row) { return std::string(row.param.volume); });

TEST_P(OrientationModelList, RenderProjectsAndCompilesTheShell)
{
    const MeshSize& size = GetParam();
    OrientationVolume volume;
    for (auto& candidate : quadrel::test::OrientationVolumes()) {
        if (std::string(candidate.name) == size.volume) {
            volume = candidate;
        }
    }
    // Declared before the renderer, the recorder is destroyed after it and still exists while the
    // renderer's destructor runs.
    RecordingGlApi recorder;
    OrientationRenderer renderer;
    Build(renderer, volume, 200, 100);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    const auto& calls = recorder.Calls();
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(calls[0].name, "createSurface");
    ExpectArgs(calls[0], {200, 100});
    ExpectArgs(calls[2], {0, 0, 0, 0.5});
    EXPECT_EQ(calls[2].name, "ClearColor");
    EXPECT_EQ(calls[3].name, "Viewport");
    ExpectArgs(calls[3], {0, 0, 200, 100});
    // k = 1 / min(200, 100): x within 1.2 r 2, y within 1.2 r.
    const double r = renderer.Fit().radius;
    // A shell of radius 0 gets no projection at all, so the Ortho check below needs a real extent.
    ASSERT_GT(r, 0.0);
    const auto ortho = recorder.CallsNamed("Ortho");
    ASSERT_EQ(ortho.size(), 1u);
    // The shorter side spans 1.2 radii each way and the longer one is widened by 200 / 100 = 2,
    // which keeps the shape undistorted. Draw puts the eye 2.5 radii from the centroid, so depths
    // 1.5 to 4 reach from one radius in front of it to 1.5 radii behind.
    ExpectArgs(ortho[0], {-2.4 * r, 2.4 * r, -1.2 * r, 1.2 * r, 1.5 * r, 4 * r});
    // No surface can be current while the first is still being created, so that call is exempt;
    // every other call must reach surface 1.
    for (const GlCall& call : calls) {
        if (call.name != "createSurface") {
            EXPECT_EQ(call.current, 1) << call.name;
        }
    }

    const auto list = ListCalls(calls, quadrel::kModelList);
    const size_t c = size.columns;
    const size_t rows = size.rows;
    // Four triangle strips come first, then two sets of rows - 1 strips, then six line strips. A 2
    // x 2 shell gives 4 + 2 + 6 = 12 strips, a 30 x 30 shell 4 + 58 + 6 = 68.
    std::vector<Strip> expected = {{GL_TRIANGLE_STRIP, 2 * c}, {GL_TRIANGLE_STRIP, 2 * c},
                                   {GL_TRIANGLE_STRIP, 2 * rows}, {GL_TRIANGLE_STRIP, 2 * rows}};
    for (size_t i = 0; i < 2 * (rows - 1); ++i) {
        expected.push_back({GL_TRIANGLE_STRIP, 2 * c});
    }
    for (const size_t count : {2 * c + 1, 2 * c + 1, rows, rows, rows, rows}) {
        expected.push_back({GL_LINE_STRIP, count});
    }
    const auto strips = Strips(list);
    ASSERT_EQ(strips.size(), expected.size());
    for (size_t i = 0; i < strips.size(); ++i) {
        EXPECT_EQ(strips[i].mode, expected[i].mode) << "strip " << i;
        EXPECT_EQ(strips[i].vertices, expected[i].vertices) << "strip " << i;
    }
    // Recorded colours are turned back into indices of the shell's palette to check their order.
    // Seven colours serve even the 12 strips of the smallest shell, so a colour holds for several
    // strips. A colour outside the palette would be skipped, not reported.
    std::vector<size_t> colours;
    for (const GlCall& call : list) {
        if (call.name == "Color4f") {
            for (size_t index = 0; index < quadrel::kShellColours.size(); ++index) {
                const auto& colour = quadrel::kShellColours[index];
                if (call.args == std::vector<double>{colour[0], colour[1], colour[2], colour[3]}) {
                    colours.push_back(index);
                }
            }
        }
    }
    EXPECT_EQ(colours, (std::vector<size_t>{5, 6, 3, 4, 2, 1, 0}));
}

TEST(OrientationDrawing, DrawSetsTheCameraPlaneAndPasses)
{
    const auto volumes = quadrel::test::OrientationVolumes();
    RecordingGlApi recorder;
    OrientationRenderer renderer;
    Build(renderer, volumes[0], 64, 64);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    // Draw needs the earlier render, but that render's calls must go, so that index 0 below is
    // Draw's own first call.
    recorder.ClearCalls();
    ASSERT_EQ(renderer.Draw(), ERR_OK);
    const auto& calls = recorder.Calls();

    // Eye = centroid - 2.5 radius x view direction, looking at the centroid.
    const Vec3& centre = renderer.Fit().centroid;
    const double offset = -2.5 * renderer.Fit().radius;
    const Vec3& view = renderer.ViewDirection();
    const Vec3 eye = {centre[0] + offset * view[0], centre[1] + offset * view[1], centre[2] + offset * view[2]};
    const auto rotation = quadrel::LookAtRotation(eye, centre, renderer.UpVector());
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0].name, "makeCurrent");
    ExpectArgs(calls[1], {GL_MODELVIEW});
    EXPECT_EQ(calls[2].name, "LoadIdentity");
    // OpenGL multiplies each new matrix on the right, so the rotation is issued first although a
    // vertex is moved by minus the eye before it is rotated.
    ExpectArgs(calls[3], std::vector<double>(rotation.begin(), rotation.end()));
    ExpectArgs(calls[4], {-eye[0], -eye[1], -eye[2]});

    // List 3: the black square of plane 70.
    const auto plane = renderer.Camera().BuildSectionPlane(64, 64);
    ASSERT_TRUE(plane.has_value());
    const auto corners = quadrel::SectionPlaneCorners(*plane, renderer.Fit().radius);
    const auto list = ListCalls(calls, quadrel::kPlaneList);
    // Seven calls are the colour, Begin, four corners and End.
    ASSERT_EQ(list.size(), 7u);
    ExpectArgs(list[0], {0, 0, 0});
    EXPECT_EQ(list[0].name, "Color3f");
    ExpectArgs(list[1], {GL_POLYGON});
    for (size_t i = 0; i < 4; ++i) {
        ExpectArgs(list[2 + i], {corners[i][0], corners[i][1], corners[i][2]});
    }

    // The passes after the list.
    size_t start = 0;
    // The list of the plane is compiled inside Draw, between the camera set-up and the passes, so
    // its EndList marks where the table below begins.
    while (calls[start].name != "EndList") {
        ++start;
    }
    // The plane first writes depth only. The shell (list 1) then sets the stencil to 1 where it
    // lies behind the plane, and each layer at or in front of the plane adds 1 where the value is
    // already at least 1. One front layer gives 2, three give 4 and five give 6: an odd count
    // means the plane is inside the shell there, so it is painted only at these values. The
    // blended shell comes last without depth writes, so its layers do not hide each other while
    // the painted plane still hides what is behind it.
    const std::vector<std::pair<std::string, std::vector<double>>> passes = {
        {"Enable", {GL_DEPTH_TEST}}, {"DepthFunc", {GL_LESS}}, {"DepthMask", {1}}, {"Disable", {GL_BLEND}},
        {"Disable", {GL_ALPHA_TEST}}, {"Disable", {GL_STENCIL_TEST}}, {"Disable", {GL_LIGHTING}},
        {"Disable", {GL_LIGHT0}}, {"Disable", {GL_CULL_FACE}}, {"Disable", {GL_TEXTURE_2D}},
        {"ColorMask", {1, 1, 1, 1}}, {"PolygonMode", {GL_FRONT_AND_BACK, GL_FILL}},
        {"Clear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}}, {"StencilMask", {255}},
        {"ColorMask", {0, 0, 0, 0}}, {"CallList", {3}},
        {"DepthMask", {0}}, {"Enable", {GL_STENCIL_TEST}}, {"Clear", {GL_STENCIL_BUFFER_BIT}},
        {"DepthFunc", {GL_GREATER}}, {"StencilFunc", {GL_ALWAYS, 1, 255}}, {"StencilOp", {GL_KEEP, GL_KEEP, GL_REPLACE}},
        {"CallList", {1}},
        {"DepthFunc", {GL_LEQUAL}}, {"StencilFunc", {GL_LEQUAL, 1, 255}}, {"StencilOp", {GL_KEEP, GL_KEEP, GL_INCR}},
        {"CallList", {1}},
        {"ColorMask", {1, 1, 1, 1}}, {"StencilOp", {GL_KEEP, GL_KEEP, GL_KEEP}}, {"DepthMask", {1}},
        {"Clear", {GL_DEPTH_BUFFER_BIT}}, {"Enable", {GL_DEPTH_TEST}}, {"DepthFunc", {GL_LESS}},
        {"StencilFunc", {GL_EQUAL, 2, 255}}, {"CallList", {3}}, {"StencilFunc", {GL_EQUAL, 4, 255}},
        {"CallList", {3}}, {"StencilFunc", {GL_EQUAL, 6, 255}}, {"CallList", {3}},
        {"Disable", {GL_STENCIL_TEST}}, {"Enable", {GL_BLEND}}, {"BlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
        {"ShadeModel", {GL_SMOOTH}}, {"DepthMask", {0}}, {"CallList", {1}}, {"DepthMask", {1}},
        {"Disable", {GL_BLEND}}, {"Disable", {GL_LIGHT0}}, {"Disable", {GL_LIGHTING}},
    };
    // The exact total also rules out extra calls after the last pass, and it must hold before the
    // loop indexes the recording.
    ASSERT_EQ(calls.size(), start + 1 + passes.size());
    for (size_t i = 0; i < passes.size(); ++i) {
        const GlCall& call = calls[start + 1 + i];
        EXPECT_EQ(call.name, passes[i].first) << "pass call " << i;
        EXPECT_EQ(call.args, passes[i].second) << "pass call " << i << " " << call.name;
        EXPECT_EQ(call.current, 1);
    }
}

TEST(OrientationDrawing, CodesWithoutAPlaneCompileAnEmptyPlaneList)
{
    const auto volumes = quadrel::test::OrientationVolumes();
    RecordingGlApi recorder;
    OrientationRenderer renderer;
    Build(renderer, volumes[1], 32, 32);
    ASSERT_EQ(renderer.SetPlaneCode(73), ERR_OK);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    ASSERT_EQ(renderer.Draw(), ERR_OK);
    EXPECT_TRUE(ListCalls(recorder.Calls(), quadrel::kPlaneList).empty());
    // The passes do not depend on the plane: list 3 is still called four times and list 1 three
    // times, and the empty list simply draws nothing.
    EXPECT_EQ(recorder.CallsNamed("CallList").size(), 7u);
}

TEST(SectionPlaneCorners, SquareOfTheLargerExtentOrTwentyRadii)
{
    quadrel::SectionPlane plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 11, 11};
    // a = b = 10, centre (5, 5, 0); 20 x 0.25 = 5 is not larger: h = 10.
    auto corners = quadrel::SectionPlaneCorners(plane, 0.25);
    // Each corner is the centre plus or minus h, so 5 - 10 = -5 and 5 + 10 = 15. The corners go
    // round the square; in another order the polygon drawn from them would cross itself.
    EXPECT_EQ(corners, (std::array<Vec3, 4>{{{-5, -5, 0}, {15, -5, 0}, {15, 15, 0}, {-5, 15, 0}}}));
    // 20 x 1 = 20 is: h = 20.
    corners = quadrel::SectionPlaneCorners(plane, 1.0);
    EXPECT_EQ(corners, (std::array<Vec3, 4>{{{-15, -15, 0}, {25, -15, 0}, {25, 25, 0}, {-15, 25, 0}}}));
    // Width 11, height 5: a = 4 along U, b = 10 along V; centre (2, 5, 0); h = 10.
    plane.height = 5;
    // Here 20 x 0.1 = 2 is below the larger extent, so h stays 10 around (2, 5, 0): x runs from -8
    // to 12 and y from -5 to 15. The shape stays square although the two extents differ.
    corners = quadrel::SectionPlaneCorners(plane, 0.1);
    EXPECT_EQ(corners, (std::array<Vec3, 4>{{{-8, -5, 0}, {12, -5, 0}, {12, 15, 0}, {-8, 15, 0}}}));
}

TEST(OrientationDrawing, EachRendererDrawsAndReadsInItsOwnContext)
{
    const auto volumes = quadrel::test::OrientationVolumes();
    RecordingGlApi recorder;
    OrientationRenderer first;
    OrientationRenderer second;
    Build(first, volumes[0], 16, 16);
    Build(second, volumes[2], 16, 16);
    ASSERT_EQ(first.RenderToImage(), ERR_OK);
    // The second renderer renders last, which leaves its context current. The first must therefore
    // select its own before it draws, or its calls would land in the other's surface.
    ASSERT_EQ(second.RenderToImage(), ERR_OK);
    recorder.ClearCalls();
    ASSERT_EQ(first.Draw(), ERR_OK);
    std::vector<uint8_t> image(16 * 16 * 3, 0);
    ASSERT_EQ(first.CopyImage(image.data()), ERR_OK);
    ASSERT_FALSE(recorder.Calls().empty());
    EXPECT_EQ(recorder.Calls()[0].name, "makeCurrent");
    for (const GlCall& call : recorder.Calls()) {
        EXPECT_EQ(call.current, 1) << call.name;
    }
    recorder.ClearCalls();
    ASSERT_EQ(first.ReleaseContext(), ERR_OK);
    // The context is made current before its surface, number 1, is destroyed. The second
    // renderer's surface is not touched.
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"makeCurrent", "destroySurface"}));
    EXPECT_EQ(recorder.Calls()[1].args, (std::vector<double>{1}));
    // Releasing again with nothing left to release is not an error.
    EXPECT_EQ(first.ReleaseContext(), ERR_OK);
}

TEST(OrientationDrawing, NothingIsCalledWithoutARenderOrABuffer)
{
    const auto volumes = quadrel::test::OrientationVolumes();
    RecordingGlApi recorder;
    OrientationRenderer renderer;
    Build(renderer, volumes[0], 8, 8);
    std::vector<uint8_t> image(8 * 8 * 3, 0);
    // Without a render there is no context to select, so both calls must fail before they reach
    // GL.
    EXPECT_EQ(renderer.Draw(), ERR_NULL_OBJECT);
    EXPECT_EQ(renderer.CopyImage(image.data()), ERR_NULL_OBJECT);
    EXPECT_TRUE(recorder.Calls().empty());
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    recorder.ClearCalls();
    // A null buffer is refused even after a render, and before the context is selected: not even
    // makeCurrent is recorded.
    EXPECT_EQ(renderer.CopyImage(nullptr), ERR_NULL_OBJECT);
    EXPECT_TRUE(recorder.Calls().empty());
    // Release takes the renderer back to the state before its first render, where Draw refuses
    // again.
    ASSERT_EQ(renderer.ReleaseContext(), ERR_OK);
    recorder.ClearCalls();
    EXPECT_EQ(renderer.Draw(), ERR_NULL_OBJECT);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(OrientationDrawing, AShellWithoutExtentClearsAndDrawsNothing)
{
    RecordingGlApi recorder;
    OrientationRenderer renderer;
    // A single point has radius 0, and a projection with equal left and right bounds is an error
    // in OpenGL. The render therefore clears the image once and sets up neither projection nor
    // list.
    const auto point = quadrel::test::CartesianHeader(1, 1, 1);
    ASSERT_EQ(renderer.BuildGeometry(point.data(), nullptr, nullptr), ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(8, 8), ERR_OK);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    EXPECT_TRUE(recorder.CallsNamed("Ortho").empty());
    EXPECT_TRUE(recorder.CallsNamed("NewList").empty());
    ASSERT_EQ(recorder.CallsNamed("Clear").size(), 1u);
    recorder.ClearCalls();
    // An empty shell differs from a missing render: Draw returns ERR_OK here, not ERR_NULL_OBJECT,
    // but makes no call.
    EXPECT_EQ(renderer.Draw(), ERR_OK);
    EXPECT_TRUE(recorder.Calls().empty());

    OrientationRenderer unknown;
    // Geometry code 9 is accepted but yields nothing to draw, so it ends like the single point. No
    // output size is set for this renderer, and the render still succeeds.
    const auto header = quadrel::test::AcquisitionHeader({.geometryCode = 9, .lines = 3, .frames = 3, .samples = 9});
    const std::vector<double> table = {0.1, 0.2, 0.3};
    ASSERT_EQ(unknown.BuildGeometry(header.data(), table.data(), table.data()), ERR_OK);
    ASSERT_EQ(unknown.RenderToImage(), ERR_OK);
    recorder.ClearCalls();
    EXPECT_EQ(unknown.Draw(), ERR_OK);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(OrientationDrawing, EmptyOutputRendersOnePixelAndRefusalsPassOn)
{
    const auto volumes = quadrel::test::OrientationVolumes();
    RecordingGlApi recorder;
    OrientationRenderer renderer;
    Build(renderer, volumes[0], 0, 0);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    // A size of 0 x 0 is accepted and raised to 1 x 1, for the surface and the viewport alike.
    ExpectArgs(recorder.Calls()[0], {1, 1});
    ExpectArgs(recorder.CallsNamed("Viewport")[0], {0, 0, 1, 1});
    recorder.RefuseSurfaces(true);
    // A failed render does not fall back on the earlier surface: although the first render
    // succeeded, Draw now refuses as if there had been none.
    EXPECT_EQ(renderer.RenderToImage(), ERR_CREATE_FAILED);
    recorder.ClearCalls();
    EXPECT_EQ(renderer.Draw(), ERR_NULL_OBJECT);
    EXPECT_TRUE(recorder.Calls().empty());
}

}  // namespace
