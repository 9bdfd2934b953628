/*
 * Turns the command line into a ScriptOptions value or the reason for refusing it.
 * ParseScriptOptions walks the arguments once, hands each value to a small parser and stops at the
 * first error; the rule that ties options to --load is checked after the walk, so the order of
 * options does not matter. AsksForHelp and IsBatchRun look at the raw arguments and do not depend
 * on a successful parse.
 */
#include "viewer/app/ScriptOptions.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "viewer/view/TLayoutSetting.h"

namespace quadrel {
namespace {

// Takes the text only if the number fills all of it: "12a" stops at the a and is refused, and so
// are a leading plus, a space and a value beyond 32 bits. A leading minus passes, so callers check
// the sign where it matters.
std::optional<int32_t> ParseInt(std::string_view text)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first x: "3x2" gives 3 columns and 2 rows, while "3x2x1" leaves "2x1" for the
// rows, which ParseInt refuses. The options are written only after every check, and both fields
// together.
bool ParseLayout(std::string_view text, ScriptOptions& options)
{
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos) {
        return false;
    }
    const std::optional<int32_t> columns = ParseInt(text.substr(0, cross));
    const std::optional<int32_t> rows = ParseInt(text.substr(cross + 1));
    // Only grids whose tiles show whole: in the others the image fills or
    // overfills its cell, and its scale bar, or the image itself, falls off.
    if (!columns || !rows || !TLayoutSetting::Fits(*columns, *rows)) {
        return false;
    }
    options.columns = columns;
    options.rows = rows;
    return true;
}

// Takes exactly one capital letter and stores its distance from A, so "B" gives 1.
bool ParsePlane(std::string_view text, ScriptOptions& options)
{
    if (text.size() != 1 || text[0] < 'A' || text[0] > 'C') {
        return false;
    }
    options.plane = text[0] - 'A';
    return true;
}

// X0,Y0,X1,Y1: four whole numbers.
bool ParseObliqueLine(std::string_view text, ScriptOptions& options)
{
    std::array<int32_t, 4> values{};
    for (size_t index = 0; index < values.size(); ++index) {
        // The last number takes all the remaining text instead of looking for a comma. A fifth
        // value is refused that way: "1,2,3,4,5" leaves "4,5", which is no whole number.
        const size_t comma = index + 1 < values.size() ? text.find(',') : text.size();
        if (comma == std::string_view::npos) {
            return false;
        }
        const std::optional<int32_t> value = ParseInt(text.substr(0, comma));
        if (!value) {
            return false;
        }
        values[index] = *value;
        // For the last number comma + 1 is one past the text's length, and remove_prefix must not
        // be given more than the length.
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    options.obliqueLine = ObliqueEndPoints{{values[0], values[1]}, {values[2], values[3]}};
    return true;
}

// "1x1, 2x1, ...": the layouts --layout takes.
std::string FittingLayoutNames()
{
    std::string names;
    for (const auto& [columns, rows] : TLayoutSetting::FittingGrids()) {
        names += (names.empty() ? "" : ", ") + std::to_string(columns) + "x" + std::to_string(rows);
    }
    return names;
}

// Leaves the options empty, which is how a caller tells a refusal from a parsed line.
ParsedScript Refuse(std::string error)
{
    return ParsedScript{std::nullopt, std::move(error)};
}

}  // namespace

std::string ScriptUsage()
{
    // The layout names come from FittingGrids at run time, so a change to the grids shows up here
    // without an edit.
    return "usage: brisca [--load F [--layout CxR] [--plane A|B|C] [--next-page N] [--oh]\n"
           "                        [--oblique X0,Y0,X1,Y1] [--screenshot out.bmp] [--quit]]\n"
           "       brisca --help\n"
           "\n"
           "Without options the viewer opens empty. With --load it loads the volume file F\n"
           "(.qdr, .vol, .v00) and renders its first page, then applies the options:\n"
           "  --layout CxR          columns x rows of tiles, one of\n"
           "                        " +
           FittingLayoutNames() +
           "\n"
           "  --plane A|B|C         the reference plane\n"
           "  --next-page N         pages forward N times\n"
           "  --oh                  the orientation picture on the current tile\n"
           "  --oblique X0,Y0,X1,Y1 the oblique view, cut along the line between two\n"
           "                        points of the reference image (pixels)\n"
           "  --screenshot out.bmp  saves the window as a BMP and prints its absolute path\n"
           "  --quit                ends after the options instead of keeping the window\n"
           "With --quit every failure goes to standard error with exit code 1; without it\n"
           "the window stays open and shows the failure. A run with --screenshot or --quit\n"
           "runs beside an open viewer; any other start ends with exit code 1 and a line\n"
           "on standard error while a viewer of the same user is open.\n"
           "\n"
           "The viewer loads the virtual-scan library libsweepcast.so from beside the\n"
           "program or from its library folder; BRISCA_SWEEPCAST=<path> in the environment\n"
           "names another file to load instead.\n";
}

namespace {

// Compares whole arguments wherever they stand, values of other options included.
bool Mentions(std::span<const std::string> arguments, std::string_view option)
{
    return std::ranges::find(arguments, option) != arguments.end();
}

}  // namespace

// ParseScriptOptions has no case for --help and refuses it, so a caller asks this first.
bool AsksForHelp(std::span<const std::string> arguments)
{
    return Mentions(arguments, "--help");
}

bool IsBatchRun(std::span<const std::string> arguments)
{
    return Mentions(arguments, "--screenshot") || Mentions(arguments, "--quit");
}

ParsedScript ParseScriptOptions(std::span<const std::string> arguments)
{
    ScriptOptions options;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& name = arguments[index];
        // The options without a value come first, because everything below this point consumes the
        // next argument.
        if (name == "--oh") {
            options.oh = true;
            continue;
        }
        if (name == "--quit") {
            options.quit = true;
            continue;
        }
        // The name has not been looked up yet, so a last argument may be either a known option
        // without its value or an unknown one; the message covers both.
        if (index + 1 >= arguments.size()) {
            return Refuse("missing value or unknown option: " + name);
        }
        // The value is taken as it stands, even if it begins with dashes, and the loop then skips
        // it. A repeated option replaces the earlier value.
        const std::string& value = arguments[++index];
        if (name == "--load") {
            options.load = value;
        } else if (name == "--screenshot") {
            options.screenshot = value;
        } else if (name == "--layout") {
            if (!ParseLayout(value, options)) {
                return Refuse("--layout takes one of " + FittingLayoutNames() + ": " + value);
            }
        } else if (name == "--plane") {
            if (!ParsePlane(value, options)) {
                return Refuse("--plane takes A, B or C: " + value);
            }
        } else if (name == "--next-page") {
            const std::optional<int32_t> pages = ParseInt(value);
            if (!pages || *pages < 0) {
                return Refuse("--next-page takes a count of pages: " + value);
            }
            options.nextPages = *pages;
        } else if (name == "--oblique") {
            if (!ParseObliqueLine(value, options)) {
                return Refuse("--oblique takes X0,Y0,X1,Y1 in image pixels: " + value);
            }
        } else {
            return Refuse("unknown option: " + name);
        }
    }
    // Here --quit may stand alone, and so may --next-page 0, which asks for nothing. Testing
    // columns is enough for the layout, since ParseLayout sets rows with it.
    if (!options.load && (options.screenshot || options.oh || options.nextPages > 0 ||
                          options.columns || options.plane || options.obliqueLine)) {
        return Refuse("the scripted options need --load");
    }
    return ParsedScript{options, {}};
}

}  // namespace quadrel
