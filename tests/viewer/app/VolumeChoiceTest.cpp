// The load button's check of the chosen file, and the scripted mode's
// command line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/app/ScriptOptions.h"
#include "viewer/app/VolumeChoice.h"

namespace quadrel {
namespace {

std::string MakeFile(const std::string& name)
{
    const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path) << "x";
    return path;
}

TEST(VolumeChoiceTest, RefusesCancelledMissingAndForeignFiles)
{
    const struct {
        const char* name;
        std::optional<std::string> path;
        VolumeChoice expected;
        std::string_view message;
    } cases[] = {
        {"cancelled", std::nullopt, VolumeChoice::Canceled, "File Open Canceled!"},
        {"empty", std::string(), VolumeChoice::Canceled, "File Open Canceled!"},
        {"missing", std::string("/no/such/volume.qdr"), VolumeChoice::Missing, "File Open Error!"},
        {"a folder", ::testing::TempDir(), VolumeChoice::Missing, "File Open Error!"},
        {"text file", MakeFile("notes.txt"), VolumeChoice::InvalidFormat,
         "File format is invalid!"},
        {"no extension", MakeFile("volume"), VolumeChoice::InvalidFormat,
         "File format is invalid!"},
        {"qdr", MakeFile("a.qdr"), VolumeChoice::Accepted, ""},
        {"upper-case QDR", MakeFile("b.QDR"), VolumeChoice::Accepted, ""},
        {"vol", MakeFile("c.vol"), VolumeChoice::Accepted, ""},
        {"mixed-case V00", MakeFile("d.V00"), VolumeChoice::Accepted, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const VolumeChoice choice = CheckVolumeChoice(each.path);
        EXPECT_EQ(choice, each.expected);
        EXPECT_EQ(MessageFor(choice), each.message);
    }
}

TEST(ScriptOptionsTest, ParsesTheScriptedModeLine)
{
    const std::vector<std::string> line{
        "--load",      "demo.qdr", "--layout", "3x2",          "--plane", "C",
        "--next-page", "2",        "--oh",     "--screenshot", "out.bmp", "--quit"};
    const ParsedScript parsed = ParseScriptOptions(line);
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ScriptOptions& options = *parsed.options;
    EXPECT_EQ(options.load, "demo.qdr");
    EXPECT_EQ(options.columns, 3);
    EXPECT_EQ(options.rows, 2);
    EXPECT_EQ(options.plane, 2);
    EXPECT_EQ(options.nextPages, 2);
    EXPECT_TRUE(options.oh);
    EXPECT_EQ(options.screenshot, "out.bmp");
    EXPECT_TRUE(options.quit);

    const ParsedScript empty = ParseScriptOptions({});
    ASSERT_TRUE(empty.options);
    EXPECT_FALSE(empty.options->load);
    EXPECT_FALSE(empty.options->quit);
}

TEST(ScriptOptionsTest, RefusesBadLines)
{
    const std::vector<std::vector<std::string>> lines{
        {"--load"},
        {"--load", "a.qdr", "--layout", "7x1"},
        {"--load", "a.qdr", "--layout", "3x0"},
        {"--load", "a.qdr", "--layout", "3by2"},
        {"--load", "a.qdr", "--plane", "D"},
        {"--load", "a.qdr", "--next-page", "-1"},
        {"--load", "a.qdr", "--next-page", "two"},
        {"--load", "a.qdr", "--frobnicate", "1"},
        {"--screenshot", "out.bmp", "--quit"},
    };
    for (const std::vector<std::string>& line : lines) {
        SCOPED_TRACE(line.back());
        const ParsedScript parsed = ParseScriptOptions(line);
        EXPECT_FALSE(parsed.options);
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(ScriptOptionsTest, ObliqueLineTakesFourWholeNumbers)
{
    const std::vector<std::string> line{"--load", "g1.qdr", "--oblique", "10,-2,300,200"};
    const ParsedScript parsed = ParseScriptOptions(line);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->obliqueLine, (ObliqueEndPoints{{10, -2}, {300, 200}}));

    for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,2,,4", "1;2;3;4", "a,2,3,4", ""}) {
        SCOPED_TRACE(bad);
        const std::vector<std::string> refused{"--load", "g1.qdr", "--oblique", bad};
        EXPECT_FALSE(ParseScriptOptions(refused).options);
    }
    const std::vector<std::string> withoutLoad{"--oblique", "1,2,3,4"};
    EXPECT_FALSE(ParseScriptOptions(withoutLoad).options);
}

}  // namespace
}  // namespace quadrel
