// The measurement debug log: the record's shape (time text in English, a tab,
// the source file relative to the project root and the line, a line feed), where
// it goes by the environment, and that a log that cannot be written loses the
// record and nothing else. Records come from real sites: making a contour shell
// writes its set-up trace (line 69), a run its four trace points.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/CheckDivisor.h"
#include "engine/measure/ContourShell.h"
#include "engine/measure/MeasureLog.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

// A fresh folder removed with everything in it.
class TempTree {
public:
    TempTree()
    {
        // mkdtemp overwrites the six X's in place, so the path has to live in a writable string;
        // pattern holds the real folder name after the call.
        std::string pattern = (fs::temp_directory_path() / "measurelog.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
    }
    ~TempTree()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor. If
        // no folder was made, root_ is empty and nothing is removed.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    [[nodiscard]] const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// Sets (or, with nullopt, unsets) one variable and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        // The old value is copied into a string before Put runs, because setenv may invalidate the
        // pointer getenv returned. A variable that was unset leaves old_ as nullopt, so the
        // destructor unsets it again instead of setting it to empty, which the log treats
        // differently.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Put(value);
    }
    ~ScopedVariable() { Put(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Put(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Kept as a bare pointer and read again in the destructor, so the name must outlive this
    // object; the tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps the bytes as written, since callers compare exact sizes. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteSetupRecord()
{
    const ContourShell shell(ShellSetup{});
}

// Whether text is one record of the shell's set-up trace: "Www Mmm dd hh:mm:ss yyyy" with
// English names (the day blank-padded), a line feed, a tab, then the source and line.
bool IsSetupRecord(const std::string& text)
{
    // Three-letter names packed end to end; named() steps through them three at a time, so a match
    // straddling two names, such as "unM", is not accepted.
    static const std::string kDays = "SunMonTueWedThuFriSat";
    static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    static const std::string kTail =
        "\n\tFilename=engine/measure/ContourShell.cpp, Line Number=69\n";
    // The size is tested first, which keeps the compare at 24 and the fixed indexes up to 23 below
    // in range for short or empty text.
    if (text.size() != 24 + kTail.size() || text.compare(24, std::string::npos, kTail) != 0) {
        return false;
    }
    const auto digit = [&text](size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    const auto named = [&text](const std::string& names, size_t at) {
        for (size_t k = 0; k + 3 <= names.size(); k += 3) {
            if (text.compare(at, 3, names, k, 3) == 0) {
                return true;
            }
        }
        return false;
    };
    // In "Sun Dec 13 03:08:03 2026" the month starts at 4, the day at 8, the time at 11 and the
    // year at 20. Digits are checked for shape and not for range, as the moment of writing is
    // unknown.
    return named(kDays, 0) && text[3] == ' ' && named(kMonths, 4) && text[7] == ' ' &&
           (text[8] == ' ' || digit(8)) && digit(9) && text[10] == ' ' && digit(11) &&
           digit(12) && text[13] == ':' && digit(14) && digit(15) && text[16] == ':' &&
           digit(17) && digit(18) && text[19] == ' ' && digit(20) && digit(21) && digit(22) &&
           digit(23);
}

TEST(MeasureLog, ARecordIsTheTimeTextATabTheSourceAndTheLine)
{
    TempTree tree;
    const fs::path log = tree.Root() / "records.txt";
    // Declared after tree, so it is destroyed first: the variable is back to its old value before
    // the folder goes.
    ScopedVariable chosen("QUADREL_MEASURE_LOG", log.string());
    WriteSetupRecord();
    const std::string first = ReadAll(log);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(IsSetupRecord(first)) << first;

    // A second failure appends; the earlier record stays as it was.
    WriteSetupRecord();
    const std::string both = ReadAll(log);
    // Records have a fixed length, so two are exactly twice one even when the clock moves on
    // between them.
    ASSERT_EQ(both.size(), 2 * first.size());
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_TRUE(IsSetupRecord(both.substr(first.size())));
}

TEST(MeasureLog, TheTimeTextIsEnglishWhateverTheLocale)
{
    // Every installed locale that setlocale accepts; the C ones are always there.
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    for (const char* name : {"C", "C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8"}) {
        // A null return means the locale is not installed and leaves the current one in force, so
        // the name is skipped without failing.
        if (std::setlocale(LC_TIME, name) == nullptr) {
            continue;
        }
        SCOPED_TRACE(name);
        TempTree tree;
        const fs::path log = tree.Root() / "records.txt";
        ScopedVariable chosen("QUADREL_MEASURE_LOG", log.string());
        WriteSetupRecord();
        EXPECT_TRUE(IsSetupRecord(ReadAll(log))) << ReadAll(log);
    }
    // The locale belongs to the whole process; without this, later tests would run under the last
    // one accepted.
    std::setlocale(LC_TIME, saved.c_str());
}

TEST(MeasureLog, TimeStampLaysOutTheStandardTwentyFourCharacters)
{
    struct Case {
        int year, month, day, weekday, hour, minute, second;
        const char* text;
    };
    // Fields follow std::tm: years since 1900, months from 0, weekdays from Sunday as 0. So 126,
    // 11, 13, 0 is Sunday 13 December 2026. The others cover a blank-padded day, a leap day and a
    // leap second of 60.
    const Case cases[] = {
        {126, 11, 13, 0, 3, 8, 3, "Sun Dec 13 03:08:03 2026\n\t"},
        {100, 0, 1, 6, 0, 0, 0, "Sat Jan  1 00:00:00 2000\n\t"},
        {124, 1, 29, 4, 23, 59, 59, "Thu Feb 29 23:59:59 2024\n\t"},
        {99, 6, 9, 5, 12, 5, 60, "Fri Jul  9 12:05:60 1999\n\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::tm local{};
        local.tm_year = c.year;
        local.tm_mon = c.month;
        local.tm_mday = c.day;
        local.tm_wday = c.weekday;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(MeasureTimeStamp(local), c.text);
        // The C library's own layout of the same fields, which names are always English.
        char reference[64] = {};
        ASSERT_NE(::asctime_r(&local, reference), nullptr);
        // asctime_r already ends its text with the line feed, so only the tab is added.
        EXPECT_EQ(MeasureTimeStamp(local), std::string(reference) + "\t");
    }
}

TEST(MeasureLog, WhereTheRecordGoes)
{
    struct Case {
        const char* name;
        std::optional<std::string> chosen;  // QUADREL_MEASURE_LOG, under the tree when relative
        std::optional<std::string> state;   // XDG_STATE_HOME, under the tree when it starts "@"
        std::optional<std::string> home;    // HOME, under the tree
        std::optional<std::string> written; // the file that receives the record, under the tree
    };
    const Case cases[] = {
        {"chosen file", "mine.txt", "@state", "home", "mine.txt"},
        {"empty variable: off", "", "@state", "home", std::nullopt},
        {"state folder", std::nullopt, "@state", "home", "state/quadrel/Tarnel_log.txt"},
        {"relative state folder ignored", std::nullopt, "relative", "home",
         "home/.local/state/quadrel/Tarnel_log.txt"},
        {"home", std::nullopt, std::nullopt, "home", "home/.local/state/quadrel/Tarnel_log.txt"},
        {"neither variable: no record", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"missing folder: no record", "missing/mine.txt", std::nullopt, "home", std::nullopt},
        {"a folder as the file: no record", ".", std::nullopt, "home", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const fs::path root = tree.Root();
        // An absent value stays absent, which makes ScopedVariable unset the variable instead of
        // pointing it at the root.
        const auto under = [&root](const std::optional<std::string>& value) {
            return value ? std::optional<std::string>((root / *value).string()) : std::nullopt;
        };
        std::optional<std::string> state = c.state;
        // "@state" becomes the absolute root/state, while "relative" is passed on untouched to
        // exercise a relative setting.
        if (state && state->front() == '@') {
            state = (root / state->substr(1)).string();
        }
        // The empty string must bypass under(): joined to the root it would name the folder
        // itself, and the case would no longer test an empty variable.
        ScopedVariable chosen("QUADREL_MEASURE_LOG",
                              c.chosen && c.chosen->empty() ? c.chosen : under(c.chosen));
        ScopedVariable stateHome("XDG_STATE_HOME", state);
        ScopedVariable home("HOME", under(c.home));
        WriteSetupRecord();

        std::vector<fs::path> files;
        // The whole tree is walked, so a record in an unexpected place is found too. Folders
        // created on the way are not counted.
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        if (c.written) {
            // Must be an ASSERT, as front() below needs an element.
            ASSERT_EQ(files.size(), 1u);
            EXPECT_EQ(files.front(), root / *c.written);
            EXPECT_TRUE(IsSetupRecord(ReadAll(files.front())));
        } else {
            EXPECT_TRUE(files.empty());
        }
        // A relative state folder would resolve against the working directory, outside the tree
        // walked above, so it is looked for separately.
        EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
    }
}

TEST(MeasureLog, TheDefaultFolderIsMadePrivate)
{
    TempTree tree;
    ScopedVariable chosen("QUADREL_MEASURE_LOG", std::nullopt);
    // Neither a nor b exists yet, so the missing parents have to be created along with the quadrel
    // folder.
    ScopedVariable stateHome("XDG_STATE_HOME", (tree.Root() / "a" / "b").string());
    WriteSetupRecord();
    struct stat info {};
    ASSERT_EQ(::stat((tree.Root() / "a" / "b" / "quadrel").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(MeasureLog, AShellRunAppendsItsFourTracePoints)
{
    TempTree tree;
    const fs::path log = tree.Root() / "records.txt";
    ScopedVariable chosen("QUADREL_MEASURE_LOG", log.string());
    ContourShell shell(ShellSetup{5, 64, 48, 0});
    std::vector<Point2D> circle;
    for (int i = 0; i < 16; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / 16.0;
        // Sixteen even steps round a circle of radius 15 about the origin, sine first: i = 0 gives
        // (0, 15) and i = 4 gives (15, 0).
        circle.push_back({15.0 * std::sin(t), 15.0 * std::cos(t)});
    }
    std::vector<Point2D> output(16);
    ASSERT_TRUE(shell.Run(circle, output, ContourShell::kOuterState));

    std::vector<int> lines;
    const std::string text = ReadAll(log);
    const std::string label = "Line Number=";
    // Searching on from at + 1 moves past the label just found; stoi stops at the line feed after
    // the number.
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
        lines.push_back(std::stoi(text.substr(at + label.size())));
    }
    // The constructor gives 69 and Run the other four, in this order, with 47 reached twice. These
    // are source positions, so moving a trace call means updating them.
    EXPECT_EQ(lines, (std::vector<int>{69, 47, 136, 47, 102}));
}

TEST(CheckDivisor, RefusesMagnitudesBelowTheLimitAndNonNumbers)
{
    // The closest double under 1e-11; paired with 1e-11 itself, it pins the limit as inclusive.
    const double below = std::nextafter(1e-11, 0.0);
    struct Case {
        double divisor;
        bool refused;
    };
    const Case cases[] = {
        {1e-11, false},
        {-1e-11, false},
        {below, true},
        {-below, true},
        {0.0, true},
        {-0.0, true},
        {2.5, false},
        {std::numeric_limits<double>::quiet_NaN(), true},
        {std::numeric_limits<double>::infinity(), true},
        {-std::numeric_limits<double>::infinity(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        if (c.refused) {
            // Caught by hand so that the message can be checked as well as the type. ADD_FAILURE
            // is reached only when the call returns.
            try {
                static_cast<void>(CheckDivisor(c.divisor));
                ADD_FAILURE() << "passed";
            } catch (const qex::qexZeroDivide& refused) {
                EXPECT_EQ(refused.Message(), "It is Divided by zero!");
            }
        } else {
            // An accepted divisor comes back unchanged, sign included.
            EXPECT_EQ(CheckDivisor(c.divisor), c.divisor);
        }
    }
}

}  // namespace
}  // namespace quadrel
