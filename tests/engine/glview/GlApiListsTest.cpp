// The GL table's two lists: the recording table fills both, and resolution
// goes all or nothing per list, so a missing scene entry leaves the
// orientation view drawing while the scenes refuse to attach.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/CrossPlaneRenderer.h"
#include "engine/glview/CubeFaceRenderer.h"
#include "engine/glview/GlApi.h"
#include "engine/glview/OrientationRenderer.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/GlSceneTestSupport.h"
#include "tests/engine/glview/RecordingGlApi.h"

namespace {

using quadrel::GlApi;
using quadrel::test::RecordingGlApi;

void AnyEntry() {}

// Names the lookup refuses.
std::set<std::string> gRefused;

quadrel::GlProcedure RefusingLookup(const char* name) { return gRefused.contains(name) ? nullptr : AnyEntry; }

// The names of the entries of table that are null.
std::vector<std::string> NullEntries(const GlApi& table)
{
    std::vector<std::string> nulls;
#define QUADREL_NULL_CHECK(name) \
    if (table.name == nullptr) { \
        nulls.push_back(#name);  \
    }
    QUADREL_GL_ENTRIES(QUADREL_NULL_CHECK)
    QUADREL_GL_SCENE_ENTRIES(QUADREL_NULL_CHECK)
#undef QUADREL_NULL_CHECK
    return nulls;
}

TEST(GlApiLists, TheRecordingTableFillsBothLists)
{
    RecordingGlApi recorder;
    const GlApi* table = quadrel::ActiveGlApi();
    ASSERT_EQ(table, &recorder.Table());
    EXPECT_EQ(NullEntries(*table), std::vector<std::string>{});
    EXPECT_TRUE(table->sceneEntries);
}

TEST(GlApiLists, EachListResolvesAllOrNothing)
{
    struct Case {
        std::set<std::string> refused;
        bool table;
        bool sceneEntries;
    };
    const std::vector<Case> cases = {
        {{}, true, true},
        {{"glHint"}, true, false},
        {{"glTexImage2D", "glPopMatrix"}, true, false},
        {{"glBegin"}, false, false},
        {{"glViewport", "glBindTexture"}, false, false},
    };
    for (const Case& c : cases) {
        gRefused = c.refused;
        const std::optional<GlApi> api = quadrel::ResolveGlApi(RefusingLookup);
        ASSERT_EQ(api.has_value(), c.table) << *c.refused.begin();
        if (!api) {
            continue;
        }
        EXPECT_EQ(api->sceneEntries, c.sceneEntries);
        // The base list is whole; the scene list is whole or empty.
        EXPECT_NE(api->Begin, nullptr);
        EXPECT_NE(api->Viewport, nullptr);
        EXPECT_EQ(api->BindTexture != nullptr, c.sceneEntries);
        EXPECT_EQ(api->TexParameteri != nullptr, c.sceneEntries);
    }
    gRefused.clear();
}

TEST(GlApiLists, WithoutTheSceneListTheOrientationDrawsAndScenesRefuse)
{
    RecordingGlApi recorder;
    recorder.Table().Hint = nullptr;
    recorder.Table().sceneEntries = false;
    quadrel::OrientationRenderer orientation;
    EXPECT_EQ(orientation.RenderToImage(), ERR_OK);
    EXPECT_EQ(orientation.Draw(), ERR_OK);
    std::vector<uint8_t> image(3 * 4, 0xEE);
    EXPECT_EQ(orientation.CopyImage(image.data()), ERR_OK);

    const quadrel::ScanInfoBlock header = quadrel::test::SceneHeader(0.0, 64, 64, 64);
    quadrel::CrossPlaneRenderer cross;
    quadrel::CubeFaceRenderer cube;
    recorder.ClearCalls();
    EXPECT_EQ(cross.AttachOffscreen(&header, 64, 64), ERR_CREATE_FAILED);
    EXPECT_EQ(cube.AttachOffscreen(&header, 64, 64), ERR_CREATE_FAILED);
    EXPECT_FALSE(cross.HasContext());
    EXPECT_TRUE(recorder.Calls().empty());
}

}  // namespace
