#pragma once
// The mapping benchmarks of the acquisition families: seeded groups of four
// model points in a box, mapped by a production mapping a group at a time or
// by a scalar reference a point at a time. Both count points as items.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/geometry/AcquisitionCell.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel::bench {

// Model coordinates the points are drawn from, each axis from low to high.
struct PointBox {
    float xLow, xHigh;
    float yLow, yHigh;
    float zLow, zHigh;
};

// 16,384 groups of four points, the same on every run.
[[nodiscard]] std::vector<Point4> MappingPoints(const PointBox& box);

template <typename Mapping>
void MapGroups(benchmark::State& state, const Mapping& mapping, const std::vector<Point4>& points)
{
    MappedGroup4 group;
    for (auto _ : state) {
        for (const Point4& p : points) {
            mapping.MapGroup4(p, group);
            benchmark::DoNotOptimize(group);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()) * 4);
}

// map(x, y, z) of every lane of every group.
template <typename Map>
void MapPoints(benchmark::State& state, const Map& map, const std::vector<Point4>& points)
{
    for (auto _ : state) {
        for (const Point4& p : points) {
            for (size_t lane = 0; lane < 4; ++lane) {
                benchmark::DoNotOptimize(map(p.x[lane], p.y[lane], p.z[lane]));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()) * 4);
}

}  // namespace quadrel::bench
