#pragma once
// The pixel walk of a Cartesian section plane: for every pixel of a W x H plane
// image at a depth along one axis of the view transform, its fixed-point position
// (x1024) in the volume, handed to a per-pixel sampler. The grey renderer samples
// the grey volume into the plane's grey image; the two-channel renderers bring
// their own samplers over the same walk.
//
// Pixel (line q, column c) of the image, q = 0..H-1 from the first line of the
// buffer, is the view point
//   plane A (70): (c, H - 1 - q, depth)      depth along view axis 3
//   plane B (71): (depth, H - 1 - q, c)      depth along view axis 1
//   plane C (72): (c, depth, q)              depth along view axis 2
// so that the image is bottom-up for planes A and B (view row r on line H-1-r).
// Its position is M x (view point) in x1024 units with mi = trunc(Mi x 1024) and
// the depth term replaced by trunc(depth x Mj x 1024), worked out in double, for
// the depth column j of M. Positions move by integer additions along the line and
// from line to line.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianSiteFinder.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

class CartesianPlaneWalk {
public:
    // Sets the walk up for plane planeId (70, 71 or 72) of width x height pixels at
    // `depth`. 1; 1109 for another plane id; 1111 for a side outside 0..kMaxImageSide
    // (600), a transform entry or depth offset the plane uses that is not finite or
    // whose x1024 form leaves int32, or a pixel position (or the step past a line's
    // end) that could leave int32. A failed set-up walks nothing.
    [[nodiscard]] uint32_t Prepare(int32_t planeId, const ViewMatrix& transform, float depth,
                                   int32_t width, int32_t height);

    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }

    // Calls sampler.Inside(pixel, site) for each pixel whose position is inside the
    // finder's grid and sampler.Outside(pixel) for every other one, pixel = q x W +
    // c, lines in order, columns innermost.
    template <typename Sampler>
    void Run(const CartesianSiteFinder& finder, Sampler& sampler) const
    {
        std::array<int32_t, 3> line = origin_;
        size_t pixel = 0;
        for (int32_t q = 0; q < height_; ++q) {
            int32_t x = line[0];
            int32_t y = line[1];
            int32_t z = line[2];
            for (int32_t c = 0; c < width_; ++c, ++pixel) {
                CartesianSite site;
                if (finder.Find(x, y, z, site)) {
                    sampler.Inside(pixel, site);
                } else {
                    sampler.Outside(pixel);
                }
                x += columnStep_[0];
                y += columnStep_[1];
                z += columnStep_[2];
            }
            line[0] += lineStep_[0];
            line[1] += lineStep_[1];
            line[2] += lineStep_[2];
        }
    }

private:
    // Position of pixel (0, 0) and the moves per column and per line, x1024.
    std::array<int32_t, 3> origin_{};
    std::array<int32_t, 3> columnStep_{};
    std::array<int32_t, 3> lineStep_{};
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace quadrel
