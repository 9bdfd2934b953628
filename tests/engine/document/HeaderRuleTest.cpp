// The header rule at its edges: the renderer table's sampling words and
// geometry codes, the bounds of radii, extents, slice offset and diagonal
// (numbers worked out here from the design's 12.4 positions, 2,047 samples
// and int32 sums), and what each scope asks of the angle tables and voxels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/document/HeaderRule.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A geometry-1 fan of 2 frames of 3 lines of 4 samples (stride 12, 24 voxel
// bytes), Cartesian extents 8 x 6 x 4, radii 0.
ScanInfoBlock Fan()
{
    std::vector<uint8_t> bytes(SCAN_INFO_BLOCK_BYTES, 0);
    test::WriteSoundFields(bytes, 1.0);
    ScanInfoBlock header;
    header.CopyFrom(bytes.data());
    return header;
}

const std::vector<double> kLines{1.4, 1.5, 1.6};
const std::vector<double> kFrames{-0.1, 0.1};

HeaderParts WholeParts()
{
    return {kLines, kFrames, {24, 0, 0}};
}

struct Change {
    size_t Offset;
    double Value;
};

struct Case {
    const char* Name;
    std::vector<Change> Changes;
    uint32_t Offered;
    uint32_t Whole;
    // The line table of the whole scope.
    std::vector<double> Lines = kLines;
};

// Line positions 10^7 voxels apart: a linear scan so wide that only the
// extent bound holds its Cartesian extents.
const std::vector<double> kWideLines{0.0, 1e7, 2e7};

// 2^20: a single-precision radius holds sixteenths of a voxel below it.
constexpr double kRadiusBound = 1048576.0;
// 2 x (2,047 + 2 x 2^20): the fan's chord at the largest radii and line.
constexpr double kExtentBound = 4198398.0;

