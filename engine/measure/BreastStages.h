#pragma once
// The numeric stages of the automatic breast outline, behind one interface so
// that tests can script them. Every image is a 256 x 256 working image, row
// stride 256; ranges are in working-image pixels along the axis ('Y' rows, 'X'
// columns). A stage that divides tests its divisor first (CheckDivisor) and
// raises qexZeroDivide; AutoBreastWork turns every failure into qexException.

#include <cstdint>
#include <span>
#include <utility>

namespace quadrel {

class BreastStages {
public:
    BreastStages() = default;
    virtual ~BreastStages();
    BreastStages(const BreastStages&) = delete;
    BreastStages& operator=(const BreastStages&) = delete;

    // The refined range (start, end) found in the edge image within the given range; (0, 0)
    // when none is found.
    [[nodiscard]] virtual std::pair<int32_t, int32_t> SearchRange(char axis,
                                                                  std::span<const uint8_t> edge,
                                                                  int32_t start, int32_t end) = 0;
    // Turns the grey copy into an edge image in place.
    virtual void Edge(std::span<uint8_t> edge, int32_t start, int32_t end) = 0;
    // Smooths the second grey copy in place.
    virtual void Smooth(std::span<uint8_t> smooth, int32_t start, int32_t end) = 0;
    // The reference level of the rim detector from the edge and smoothed images.
    [[nodiscard]] virtual int32_t Combine(char axis, std::span<const uint8_t> edge,
                                          std::span<const uint8_t> smooth, int32_t start,
                                          int32_t end) = 0;
    // Runs the rim detector on the mask (in place) with the edge image and level.
    virtual void DetectRim(std::span<uint8_t> mask, std::span<const uint8_t> edge,
                           int32_t referenceLevel) = 0;
};

}  // namespace quadrel
