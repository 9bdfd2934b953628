/*
 * Walks the tiles of the view's layout and turns each geometry rule that fails into a line of
 * text. WholeTileFaults collects the lines and goes on after a fault, so one run shows them
 * together; ExpectWholeTiles makes a non-fatal test failure of each line.
 */
#include "tests/viewer/support/WholeTiles.h"

#include <gtest/gtest.h>

#include <QRect>

#include "viewer/view/TVSMImage.h"

namespace quadrel::testing {

std::vector<std::string> WholeTileFaults(TVSMode& view)
{
    std::vector<std::string> faults;
    const QRect viewRect(0, 0, TVSMode::kWidth, TVSMode::kHeight);
    if (view.size() != viewRect.size()) {
        faults.emplace_back("the view is not of its fixed size");
    }
    const int32_t count = view.Layout().TileCount();
    for (int32_t index = 0; index < count; ++index) {
        const std::string tileName = "tile " + std::to_string(index) + ": ";
        const auto fault = [&](bool failed, const std::string& text) {
            if (failed) {
                faults.push_back(tileName + text);
            }
        };
        TVSMImage& tile = view.Tile(index);
        // geometry() is in the view's coordinates; the image and overlay boxes are compared with
        // rect(), which starts at 0, 0 in the tile itself.
        fault(!viewRect.contains(tile.geometry()), "tile runs off the view");
        const QRect inside = tile.rect();
        const int32_t size = tile.VSMimageSize();
        fault(!inside.contains(QRect(tile.ImageOrigin(), QSize(size, size))),
              "image runs off the tile");
        const TVSMImage::OverlayBoxes boxes = tile.Overlays();
        const struct {
            const char* name;
            QRect box;
        } parts[] = {{"depth text", boxes.depthText},
                     {"slice counter", boxes.counterText},
                     {"scale bar", boxes.scaleBar},
                     {"scale label", boxes.scaleLabel}};
        for (const auto& part : parts) {
            // A null QRect lies inside no rectangle, so a part with such a box gives two lines,
            // this one and the next.
            fault(part.box.isEmpty(), std::string(part.name) + " is not drawn");
            fault(!inside.contains(part.box), std::string(part.name) + " runs off the tile");
        }
        // Boxes that merely touch share no pixel and pass.
        fault(boxes.scaleLabel.intersects(boxes.counterText), "the scale label covers the counter");
        fault(boxes.depthText.intersects(boxes.counterText), "the depth text covers the counter");
        fault(boxes.depthText.intersects(boxes.scaleLabel),
              "the scale label covers the depth text");
    }
    return faults;
}

void ExpectWholeTiles(TVSMode& view)
{
    for (const std::string& fault : WholeTileFaults(view)) {
        ADD_FAILURE() << fault;
    }
}

}  // namespace quadrel::testing