TEST(HeaderRuleTest, EdgesOfTheRuleInBothScopes)
{
    const std::vector<Case> cases{
        {"the fan as it is", {}, ERR_OK, ERR_OK},
        // Sampling 40 has renderers for geometries 0 to 4, sampling 41 for 0,
        // 1 and 4; codes are read truncated.
        {"sampling 40, geometry 0", {{INFO_GEOMETRY_CODE, 0.0}}, ERR_OK, ERR_OK},
        {"sampling 40, geometry 4", {{INFO_GEOMETRY_CODE, 4.0}}, ERR_OK, ERR_OK},
        {"sampling 40, geometry 3.9", {{INFO_GEOMETRY_CODE, 3.9}}, ERR_OK, ERR_OK},
        {"sampling 40, geometry 5",
         {{INFO_GEOMETRY_CODE, 5.0}},
         ERR_UNKNOWN_GEOMETRY,
         ERR_UNKNOWN_GEOMETRY},
        {"sampling 40, geometry -1",
         {{INFO_GEOMETRY_CODE, -1.0}},
         ERR_UNKNOWN_GEOMETRY,
         ERR_UNKNOWN_GEOMETRY},
        {"sampling 41, geometry 4",
         {{INFO_SAMPLING_KIND, 41.0}, {INFO_GEOMETRY_CODE, 4.0}},
         ERR_OK,
         ERR_OK},
        {"sampling 41, geometry 2",
         {{INFO_SAMPLING_KIND, 41.0}, {INFO_GEOMETRY_CODE, 2.0}},
         ERR_UNKNOWN_GEOMETRY,
         ERR_UNKNOWN_GEOMETRY},
        {"sampling 41, geometry 3",
         {{INFO_SAMPLING_KIND, 41.0}, {INFO_GEOMETRY_CODE, 3.0}},
         ERR_UNKNOWN_GEOMETRY,
         ERR_UNKNOWN_GEOMETRY},
        {"sampling 42", {{INFO_SAMPLING_KIND, 42.0}}, ERR_BAD_GEOMETRY_KIND, ERR_BAD_GEOMETRY_KIND},
        {"sampling NaN",
         {{INFO_SAMPLING_KIND, kNaN}},
         ERR_BAD_GEOMETRY_KIND,
         ERR_BAD_GEOMETRY_KIND},
        // Radii: any magnitude below 2^20, negative ones too.
        {"radius just below 2^20", {{kHeaderRadius1, kRadiusBound - 0.25}}, ERR_OK, ERR_OK},
        {"radius 2^20", {{kHeaderRadius1, kRadiusBound}}, ERR_BAD_SIZE, ERR_BAD_SIZE},
        {"radius just above -2^20", {{kHeaderRadius0, 0.25 - kRadiusBound}}, ERR_OK, ERR_OK},
        {"radius -2^20", {{kHeaderRadius0, -kRadiusBound}}, ERR_BAD_SIZE, ERR_BAD_SIZE},
        {"radius -3", {{kHeaderRadius0, -3.0}, {kHeaderRadius1, -3.0}}, ERR_OK, ERR_OK},
        {"radius infinite",
         {{kHeaderRadius0, std::numeric_limits<double>::infinity()}},
         ERR_BAD_SIZE,
         ERR_BAD_SIZE},
        // Extents: at least 1; at most the bound whatever the line span.
        {"extent Y 1", {{INFO_EXTENT_Y, 1.0}}, ERR_OK, ERR_OK},
        {"extent Y 0.99", {{INFO_EXTENT_Y, 0.99}}, ERR_BAD_SIZE, ERR_BAD_SIZE},
        {"extent X the bound", {{INFO_EXTENT_X, kExtentBound}}, ERR_OK, ERR_OK, kWideLines},
        {"extent X above the bound",
         {{INFO_EXTENT_X, kExtentBound + 1.0}},
         ERR_BAD_SIZE,
         ERR_BAD_SIZE,
         kWideLines},
        {"extent X the bound, beyond the scan",
         {{INFO_EXTENT_X, kExtentBound}},
         ERR_OK,
         ERR_BAD_SIZE},
        // The z range: slice offset - 1 to that plus the Z extent, the offset
        // in single precision (-2^31 + 128 and 2^31 - 128 are floats).
        {"slice offset -2^31", {{kHeaderSliceOffset, -2147483648.0}}, ERR_BAD_SIZE, ERR_BAD_SIZE},
        {"slice offset -2^31 + 128", {{kHeaderSliceOffset, -2147483520.0}}, ERR_OK, ERR_OK},
        {"slice offset 2^31 - 128, 128 slices deep",
         {{kHeaderSliceOffset, 2147483520.0}, {INFO_EXTENT_Z, 128.0}},
         ERR_OK,
         ERR_OK,
         kWideLines},
        {"slice offset 2^31 - 128, 129 slices deep",
         {{kHeaderSliceOffset, 2147483520.0}, {INFO_EXTENT_Z, 129.0}},
         ERR_BAD_SIZE,
         ERR_BAD_SIZE,
         kWideLines},
        // The diagonal the renderer keeps as an int32.
        {"diagonal 2^31 - 1", {{kHeaderAcquisitionCode, 2147483647.0}}, ERR_OK, ERR_OK},
        {"diagonal 2^31",
         {{kHeaderAcquisitionCode, 2147483648.0}},
         ERR_OUT_OF_RANGE,
         ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScanInfoBlock header = Fan();
        for (const Change& change : c.Changes) {
            header.WriteDouble(change.Offset, change.Value);
        }
        EXPECT_EQ(HeaderRule::Check(header, {}, HeaderScope::Offered), c.Offered);
        EXPECT_EQ(HeaderRule::Check(header, {c.Lines, kFrames, {24, 0, 0}}, HeaderScope::Whole),
                  c.Whole);
    }
}

// What each scope asks of the parts: offered, a table that does not hold its
// count and the voxels may still come; whole, they must be there. A table
// that holds its count is asked in both.
TEST(HeaderRuleTest, PartsByScope)
{
    struct PartsCase {
        const char* Name;
        HeaderParts Parts;
        uint32_t Offered;
        uint32_t Whole;
    };
    const std::vector<double> shortLines{1.4, 1.5};
    const std::vector<double> nanLines{1.4, kNaN, 1.6};
    const std::vector<double> zigZag{1.4, 1.6, 1.5};
    const std::vector<PartsCase> cases{
        {"every part", WholeParts(), ERR_OK, ERR_OK},
        {"no parts", {}, ERR_OK, ERR_NULL_OBJECT},
        {"no frame table", {kLines, {}, {24, 0, 0}}, ERR_OK, ERR_NULL_OBJECT},
        {"a short line table", {shortLines, kFrames, {24, 0, 0}}, ERR_OK, ERR_BAD_SIZE},
        {"a NaN line angle", {nanLines, kFrames, {24, 0, 0}}, ERR_LOAD_FAILED, ERR_LOAD_FAILED},
        {"lines out of order", {zigZag, kFrames, {24, 0, 0}}, ERR_LOAD_FAILED, ERR_LOAD_FAILED},
        {"no voxels", {kLines, kFrames, {0, 0, 0}}, ERR_OK, ERR_NULL_OBJECT},
        {"23 voxel bytes", {kLines, kFrames, {23, 0, 0}}, ERR_OK, ERR_BAD_SIZE},
    };
    const ScanInfoBlock header = Fan();
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HeaderRule::Check(header, c.Parts, HeaderScope::Offered), c.Offered);
        EXPECT_EQ(HeaderRule::Check(header, c.Parts, HeaderScope::Whole), c.Whole);
    }
}

}  // namespace
}  // namespace quadrel
