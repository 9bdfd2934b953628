#include "tests/viewer/support/WholeTiles.h"

#include <gtest/gtest.h>

#include <QRect>

#include "viewer/view/TVSMImage.h"

namespace quadrel::testing {

void ExpectWholeTiles(TVSMode& view)
{
    const QRect viewRect(0, 0, TVSMode::kWidth, TVSMode::kHeight);
    EXPECT_EQ(view.size(), viewRect.size());
    const int32_t count = view.Layout().TileCount();
    for (int32_t index = 0; index < count; ++index) {
        SCOPED_TRACE("tile " + std::to_string(index));
        TVSMImage& tile = view.Tile(index);
        EXPECT_TRUE(viewRect.contains(tile.geometry())) << "tile runs off the view";
        const QRect inside = tile.rect();
        const int32_t size = tile.VSMimageSize();
        EXPECT_TRUE(inside.contains(QRect(tile.ImageOrigin(), QSize(size, size))))
            << "image runs off the tile";
        const TVSMImage::OverlayBoxes boxes = tile.Overlays();
        const struct {
            const char* name;
            QRect box;
        } parts[] = {{"depth text", boxes.depthText},
                     {"slice counter", boxes.counterText},
                     {"scale bar", boxes.scaleBar},
                     {"scale label", boxes.scaleLabel}};
        for (const auto& part : parts) {
            EXPECT_FALSE(part.box.isEmpty()) << part.name << " is not drawn";
            EXPECT_TRUE(inside.contains(part.box)) << part.name << " runs off the tile";
        }
        EXPECT_FALSE(boxes.scaleLabel.intersects(boxes.counterText))
            << "the scale label covers the counter";
        EXPECT_FALSE(boxes.depthText.intersects(boxes.counterText))
            << "the depth text covers the counter";
        EXPECT_FALSE(boxes.depthText.intersects(boxes.scaleLabel))
            << "the scale label covers the depth text";
    }
}

}  // namespace quadrel::testing
