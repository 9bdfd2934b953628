// The measurement view through the recording table: construction without
// GL, projection for both aspects and lighting, the meshes' quads with their
// closing strip, the lists each set state compiles, the passes of each
// display mode, presets, turns, zoom and shifts of the cut box, the slice
// textures and the corner lines; every call in the view's own context.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/exceptions/qexException.h"
#include "engine/glview/GlContext.h"
#include "engine/glview/MeasureGlView.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/MeasureMeshFixture.h"
#include "tests/engine/glview/RecordingGlApi.h"

namespace {

using quadrel::MeasureGlView;
using quadrel::Vec3;
using quadrel::test::GlCall;
using quadrel::test::MeshArrays;
using quadrel::test::RecordingGlApi;
using quadrel::test::TaggedMesh;

using Vertices = std::vector<std::vector<double>>;

// The vertices compiled into each list, by list name, in call order.
std::vector<std::pair<double, Vertices>> Lists(const RecordingGlApi& recorder)
{
    // A NewList call opens an entry under its name, and vertices are added to it until EndList.
    // Vertices drawn directly in a frame fall outside and are ignored. A name compiled twice gives
    // two entries, so a repeated compile shows up in the size checks.
    std::vector<std::pair<double, Vertices>> lists;
    bool inside = false;
    for (const GlCall& call : recorder.Calls()) {
        if (call.name == "NewList") {
            lists.push_back({call.args[0], {}});
            inside = true;
        } else if (call.name == "EndList") {
            inside = false;
        } else if (inside && call.name == "Vertex3d") {
            lists.back().second.push_back(call.args);
        }
    }
    return lists;
}

// Repeats are kept and the order is that of the calls, so a test can compare the result with the
// exact pass sequence of a frame.
std::vector<double> CallListNames(const RecordingGlApi& recorder)
{
    std::vector<double> names;
    for (const GlCall& call : recorder.CallsNamed("CallList")) {
        names.push_back(call.args[0]);
    }
    return names;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, double tolerance = 1e-9)
{
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }
}

// The tag is the third coordinate of a mesh's vertices, which tells from a compiled list which
// mesh went into it. The second positions carry the tag plus one, so tags ten apart cannot be
// confused between meshes.
struct Meshes {
    MeshArrays general = TaggedMesh(8, 10);
    MeshArrays first = TaggedMesh(8, 20);
    MeshArrays second = TaggedMesh(8, 30);
};

TEST(MeasureGlView, ConstructionSetsIdentityAndUnitAxesWithoutGl)
{
    // The recorder is declared before the view here and in the tests below. Locals are destroyed
    // in reverse order, so it outlives the view and whatever GL calls the view's destruction
    // makes.
    RecordingGlApi recorder;
    const MeasureGlView view;
    EXPECT_TRUE(recorder.Calls().empty());
    const auto model = view.Model().Values();
    for (size_t i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal of a flat 4 x 4 matrix, whether it is stored by
        // rows or by columns.
        EXPECT_EQ(model[i], i % 5 == 0 ? 1.0 : 0.0);
        EXPECT_EQ(view.SliceViewMatrix().Values()[i], i % 5 == 0 ? 1.0 : 0.0);
    }
    EXPECT_EQ(view.ViewAxes()[1], (Vec3{0, 1, 0}));
    EXPECT_EQ(view.SurfaceColour().red, 1.0f);
    // The comparison is exact, so the expected value repeats the float factor for 1/255. Dividing
    // 125 by 255 instead could differ in the last bit.
    EXPECT_EQ(view.SurfaceColour().green, 125.0f * 0.003921569f);
    EXPECT_EQ(view.RenderKind(), MeasureGlView::kRenderKindFull);
    EXPECT_EQ(view.GetDisplayMode(), 1);
    EXPECT_EQ(view.ViewPreset(), 1);
    EXPECT_EQ(view.MeasureSet(), 164);
    EXPECT_EQ(view.Zoom(), 100);
}

