#pragma once
// Completes a preview render: a preview pass computes every second row and
// every second column of the two 3D images, and these fills average the skipped
// pixels from their rendered neighbours. Images are width x height bytes,
// row-major; the right-most column and one edge row of both images take the
// empty value F (128 with the signed flag, else 0).

#include <array>
#include <cstdint>

namespace quadrel {

// Rendered rows 0, 2, 4, ... (the scanner-geometry renderers): in every rendered
// row the odd columns below width - 1 become the mean of their left and right
// neighbours and column width - 1 becomes F; every odd row up to height - 2
// becomes the mean of the rows above and below; the last row becomes F.
// 1, 1108 for a null image.
[[nodiscard]] uint32_t FillSkippedPixels(uint8_t* image, uint8_t* companion, int32_t width,
                                         int32_t height, uint8_t signedFlag);

// Rendered rows height - 1, height - 3, ... (the Cartesian renderers, which draw
// view row 0 on the last line): the same from the bottom; the skipped rows
// height - 2, height - 4, ... down to row 1 or 2 are averaged, and row 0 becomes
// F. 1, 1108 for a null image.
[[nodiscard]] uint32_t FillSkippedPixelsReverse(uint8_t* image, uint8_t* companion, int32_t width,
                                                int32_t height, uint8_t signedFlag);

// FillSkippedPixels over the images a two-channel 3D pass of the scanner-geometry
// renderers wrote (primary, companion, colour primary, colour companion). Modes
// 20-22 (not fourImages): the view pair, with the signed flag for the signed
// family. Modes 25-29: grey-and-colour family the colour pair, then the view pair;
// signed family the view pair, then the colour pair with the signed flag. The
// first fill that fails stops with its status (1108 for a null image); 1.
[[nodiscard]] uint32_t FillSkippedColorPixels(const std::array<uint8_t*, 4>& images, int32_t width,
                                              int32_t height, bool fourImages, bool signedFamily);

}  // namespace quadrel
