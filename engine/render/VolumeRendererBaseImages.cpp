// VolumeRendererBase: handing out plane and 3D images, frame recording and
// frame blending.

#include <cstring>
#include <new>
#include <vector>

#include "engine/render/ImageResampling.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// Modes whose companion image is blended over the primary one with 1 - mix.
bool UsesInverseMix(int16_t mode)
{
    // The second test is a range over the mode constants, so their numeric order matters: any mode
    // value placed between these two is inverted as well.
    return mode == RENDER_MODE_MIX_2_1 ||
           (mode >= RENDER_MODE_MIX_3_1 && mode <= RENDER_MODE_MIX_3_0);
}

// The stored image of a frame record when it holds `pixels` bytes, else null.
const uint8_t* RecordedImage(const PackedBlock& record, size_t pixels)
{
    // The record keeps its lengths as doubles, so the byte count is converted before comparing. A
    // record made at 512 x 512 (262144 bytes) yields null once the view is 256 x 256 (65536
    // bytes), which keeps callers from reading it at the wrong size.
    if (record.Data == nullptr || record.UnpackedLength != static_cast<double>(pixels) ||
        record.StoredLength != static_cast<double>(pixels)) {
        return nullptr;
    }
    return record.Data;
}

}  // namespace

// Plane and cut images are copied or resampled to the display size. The 3D ids blend two images
// instead and, while recording is on, also store that pair as a frame.
uint32_t VolumeRendererBase::GetPlaneImage(int16_t id, int32_t, uint8_t* destination)
{
    // IMAGE_FIRST + 4 falls inside the id range but is refused like an id outside it.
    if (id < IMAGE_FIRST || id > IMAGE_LAST || id == IMAGE_FIRST + 4) {
        return ERR_BAD_INDEX;
    }
    if (destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (id >= PLANE_A && id <= PLANE_C) {
        const auto plane = static_cast<size_t>(id - PLANE_A);
        // Each plane owns two neighbouring slots in images_: plane index 1 has its first image in
        // slot 2 and its second in slot 3.
        return CopyView(images_[2 * plane].get(), planes_[plane], destination);
    }
    if (id >= IMAGE_PLANE_A2 && id <= IMAGE_PLANE_C2) {
        const auto plane = static_cast<size_t>(id - IMAGE_PLANE_A2);
        return CopyView(images_[2 * plane + 1].get(), planes_[plane], destination);
    }
    if (id == IMAGE_CUT || id == IMAGE_CUT2) {
        // A cut image is copied with the geometry of the plane named by cutPlaneId_. An id outside
        // A to C falls back to plane A's geometry.
        const size_t plane = cutPlaneId_ >= PLANE_A && cutPlaneId_ <= PLANE_C
                                 ? static_cast<size_t>(cutPlaneId_ - PLANE_A)
                                 : 0;
        return CopyView(cutImages_[id == IMAGE_CUT ? 0 : 1].get(), planes_[plane], destination);
    }

    // The ids left at this point are the 3D ones: IMAGE_3D_COLOR takes the colour pair, and the
    // rest share the view pair.
    const bool color = id == IMAGE_3D_COLOR;
    const uint8_t* primary = Image(color ? ImageSlot::ColorPrimary : ImageSlot::ViewPrimary);
    const uint8_t* companion = Image(color ? ImageSlot::ColorCompanion : ImageSlot::ViewCompanion);
    if (primary == nullptr || companion == nullptr) {
        return ERR_NULL_OBJECT;
    }
    PictureTable* tableA = color ? frameBlend_.ColorA() : frameBlend_.GreyA();
    PictureTable* tableB = color ? frameBlend_.ColorB() : frameBlend_.GreyB();
    const bool recording = frameBlend_.Recording();
    // The tables are checked before blending, so the destination is not written when the frame
    // would have no place to be stored.
    if (recording && (tableA == nullptr || tableB == nullptr)) {
        return ERR_NULL_OBJECT;
    }
    // Only PLANE_3D inverts the weight: a mix of 0.3 becomes 0.7 in the inverse modes, while the
    // colour image uses 0.3 in every mode.
    const double weight =
        id == PLANE_3D && UsesInverseMix(renderMode_) ? 1.0 - imageMix_ : imageMix_;
    const uint32_t result = BlendView(primary, companion, weight, destination);
    if (result != ERR_OK || !recording) {
        return result;
    }
    // The unblended pair is stored, not the blended result, so BlendFrames can later mix the same
    // frame at another percentage. An error here is returned even though the destination has
    // already been filled.
    return RecordFrame(tableA, tableB, primary, companion);
}

uint32_t VolumeRendererBase::CopyView(const uint8_t* image, const PlaneGeometry& plane,
                                      uint8_t* destination) const
{
    if (image == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Equal image and display sizes need no resampling, so the bytes are copied as they are. The
    // destination must hold displayWidth x displayHeight bytes in either case.
    if (plane.imageWidth == plane.displayWidth && plane.imageHeight == plane.displayHeight) {
        std::memcpy(destination, image,
                    static_cast<size_t>(plane.imageWidth) * static_cast<size_t>(plane.imageHeight));
        return ERR_OK;
    }
    return ResampleBilinear(image, destination, plane.imageWidth, plane.imageHeight,
                            plane.displayWidth, plane.displayHeight, Rows());
}

uint32_t VolumeRendererBase::BlendView(const uint8_t* primary, const uint8_t* companion,
                                       double weight, uint8_t* destination) const
{
    const PlaneGeometry& view = planes_[kPlaneIndex3D];
    if (view.imageWidth == view.displayWidth && view.imageHeight == view.displayHeight) {
        int32_t w = 0;
        // The direct blend works with an integer weight, and a weight that BlendWeight does not
        // accept ends the call before any pixel is written.
        if (!BlendWeight(weight, &w)) {
            return ERR_OUT_OF_RANGE;
        }
        BlendImages(primary, companion, destination,
                    static_cast<size_t>(pixelCounts_[kPlaneIndex3D]), w, Rows());
        return ERR_OK;
    }
    return BlendResampled(primary, companion, destination, weight);
}

uint32_t VolumeRendererBase::BlendResampled(const uint8_t* a, const uint8_t* b,
                                            uint8_t* destination, double weight) const
{
    const PlaneGeometry& view = planes_[kPlaneIndex3D];
    return BlendResampledImages(a, b, destination, view.imageWidth, view.imageHeight,
                                view.displayWidth, view.displayHeight, weight, Rows());
}

// Stores both images under the current frame index, at the 3D image size rather than the display
// size. Existing storage is reused when its size still fits.
uint32_t VolumeRendererBase::RecordFrame(PictureTable* tableA, PictureTable* tableB,
                                         const uint8_t* primary, const uint8_t* companion)
{
    const auto pixels = static_cast<size_t>(pixelCounts_[kPlaneIndex3D]);
    // An empty 3D view has nothing to record and counts as success.
    if (pixels == 0) {
        return ERR_OK;
    }
    const auto index = static_cast<size_t>(frameBlend_.FrameIndex());
    const double length = static_cast<double>(pixels);
    for (auto [table, image] : {std::pair{tableA, primary}, std::pair{tableB, companion}}) {
        const PackedBlock& record = table->Entries()[index];
        if (RecordedImage(record, pixels) == nullptr) {
            // A first store, or a 3D size that changed since: a fresh image of the size.
            try {
                const uint32_t adopted =
                    table->Adopt(index, length, length, std::vector<uint8_t>(pixels));
                if (adopted != ERR_OK) {
                    return adopted;
                }
            } catch (const std::bad_alloc&) {
                return ERR_NULL_OBJECT;
            }
        }
        // The entry is looked up again because Adopt may just have given it a new buffer.
        std::memcpy(table->Entries()[index].Data, image, pixels);
    }
    // Only the stored copies are turned; the image already blended for the caller keeps its
    // orientation.
    if (frameBlend_.TurnAngle() != 0) {
        RotateFramePair(frameBlend_.TurnAngle(), tableA->Entries()[index].Data,
                        tableB->Entries()[index].Data);
    }
    return ERR_OK;
}

uint32_t VolumeRendererBase::BlendGreyFrames(int32_t index, int32_t percent, uint8_t* out) const
{
    return BlendFrames(frameBlend_.GreyA(), frameBlend_.GreyB(), index, percent, out);
}

uint32_t VolumeRendererBase::BlendColorFrames(int32_t index, int32_t percent, uint8_t* out) const
{
    return BlendFrames(frameBlend_.ColorA(), frameBlend_.ColorB(), index, percent, out);
}

uint32_t VolumeRendererBase::BlendFrames(const PictureTable* tableA, const PictureTable* tableB,
                                         int32_t index, int32_t percent, uint8_t* out) const
{
    if (out == nullptr || tableA == nullptr || tableB == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The index is checked while still signed, before it is cast to size_t and used on the
    // entries.
    if (!frameBlend_.HoldsIndex(index)) {
        return ERR_BAD_INDEX;
    }
    if (percent < 0 || percent > 100) {
        return ERR_OUT_OF_RANGE;
    }
    const auto pixels = static_cast<size_t>(pixelCounts_[kPlaneIndex3D]);
    const auto entry = static_cast<size_t>(index);
    // Both halves of the frame must match the current 3D size. A frame recorded before the view
    // changed size therefore answers ERR_NO_SLICE_DATA until it is recorded again.
    const uint8_t* a = RecordedImage(tableA->Entries()[entry], pixels);
    const uint8_t* b = RecordedImage(tableB->Entries()[entry], pixels);
    if (a == nullptr || b == nullptr) {
        return ERR_NO_SLICE_DATA;
    }
    const double p = static_cast<double>(percent) * 0.01;
    const PlaneGeometry& view = planes_[kPlaneIndex3D];
    if (view.imageWidth == view.displayWidth && view.imageHeight == view.displayHeight) {
        int32_t w = 0;
        if (!BlendWeight(p, &w)) {
            return ERR_OUT_OF_RANGE;
        }
        BlendImages(a, b, out, pixels, w, Rows());
        return ERR_OK;
    }
    return BlendResampled(a, b, out, p);
}

// Turns both images through scratch buffers, since a turn in place would overwrite pixels not yet
// read. Either both images are turned or neither is.
void VolumeRendererBase::RotateFramePair(int32_t angle, uint8_t* a, uint8_t* b) const
{
    const PlaneGeometry& view = planes_[kPlaneIndex3D];
    const int32_t w = view.imageWidth;
    // The image must be square because a quarter turn swaps width and height while the record
    // keeps its size. Other shapes and angles leave the pair as it is, without an error.
    if (a == nullptr || b == nullptr || w != view.imageHeight || w < 1 ||
        (angle != 90 && angle != 180 && angle != 270)) {
        return;
    }
    const auto side = static_cast<size_t>(w);
    std::vector<uint8_t> turnedA;
    std::vector<uint8_t> turnedB;
    // Both buffers are obtained before any pixel moves, so running out of memory leaves the two
    // images unchanged and still matching.
    try {
        turnedA.resize(side * side);
        turnedB.resize(side * side);
    } catch (const std::bad_alloc&) {
        return;
    }
    const size_t last = side - 1;
    for (size_t r = 0; r < side; ++r) {
        for (size_t c = 0; c < side; ++c) {
            size_t target = 0;
            // With row 0 at the top, 90 turns counterclockwise and 270 clockwise. For side 3, the
            // pixel at row 0, column 0 goes to index 6 (bottom left) for 90, 8 (bottom right) for
            // 180 and 2 (top right) for 270.
            if (angle == 90) {
                target = (last - c) * side + r;
            } else if (angle == 180) {
                target = (last - r) * side + (last - c);
            } else {
                target = c * side + (last - r);
            }
            turnedA[target] = a[r * side + c];
            turnedB[target] = b[r * side + c];
        }
    }
    std::memcpy(a, turnedA.data(), side * side);
    std::memcpy(b, turnedB.data(), side * side);
}

}  // namespace quadrel