TEST(MeasureGlView, ProjectionFollowsTheAspectAndLightingIsSet)
{
    struct Case {
        int32_t width;
        int32_t height;
        std::vector<double> ortho;
        std::vector<double> viewport;
    };
    // The shorter side spans -100 to 100 and the longer one grows with the aspect: 400 x 200 gives
    // 100 x 400 / 200 = 200 across. With height 0 taken as 1, width 50 gives 100 x 50 / 1 = 5000.
    // The depth range stays at 600 either way.
    const std::vector<Case> cases = {
        {400, 200, {-200, 200, -100, 100, -600, 600}, {0, 0, 400, 200}},
        {100, 300, {-100, 100, -300, 300, -600, 600}, {0, 0, 100, 300}},
        {50, 0, {-5000, 5000, -100, 100, -600, 600}, {0, 0, 50, 1}},  // 0 counts as 1
        {64, 64, {-100, 100, -100, 100, -600, 600}, {0, 0, 64, 64}},
    };
    for (const Case& c : cases) {
        // A fresh recorder for every case makes index 0 below the first call of this view and not
        // of an earlier one.
        RecordingGlApi recorder;
        MeasureGlView view;
        ASSERT_EQ(view.CreateOffscreen(c.width, c.height), ERR_OK);
        EXPECT_EQ(recorder.CallsNamed("Viewport")[0].args, c.viewport);
        EXPECT_EQ(recorder.CallsNamed("Ortho")[0].args, c.ortho);
        EXPECT_EQ(recorder.CallsNamed("ClearColor")[0].args, (std::vector<double>{0, 0, 0, 0}));
        EXPECT_EQ(recorder.CallsNamed("LightModeli")[0].args,
                  (std::vector<double>{GL_LIGHT_MODEL_TWO_SIDE, 1}));
        const float r = 1.0f;
        const float g = 125.0f * 0.003921569f;
        const float b = 57.0f * 0.003921569f;
        // The specular colour is half the surface colour, about 0.5, 0.245 and 0.112, with 0.5 as
        // its fourth component. The products are formed in float so that they match the recorded
        // values exactly.
        EXPECT_EQ(recorder.CallsNamed("Materialfv")[0].args,
                  (std::vector<double>{GL_FRONT, GL_SPECULAR, 0.5f * r, 0.5f * g, 0.5f * b, 0.5f}));
        EXPECT_EQ(recorder.CallsNamed("Materialf")[0].args, (std::vector<double>{GL_FRONT, GL_SHININESS, 50}));
        EXPECT_EQ(recorder.CallsNamed("FrontFace")[0].args, (std::vector<double>{GL_CCW}));
    }
    RecordingGlApi recorder;
    MeasureGlView view;
    // Both sizes must be refused before the context is touched, which the empty call record below
    // shows. A negative height is an error, unlike the height 0 above, which is raised to 1.
    EXPECT_EQ(view.CreateOffscreen(577, 10), ERR_OUT_OF_RANGE);
    EXPECT_EQ(view.CreateOffscreen(10, -1), ERR_OUT_OF_RANGE);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(MeasureGlView, KindAndColourRefusalsThrowAndKeepTheValues)
{
    MeasureGlView view;
    EXPECT_THROW(view.SetRenderKind(4099), qex::qexException);
    EXPECT_EQ(view.RenderKind(), 4097);
    view.SetRenderKind(4098);
    EXPECT_EQ(view.RenderKind(), 4098);
    // Each triple has its bad component in a different place. In the last two the red value 0 is
    // valid, so the check that red is still 1 also shows that a refused colour is not stored in
    // part.
    for (const std::array<int32_t, 3>& colour : {std::array<int32_t, 3>{256, 0, 0}, {0, -1, 0}, {0, 0, 300}}) {
        EXPECT_THROW(view.SetSurfaceColour(colour[0], colour[1], colour[2]), qex::qexInvalidArgument);
    }
    EXPECT_EQ(view.SurfaceColour().red, 1.0f);
    view.SetSurfaceColour(0, 255, 0);
    EXPECT_EQ(view.SurfaceColour().green, 1.0f);
}

TEST(MeasureGlView, MeshQuadsCloseOntoContourZeroInReverse)
{
    struct Case {
        int32_t kind;
        int32_t displayMode;
        // Quads are numbered contour by contour. In kind 4097 the closing strip starts at 29 x 40
        // = 1160 and its point 20 is quad 1180. Kind 4098 takes every second contour and point, so
        // contour 28 is the 15th and its strip starts at 14 x 20 = 280.
        size_t quads;
        // Quad index of contour 29 (or 28), point 0 and of point 20.
        size_t closingFirst;
        size_t closingHalf;
        // Four corners as (contour, point, z). Point p of the last contour meets point 40 - p of
        // contour 0, and point 0 meets point 0. So point 1 is joined to 39 in kind 4097, and point
        // 2 to 38 in kind 4098.
        Vertices first;
        // From the half-way point on, the corners come in another order: after the starting point
        // the quad crosses to contour 0 and comes back at the next point. Point 20 meets itself
        // there, and 21 meets 19.
        Vertices half;
        double z;
    };
    // n = 40: 30 x 40 quads in kind 4097; 15 x 20 in kind 4098.
    const std::vector<Case> cases = {
        {4097, 1, 1200, 29 * 40, 29 * 40 + 20,
         {{29, 0, 10}, {29, 1, 10}, {0, 39, 10}, {0, 0, 10}},
         {{29, 20, 10}, {0, 20, 10}, {0, 19, 10}, {29, 21, 10}}, 10},
        {4098, 1, 300, 14 * 20, 14 * 20 + 10,
         {{28, 0, 10}, {28, 2, 10}, {0, 38, 10}, {0, 0, 10}},
         {{28, 20, 10}, {0, 20, 10}, {0, 18, 10}, {28, 22, 10}}, 10},
        // The cut-away display draws the second positions.
        {4097, 2, 1200, 29 * 40, 29 * 40 + 20,
         {{29, 0, 11}, {29, 1, 11}, {0, 39, 11}, {0, 0, 11}},
         {{29, 20, 11}, {0, 20, 11}, {0, 19, 11}, {29, 21, 11}}, 11},
    };
    for (const Case& c : cases) {
        RecordingGlApi recorder;
        MeasureGlView view;
        ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
        // Kind and display mode are set before the build because they decide what is compiled: the
        // kind gives the step through the mesh, the mode which of the two positions is drawn.
        // Changing them afterwards would not alter the vertices recorded here.
        view.SetRenderKind(c.kind);
        view.SetDisplayMode(c.displayMode);
        const MeshArrays mesh = TaggedMesh(40, 10);
        recorder.ClearCalls();
        ASSERT_EQ(view.BuildSurfaceLists(0, 0, mesh.View(), mesh.View(), mesh.View()), ERR_OK);
        const auto lists = Lists(recorder);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].first, MeasureGlView::kMainList);
        const Vertices& v = lists[0].second;
        ASSERT_EQ(v.size(), 4 * c.quads) << c.kind;
        // A quad takes four consecutive vertices, so quad q starts at vertex 4q; quad 1160 starts
        // at 4640.
        const Vertices first(v.begin() + 4 * c.closingFirst, v.begin() + 4 * c.closingFirst + 4);
        const Vertices half(v.begin() + 4 * c.closingHalf, v.begin() + 4 * c.closingHalf + 4);
        EXPECT_EQ(first, c.first) << c.kind;
        EXPECT_EQ(half, c.half) << c.kind;
        // An inner quad below half: (0, 0), (0, s), (s, s), (s, 0).
        const double s = c.kind == 4097 ? 1 : 2;
        EXPECT_EQ(Vertices(v.begin(), v.begin() + 4),
                  (Vertices{{0, 0, c.z}, {0, s, c.z}, {s, s, c.z}, {s, 0, c.z}}));
        // Every vertex needs its own normal for the lighting: 4800 of each for 1200 quads.
        EXPECT_EQ(recorder.CallsNamed("Normal3d").size(), v.size());
    }
}

