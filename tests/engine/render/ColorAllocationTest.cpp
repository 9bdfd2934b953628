// Running out of memory in the two-channel renderers: the mode-20 depth table and
// the three or four box volumes of slot 13. Each failure answers 1108 with the 3D
// images untouched or the old box volumes kept (pointers and bytes).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/render/ColorRenderTestSupport.h"
#include "tests/support/FailingAllocations.h"

namespace quadrel {
namespace {

// The caller must pair the renderer type with isSigned, which picks both the header's data code
// and the number of box volumes compared. A failed ASSERT only returns from this helper, so the
// second renderer is still checked.
template <typename Renderer>
void CheckFailures(bool isSigned)
{
    FrameBlendState frames;
    Renderer renderer(frames);
    const auto header = render_test::MakeColorHeader(
        30, 4, isSigned ? DATA_CODE_GREY_SIGNED : DATA_CODE_GREY_COLOR);
    std::vector<uint8_t> grey(120);
    std::vector<uint8_t> color(120, 200);
    std::vector<uint8_t> signedColor(120, 30);
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_EQ(renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, 6, 5, 4), ERR_OK);
    ASSERT_EQ(renderer.SetInputsSignedColor(grey.data(), nullptr, color.data(), signedColor.data()),
              ERR_OK);
    ViewMatrix identity{};
    identity[0] = identity[5] = identity[10] = 1.0;
    ASSERT_EQ(renderer.SetTransform(identity), ERR_OK);
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_3D, 4, 4, 4, 4), ERR_OK);

    // Mode 20: the depth table cannot be allocated.
    renderer.SetRenderBox(0, 0, 0, 3, 3, 3);
    ASSERT_EQ(renderer.SetRenderMode(20), ERR_OK);
    // The fill comes after the setup calls, so any pixel the failed render writes stands out among
    // the 4 x 4 pixels.
    std::fill_n(renderer.Primary(), 16, 0xA5);
    std::fill_n(renderer.Companion(), 16, 0xA5);
    uint32_t result = 0;
    {
        // The guard needs its own scope: the checks below may allocate too, and would fail with it
        // if it were still armed. With 0 left, the very first allocation throws.
        const test::FailingAllocations failing(0);
        result = renderer.RenderView(1);
    }
    EXPECT_EQ(result, ERR_NULL_OBJECT);
    EXPECT_TRUE(std::all_of(renderer.Primary(), renderer.Primary() + 16,
                            [](uint8_t b) { return b == 0xA5; }));
    EXPECT_TRUE(std::all_of(renderer.Companion(), renderer.Companion() + 16,
                            [](uint8_t b) { return b == 0xA5; }));
    // The same call succeeds once memory is back, so the failure did not leave a half-built table
    // in use.
    EXPECT_EQ(renderer.RenderView(1), ERR_OK);

    // Slot 13: every failing allocation keeps the old volumes.
    renderer.SetRenderBox(0, 0, 0, 2, 2, 1);
    ASSERT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
    const size_t volumes = isSigned ? 4 : 3;
    // The first two pointers come through output parameters and are filled in below. The fourth is
    // only compared when isSigned is true.
    const uint8_t* old[] = {nullptr, nullptr, renderer.GetBoxVolume3(), renderer.GetBoxVolume4()};
    {
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
        old[0] = first;
        old[1] = second;
    }
    std::vector<std::vector<uint8_t>> bytes;
    for (size_t i = 0; i < volumes; ++i) {
        bytes.emplace_back(old[i], old[i] + 100);
    }
    renderer.SetRenderBox(0, 0, 0, 3, 3, 2);
    // Each round lets one more allocation through: with left = 2 two succeed and the third throws.
    // The old volumes must therefore survive until all the new ones exist.
    for (size_t left = 0; left < volumes; ++left) {
        SCOPED_TRACE("failing after " + std::to_string(left));
        {
            const test::FailingAllocations failing(left);
            result = renderer.ExtractBoxVolumes();
        }
        EXPECT_EQ(result, ERR_NULL_OBJECT);
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        ASSERT_EQ(renderer.GetBoxVolumes(&first, &second), ERR_OK);
        const uint8_t* now[] = {first, second, renderer.GetBoxVolume3(), renderer.GetBoxVolume4()};
        for (size_t i = 0; i < volumes; ++i) {
            EXPECT_EQ(now[i], old[i]);
            // Equal pointers alone would miss a volume that was overwritten in place.
            EXPECT_EQ(std::vector<uint8_t>(now[i], now[i] + 100), bytes[i]);
        }
    }
    EXPECT_EQ(renderer.ExtractBoxVolumes(), ERR_OK);
}

TEST(ColorAllocationTest, FailedAllocationsAnswer1108AndKeepWhatWasThere)
{
    CheckFailures<render_test::Exposed51>(false);
    CheckFailures<render_test::Exposed52>(true);
}

}  // namespace
}  // namespace quadrel
