#pragma once
// Routines on the byte masks of the automatic contour search (width x height
// bytes, row 0 on top, 255 on the structure and 0 elsewhere): the filling of
// holes and the choice of the one region that is the structure.

#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

// The band of an image along an axis: the rows ('Y') or columns ('X') from min(start, end)
// up to max(start, end) - 1.
struct AxisBand {
    char axis = 'Y';
    int32_t start = 0;
    int32_t end = 0;
};

// Turns every 0 pixel that no 4-connected path of 0 pixels links to the image's border into
// 255: the holes inside the regions are filled.
void FillMaskHoles(std::span<uint8_t> mask, int32_t width, int32_t height);

// Which of the regions crossing a band's centre line stay.
enum class Crossing { Largest, Every };

// Keeps the largest (or every) 4-connected region of 255 among those holding a pixel of the
// band's centre line (the middle column width / 2 for 'Y', the middle row height / 2 for 'X')
// between start and end (both included, clipped to the image); every other pixel becomes 0.
// Answers the kept pixel count, 0 when no region crosses the line (the mask is then all 0).
int64_t KeepRegionCrossingBand(std::span<uint8_t> mask, int32_t width, int32_t height,
                               const AxisBand& band, Crossing keep = Crossing::Largest);

// The mask grown by `by` pixels on every side (a pixel becomes 255 when a 255 lies in the
// (2 by + 1)^2 square about it): a new mask of width x height bytes.
[[nodiscard]] std::vector<uint8_t> GrowMask(std::span<const uint8_t> mask, int32_t width,
                                            int32_t height, int32_t by);

// Closes the mask with a (2 radius + 1)^2 square: grown by radius, then shrunk by it (a pixel
// stays where every pixel of its square inside the image is 255). Gaps and notches narrower
// than the square fill; outlines that bend less sharply keep their place.
void CloseMask(std::span<uint8_t> mask, int32_t width, int32_t height, int32_t radius);
// Opens the mask with a (2 radius + 1)^2 square: shrunk by radius (as CloseMask shrinks), then
// grown by it. Spurs and necks narrower than the square go; outlines that bend less sharply
// keep their place.
void OpenMask(std::span<uint8_t> mask, int32_t width, int32_t height, int32_t radius);

// Gaps and notches narrower than this (pixels) inside a structure are speckle troughs, not its
// outside: wider than the troughs a box mean leaves in speckle of a grain up to about 5 pixels
// (or in a texture of such blobs), narrower than the bays of the structures measured.
inline constexpr int32_t kTroughWidth = 11;
// Spurs narrower than this (pixels) on a structure are speckle of the ground that touched it
// through a neck, not the structure.
inline constexpr int32_t kSpurWidth = 7;

// The structure's region in a first cut: every region crossing the band's centre line, closed
// over gaps and notches narrower than kTroughWidth (speckle troughs inside the structure that
// reach its edge), its holes filled, then the largest crossing region alone, opened over spurs
// narrower than kSpurWidth where that keeps three quarters of it (a structure narrower than
// that keeps its spurs instead). Pieces of one structure that a trough split join again; a
// neighbour, which never crosses the centre line, is dropped before the closing and never
// joined. Answers the kept pixel count, 0 when none crosses.
int64_t KeepStructureRegion(std::span<uint8_t> mask, int32_t width, int32_t height,
                            const AxisBand& band);

// True when a 255 pixel of the mask lies in the first or last row or column.
[[nodiscard]] bool MaskTouchesBorder(std::span<const uint8_t> mask, int32_t width, int32_t height);

}  // namespace quadrel