TEST(MeasureGlView, ListsPerSetStateAndResultFlags)
{
    struct Case {
        int32_t state;
        bool edit;
        uint8_t f1;
        uint8_t f2;
        // (list, tag of its mesh) in compile order.
        std::vector<std::pair<double, double>> lists;
    };
    const double main = MeasureGlView::kMainList;
    const double second = MeasureGlView::kSecondList;
    const double single = MeasureGlView::kSingleList;
    // Set 161 looks only at the first flag and 162 only at the second. In 163 the first flag puts
    // the first mesh in the main list and the second flag puts the second mesh in the second list;
    // a cleared flag leaves the general mesh there. With no flag that counts, or while editing,
    // these sets compile just the single list. Set 165 compiles nothing.
    const std::vector<Case> cases = {
        {164, false, 1, 1, {{main, 10}}},
        {161, true, 1, 0, {{single, 10}}},
        {161, false, 1, 0, {{main, 20}, {second, 10}}},
        {161, false, 0, 1, {{single, 10}}},
        {162, true, 0, 1, {{single, 10}}},
        {162, false, 1, 0, {{single, 10}}},
        {162, false, 0, 1, {{main, 10}, {second, 30}}},
        {163, true, 1, 1, {{single, 10}}},
        {163, false, 1, 1, {{main, 20}, {second, 30}}},
        {163, false, 0, 1, {{main, 10}, {second, 30}}},
        {163, false, 1, 0, {{main, 20}, {second, 10}}},
        {163, false, 0, 0, {{single, 10}}},
        {165, false, 1, 1, {}},
    };
    const Meshes meshes;
    for (const Case& c : cases) {
        RecordingGlApi recorder;
        MeasureGlView view;
        ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
        view.SetMeasureSet(c.state);
        view.SetEditDisplay(c.edit);
        recorder.ClearCalls();
        ASSERT_EQ(view.BuildSurfaceLists(c.f1, c.f2, meshes.general.View(), meshes.first.View(), meshes.second.View()),
                  ERR_OK);
        std::vector<std::pair<double, double>> compiled;
        for (const auto& [list, vertices] : Lists(recorder)) {
            // The view is still in display mode 1, so the third coordinate is the plain tag. An
            // empty list becomes -1, which no case expects, so a list compiled without vertices
            // fails.
            compiled.emplace_back(list, vertices.empty() ? -1 : vertices[0][2]);
        }
        EXPECT_EQ(compiled, c.lists) << c.state << " edit " << c.edit << " " << int(c.f1) << int(c.f2);
    }
}

