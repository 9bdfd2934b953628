/*
 * Searches, filters and averages a 256 x 256 grey image stored row by row at the front of the
 * caller's span. The stages that index pixels here first refuse a span under 65,536 bytes, and
 * they leave bytes beyond that alone. Edge and Smooth overwrite their input but read from a copy,
 * so a finished pixel never feeds its neighbours. SearchRange and Combine read the axis alike: 'X'
 * means columns, and any other letter means rows.
 */
#include "engine/measure/LeastBreastStages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/CheckDivisor.h"
#include "engine/measure/RimDetector.h"

namespace quadrel {

namespace {

constexpr int32_t kSide = 256;
constexpr size_t kStride = 256;
constexpr size_t kPixels = kStride * kStride;

void RequireWorkingImage(std::span<const uint8_t> image)
{
    if (image.size() < kPixels) {
        throw qex::qexInvalidArgument();
    }
}

// The range clipped to the working image.
std::pair<int32_t, int32_t> Clip(int32_t start, int32_t end)
{
    // Swapped ends are put in order and outside ones pulled to the border, so at least one line
    // remains: 300 and 280 become 255 and 255.
    return {std::clamp(std::min(start, end), 0, kSide - 1),
            std::clamp(std::max(start, end), 0, kSide - 1)};
}

}  // namespace

std::pair<int32_t, int32_t> LeastBreastStages::SearchRange(char axis,
                                                           std::span<const uint8_t> edge,
                                                           int32_t start, int32_t end)
{
    RequireWorkingImage(edge);
    const auto [first, last] = Clip(start, end);
    const bool rows = axis != 'X';
    const auto holdsZero = [&](int32_t line) {
        for (size_t i = 0; i < kStride; ++i) {
            const size_t pixel = rows ? static_cast<size_t>(line) * kStride + i
                                      : i * kStride + static_cast<size_t>(line);
            if (edge[pixel] == 0) {
                return true;
            }
        }
        return false;
    };
    std::pair<int32_t, int32_t> found = {0, 0};
    bool any = false;
    for (int32_t line = first; line <= last; ++line) {
        if (holdsZero(line)) {
            // The last line moves with every hit while the first is set once; lines between them
            // may hold no zero.
            found.second = line;
            if (!any) {
                found.first = line;
                any = true;
            }
        }
    }
    return found;
}

void LeastBreastStages::Edge(std::span<uint8_t> edge, int32_t, int32_t)
{
    RequireWorkingImage(edge);
    const std::vector<uint8_t> grey(edge.begin(), edge.begin() + kPixels);
    // The loops skip the outer ring, whose pixels lack a neighbour on one side, so this fill is
    // what makes the border 0.
    std::fill_n(edge.begin(), kPixels, uint8_t{0});
    for (size_t y = 1; y + 1 < kStride; ++y) {
        for (size_t x = 1; x + 1 < kStride; ++x) {
            const size_t at = y * kStride + x;
            // Half the difference across two pixels is the slope per pixel: neighbours 10 and 16
            // give 3, and with 20 and 28 down the column giving 4 the magnitude is 5. Fractions
            // are cut off by the cast.
            const double gx = 0.5 * (static_cast<double>(grey[at + 1]) - grey[at - 1]);
            const double gy = 0.5 * (static_cast<double>(grey[at + kStride]) - grey[at - kStride]);
            edge[at] = static_cast<uint8_t>(std::min(255.0, std::sqrt(gx * gx + gy * gy)));
        }
    }
}

void LeastBreastStages::Smooth(std::span<uint8_t> smooth, int32_t, int32_t)
{
    RequireWorkingImage(smooth);
    const std::vector<uint8_t> grey(smooth.begin(), smooth.begin() + kPixels);
    constexpr double kThird = 1.0 / 3.0;
    for (size_t y = 1; y + 1 < kStride; ++y) {
        for (size_t x = 1; x + 1 < kStride; ++x) {
            double sum = 0.0;
            for (size_t row = y - 1; row <= y + 1; ++row) {
                for (size_t column = x - 1; column <= x + 1; ++column) {
                    sum += grey[row * kStride + column];
                }
            }
            // The two thirds make the ninth of a mean, truncated: eight 10s and a 20 sum to 100
            // and give 11.
            smooth[y * kStride + x] = static_cast<uint8_t>(sum * kThird * kThird);
        }
    }
}

int32_t LeastBreastStages::Combine(char axis, std::span<const uint8_t> edge,
                                   std::span<const uint8_t>, int32_t start, int32_t end)
{
    RequireWorkingImage(edge);
    const auto [first, last] = Clip(start, end);
    const bool rows = axis != 'X';
    double sum = 0.0;
    double count = 0.0;
    // Clip leaves at least one line of 256 pixels, so the count cannot be zero at the division.
    for (int32_t line = first; line <= last; ++line) {
        for (size_t i = 0; i < kStride; ++i) {
            const size_t pixel = rows ? static_cast<size_t>(line) * kStride + i
                                      : i * kStride + static_cast<size_t>(line);
            sum += edge[pixel];
            count += 1.0;
        }
    }
    // The mean of 0..255 values fits an int32.
    return static_cast<int32_t>(sum / CheckDivisor(count));
}

void LeastBreastStages::DetectRim(std::span<uint8_t> mask, std::span<const uint8_t> edge,
                                  int32_t referenceLevel)
{
    RimDetector detector;
    // The mask goes in as both first and third argument, so the detector gets the same bytes under
    // two roles.
    detector.Run(mask, edge, mask, referenceLevel);
}

}  // namespace quadrel
