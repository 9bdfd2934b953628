/*
 * Denoll, the speckle filter library: its one exported function.
 *
 * B_Image_Filter smooths speckle in an 8-bit grey image with an adaptive
 * local-statistics filter. For every pixel it takes the mean m and variance v
 * of its neighbours in a square window (the pixel itself left out; the window
 * is clipped at the image border) and the variance that speckle alone would
 * give, n = (c * m)^2 for the speckle contrast c. The edge measure
 * k = (v - n) / v when v > n, else 0, lowers the smoothing weight
 * w = 1 - s * k, and the pixel x becomes round(x + w * (m - x)). So speckle
 * (and a lone bright or dark pixel) is replaced by its neighbours' mean, while
 * at an edge the weight falls toward 1 - s and the edge stays in place.
 * Local sums come from 64-bit integral images, kept only for the rows the
 * window spans: the cost per pixel does not depend on the window size. The arithmetic order is fixed, so every build
 * gives the same bytes.
 *
 * Arguments:
 *   src_copy  w * h bytes, row by row (stride w); only read.
 *   dst_image w * h bytes; only written. Must not overlap src_copy.
 *   dims      {w, h, planes}: w >= 1, h >= 1, planes == 1.
 *   params15  fifteen 32-bit words, three bands of five:
 *             word 0: int32 key, the longest image side the band serves (the
 *                     first band whose key is at least max(w, h) is used,
 *                     the last band for larger images);
 *             word 1: float s, how far the weight falls at an edge (0..1);
 *             word 2: float c, the speckle contrast (standard deviation over
 *                     mean) of the expected speckle;
 *             word 3: float r, the window half-width in tens of pixels
 *                     (half-width = round(10 r), limited to 1..16);
 *             word 4: reserved, ignored.
 *             Values outside these ranges are limited to them.
 * Returns 1 on success; 0 for a null pointer, w or h below 1 or planes != 1,
 * leaving dst_image untouched. Keeps nothing between calls; thread-safe.
 */
#ifndef DENOLL_DENOLL_H
#define DENOLL_DENOLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DENOLL_BAND_COUNT 3
#define DENOLL_BAND_WORDS 5
#define DENOLL_PARAM_WORDS 15
#define DENOLL_MAX_HALF_WIDTH 16

__attribute__((visibility("default"))) int32_t B_Image_Filter(const uint8_t* src_copy,
                                                              uint8_t* dst_image,
                                                              const int32_t dims[3],
                                                              const void* params15);

#ifdef __cplusplus
}
#endif

#endif /* DENOLL_DENOLL_H */