TEST(MeasureGlView, IncompleteMeshesAreRefused)
{
    RecordingGlApi recorder;
    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    MeshArrays shortMesh = TaggedMesh(8, 10);
    shortMesh.normal.pop_back();
    const MeshArrays good = TaggedMesh(8, 10);
    recorder.ClearCalls();
    EXPECT_EQ(view.BuildSurfaceLists(0, 0, shortMesh.View(), good.View(), good.View()), ERR_BAD_COUNT);
    // The view is in its initial set 164, which compiles only the general mesh, yet a bad second
    // mesh is still refused. All arguments must therefore be complete, also those the current set
    // does not draw.
    EXPECT_EQ(view.BuildSurfaceLists(0, 0, good.View(), good.View(), {-1, {}, {}, {}}), ERR_BAD_COUNT);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(MeasureGlView, SurfaceFramePassByPass)
{
    struct Case {
        int32_t state;
        uint8_t f1;
        int32_t kind;
        bool editing;
        std::vector<double> calls;
        double alpha;
        GLenum frontMode;
    };
    const double main = MeasureGlView::kMainList;
    const double second = MeasureGlView::kSecondList;
    const double single = MeasureGlView::kSingleList;
    // Kind 4098 draws outlines unless the view is being edited, which forces filled faces. Set 161
    // is drawn with alpha 0.7; with its flag set the second list is called twice after the main
    // one, without it the single list is called once. The 0.7f is a float on purpose, since the
    // double 0.7 would not equal the recorded value.
    const std::vector<Case> cases = {
        {164, 0, 4097, false, {main}, 1.0, GL_FILL},
        {164, 0, 4098, false, {main}, 1.0, GL_LINE},
        {164, 0, 4098, true, {main}, 1.0, GL_FILL},
        {161, 1, 4097, false, {main, second, second}, 0.7f, GL_FILL},
        {161, 0, 4097, false, {single}, 0.7f, GL_FILL},
    };
    for (const Case& c : cases) {
        RecordingGlApi recorder;
        MeasureGlView view;
        ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
        view.SetMeasureSet(c.state);
        view.SetRenderKind(c.kind);
        view.SetEditing(c.editing);
        recorder.ClearCalls();
        // No list has been built here. The frame picks the names to call from the set and the
        // flags alone, so the caller must build with the same flags it renders with.
        ASSERT_EQ(view.RenderScene(c.f1, 0), ERR_OK);
        EXPECT_EQ(CallListNames(recorder), c.calls) << c.state;
        // Making the context current has to come first, or the frame would draw into whichever
        // context was used last. Context 1 is the one this view created.
        EXPECT_EQ(recorder.Calls()[0].name, "makeCurrent");
        for (const GlCall& call : recorder.Calls()) {
            EXPECT_EQ(call.current, 1) << call.name;
        }
        const GlCall material = recorder.CallsNamed("Color4f")[0];
        EXPECT_EQ(material.args[3], c.alpha);
        EXPECT_EQ(recorder.CallsNamed("PolygonMode")[0].args, (std::vector<double>{GL_FRONT, double(c.frontMode)}));
        EXPECT_EQ(recorder.CallsNamed("ClearColor")[0].args, (std::vector<double>{0, 0, 0, 1}));
        EXPECT_EQ(recorder.CallsNamed("Lightfv")[0].args, (std::vector<double>{GL_LIGHT0, GL_POSITION, 0, -1800, 600, 1}));
        EXPECT_EQ(recorder.CallsNamed("Lightfv")[3].args,
                  (std::vector<double>{GL_LIGHT0, GL_SPECULAR, 0.6f, 0.6f, 0.6f, 0.6f}));
        // The camera on -y looking at the origin, z up.
        EXPECT_EQ(recorder.CallsNamed("Translated")[0].args, (std::vector<double>{0, 5, 0}));
        // The push and pop are balanced, so repeated frames do not fill the matrix stack.
        EXPECT_EQ(recorder.CallsNamed("PushMatrix").size(), 1u);
        EXPECT_EQ(recorder.CallsNamed("PopMatrix").size(), 1u);
    }
}

TEST(MeasureGlView, CutAwayFramePassByPass)
{
    const double main = MeasureGlView::kMainList;
    const double second = MeasureGlView::kSecondList;
    const double box = MeasureGlView::kBoxList;
    struct Case {
        int32_t state;
        std::vector<double> calls;
    };
    // Both sets draw the box list three times. Where 164 has only its main list, 163 goes through
    // the second and the main list, with the second one first.
    const std::vector<Case> cases = {
        {164, {main, box, box, box, main, main}},
        {163, {second, box, box, box, second, main, second, main}},
    };
    for (const Case& c : cases) {
        RecordingGlApi recorder;
        MeasureGlView view;
        ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
        view.SetMeasureSet(c.state);
        view.SetDisplayMode(2);
        recorder.ClearCalls();
        ASSERT_EQ(view.RenderScene(1, 1), ERR_OK);
        EXPECT_EQ(CallListNames(recorder), c.calls) << c.state;
        EXPECT_EQ(recorder.CallsNamed("ClearColor")[0].args, (std::vector<double>{0.3f, 0.3f, 0.3f, 1}));
        const std::vector<GlCall> stencil = recorder.CallsNamed("StencilFunc");
        ASSERT_EQ(stencil.size(), 5u);
        // The first test passes everywhere, while the last passes only where the two low stencil
        // bits equal 2, that is, bit 1 set and bit 0 clear.
        EXPECT_EQ(stencil[0].args, (std::vector<double>{GL_ALWAYS, 1, 1}));
        EXPECT_EQ(stencil[4].args, (std::vector<double>{GL_EQUAL, 2, 3}));
        // The slices of preset 1 and the corner lines.
        EXPECT_EQ(recorder.CallsNamed("BindTexture").size(), 3u);
        EXPECT_EQ(recorder.CallsNamed("PointSize")[0].args, (std::vector<double>{7}));
    }
    RecordingGlApi recorder;
    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    view.SetDisplayMode(3);
    recorder.ClearCalls();
    ASSERT_EQ(view.RenderScene(0, 0), ERR_OK);
    // An unhandled display mode is no error: the context is made current, nothing is drawn or
    // cleared, and the result is still ERR_OK.
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"makeCurrent"}));
}

