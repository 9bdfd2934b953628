// The check of a volume file before the library sees it, and the scripted
// mode's command line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/app/ScriptOptions.h"
#include "viewer/app/VolumeChoice.h"

namespace quadrel {
namespace {

// The process id in the name separates concurrent runs. The temporary stream closes at the end of
// its statement, so the content is on disk before the path is returned. The default "x" keeps a
// file from counting as empty.
std::string MakeFile(const std::string& name, const std::string& content = "x")
{
    const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path) << content;
    return path;
}

TEST(VolumeChoiceTest, RefusesWhatCannotBeAVolumeBeforeTheLibrarySeesIt)
{
    // The mode is cleared after the file is written, since the content could not be written under
    // it by an ordinary user.
    const std::string unreadable = MakeFile("unreadable.qdr");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // The folder's name ends in .qdr, so the extension gives no reason to refuse it and the case
    // tests the file type alone.
    const std::string folder = ::testing::TempDir() + "/" + std::to_string(getpid()) + "-f.qdr";
    std::filesystem::create_directories(folder);
    const std::string empty = MakeFile("empty.vol", "");
    const std::string text = MakeFile("notes.txt");
    const std::string bare = MakeFile("volume");
    // The signature is 16 characters, with three blanks after 1.0. The .dat extension isn't one of
    // the accepted ones, so this file can pass by its content alone.
    const std::string signedScan = MakeFile("scan.dat", "TAGGEDVOL 1.0   and the tags");
    // One digit differs from the signature, 1.1 for 1.0, at the same length of 16.
    const std::string almost = MakeFile("almost.dat", "TAGGEDVOL 1.1   ");
    // The underscore stands in place of the 16th character, the last blank. A comparison that
    // trimmed the blanks or stopped after "1.0" would wrongly accept this file.
    const std::string lastBlank = MakeFile("last-blank.dat", "TAGGEDVOL 1.0  _and the tags");
    // The cases pin both the result and the exact message, which is empty for an accepted file.
    // The four accepted by extension hold just "x", so their content is not checked for a
    // signature, and the case of the extension's letters doesn't matter.
    const struct {
        const char* name;
        std::optional<std::string> path;
        VolumeChoice expected;
        std::string message;
    } cases[] = {
        {"cancelled", std::nullopt, VolumeChoice::Canceled, "File Open Canceled!"},
        {"empty choice", std::string(), VolumeChoice::Canceled, "File Open Canceled!"},
        {"missing", std::string("/no/such/volume.qdr"), VolumeChoice::Missing,
         "File Open Error! /no/such/volume.qdr does not exist."},
        {"a folder", folder, VolumeChoice::NotRegular,
         "File Open Error! " + folder + " is not a regular file."},
        {"unreadable", unreadable, VolumeChoice::Unreadable,
         "File Open Error! " + unreadable + " cannot be read: permission denied."},
        {"empty file", empty, VolumeChoice::Empty, "File Open Error! " + empty + " is empty."},
        {"text file", text, VolumeChoice::NotVolume,
         "File format is invalid! " + text + " is not a volume file."},
        {"no extension", bare, VolumeChoice::NotVolume,
         "File format is invalid! " + bare + " is not a volume file."},
        {"another signature", almost, VolumeChoice::NotVolume,
         "File format is invalid! " + almost + " is not a volume file."},
        {"a blank of the signature changed", lastBlank, VolumeChoice::NotVolume,
         "File format is invalid! " + lastBlank + " is not a volume file."},
        {"scanner signature, any name", signedScan, VolumeChoice::Accepted, ""},
        {"qdr", MakeFile("a.qdr"), VolumeChoice::Accepted, ""},
        {"upper-case QDR", MakeFile("b.QDR"), VolumeChoice::Accepted, ""},
        {"vol", MakeFile("c.vol"), VolumeChoice::Accepted, ""},
        {"mixed-case V00", MakeFile("d.V00"), VolumeChoice::Accepted, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Root reads any file, whatever its mode.
        if (each.expected == VolumeChoice::Unreadable && geteuid() == 0) {
            continue;
        }
        const VolumeCheck check = CheckVolumeChoice(each.path);
        EXPECT_EQ(check.choice, each.expected);
        EXPECT_EQ(check.message, each.message);
    }
    std::filesystem::remove(folder);
}

TEST(ScriptOptionsTest, ParsesTheScriptedModeLine)
{
    // Options with and without a value are mixed: --oh is followed directly by --screenshot, so a
    // parser that took a value for it would lose the screenshot.
    const std::vector<std::string> line{
        "--load",      "demo.qdr", "--layout", "3x2",          "--plane", "C",
        "--next-page", "2",        "--oh",     "--screenshot", "out.bmp", "--quit"};
    const ParsedScript parsed = ParseScriptOptions(line);
    // Stops the test before the dereference below when parsing failed, and shows the parser's
    // error.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ScriptOptions& options = *parsed.options;
    EXPECT_EQ(options.load, "demo.qdr");
    EXPECT_EQ(options.columns, 3);
    EXPECT_EQ(options.rows, 2);
    // The plane's letter becomes an index, C giving 2.
    EXPECT_EQ(options.plane, 2);
    EXPECT_EQ(options.nextPages, 2);
    EXPECT_TRUE(options.oh);
    EXPECT_EQ(options.screenshot, "out.bmp");
    EXPECT_TRUE(options.quit);

    // A line without arguments is valid and leaves the options unset, as in a plain start of the
    // program.
    const ParsedScript empty = ParseScriptOptions({});
    ASSERT_TRUE(empty.options);
    EXPECT_FALSE(empty.options->load);
    EXPECT_FALSE(empty.options->quit);
}

TEST(ScriptOptionsTest, RefusesBadLines)
{
    // Each line breaks one rule: a missing value, a grid outside the accepted ones, a malformed
    // grid, an unknown plane, a negative or non-numeric page count, an unknown option, and a
    // screenshot without --load.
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

// --layout takes exactly the grids whose tiles show whole, the five of the
// window's standard sizes and 3 x 1 and 6 x 3; another grid of 1..6 by 1..4
// is refused with the list of the accepted ones, as is one out of range.
TEST(ScriptOptionsTest, LayoutTakesTheGridsWhoseTilesShowWhole)
{
    const std::vector<std::string> accepted{"1x1", "2x1", "3x1", "3x2", "4x3", "6x3", "6x4"};
    const std::string refusal = "--layout takes one of 1x1, 2x1, 3x1, 3x2, 4x3, 6x3, 6x4: ";
    // These three lie outside the range, by columns 0 and 7 and by 5 rows. The loops add 6 x 4 =
    // 24 more, so 27 grids are tried, of which 7 are accepted and 20 refused.
    std::vector<std::string> grids{"0x1", "7x4", "1x5"};
    for (int32_t columns = 1; columns <= 6; ++columns) {
        for (int32_t rows = 1; rows <= 4; ++rows) {
            grids.push_back(std::to_string(columns) + "x" + std::to_string(rows));
        }
    }
    for (const std::string& grid : grids) {
        SCOPED_TRACE(grid);
        const std::vector<std::string> line{"--load", "a.qdr", "--layout", grid};
        const ParsedScript parsed = ParseScriptOptions(line);
        if (std::ranges::find(accepted, grid) != accepted.end()) {
            ASSERT_TRUE(parsed.options);
            // Building the text again from the parsed numbers catches swapped fields: 3x2 would
            // come back as 2x3.
            EXPECT_EQ(std::to_string(*parsed.options->columns) + "x" +
                          std::to_string(*parsed.options->rows),
                      grid);
        } else {
            EXPECT_FALSE(parsed.options);
            // The whole message is compared, with the refused grid at its end, such as "6x4: 5x2".
            EXPECT_EQ(parsed.error, refusal + grid);
        }
    }
    // The help text has to name the same grids in the same order as the refusal, so a change to
    // the accepted set touches both.
    EXPECT_NE(ScriptUsage().find("1x1, 2x1, 3x1, 3x2, 4x3, 6x3, 6x4"), std::string::npos);
}

TEST(ScriptOptionsTest, ObliqueLineTakesFourWholeNumbers)
{
    const std::vector<std::string> line{"--load", "g1.qdr", "--oblique", "10,-2,300,200"};
    const ParsedScript parsed = ParseScriptOptions(line);
    ASSERT_TRUE(parsed.options) << parsed.error;
    // The four numbers pair up as x,y of the two end points, and a negative one is allowed: 10,-2
    // is the first point and 300,200 the second.
    EXPECT_EQ(parsed.options->obliqueLine, (ObliqueEndPoints{{10, -2}, {300, 200}}));

    // In turn: too few numbers, too many, an empty field, the wrong separator, a letter, and an
    // empty value.
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,2,,4", "1;2;3;4", "a,2,3,4", ""}) {
        SCOPED_TRACE(bad);
        const std::vector<std::string> refused{"--load", "g1.qdr", "--oblique", bad};
        EXPECT_FALSE(ParseScriptOptions(refused).options);
    }
    // The numbers are well formed here, so the refusal comes from the missing --load.
    const std::vector<std::string> withoutLoad{"--oblique", "1,2,3,4"};
    EXPECT_FALSE(ParseScriptOptions(withoutLoad).options);
}

TEST(ScriptOptionsTest, HelpAndBatchRunsAreFoundAnywhereOnTheLine)
{
    // --quit or --screenshot makes a run a batch run, each without the other, while --load alone
    // does not. Both questions are put to the raw line, without ParseScriptOptions, so the answer
    // doesn't depend on a successful parse.
    const struct {
        std::vector<std::string> line;
        bool help;
        bool batch;
    } cases[] = {
        {{}, false, false},
        {{"--help"}, true, false},
        {{"--load", "a.qdr", "--help"}, true, false},
        {{"--load", "a.qdr"}, false, false},
        {{"--load", "a.qdr", "--quit"}, false, true},
        {{"--load", "a.qdr", "--screenshot", "s.bmp"}, false, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.line.size());
        EXPECT_EQ(AsksForHelp(each.line), each.help);
        EXPECT_EQ(IsBatchRun(each.line), each.batch);
    }
    const std::string usage = ScriptUsage();
    EXPECT_NE(usage.find("--load F"), std::string::npos);
    EXPECT_NE(usage.find("--screenshot"), std::string::npos);
}

}  // namespace
}  // namespace quadrel
