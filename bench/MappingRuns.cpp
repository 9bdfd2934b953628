#include "bench/MappingRuns.h"

#include <random>

namespace quadrel::bench {

std::vector<Point4> MappingPoints(const PointBox& box)
{
    // A standard library's distributions may give other points than another
    // one's; a benchmark only needs them spread over the box, the same on
    // every run of one build.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(box.xLow, box.xHigh);
    std::uniform_real_distribution<float> y(box.yLow, box.yHigh);
    std::uniform_real_distribution<float> z(box.zLow, box.zHigh);
    std::vector<Point4> points(16384);
    for (Point4& p : points) {
        for (size_t lane = 0; lane < 4; ++lane) {
            p.x[lane] = x(random);
            p.y[lane] = y(random);
            p.z[lane] = z(random);
        }
    }
    return points;
}

}  // namespace quadrel::bench