TEST(MeasureGlView, PresetFiveTurnsTheSliceViewAndMovesTheFirstCorner)
{
    RecordingGlApi recorder;
    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    view.SetDisplayMode(2);
    ASSERT_EQ(view.ApplyViewPreset(5), ERR_OK);
    recorder.ClearCalls();
    view.BuildBoxList();
    // O + V with the saved axes at the unit axes: P0 = (0, 500, 0).
    ExpectNear(view.BoxCorners()[0], {0, 500, 0});
    ExpectNear(view.BoxCorners()[1], {0, 0, 0});
    ExpectNear(view.BoxCorners()[6], {-500, 0, 500});
    const auto lists = Lists(recorder);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].first, MeasureGlView::kBoxList);
    // Six faces with four corners each.
    ASSERT_EQ(lists[0].second.size(), 24u);
    EXPECT_EQ(lists[0].second[0], (std::vector<double>{0, 500, 0}));
    // Slice view: 130 degrees about z, then 25 about the turned x.
    quadrel::Matrix4 expected;
    expected.SetIdentity();
    expected.Rotate(130, 0, 0, 1);
    // Degrees are turned into radians; the axis comes out near (-0.643, -0.766, 0). The order of
    // the two turns matters, because the second uses an axis already moved by the first.
    const double c = std::cos(-130 * 0.017453292519943295);
    const double s = std::sin(-130 * 0.017453292519943295);
    // The x axis turned by -130 degrees about z.
    expected.Rotate(25, c, s, 0);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(view.SliceViewMatrix().Values()[i], expected.Values()[i], 1e-12) << i;
    }
    EXPECT_EQ(view.ApplyViewPreset(9), ERR_BAD_INDEX);
    EXPECT_EQ(view.ApplyViewPreset(-1), ERR_BAD_INDEX);
    // Refused presets leave the current one in place.
    EXPECT_EQ(view.ViewPreset(), 5);
}

