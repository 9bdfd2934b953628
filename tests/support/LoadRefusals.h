#pragma once
// What a load refuses in a sound acquisition volume, and the code it answers:
// header fields changed to values no scan holds, and angle tables out of
// order or not finite. The messages that set a header or an angle table
// answer the same code and change nothing.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/document/RendererHeaderFields.h"
#include "quadrel/msg3d.h"

namespace quadrel::test {

struct RefusedHeaderChange {
    const char* Name;
    size_t Offset;
    double (*Apply)(double);
    uint32_t Result;
};

inline constexpr double kLargestInt32 = 2147483647.0;

inline constexpr std::array<RefusedHeaderChange, 12> kRefusedHeaderChanges{{
    {"grid flag 0.5", INFO_GRID_FLAG, [](double) { return 0.5; }, ERR_BAD_GEOMETRY_KIND},
    {"grid flag denormal", INFO_GRID_FLAG,
     [](double) { return std::numeric_limits<double>::denorm_min(); }, ERR_BAD_GEOMETRY_KIND},
    {"grid flag 1 - 2^-53", INFO_GRID_FLAG, [](double) { return 1.0 - 0x1p-53; },
     ERR_BAD_GEOMETRY_KIND},
    {"extent X x 1000", INFO_EXTENT_X, [](double value) { return value * 1000.0; }, ERR_BAD_SIZE},
    {"extent Z 2^31 - 1", INFO_EXTENT_Z, [](double) { return kLargestInt32; }, ERR_BAD_SIZE},
    {"extent Y NaN", INFO_EXTENT_Y, [](double) { return std::numeric_limits<double>::quiet_NaN(); },
     ERR_BAD_SIZE},
    {"first radius 1e9", kHeaderRadius1, [](double) { return 1e9; }, ERR_BAD_SIZE},
    {"first radius 2^32", kHeaderRadius1, [](double) { return 4294967296.0; }, ERR_BAD_SIZE},
    {"first radius 2^31 - 1", kHeaderRadius1, [](double) { return kLargestInt32; }, ERR_BAD_SIZE},
    {"first radius -2^20", kHeaderRadius1, [](double) { return -1048576.0; }, ERR_BAD_SIZE},
    {"second radius 1e9", kHeaderRadius0, [](double) { return 1e9; }, ERR_BAD_SIZE},
    {"second radius 2^20", kHeaderRadius0, [](double) { return 1048576.0; }, ERR_BAD_SIZE},
}};

struct RefusedAngleTable {
    const char* Name;
    std::vector<double> (*Apply)(std::vector<double>);
};

// Every one is ERR_LOAD_FAILED.
inline const std::array<RefusedAngleTable, 5> kRefusedAngleTables{{
    {"a NaN entry",
     [](std::vector<double> table) {
         table[table.size() / 2] = std::numeric_limits<double>::quiet_NaN();
         return table;
     }},
    {"an infinite entry",
     [](std::vector<double> table) {
         table.front() = -std::numeric_limits<double>::infinity();
         return table;
     }},
    {"equal neighbours",
     [](std::vector<double> table) {
         table[1] = table[0];
         return table;
     }},
    {"a zig-zag",
     [](std::vector<double> table) {
         std::swap(table[1], table[2]);
         return table;
     }},
    {"all equal",
     [](std::vector<double> table) { return std::vector<double>(table.size(), table[0]); }},
}};

}  // namespace quadrel::test
