// What the VCT scenes draw, through the recording table: the crossing
// planes at their offsets with texture coordinates and outline colours, the
// cube's faces moved inwards, grey faces bound to texture 0 without an image,
// and every draw in the scene's own context.

#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/CrossPlaneRenderer.h"
#include "engine/glview/CubeFaceRenderer.h"
#include "engine/glview/OrientationRenderer.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/GlSceneTestSupport.h"
#include "tests/engine/glview/RecordingGlApi.h"

namespace {

using quadrel::CrossPlaneRenderer;
using quadrel::CubeFaceRenderer;
using quadrel::GlSceneBase;
using quadrel::ScanInfoBlock;
using quadrel::test::GlCall;
using quadrel::test::RecordingGlApi;
using quadrel::test::SceneHeader;

using Quad = std::vector<std::vector<double>>;

// The vertices between each Begin(mode) and its End.
std::vector<Quad> Primitives(const RecordingGlApi& recorder, GLenum mode)
{
    std::vector<Quad> primitives;
    bool inside = false;
    for (const GlCall& call : recorder.Calls()) {
        if (call.name == "Begin") {
            // A Begin of another mode clears the flag, so its vertices are passed over. Primitives
            // keep the order they were drawn in, which the tests rely on when they index the
            // result.
            inside = call.args[0] == mode;
            if (inside) {
                primitives.emplace_back();
            }
        } else if (call.name == "End") {
            inside = false;
        } else if (inside && call.name == "Vertex3d") {
            primitives.back().push_back(call.args);
        }
    }
    return primitives;
}

// Prepared as the scene's edge cases: 400 x 400 planes on 100^3, all axis
// scales 2.0.
void Prepare(GlSceneBase& scene, const ScanInfoBlock& header)
{
    // An ASSERT in a helper returns from the helper only: a failure here marks the test as failed,
    // but the test body carries on.
    ASSERT_EQ(scene.AttachOffscreen(&header, 64, 64), ERR_OK);
    for (const int16_t plane : {PLANE_A, PLANE_B, PLANE_C}) {
        ASSERT_EQ(scene.SetProjection(plane, 400, 400), ERR_OK);
    }
}

// With axis scales of 2.0, the offsets 3, 10 and -4 become 6, 20 and -8. The axis 0 offset is used
// as it is for x, while those of axes 1 and 2 are negated, which gives x = 6, y = -20 and z = 8.
TEST(CrossPlaneDrawing, PlanesCrossAtTheirOffsets)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    Prepare(scene, header);
    ASSERT_EQ(scene.SetAxisOffset(0, 3), ERR_OK);
    ASSERT_EQ(scene.SetAxisOffset(1, 10), ERR_OK);
    ASSERT_EQ(scene.SetAxisOffset(2, -4), ERR_OK);
    // Drops the calls made during setup, so the quads and coordinates below come from this one
    // Render().
    recorder.ClearCalls();
    ASSERT_EQ(scene.Render(), ERR_OK);
    const std::vector<Quad> quads = Primitives(recorder, GL_QUADS);
    ASSERT_EQ(quads.size(), 3u);
    const double a = 199.5;  // (400 - 1) / 2
    // Plane 70 at z = -(-8), plane 71 at x = 6, plane 72 at y = -20.
    EXPECT_EQ(quads[0], (Quad{{-a, -a, 8}, {a, -a, 8}, {a, a, 8}, {-a, a, 8}}));
    // In each quad one coordinate is constant and the other two run between -a and a. The corner
    // order matters too, since the comparison is made vertex by vertex.
    EXPECT_EQ(quads[1], (Quad{{6, -a, a}, {6, -a, -a}, {6, a, -a}, {6, a, a}}));
    EXPECT_EQ(quads[2], (Quad{{-a, -20, a}, {a, -20, a}, {a, -20, -a}, {-a, -20, -a}}));
    const std::vector<GlCall> coords = recorder.CallsNamed("TexCoord3d");
    // Four corners for each of three planes. The first four walk round the texture in the same
    // order as the corners of quads[0], so (0, 0) falls on (-a, -a).
    ASSERT_EQ(coords.size(), 12u);
    EXPECT_EQ(coords[0].args, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(coords[1].args, (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(coords[2].args, (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(coords[3].args, (std::vector<double>{0, 1, 0}));
    // Outlines: two loops per plane, 0.1 before and behind it.
    const std::vector<Quad> loops = Primitives(recorder, GL_LINE_LOOP);
    ASSERT_EQ(loops.size(), 6u);
    // The shifted coordinate passes through a float, and 7.9 has no exact float value. The
    // comparison is exact, so the expected number must be rounded the same way. Loops are numbered
    // plane * 2 + side: 3 is the second loop of plane 71, 4 the first of plane 72.
    EXPECT_EQ(loops[0][0], (std::vector<double>{-a, -a, static_cast<float>(8 - 0.1)}));
    EXPECT_EQ(loops[1][0], (std::vector<double>{-a, -a, static_cast<float>(8 + 0.1)}));
    EXPECT_EQ(loops[3][2], (std::vector<double>{static_cast<float>(6 + 0.1), a, -a}));
    EXPECT_EQ(loops[4][1], (std::vector<double>{a, static_cast<float>(-20 - 0.1), a}));
}

// Switching the grid flag swaps the outline colours of the first and third planes; the second
// keeps {1, 0.5, 0.5}.
TEST(CrossPlaneDrawing, StateAndOutlineColoursFollowTheGrid)
{
    struct Case {
        double gridFlag;
        std::vector<std::vector<double>> colours;
    };
    const std::vector<Case> cases = {
        {1.0, {{0.5, 1, 1}, {1, 0.5, 0.5}, {1, 1, 0.5}}},
        {0.0, {{1, 1, 0.5}, {1, 0.5, 0.5}, {0.5, 1, 1}}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts the log and the surface numbers afresh.
        RecordingGlApi recorder;
        const ScanInfoBlock header = SceneHeader(c.gridFlag, 100, 100, 100);
        CrossPlaneRenderer scene;
        Prepare(scene, header);
        recorder.ClearCalls();
        ASSERT_EQ(scene.Render(), ERR_OK);
        const std::vector<std::string> names = recorder.Names();
        // The order is part of the check: glClear obeys the depth and colour masks, so DepthMask
        // and ColorMask must come before Clear. Only the names of these eleven calls are compared
        // here, not their arguments.
        const std::vector<std::string> start(names.begin(), names.begin() + 11);
        EXPECT_EQ(start, (std::vector<std::string>{"makeCurrent", "ClearDepth", "Enable", "DepthFunc", "DepthMask",
                                                   "Disable", "Disable", "ColorMask", "PolygonMode", "Clear",
                                                   "Enable"}));
        EXPECT_EQ(recorder.CallsNamed("DepthFunc")[0].args[0], GL_LEQUAL);
        EXPECT_EQ(recorder.CallsNamed("Hint")[0].args, (std::vector<double>{GL_LINE_SMOOTH_HINT, GL_NICEST}));
        // Entry 0 belongs to the opening sequence above; entry 1 is the switch to line mode for
        // the outlines.
        EXPECT_EQ(recorder.CallsNamed("PolygonMode")[1].args, (std::vector<double>{GL_FRONT_AND_BACK, GL_LINE}));
        // Three greys before the quads, then the three outline colours.
        const std::vector<GlCall> colourCalls = recorder.CallsNamed("Color3f");
        ASSERT_EQ(colourCalls.size(), 6u);
        for (size_t plane = 0; plane < 3; ++plane) {
            // The index skips the three greys, so entries 3, 4 and 5 are the outlines of planes
            // 70, 71 and 72.
            EXPECT_EQ(colourCalls[3 + plane].args, c.colours[plane]) << c.gridFlag << " plane " << plane;
        }
    }
}

TEST(CrossPlaneDrawing, PlanesWithoutImagesBindTextureZeroAndDrawGrey)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    Prepare(scene, header);
    // A 24-bit image for a 400 x 400 plane: 400 * 400 * 3 = 480000 bytes. Only plane 71 gets one;
    // planes 70 and 72 stay without.
    std::vector<uint8_t> image(400 * 400 * 3, 40);
    ASSERT_EQ(scene.UploadPlaneTexture1(1, image.data(), 24), ERR_OK);
    recorder.ClearCalls();
    ASSERT_EQ(scene.Render(), ERR_OK);
    const std::vector<GlCall> binds = recorder.CallsNamed("BindTexture");
    // One bind for each plane, with or without an image. Binding 0 for an empty plane keeps the
    // texture of the plane drawn before it from showing there. Plane 71 has name 1, the first its
    // surface hands out.
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_EQ(binds[0].args, (std::vector<double>{GL_TEXTURE_2D, 0}));
    EXPECT_EQ(binds[1].args, (std::vector<double>{GL_TEXTURE_2D, 1}));
    EXPECT_EQ(binds[2].args, (std::vector<double>{GL_TEXTURE_2D, 0}));
    EXPECT_EQ(recorder.CallsNamed("Color3f")[0].args, (std::vector<double>{0.5, 0.5, 0.5}));
}

// A pair of faces sits at plus and minus (1.5 - scaled offset). Offset 10 on axis 1 scales to 20
// and gives 1.5 - 20 = -18.5, so the faces pass the centre and change sides. Offset -1 on axis 0
// scales to -2 and moves them outwards to 3.5.
TEST(CubeFaceDrawing, FacesMoveInwardsByTheirOffsets)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CubeFaceRenderer scene;
    Prepare(scene, header);
    ASSERT_EQ(scene.SetAxisOffset(1, 10), ERR_OK);
    ASSERT_EQ(scene.SetAxisOffset(0, -1), ERR_OK);
    recorder.ClearCalls();
    ASSERT_EQ(scene.Render(), ERR_OK);
    const std::vector<Quad> quads = Primitives(recorder, GL_QUADS);
    ASSERT_EQ(quads.size(), 6u);
    const double h = 1.5;
    // Axis 2 has no offset, so its faces stay at 1.5 and -1.5. The extent within a face is 1.5 for
    // moved faces as well.
    EXPECT_EQ(quads[0], (Quad{{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}));
    EXPECT_EQ(quads[1], (Quad{{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}}));
    // Axis 0 offset -2: faces at x = 3.5 and -3.5.
    EXPECT_EQ(quads[2], (Quad{{3.5, -h, h}, {3.5, -h, -h}, {3.5, h, -h}, {3.5, h, h}}));
    EXPECT_EQ(quads[3][0], (std::vector<double>{-3.5, -h, h}));
    // Axis 1 offset 20: faces at y = -18.5 and 18.5.
    EXPECT_EQ(quads[4], (Quad{{-h, -18.5, h}, {h, -18.5, h}, {h, -18.5, -h}, {-h, -18.5, -h}}));
    EXPECT_EQ(quads[5][0], (std::vector<double>{-h, 18.5, h}));
    const std::vector<Quad> loops = Primitives(recorder, GL_LINE_LOOP);
    ASSERT_EQ(loops.size(), 6u);
    // The cube's outline lies exactly on its face, without the 0.1 shift that the crossing planes
    // use.
    EXPECT_EQ(loops[4], quads[4]);
    const std::vector<GlCall> colours = recorder.CallsNamed("Color3f");
    ASSERT_EQ(colours.size(), 12u);
    for (size_t face = 0; face < 6; ++face) {
        EXPECT_EQ(colours[face].args, (std::vector<double>{0.5, 0.5, 0.5}));
        const std::vector<std::vector<double>> outline = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
        // Halving the index gives both faces of an axis the same colour: 0 and 1 green, 2 and 3
        // red, 4 and 5 blue. The six greys of the faces come first in the log.
        EXPECT_EQ(colours[6 + face].args, outline[face / 2]) << face;
    }
    EXPECT_EQ(recorder.CallsNamed("DepthFunc")[0].args[0], GL_LEQUAL);
}

// Surfaces are numbered in the order they are created, so cross, attached first, owns 1 and cube
// owns 2.
TEST(SceneDrawing, EveryDrawAndReadInTheScenesOwnContext)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer cross;
    Prepare(cross, header);
    CubeFaceRenderer cube;
    Prepare(cube, header);
    quadrel::OrientationRenderer orientation;
    ASSERT_EQ(orientation.RenderToImage(), ERR_OK);
    // Room for the 64 x 64 view that Prepare attaches, at 3 bytes a pixel.
    std::vector<uint8_t> image(64 * 64 * 3);
    struct Step {
        GlSceneBase* scene;
        int surface;
    };
    // The crossing planes come up twice, so that returning to a scene after another has drawn is
    // covered too.
    for (const Step& step : {Step{&cross, 1}, Step{&cube, 2}, Step{&cross, 1}}) {
        // Another renderer draws before each step, so a scene cannot count on its own context
        // still being current. The log is cleared after that draw, leaving only the scene's own
        // calls to check.
        ASSERT_EQ(orientation.Draw(), ERR_OK);
        recorder.ClearCalls();
        ASSERT_EQ(step.scene->Render(), ERR_OK);
        ASSERT_EQ(step.scene->Rotate(1, 15), ERR_OK);
        ASSERT_EQ(step.scene->SetScale(150), ERR_OK);
        ASSERT_EQ(step.scene->ReadImage(image.data()), ERR_OK);
        for (const GlCall& call : recorder.Calls()) {
            EXPECT_EQ(call.current, step.surface) << call.name;
        }
    }
}

TEST(SceneDrawing, WithoutAContextNothingReachesGl)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer cross;
    CubeFaceRenderer cube;
    std::vector<uint8_t> image(12);
    // The casts give both list elements one type; without them the element type of the braced list
    // could not be deduced.
    for (GlSceneBase* scene : {static_cast<GlSceneBase*>(&cross), static_cast<GlSceneBase*>(&cube)}) {
        EXPECT_EQ(scene->Render(), ERR_NULL_OBJECT);
        EXPECT_EQ(scene->ReadImage(image.data()), ERR_NULL_OBJECT);
        // State operations keep their values.
        EXPECT_EQ(scene->Rotate(0, 10), ERR_OK);
        EXPECT_EQ(scene->SetScale(50), ERR_OK);
        // The scale is set in percent and read back as a factor: 50 gives 0.5.
        EXPECT_EQ(scene->Scale(), 0.5);
    }
    // The address of an int serves as a handle that is not null but names no window, so attaching
    // fails and the scene stays without a context.
    int window = 1;
    EXPECT_EQ(cross.AttachWindow(&header, &window), ERR_CREATE_FAILED);
    EXPECT_EQ(cross.Render(), ERR_NULL_OBJECT);
    // The log was never cleared in this test, so this covers each step above, the failed attach
    // included.
    EXPECT_TRUE(recorder.Calls().empty());
    // The base class accepts drawing and uploads without a context and returns ERR_OK, where the
    // two derived scenes refuse with ERR_NULL_OBJECT.
    quadrel::GlSceneBase base;
    EXPECT_EQ(base.Render(), ERR_OK);
    EXPECT_EQ(base.UploadPlaneTexture0(0, image.data(), 24), ERR_OK);
}

}  // namespace