TEST(MeasureGlView, TurnsZoomAndShiftsMoveTheCutCentre)
{
    RecordingGlApi recorder;
    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    // Angles are reduced by whole turns and axis 2 runs backwards: 400 becomes 40 and is stored as
    // -40. Axes are counted from 1 in the call but from 0 in PendingAxis and PendingAngles. Below,
    // -370 about axis 1 keeps its sign and becomes -10.
    view.Rotate(2, 400, 5);
    EXPECT_EQ(view.PendingAxis(), 1);
    EXPECT_EQ(view.PendingAngles()[1], -40.0f);
    view.Rotate(1, -370, 5);
    EXPECT_EQ(view.PendingAngles()[0], -10.0f);
    recorder.ClearCalls();
    // Shifts add up per axis, with axis 2 reversed here too, so 4 moves the centre to -4.
    view.Shift(1, 10);
    view.Shift(2, 4);
    view.Shift(3, -2);
    ExpectNear(view.CutCentre(), {10, -4, -2});
    // The cut centre scales with the zoom: going from 100 to 200 doubles it. A zoom of 0 is
    // ignored and leaves both zoom and centre alone.
    view.SetZoom(200);
    ExpectNear(view.CutCentre(), {20, -8, -4});
    view.SetZoom(0);
    EXPECT_EQ(view.Zoom(), 200);
    // Mode 4 about axis 3 by 90: (20, -8) -> (8, 20).
    view.Rotate(3, 90, 4);
    ExpectNear(view.CutCentre(), {8, 20, -4});
    // Outside display mode 2 no box list is compiled.
    EXPECT_TRUE(recorder.CallsNamed("NewList").empty());
    // Setting the mode that is already active keeps the centre, whereas the change to mode 2 puts
    // it back to the origin. Neither compiles the box; ResetView does, once mode 2 is on.
    view.SetDisplayMode(1);
    ExpectNear(view.CutCentre(), {8, 20, -4});
    view.SetDisplayMode(2);
    ExpectNear(view.CutCentre(), {0, 0, 0});
    EXPECT_TRUE(recorder.CallsNamed("NewList").empty());
    view.ResetView();
    EXPECT_EQ(recorder.CallsNamed("NewList").size(), 1u);
}

TEST(MeasureGlView, PendingTurnAppliesOnceInTheCutAway)
{
    RecordingGlApi recorder;
    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    view.SetDisplayMode(2);
    ASSERT_EQ(view.ApplyViewPreset(0), ERR_OK);
    view.Rotate(3, 30, 5);
    recorder.ClearCalls();
    ASSERT_EQ(view.RenderScene(0, 0), ERR_OK);
    ASSERT_EQ(recorder.CallsNamed("Rotated").size(), 1u);
    EXPECT_EQ(recorder.CallsNamed("Rotated")[0].args, (std::vector<double>{30, 0, 0, 1}));
    recorder.ClearCalls();
    // The first frame used the turn up, so a second frame without a new Rotate must not add it
    // again.
    ASSERT_EQ(view.RenderScene(0, 0), ERR_OK);
    EXPECT_TRUE(recorder.CallsNamed("Rotated").empty());
    // Outside the cut-away a pending turn is dropped.
    view.SetDisplayMode(1);
    view.Rotate(1, 30, 5);
    recorder.ClearCalls();
    ASSERT_EQ(view.RenderScene(0, 0), ERR_OK);
    EXPECT_TRUE(recorder.CallsNamed("Rotated").empty());
}

