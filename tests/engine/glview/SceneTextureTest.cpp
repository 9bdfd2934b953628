// Plane images of the VCT scenes through the recording table: what each
// upload hands GL (sizes, format, alignment 1, the bytes GL reads), texture
// names per context, deletion in the owner's context, and the cube's faces.

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/CrossPlaneRenderer.h"
#include "engine/glview/CubeFaceRenderer.h"
#include "engine/glview/GlContext.h"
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

// Shared by the tests here and never changed. It has static lifetime, so it outlives any scene
// that was attached with its address.
const ScanInfoBlock kHeader = SceneHeader(1.0, 100, 100, 100);

// Attached at 64 x 64 with planes 70, 71, 72 of the given sizes.
void Prepare(GlSceneBase& scene, const std::array<std::array<int32_t, 2>, 3>& sizes)
{
    ASSERT_EQ(scene.AttachOffscreen(&kHeader, 64, 64), ERR_OK);
    for (int16_t plane = 0; plane < 3; ++plane) {
        // Relies on the three plane constants being consecutive, so that index 0, 1, 2 reaches 70,
        // 71, 72. Each size is width, then height.
        ASSERT_EQ(scene.SetProjection(static_cast<int16_t>(PLANE_A + plane), sizes[plane][0], sizes[plane][1]),
                  ERR_OK);
    }
}

std::vector<uint8_t> Ramp(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // The values run 7, 8, 9 and so on, and wrap from 255 to 0. Neighbouring bytes differ, so an
    // image read with a shifted or padded row would not compare equal.
    std::iota(bytes.begin(), bytes.end(), uint8_t{7});
    return bytes;
}

// Turns a plane index into the matching upload method, so tests can loop over planes. Any index
// other than 0 and 1 goes to plane 2.
uint32_t Upload(GlSceneBase& scene, int plane, int16_t filter, const uint8_t* image, int32_t bits)
{
    switch (plane) {
        case 0:
            return scene.UploadPlaneTexture0(filter, image, bits);
        case 1:
            return scene.UploadPlaneTexture1(filter, image, bits);
        default:
            return scene.UploadPlaneTexture2(filter, image, bits);
    }
}

// With GL's initial alignment of 4, the 5-pixel BGR rows would be read 16 bytes apart, 47 bytes in
// all from a 45-byte image. Alignment 1 makes the read end exactly at the image's last byte.
TEST(SceneTexture, UploadsTightRowsOfAnyWidth)
{
    struct Case {
        int plane;
        int32_t width;
        int32_t height;
        int16_t filter;
        int32_t bits;
        // The last three are doubles because they are compared with recorded arguments, which are
        // stored as doubles.
        double internal;
        double format;
        double bytesRead;
    };
    const std::vector<Case> cases = {
        {0, 5, 3, 0, 24, 3, GL_BGR, 45},          // odd width: 15-byte rows, no padding
        {1, 7, 2, 1, 8, 1, GL_LUMINANCE, 14},     // 7-byte rows
        {2, 64, 32, 3, 24, 3, GL_BGR, 64 * 32 * 3},
    };
    for (const Case& c : cases) {
        RecordingGlApi recorder;
        CrossPlaneRenderer scene;
        std::array<std::array<int32_t, 2>, 3> sizes{{{8, 8}, {8, 8}, {8, 8}}};
        // Only the plane under test takes the case's size; the others stay at 8 x 8, so using the
        // wrong plane's size would show in the recorded width and height.
        sizes[c.plane] = {c.width, c.height};
        Prepare(scene, sizes);
        // The image has exactly as many bytes as the upload should read, with nothing to spare.
        const std::vector<uint8_t> image = Ramp(static_cast<size_t>(c.bytesRead));
        recorder.ClearCalls();
        ASSERT_EQ(Upload(scene, c.plane, c.filter, image.data(), c.bits), ERR_OK);
        // Filter 0 selects nearest sampling; the other values used here, 1 and 3, both select
        // linear. Magnifying and minifying get the same setting.
        const double sampling = c.filter == 0 ? GL_NEAREST : GL_LINEAR;
        // The alignment has to be set before TexImage2D, which reads the image under it. A first
        // upload has no old name to give back, so no DeleteTextures appears.
        EXPECT_EQ(recorder.Names(),
                  (std::vector<std::string>{"makeCurrent", "GenTextures", "BindTexture", "TexParameteri",
                                            "TexParameteri", "TexParameteri", "TexParameteri", "TexEnvi",
                                            "PixelStorei", "TexImage2D"}));
        const std::vector<GlCall>& calls = recorder.Calls();
        EXPECT_EQ(calls[1].args, (std::vector<double>{1, 1}));
        EXPECT_EQ(calls[2].args, (std::vector<double>{GL_TEXTURE_2D, 1}));
        EXPECT_EQ(calls[3].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP}));
        EXPECT_EQ(calls[4].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP}));
        EXPECT_EQ(calls[5].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling}));
        EXPECT_EQ(calls[6].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling}));
        EXPECT_EQ(calls[7].args, (std::vector<double>{GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE}));
        EXPECT_EQ(calls[8].args, (std::vector<double>{GL_UNPACK_ALIGNMENT, 1}));
        // The first eight values are what GL receives. The recorder adds the last two: the
        // alignment in force, 1, and the number of bytes read.
        EXPECT_EQ(calls[9].args, (std::vector<double>{GL_TEXTURE_2D, 0, c.internal, double(c.width), double(c.height),
                                                      0, c.format, GL_UNSIGNED_BYTE, 1, c.bytesRead}));
        ASSERT_EQ(recorder.TextureImages().size(), 1u);
        EXPECT_EQ(recorder.TextureImages()[0], image);
        for (const GlCall& call : calls) {
            EXPECT_EQ(call.current, 1) << call.name;
        }
    }
}

