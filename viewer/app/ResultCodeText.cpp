/*
 * Finds the words for a result code by a linear search through a fixed table, and appends the
 * number so that a code without a row can still be told apart.
 */
#include "viewer/app/ResultCodeText.h"

#include <array>
#include <utility>

#include "sweepcast/msg2d.h"

namespace quadrel {
namespace {

// The stated size must match the rows: a removed row would leave a zero code with a null text at
// the end, and looking up 0 would then build a string from a null pointer.
constexpr std::array<std::pair<uint32_t, const char*>, 24> kWords{{
    {ERR_OK, "success"},
    {ERR_UNKNOWN_MESSAGE, "an unknown message"},
    {ERR_CANNOT_OPEN_FILE, "the volume file cannot be opened"},
    {ERR_LOAD_FAILED, "the volume file failed to load"},
    {ERR_WRITE_FAILED, "writing the volume file failed"},
    {ERR_BAD_GEOMETRY_KIND, "the volume's grid is of no known kind"},
    {ERR_UNKNOWN_GEOMETRY, "the volume's scanner geometry is unknown"},
    {ERR_TOO_FEW_CONTOURS, "too few key contours"},
    {ERR_NULL_OBJECT, "a required object is missing or memory ran out"},
    {ERR_BAD_INDEX, "a plane, kind, index or mode is out of range"},
    {ERR_BAD_SIZE, "a size is below 1"},
    {ERR_OUT_OF_RANGE, "a value is out of range"},
    {ERR_VECTOR_TOO_SHORT, "a vector is too short"},
    {ERR_CREATE_FAILED, "an object could not be created"},
    {ERR_ALREADY_EXISTS, "the library is in the wrong state"},
    {ERR_BAD_PARAMETER, "a parameter is out of bounds"},
    {ERR_SCENE_EXCEPTION, "the measurement scene failed"},
    {ERR_ZERO_DIVISOR, "a divisor is zero"},
    {ERR_NO_SLICE_DATA, "there is no slice data"},
    {ERR_BAD_RENDER_MODE, "the render mode or data code is unknown"},
    {ERR_BAD_COLOR_SELECTOR, "the colour selector is unknown"},
    {ERR_BAD_SCAN_MODE, "the scanner file's scan mode is unknown"},
    {ERR_IO, "reading, writing or unpacking failed"},
    {ERR_BAD_COUNT, "a point or record count is wrong"},
}};

}  // namespace

std::string ResultCodeText(int32_t code)
{
    const char* words = "an unknown failure";
    for (const auto& [known, text] : kWords) {
        // Widening the table's unsigned code compares by value, so -1 does not match 4294967295.
        // The loop runs to the end, so the last of two equal rows would win.
        if (static_cast<int64_t>(known) == code) {
            words = text;
        }
    }
    return std::string(words) + " (code " + std::to_string(code) + ")";
}

}  // namespace quadrel