TEST(MeasureGlView, SliceImagesAreCentredInBlackTextures)
{
    struct Case {
        int32_t region;
        int32_t width;
        int32_t height;
        size_t column;
        size_t row;
    };
    // The margin is (256 - size) / 2 rounded down: 200 x 100 starts at column 28 and row 78, 255
    // at 0, and a single pixel at 127.
    for (const Case& c : {Case{2, 200, 100, 28, 78}, Case{1, 255, 255, 0, 0}, Case{3, 1, 1, 127, 127}}) {
        RecordingGlApi recorder;
        MeasureGlView view;
        ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
        ASSERT_EQ(view.SetImageRegion(c.region, c.width, c.height), ERR_OK);
        std::vector<uint8_t> image(static_cast<size_t>(c.width) * c.height * 3);
        for (size_t i = 0; i < image.size(); ++i) {
            // Values run from 1 to 250 and are never 0, so every non-zero byte in the texture must
            // come from the image. The count below then shows that nothing was cut off and the
            // border is black.
            image[i] = static_cast<uint8_t>(1 + i % 250);
        }
        recorder.ClearCalls();
        ASSERT_EQ(view.UploadSliceImage(c.region, image.data(), 0), ERR_OK);
        EXPECT_EQ(recorder.CallsNamed("TexImage2D")[0].args,
                  (std::vector<double>{GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, 1, 196608}));
        const std::vector<uint8_t>& texture = recorder.TextureImages().back();
        size_t lit = 0;
        for (size_t i = 0; i < texture.size(); ++i) {
            lit += texture[i] != 0 ? 1 : 0;
        }
        EXPECT_EQ(lit, image.size());
        // Byte offset of the image's first pixel: for column 28 and row 78 it is (78 x 256 + 28) x
        // 3 = 59988. Checking its first and third bytes shows that the channels are not swapped.
        const size_t corner = (c.row * 256 + c.column) * 3;
        EXPECT_EQ(texture[corner], image[0]);
        EXPECT_EQ(texture[corner + 2], image[2]);
        // Regions are counted from 1, textures from 0.
        EXPECT_TRUE(view.Texture(static_cast<size_t>(c.region - 1)).Held());
        // A second upload deletes the first texture in the view's context.
        recorder.ClearCalls();
        ASSERT_EQ(view.UploadSliceImage(c.region, image.data(), 0), ERR_OK);
        EXPECT_EQ(recorder.CallsNamed("DeleteTextures")[0].args, (std::vector<double>{1, 1}));
        EXPECT_EQ(recorder.CallsNamed("DeleteTextures")[0].current, 1);
    }
}

