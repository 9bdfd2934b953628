// Running out of memory while slot 13 makes its box volumes: this binary replaces
// the global operator new with one that can be told to fail after a number of
// allocations. Each failure answers 1108 and keeps the old box volumes (pointers
// and bytes); the sanitizer build reports any leak.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FailingAllocations.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace quadrel {
namespace {

TEST(BoxAllocationTest, FailedBoxVolumesKeepTheOldOnes)
{
    FrameBlendState frames;
    CartesianRenderer50 renderer(frames);
    const render_test::Header header = render_test::MakeCartesianHeader(30, 4);
    std::vector<uint8_t> volume(120);
    for (size_t i = 0; i < volume.size(); ++i) {
        volume[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 6, 5, 4), ERR_OK);
    ASSERT_EQ(renderer.SetInputsGrey(volume.data(), nullptr), ERR_OK);
    renderer.SetRenderBox(0, 0, 0, 2, 2, 1);
    ASSERT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
    uint8_t* oldFirst = nullptr;
    uint8_t* oldSecond = nullptr;
    ASSERT_EQ(renderer.GetBoxVolumes(&oldFirst, &oldSecond), ERR_OK);
    // 5 x 5 x 4 bytes each with the border.
    const std::vector<uint8_t> firstBytes(oldFirst, oldFirst + 100);
    const std::vector<uint8_t> secondBytes(oldSecond, oldSecond + 100);

    renderer.SetRenderBox(0, 0, 0, 3, 3, 2);
    for (const size_t left : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE("failing after " + std::to_string(left));
        uint32_t result = 0;
        {
            const test::FailingAllocations failing(left);
            result = renderer.ExtractBoxVolumes();
        }
        EXPECT_EQ(result, ERR_NULL_OBJECT);
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
        EXPECT_EQ(first, oldFirst);
        EXPECT_EQ(second, oldSecond);
        EXPECT_EQ(std::vector<uint8_t>(first, first + 100), firstBytes);
        EXPECT_EQ(std::vector<uint8_t>(second, second + 100), secondBytes);
    }
    // With memory again, the new box replaces them.
    EXPECT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
}

}  // namespace
}  // namespace quadrel