// Only the image load is left out for these depths: the upload still succeeds, and a name is
// generated, bound and kept.
TEST(SceneTexture, OtherBitDepthsLeaveANewEmptyTextureBound)
{
    RecordingGlApi recorder;
    CrossPlaneRenderer scene;
    Prepare(scene, {{{4, 4}, {4, 4}, {4, 4}}});
    // 64 bytes cover a 4 x 4 plane even at 32 bits a pixel: 4 * 4 * 4.
    const std::vector<uint8_t> image(64, 1);
    for (const int32_t bits : {32, 16, 0}) {
        recorder.ClearCalls();
        ASSERT_EQ(scene.UploadPlaneTexture1(0, image.data(), bits), ERR_OK);
        EXPECT_TRUE(recorder.CallsNamed("TexImage2D").empty());
        EXPECT_EQ(recorder.CallsNamed("BindTexture").size(), 1u);
        EXPECT_TRUE(scene.Texture(1).Held());
    }
}

// Plane 70 receives name 1 and plane 72 name 2, so the replacement for plane 70 must be 3.
TEST(SceneTexture, ReplacingDeletesTheOldNameInTheOwnersContext)
{
    RecordingGlApi recorder;
    CrossPlaneRenderer scene;
    Prepare(scene, {{{4, 4}, {4, 4}, {4, 4}}});
    // 4 * 4 pixels at 3 bytes each.
    const std::vector<uint8_t> image(48, 9);
    ASSERT_EQ(scene.UploadPlaneTexture0(0, image.data(), 24), ERR_OK);
    ASSERT_EQ(scene.UploadPlaneTexture2(0, image.data(), 24), ERR_OK);
    // Another view's context becomes current in between.
    quadrel::GlContext other;
    ASSERT_EQ(other.CreateOffscreen(4, 4), ERR_OK);
    recorder.ClearCalls();
    ASSERT_EQ(scene.UploadPlaneTexture0(0, image.data(), 24), ERR_OK);
    EXPECT_EQ(recorder.Calls()[0].name, "makeCurrent");
    // One name is deleted, and it is name 1, the old texture of plane 70.
    EXPECT_EQ(recorder.CallsNamed("DeleteTextures")[0].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(recorder.CallsNamed("GenTextures")[0].args, (std::vector<double>{1, 3}));
    // Names count from 1 in each context, so a delete issued while the other view is current would
    // refer to that view's textures.
    for (const GlCall& call : recorder.Calls()) {
        EXPECT_EQ(call.current, 1) << call.name;
    }
    EXPECT_EQ(scene.Texture(0).Name(), 3u);
}

TEST(SceneTexture, ANewContextStartsWithoutNames)
{
    RecordingGlApi recorder;
    CrossPlaneRenderer scene;
    Prepare(scene, {{{4, 4}, {4, 4}, {4, 4}}});
    const std::vector<uint8_t> image(48, 9);
    ASSERT_EQ(scene.UploadPlaneTexture0(0, image.data(), 24), ERR_OK);
    ASSERT_EQ(scene.UploadPlaneTexture1(0, image.data(), 24), ERR_OK);
    // Resizing replaces the context, and its textures go with it, so the scene has to forget the
    // names it held.
    ASSERT_EQ(scene.ResizeOffscreen(32, 32), ERR_OK);
    EXPECT_FALSE(scene.Texture(0).Held());
    EXPECT_FALSE(scene.Texture(1).Held());
    recorder.ClearCalls();
    // The new context hands out 1 again; nothing of the old one is deleted.
    ASSERT_EQ(scene.UploadPlaneTexture1(0, image.data(), 24), ERR_OK);
    // Both contexts number from 1, so deleting an old name here would hit a texture of the new
    // context.
    EXPECT_TRUE(recorder.CallsNamed("DeleteTextures").empty());
    EXPECT_EQ(recorder.CallsNamed("GenTextures")[0].args, (std::vector<double>{1, 1}));
    // Surface 2 is the one made by the resize; the first attach had 1.
    EXPECT_EQ(recorder.CallsNamed("GenTextures")[0].current, 2);
}

// Locals are destroyed in reverse order, so the other context goes first and the scene after it.
// The scene must make its own surface current again before it deletes. The recorder sits outside
// the block and is still there to log this.
TEST(SceneTexture, DestructionDeletesInTheOwnersContext)
{
    RecordingGlApi recorder;
    {
        CubeFaceRenderer scene;
        Prepare(scene, {{{4, 4}, {4, 4}, {4, 4}}});
        const std::vector<uint8_t> image(48, 9);
        ASSERT_EQ(scene.UploadPlaneTexture2(0, image.data(), 24), ERR_OK);
        quadrel::GlContext other;
        ASSERT_EQ(other.CreateOffscreen(4, 4), ERR_OK);
        // Cleared as the last step in the block, so what follows comes from the destructors alone.
        recorder.ClearCalls();
    }
    const std::vector<GlCall> deletes = recorder.CallsNamed("DeleteTextures");
    // The single plane image was loaded into both faces of its axis, which makes two names, each
    // deleted with a call of its own.
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[0].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(deletes[1].args, (std::vector<double>{1, 2}));
    EXPECT_EQ(deletes[0].current, 1);
    EXPECT_EQ(deletes[1].current, 1);
}

// A scene without a context and a null image both give ERR_NULL_OBJECT, while a plane whose size
// was never set gives ERR_ALREADY_EXISTS.
TEST(SceneTexture, UploadRefusalsCallNoGl)
{
    RecordingGlApi recorder;
    const std::vector<uint8_t> image(48, 9);
    CrossPlaneRenderer unattached;
    EXPECT_EQ(unattached.UploadPlaneTexture0(0, image.data(), 24), ERR_NULL_OBJECT);
    CrossPlaneRenderer scene;
    ASSERT_EQ(scene.AttachOffscreen(&kHeader, 8, 8), ERR_OK);
    ASSERT_EQ(scene.SetProjection(PLANE_B, 4, 4), ERR_OK);
    recorder.ClearCalls();
    // Plane 70 has no size yet; plane 71 has.
    EXPECT_EQ(scene.UploadPlaneTexture0(0, image.data(), 24), ERR_ALREADY_EXISTS);
    EXPECT_EQ(scene.UploadPlaneTexture2(0, image.data(), 8), ERR_ALREADY_EXISTS);
    EXPECT_EQ(scene.UploadPlaneTexture1(0, nullptr, 24), ERR_NULL_OBJECT);
    // The checks come before any GL work: not even makeCurrent is recorded.
    EXPECT_TRUE(recorder.Calls().empty());
    // The same plane accepts a proper image afterwards, so a refusal leaves it usable.
    EXPECT_EQ(scene.UploadPlaneTexture1(0, image.data(), 24), ERR_OK);
}

TEST(SceneTexture, EachCubePlaneFillsBothFacesOfItsAxis)
{
    RecordingGlApi recorder;
    CubeFaceRenderer scene;
    // The three sizes differ, 4 x 2, 2 x 4 and 3 x 3, so an image sent with another plane's size
    // would be noticed.
    Prepare(scene, {{{4, 2}, {2, 4}, {3, 3}}});
    struct Case {
        int plane;
        std::array<size_t, 2> faces;
        double width;
        double height;
    };
    // Faces: axis 2 (0, 1), axis 0 (2, 3), axis 1 (4, 5).
    for (const Case& c : {Case{1, {2, 3}, 2, 4}, Case{0, {0, 1}, 4, 2}, Case{2, {4, 5}, 3, 3}}) {
        const std::vector<uint8_t> image = Ramp(static_cast<size_t>(c.width * c.height * 3));
        recorder.ClearCalls();
        ASSERT_EQ(Upload(scene, c.plane, 0, image.data(), 24), ERR_OK);
        const std::vector<GlCall> loads = recorder.CallsNamed("TexImage2D");
        ASSERT_EQ(loads.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(loads[i].args[3], c.width);
            EXPECT_EQ(loads[i].args[4], c.height);
            EXPECT_TRUE(scene.Texture(c.faces[i]).Held());
        }
        // ClearCalls() empties the call log but not the stored images, so back() is the latest
        // one, loaded for the second face of this pair.
        EXPECT_EQ(recorder.TextureImages().back(), image);
    }
    // Names in upload order: plane 71's faces got 1 and 2.
    EXPECT_EQ(scene.Texture(2).Name(), 1u);
    // The names follow the uploads: plane 71 gives faces 2 and 3 the names 1 and 2, plane 70 gives
    // faces 0 and 1 the names 3 and 4, and plane 72 gives faces 4 and 5 the names 5 and 6.
    EXPECT_EQ(scene.Texture(3).Name(), 2u);
    EXPECT_EQ(scene.Texture(0).Name(), 3u);
    EXPECT_EQ(scene.Texture(5).Name(), 6u);
}

}  // namespace
