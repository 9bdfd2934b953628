// The view image buffer set: 50 slots, their sizes and depths, zero-filled,
// and the tile slot numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "viewer/binding/TImages.h"

namespace quadrel {
namespace {

// Builds the buffer set and checks each slot by its number, counted from 1, then checks the
// arithmetic that turns a tile number into its pair of slots.
TEST(ImageBuffersTest, FiftySlotsOfTheirDepthAllZero)
{
    TImages images;
    std::set<const uint8_t*> addresses;
    for (int32_t slot = 1; slot <= TImages::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        TImageInfo* info = images.Slot(slot);
        ASSERT_NE(info, nullptr);
        const int32_t bits = slot <= 48 ? 8 : 24;
        EXPECT_EQ(info->Width(), 576);
        EXPECT_EQ(info->Height(), 576);
        EXPECT_EQ(info->BitsPerPixel(), bits);
        EXPECT_EQ(info->ByteCount(), 576u * 576u * static_cast<size_t>(bits / 8));
        EXPECT_TRUE(std::all_of(info->Data(), info->Data() + info->ByteCount(),
                                [](uint8_t value) { return value == 0; }));
        addresses.insert(info->Data());
    }
    // The set keeps equal addresses once, so 50 entries mean that no two slots share a buffer.
    EXPECT_EQ(addresses.size(), 50u);
    EXPECT_EQ(images.Slot(0), nullptr);
    EXPECT_EQ(images.Slot(51), nullptr);
}

TEST(ImageBuffersTest, TilesUseTwoSlotsEach)
{
    struct Case {
        int32_t tile;
        int32_t gray;
        int32_t color;
    };
    // The grey slot is 2 * tile + 1 and the colour slot one more: tile 11 gives 23 and 24. Outside
    // 0 to 23 both are 0, a number for which Slot returns null.
    const Case cases[] = {{0, 1, 2}, {1, 3, 4}, {11, 23, 24}, {23, 47, 48}, {24, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        EXPECT_EQ(TImages::GraySlotOfTile(c.tile), c.gray);
        EXPECT_EQ(TImages::ColorSlotOfTile(c.tile), c.color);
    }
}

}  // namespace
}  // namespace quadrel