TEST(MeasureGlView, SliceRefusals)
{
    RecordingGlApi recorder;
    std::vector<uint8_t> image(256 * 256 * 3, 5);
    MeasureGlView unattached;
    // The region can be set without a context. Doing so first makes sure that the upload fails for
    // the lack of a context and not for the lack of a size.
    ASSERT_EQ(unattached.SetImageRegion(1, 10, 10), ERR_OK);
    EXPECT_EQ(unattached.UploadSliceImage(1, image.data(), 0), ERR_NULL_OBJECT);
    EXPECT_EQ(unattached.UploadRgbTexture2(image.data(), 0), ERR_NULL_OBJECT);
    EXPECT_EQ(unattached.RenderScene(0, 0), ERR_NULL_OBJECT);
    std::vector<uint8_t> out(12);
    EXPECT_EQ(unattached.ReadImage(out.data()), ERR_NULL_OBJECT);
    const MeshArrays mesh = TaggedMesh(8, 1);
    // Building lists without a context succeeds and does nothing, unlike uploading, rendering and
    // reading, which report ERR_NULL_OBJECT.
    EXPECT_EQ(unattached.BuildSurfaceLists(0, 0, mesh.View(), mesh.View(), mesh.View()), ERR_OK);
    unattached.SetDisplayMode(2);
    unattached.ResetView();
    EXPECT_TRUE(recorder.Calls().empty());

    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    recorder.ClearCalls();
    for (const auto& [w, h] : {std::pair{0, 10}, std::pair{257, 10}, std::pair{10, -3}}) {
        EXPECT_EQ(view.SetImageRegion(2, w, h), ERR_OUT_OF_RANGE);
    }
    // None of the refused sizes was stored, so region 2 still has no size, and an upload to it
    // answers with this code.
    EXPECT_EQ(view.UploadSliceImage(2, image.data(), 0), ERR_ALREADY_EXISTS);
    // Regions outside 1 to 3 are accepted and ignored: the calls return ERR_OK but reach no GL
    // function.
    EXPECT_EQ(view.SetImageRegion(4, 10, 10), ERR_OK);
    EXPECT_EQ(view.UploadSliceImage(4, image.data(), 0), ERR_OK);
    EXPECT_EQ(view.UploadSliceImage(0, image.data(), 0), ERR_OK);
    EXPECT_EQ(view.ApplyViewPreset(12), ERR_BAD_INDEX);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(MeasureGlView, SlicesAndCornerLinesOfPresetOne)
{
    RecordingGlApi recorder;
    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    view.SetDisplayMode(2);
    ASSERT_EQ(view.ApplyViewPreset(1), ERR_OK);
    // The reset compiles the box in mode 2, so it comes before the record is cleared and the frame
    // is looked at alone.
    view.ResetView();
    recorder.ClearCalls();
    ASSERT_EQ(view.RenderScene(0, 0), ERR_OK);
    const std::vector<GlCall> coords = recorder.CallsNamed("TexCoord3d");
    // Three slices with four corners each; the third corner of a slice, at index 2, 6 or 10, lies
    // opposite its first.
    ASSERT_EQ(coords.size(), 12u);
    // Texture 0 over (0..-128 in x, 0..128 in z): s from 0.5 to 0, t from 0.5 to 0.
    EXPECT_EQ(coords[0].args, (std::vector<double>{0.5, 0.5, 0}));
    EXPECT_EQ(coords[2].args, (std::vector<double>{0, 0, 0}));
    // Texture 2 over (0..-128 in x, 0..-128 in y): its far corner at (0, 1).
    EXPECT_EQ(coords[10].args, (std::vector<double>{0, 1, 0}));
    // Corner lines from P0 (the origin) to P4 red, P3 green, P1 yellow.
    std::vector<std::vector<double>> ends;
    bool lines = false;
    // Each Begin decides anew whether vertices count, so those of the slices and points are
    // skipped and only line ends are collected.
    for (const GlCall& call : recorder.Calls()) {
        if (call.name == "Begin") {
            lines = call.args[0] == GL_LINES;
        } else if (lines && call.name == "Vertex3d") {
            ends.push_back(call.args);
        }
    }
    // Nine segments of two ends, three for each of the three directions. The directions start at
    // 0, 6 and 12, and the entry after each start is the far corner.
    ASSERT_EQ(ends.size(), 18u);
    EXPECT_EQ(ends[0], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(ends[1], (std::vector<double>{-500, 0, 0}));
    EXPECT_EQ(ends[7], (std::vector<double>{0, 0, 500}));
    EXPECT_EQ(ends[13], (std::vector<double>{0, -500, 0}));
}

TEST(MeasureGlView, ANewContextDropsNamesAndRecompilesTheBox)
{
    RecordingGlApi recorder;
    MeasureGlView view;
    ASSERT_EQ(view.CreateOffscreen(64, 64), ERR_OK);
    std::vector<uint8_t> image(256 * 256 * 3, 5);
    ASSERT_EQ(view.UploadRgbTexture0(image.data(), 0), ERR_OK);
    view.SetDisplayMode(2);
    // This second context takes number 2, so the view's next one is 3 and cannot be mistaken for
    // either earlier context.
    quadrel::GlContext other;
    ASSERT_EQ(other.CreateOffscreen(4, 4), ERR_OK);
    recorder.ClearCalls();
    ASSERT_EQ(view.CreateOffscreen(32, 32), ERR_OK);
    EXPECT_FALSE(view.Texture(0).Held());
    // The texture name belonged to the replaced context. Deleting it in the new one could hit an
    // unrelated texture with the same number, so the view only forgets it.
    EXPECT_TRUE(recorder.CallsNamed("DeleteTextures").empty());
    const auto lists = Lists(recorder);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].first, MeasureGlView::kBoxList);
    // Display lists belong to a context as well, so in mode 2 the box has to be compiled again,
    // and in the new context.
    EXPECT_EQ(recorder.CallsNamed("NewList")[0].current, 3);
}

}  // namespace
