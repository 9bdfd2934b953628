// Type 4's outline engine on its own: the structure's outline traced in a
// thresholded image, and one debug-log record with qexInvalidArgument when no
// region crosses the range, the region runs off the image or its outline misses
// the range's ends.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/LeastLogAStages.h"
#include "engine/measure/ThresholdOutline.h"
#include "tests/engine/measure/MeasureLogCapture.h"
#include "tests/engine/measure/OutlineFixtures.h"

namespace quadrel {
namespace {

using measure_test::kFixtureSide;
using measure_test::TiltedEllipse;

TEST(ThresholdOutline, TracesTheStructureOrRefusesWithOneRecord)
{
    struct Case {
        const char* name;
        TiltedEllipse ellipse;
        double inset;         // the range pulled in at each end
        const char* refuser;  // the file of the record, or null when an outline comes back
    };
    const Case cases[] = {
        {"a tilted ellipse under noise", {104.0, 97.0, 30.0, 45.0, 0.2}, 0.0, nullptr},
        {"an ellipse off the centre line",
         {150.0, 100.0, 20.0, 45.0, 0.0},
         0.0,
         "engine/measure/ThresholdOutline.cpp"},
        {"an ellipse cut by the image's edge",
         {100.0, 100.0, 120.0, 45.0, 0.0},
         0.0,
         "engine/measure/ThresholdOutline.cpp"},
        {"a range 15 px short of both ends",
         {100.0, 100.0, 30.0, 45.0, 0.0},
         15.0,
         "engine/measure/AutoLogAWork.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const measure_test::MeasureLogCapture log("threshold-outline-log");
        std::vector<uint8_t> image = c.ellipse.Image(170.0, 50.0, 5.0, 3);
        const double half = c.ellipse.HalfHeight() - c.inset;
        AutoLogAInput input;
        input.axis = 'Y';
        input.start = static_cast<int32_t>(c.ellipse.cy - half);
        input.end = static_cast<int32_t>(c.ellipse.cy + half);
        input.width = kFixtureSide;
        input.height = kFixtureSide;
        input.image = image;
        input.points = 40;
        LeastLogAStages stages;
        AutoLogAWork work(stages);
        std::vector<Point2D> points;
        if (c.refuser == nullptr) {
            TraceThresholdOutline(work, input, points);
            ASSERT_EQ(points.size(), 40u);
            size_t onEdge = 0;
            for (const Point2D& p : points) {
                onEdge += c.ellipse.Distance(p) <= 3.0 ? 1 : 0;
            }
            EXPECT_GE(onEdge, 34u);
            EXPECT_EQ(log.Records(), 0u) << log.Text();
            continue;
        }
        EXPECT_THROW(TraceThresholdOutline(work, input, points), qex::qexInvalidArgument);
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(log.Records(), 1u) << log.Text();
        EXPECT_NE(log.Text().find(std::string("Filename=") + c.refuser), std::string::npos)
            << log.Text();
    }
}

}  // namespace
}  // namespace quadrel
