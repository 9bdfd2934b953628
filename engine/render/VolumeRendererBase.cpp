/*
 * Keeps the state that renderers share: geometry, input volumes, image buffers, opacity settings
 * and the angle lookup tables. InitGeometry comes first, since it sets the data code that decides
 * which images SetPlaneImageSize allocates and the sampling flag that SetRenderMode tests. For an
 * acquisition grid it also turns the angle tables into direct index lookups. The render and
 * extraction entry points here are defaults that draw nothing, and most setters check their
 * arguments before storing, so a refused call leaves the earlier settings in place.
 */
#include "engine/render/VolumeRendererBase.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>

#include "engine/document/RendererHeaderFields.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/render/GammaLut.h"
#include "engine/render/LookupTables.h"

namespace quadrel {

namespace {

constexpr ViewMatrix kIdentity = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                  0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

// Header numbers are read as doubles and cut to whole numbers. An empty result means the
// conversion was refused, which the callers report as ERR_OUT_OF_RANGE.
std::optional<int32_t> HeaderInt(const uint8_t* header, size_t offset)
{
    return TruncToInt32(ReadHeaderDouble(header, offset));
}

// An angle count of the header: a whole number in 1..2047 that its table holds.
// 1, 1111 when it is not a whole number in range, 1110 when out of bounds.
uint32_t CheckAngleCount(const std::optional<int32_t>& count, size_t tableEntries)
{
    if (!count) {
        return ERR_OUT_OF_RANGE;
    }
    if (*count < 1 || *count > kMaxAngleCount || static_cast<size_t>(*count) > tableEntries) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

// The 12.4 position of a direction in 65536 steps of the full circle.
size_t CircleStep(double angle)
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // One turn is added at most, so -pi/2 becomes 3pi/2, which is step 49152. The remainder below
    // keeps the index inside the lookup, also for an angle of a full turn.
    if (angle < 0.0) {
        angle += kTwoPi;
    }
    const int32_t step = TruncToInt32(angle * 65536.0 / kTwoPi).value_or(0);
    return static_cast<size_t>(step) % kAngleLookupEntries;
}

// A signed 16-bit slope, index i standing for (i as int16) / 1024.
double SlopeOfIndex(size_t index)
{
    // The upper half of the indexes are negative slopes: 1024 gives 1.0, 32768 gives -32.0 and
    // 65535 gives -1/1024.
    return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(index))) / 1024.0;
}

}  // namespace

VolumeRendererBase::VolumeRendererBase(FrameBlendState& frameBlend)
    : frameBlend_(frameBlend), transform_(kIdentity)
{
    frameBlend_.Reset();
}

VolumeRendererBase::~VolumeRendererBase() = default;

// Default for a pass that a renderer does not provide: it draws nothing and still reports success,
// so ERR_OK is no proof that an image was written. The same holds for the other empty bodies
// below.
uint32_t VolumeRendererBase::RenderWithCut(uint32_t, uint8_t, MaskView, double, int32_t)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::CutAlongPlane(uint16_t, uint32_t, int16_t, const ViewMatrix&,
                                           MaskView)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::RenderView(uint32_t)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::RenderPlaneC(uint32_t, float)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::RenderPlaneB(uint32_t, float)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::RenderPlaneA(uint32_t, float)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::RenderCutPlaneC(uint32_t)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::RenderCutPlaneB(uint32_t)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::RenderCutPlaneA(uint32_t)
{
    return ERR_OK;
}

// A class without slabs renders the plain plane, so the slab setting never leaves a
// plane answering 1 with its old image.
uint32_t VolumeRendererBase::RenderSlabPlaneA(uint32_t flags, float depth)
{
    return RenderPlaneA(flags, depth);
}

uint32_t VolumeRendererBase::RenderSlabPlaneB(uint32_t flags, float depth)
{
    return RenderPlaneB(flags, depth);
}

uint32_t VolumeRendererBase::RenderSlabPlaneC(uint32_t flags, float depth)
{
    return RenderPlaneC(flags, depth);
}

// Success here creates no volumes. GetBoxVolumes is the call that shows whether there are any, by
// answering ERR_NULL_OBJECT when one is absent.
uint32_t VolumeRendererBase::ExtractBoxVolumes()
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::ExtractMaskedSlices(const uint8_t*, size_t, int16_t, int16_t)
{
    return ERR_OK;
}

uint32_t VolumeRendererBase::ExtractBoxToBuffers(uint8_t*, uint8_t*, uint8_t*)
{
    return ERR_OK;
}

// Works in three stages: read the codes, let the grid's own initialiser check and store its
// fields, then store the common fields. A failure in the first two stages keeps the earlier
// geometry. The size checks of the last stage run after the new fields are stored, so an
// ERR_BAD_SIZE from them does not bring the earlier geometry back.
uint32_t VolumeRendererBase::InitGeometry(const uint8_t* header, const double* lineAngles,
                                          size_t lineAngleEntries, const double* frameAngles,
                                          size_t frameAngleEntries, int32_t nx, int32_t ny,
                                          int32_t nz)
{
    if (header == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const auto grid = HeaderInt(header, INFO_GRID_FLAG);
    const auto geometry = HeaderInt(header, INFO_GEOMETRY_CODE);
    const auto data = HeaderInt(header, INFO_DATA_CODE);
    if (!grid || !geometry || !data) {
        return ERR_OUT_OF_RANGE;
    }
    // The acquisition lookups read the geometry code and the largest dimension.
    const int32_t oldGeometry = geometryCode_;
    const int32_t oldLargest = largestDimension_;
    geometryCode_ = *geometry;
    largestDimension_ = std::max({nx, ny, nz});
    // Only a grid flag of exactly 1 selects the acquisition path; other values are handled as
    // Cartesian.
    const uint32_t gridResult = *grid == 1 ? InitAcquisition(header, lineAngles, lineAngleEntries,
                                                             frameAngles, frameAngleEntries)
                                           : InitCartesian(header, nx);
    // Both members were set ahead of the call for the lookup builders to read, so a refusal has to
    // put them back to match the tables still in use.
    if (gridResult != ERR_OK) {
        geometryCode_ = oldGeometry;
        largestDimension_ = oldLargest;
        return gridResult;
    }
    header_ = header;
    gridFlag_ = *grid;
    dataCode_ = *data;
    imageMix_ = 0.0;
    planeInvert_ = 0;

    // Both byte curves start out identical, built from the same arguments.
    GammaLut(1.2, 30.0, 30.0, firstByteCurve_.data());
    GammaLut(1.2, 30.0, 30.0, secondByteCurve_.data());
    nx_ = nx;
    ny_ = ny;
    nz_ = nz;
    if (nx < 1 || ny < 1 || nz < 1) {
        return ERR_BAD_SIZE;
    }
    // Inclusive bounds, stored as low and high for each axis in turn, so entries 4 and 5 are the
    // depth range replaced below. The render box uses another order: three low corners, then three
    // high ones.
    volumeExtent_ = {0, nx - 1, 0, ny - 1, 0, nz - 1};
    if (gridFlag_ == 1) {
        // Slice offset and extent both come from the header: a range that
        // leaves int32 is refused (the header rule refuses it first).
        const std::optional<std::array<int32_t, 2>> depth = AcquisitionDepthRange(sliceOffset_, nz);
        if (!depth) {
            return ERR_BAD_SIZE;
        }
        volumeExtent_[4] = (*depth)[0];
        volumeExtent_[5] = (*depth)[1];
    }
    // A Cartesian frame must hold at least nx * ny bytes; a larger stride is accepted. The product
    // is taken in 64 bits because 65536 x 65536 would already overflow int32.
    if (gridFlag_ != 1 &&
        static_cast<int64_t>(frameStride_) < static_cast<int64_t>(nx) * static_cast<int64_t>(ny)) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

// Everything that can fail, including the map allocation, happens before the first setting is
// stored, so a refusal leaves the earlier acquisition settings usable. InitGeometry must have set
// geometryCode_ and largestDimension_ already, because the table building at the end reads them.
uint32_t VolumeRendererBase::InitAcquisition(const uint8_t* header, const double* lineAngles,
                                             size_t lineAngleEntries, const double* frameAngles,
                                             size_t frameAngleEntries)
{
    if (lineAngles == nullptr || frameAngles == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const auto lines = HeaderInt(header, INFO_LINE_COUNT);
    const auto frames = HeaderInt(header, INFO_FRAME_COUNT);
    const auto samples = HeaderInt(header, INFO_SAMPLES_PER_LINE);
    const auto stride = HeaderInt(header, INFO_SLICE_BYTES);
    const auto voxels = HeaderInt(header, INFO_VOXEL_COUNT);
    const auto code = HeaderInt(header, kHeaderAcquisitionCode);
    // Lines and frames are not tested here because CheckAngleCount handles their empty case.
    if (!samples || !stride || !voxels || !code) {
        return ERR_OUT_OF_RANGE;
    }
    const uint32_t lineCheck = CheckAngleCount(lines, lineAngleEntries);
    if (lineCheck != ERR_OK) {
        return lineCheck;
    }
    const uint32_t frameCheck = CheckAngleCount(frames, frameAngleEntries);
    if (frameCheck != ERR_OK) {
        return frameCheck;
    }
    const bool mapped = ReadHeaderDouble(header, INFO_SAMPLING_KIND) == kSamplingMapped;
    if (mapped) {
        const uint32_t maps = AllocatePlaneSampleMaps();
        if (maps != ERR_OK) {
            return maps;
        }
    }
    mappedSampling_ = mapped;
    radius0_ = static_cast<float>(ReadHeaderDouble(header, kHeaderRadius0));
    radius1_ = static_cast<float>(ReadHeaderDouble(header, kHeaderRadius1));
    lineCount_ = *lines;
    samplesPerLine_ = *samples;
    frameCount_ = *frames;
    acquisitionCode_ = *code;
    sliceOffset_ = static_cast<float>(ReadHeaderDouble(header, kHeaderSliceOffset));
    halfSliceOffset_ = sliceOffset_ * 0.5f;
    frameStride_ = *stride;
    depthScale_ = *voxels;
    lineAngleTable_ = lineAngles;
    frameAngleTable_ = frameAngles;

    // The geometry code decides how a line is looked up: by slope for 1, 2 and 4, by radius for 0
    // and 3. In both branches lineAngleLookup_ must be filled first, because the second builder
    // only copies entries out of it.
    if (geometryCode_ == 1 || geometryCode_ == 2 || geometryCode_ == 4) {
        BuildAngleLookup(lineAngles, lineAngleLookup_.data(), lineCount_, 0.0);
        static_cast<void>(BuildLineIndexBySlope());
    } else if (geometryCode_ == 0 || geometryCode_ == 3) {
        // The size of one lookup step depends on the volume: a largest dimension of 257 gives 256
        // / 32768 = 1/128. BuildLineIndexByRadius uses the same span, so the two must change
        // together.
        const double step = static_cast<double>(largestDimension_ - 1) / 32768.0;
        // The table may run upward or downward, so the smaller of its two ends is taken.
        const double smallest = std::min(lineAngles[0], lineAngles[lineCount_ - 1]);
        BuildAngleLookupClamped(lineAngles, lineAngleLookup_.data(), lineCount_, step, smallest);
        static_cast<void>(BuildLineIndexByRadius());
    }
    // Codes 2 and 3 build no frame lookup, and the frame tables keep whatever they held.
    if (geometryCode_ != 2 && geometryCode_ != 3) {
        const int32_t half = frameCount_ / 2;
        // The middle of the frame table: with 5 frames it is entry 2, with 4 frames the mean of
        // entries 1 and 2. Added to this middle, the offset pi - middle gives pi, the direction
        // that BuildFrameIndexBySlope looks up for slope 0.
        const double middle = frameCount_ % 2 == 0
                                  ? (frameAngles[half - 1] + frameAngles[half]) / 2.0
                                  : frameAngles[half];
        BuildAngleLookup(frameAngles, frameAngleLookup_.data(), frameCount_,
                         std::numbers::pi - middle);
        static_cast<void>(BuildFrameIndexBySlope());
    }
    return ERR_OK;
}

// Checks all its fields before storing, like the acquisition path, but leaves the angle tables and
// the line and frame counts untouched.
uint32_t VolumeRendererBase::InitCartesian(const uint8_t* header, int32_t nx)
{
    const auto stride = HeaderInt(header, INFO_SLICE_BYTES);
    const auto code = HeaderInt(header, kHeaderAcquisitionCode);
    if (!stride || !code) {
        return ERR_OUT_OF_RANGE;
    }
    // The depth scale is the frame stride times the header's z extent, cut to a whole number: a
    // stride of 65536 and an extent of 0.5 give 32768. The acquisition path takes it from the
    // voxel count instead.
    const auto depthScale =
        TruncToInt32(static_cast<double>(*stride) * ReadHeaderDouble(header, INFO_EXTENT_Z));
    if (!depthScale) {
        return ERR_OUT_OF_RANGE;
    }
    mappedSampling_ = false;
    samplesPerLine_ = nx;
    frameStride_ = *stride;
    depthScale_ = *depthScale;
    acquisitionCode_ = *code;
    return ERR_OK;
}

// Maps that already exist are kept with their contents; only absent ones are created. New entries
// are zeroed, so their flag reads as outside the scanned region until a map is built. If one
// allocation fails the others stay, and a later call tries only the gaps.
uint32_t VolumeRendererBase::AllocatePlaneSampleMaps()
{
    for (auto& map : planeSampleMaps_) {
        if (!map) {
            map.reset(new (std::nothrow) SampleMapEntry[kPlaneSampleMapEntries]());
        }
    }
    for (const auto& map : planeSampleMaps_) {
        if (!map) {
            return ERR_NULL_OBJECT;
        }
    }
    return ERR_OK;
}

// A null extra volume is allowed, and ExtraVolume then answers the grey one. Colour volumes from
// an earlier call stay set.
uint32_t VolumeRendererBase::SetInputsGrey(uint8_t* grey, uint8_t* extra)
{
    if (grey == nullptr) {
        return ERR_NULL_OBJECT;
    }
    greyVolume_ = grey;
    extraVolume_ = extra;
    return ERR_OK;
}

uint32_t VolumeRendererBase::SetInputsColor(uint8_t* grey, uint8_t* extra, uint8_t* color)
{
    if (grey == nullptr || color == nullptr) {
        return ERR_NULL_OBJECT;
    }
    greyVolume_ = grey;
    extraVolume_ = extra;
    colorVolume_ = color;
    return ERR_OK;
}

uint32_t VolumeRendererBase::SetInputsSignedColor(uint8_t* grey, uint8_t* extra, uint8_t* color,
                                                  uint8_t* secondColor)
{
    // All required pointers are tested before any is stored, so a refused call never leaves a mix
    // of old and new volumes.
    if (grey == nullptr || color == nullptr || secondColor == nullptr) {
        return ERR_NULL_OBJECT;
    }
    greyVolume_ = grey;
    extraVolume_ = extra;
    colorVolume_ = color;
    secondColorVolume_ = secondColor;
    return ERR_OK;
}

uint8_t* VolumeRendererBase::ExtraVolume() const
{
    return extraVolume_ != nullptr ? extraVolume_ : greyVolume_;
}

uint32_t VolumeRendererBase::SetRenderMode(int16_t mode)
{
    renderMode_ = mode;
    // With mapped sampling the view images are zeroed, so that pixels of the previous mode do not
    // remain.
    if (mappedSampling_) {
        ClearViewImages();
    }
    return ERR_OK;
}

// Clears the grey view pair and leaves the colour pair alone. Before the first SetPlaneImageSize
// for the 3D view the images are null and are skipped.
void VolumeRendererBase::ClearViewImages()
{
    const auto pixels = static_cast<size_t>(pixelCounts_[kPlaneIndex3D]);
    for (const ImageSlot slot : {ImageSlot::ViewPrimary, ImageSlot::ViewCompanion}) {
        uint8_t* image = Image(slot);
        if (image != nullptr) {
            std::fill_n(image, pixels, uint8_t{0});
        }
    }
}

uint32_t VolumeRendererBase::SetImageMix(double mix)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(mix >= 0.0 && mix <= 1.0)) {
        return ERR_OUT_OF_RANGE;
    }
    imageMix_ = mix;
    return ERR_OK;
}

// New buffers are first held by local owners and moved into the members once all allocations have
// succeeded. Running out of memory therefore leaves the old images with their matching sizes.
// Pointers obtained from Image for this plane become invalid on success.
uint32_t VolumeRendererBase::SetPlaneImageSize(int16_t id, int32_t displayWidth,
                                               int32_t displayHeight, int32_t imageWidth,
                                               int32_t imageHeight)
{
    if (id < PLANE_A || id > PLANE_3D) {
        return ERR_BAD_INDEX;
    }
    for (const int32_t side : {displayWidth, displayHeight, imageWidth, imageHeight}) {
        // Zero is accepted and gives empty buffers that are still non-null.
        if (side < 0 || side > kMaxImageSide) {
            return ERR_OUT_OF_RANGE;
        }
    }
    const auto index = static_cast<size_t>(id - PLANE_A);
    const size_t pixels = static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight);
    try {
        if (id == PLANE_3D) {
            auto primary = std::make_unique<uint8_t[]>(pixels);
            auto companion = std::make_unique<uint8_t[]>(pixels);
            // The colour pair exists only for two-channel data, so the data code from InitGeometry
            // must be in place before the 3D view is sized.
            const bool twoChannel =
                dataCode_ == DATA_CODE_GREY_COLOR || dataCode_ == DATA_CODE_GREY_SIGNED;
            std::unique_ptr<uint8_t[]> colorPrimary;
            std::unique_ptr<uint8_t[]> colorCompanion;
            if (twoChannel) {
                colorPrimary = std::make_unique<uint8_t[]>(pixels);
                colorCompanion = std::make_unique<uint8_t[]>(pixels);
            }
            images_[static_cast<size_t>(ImageSlot::ViewPrimary)] = std::move(primary);
            images_[static_cast<size_t>(ImageSlot::ViewCompanion)] = std::move(companion);
            if (twoChannel) {
                images_[static_cast<size_t>(ImageSlot::ColorPrimary)] = std::move(colorPrimary);
                images_[static_cast<size_t>(ImageSlot::ColorCompanion)] = std::move(colorCompanion);
            }
        } else {
            auto grey = std::make_unique<uint8_t[]>(pixels);
            auto second = std::make_unique<uint8_t[]>(pixels);
            // The two cut images are shared by the three planes, so they must fit the largest of
            // them. If plane 0 has 512 x 512 pixels and plane 1 is set to 256 x 256, the cut
            // images still get 262144 bytes, not 65536.
            size_t cutPixels = pixels;
            for (size_t plane = 0; plane < 3; ++plane) {
                if (plane != index) {
                    cutPixels = std::max(cutPixels, static_cast<size_t>(pixelCounts_[plane]));
                }
            }
            auto cut = std::make_unique<uint8_t[]>(cutPixels);
            auto cut2 = std::make_unique<uint8_t[]>(cutPixels);
            images_[2 * index] = std::move(grey);
            images_[2 * index + 1] = std::move(second);
            cutImages_[0] = std::move(cut);
            cutImages_[1] = std::move(cut2);
            // The cut buffers have just been replaced by zeroed ones, so the record of the plane
            // they belonged to is reset with them.
            cutPlaneId_ = 0;
        }
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    planes_[index] = {displayWidth, displayHeight, imageWidth, imageHeight};
    pixelCounts_[index] = imageWidth * imageHeight;
    return ERR_OK;
}

void VolumeRendererBase::SetRenderBox(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                      int32_t z1)
{
    renderBox_ = {x0, y0, z0, x1, y1, z1};
}

// This version ignores its arguments: it sets volumeExtent_ to the full voxel grid and does not
// touch renderBox_.
void VolumeRendererBase::ResetRenderBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    volumeExtent_ = {0, nx_ - 1, 0, ny_ - 1, 0, nz_ - 1};
}

uint32_t VolumeRendererBase::SetColorExponent(double exponent)
{
    if (!(exponent >= 0.2 && exponent <= 2.5)) {
        return ERR_OUT_OF_RANGE;
    }
    colorExponent_ = exponent;
    return ERR_OK;
}

void VolumeRendererBase::SetThresholds(int32_t threshold, int32_t upper)
{
    sampleThreshold_ = threshold;
    upperValue_ = upper;
}

uint32_t VolumeRendererBase::SetOpacityCurve(const GrayMap* map, double weight, double scale)
{
    if (map == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The negated comparisons also refuse NaN for either number.
    if (!(weight >= 0.0) || !(scale <= 1.0)) {
        return ERR_OUT_OF_RANGE;
    }
    map->CopyTo(opacityTable_.data());
    opacityCurveWeight_ = weight;
    // SetPassQuality writes the same member, so whichever of the two was called last decides the
    // scale.
    renderScale_ = scale;
    return ERR_OK;
}

uint32_t VolumeRendererBase::SetTransform(const ViewMatrix& transform)
{
    transform_ = transform;
    return ERR_OK;
}

uint32_t VolumeRendererBase::SetColorOpacityRange(int32_t start, int32_t end)
{
    colorOpacityStart_ = start;
    colorOpacityEnd_ = end;
    return ERR_OK;
}

void VolumeRendererBase::SetSlabParams(float spacing, int32_t subMode)
{
    slabSpacing_ = spacing;
    slabSubMode_ = subMode;
}

// The caller receives shared ownership, so the volumes outlive a later FreeBoxVolumes. Either both
// outputs are set or, on failure, neither is changed.
uint32_t VolumeRendererBase::GetBoxVolumes(std::shared_ptr<BoxVolume>& first,
                                           std::shared_ptr<BoxVolume>& second) const
{
    if (!boxVolumes_[0] || !boxVolumes_[1]) {
        return ERR_NULL_OBJECT;
    }
    first = boxVolumes_[0];
    second = boxVolumes_[1];
    return ERR_OK;
}

// Hands out bare pointers that keep nothing alive: they hold only as long as some owner still has
// the volumes.
uint32_t VolumeRendererBase::GetBoxVolumes(uint8_t** first, uint8_t** second) const
{
    if (first == nullptr || second == nullptr || !boxVolumes_[0] || !boxVolumes_[1]) {
        return ERR_NULL_OBJECT;
    }
    *first = boxVolumes_[0]->Data();
    *second = boxVolumes_[1]->Data();
    return ERR_OK;
}

// Drops this object's share only; callers that took shared pointers keep their data.
void VolumeRendererBase::FreeBoxVolumes()
{
    for (auto& volume : boxVolumes_) {
        volume.reset();
    }
}

// Fills 256 opacities, where 1024 is full: zero below start, a ramp up to the end of the range,
// then a constant. The slope sets the rise per entry and is independent of the range's end. Start
// 100, end 200 and slope 1 give 4 at entry 100, 8 at entry 101 and 406 from entry 200 onward.
uint32_t VolumeRendererBase::BuildColorOpacityTable(int32_t start, double slope, int32_t* out) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const int32_t first = std::clamp(start, 0, 255);
    const int32_t end = std::clamp(colorOpacityEnd_, 0, 255);
    // Keeps at least one step of ramp when the end does not lie above the start. At start 255 the
    // ramp is entry 255 alone and the final fill is empty.
    const int32_t last = std::min(end > first ? end : first + 1, 255);
    std::fill(out, out + first, 0);
    double x = 1.0 / 255.0;
    for (int32_t k = first; k <= last; ++k) {
        // With an exponent of 1.0 the power changes nothing, so the opacity is x * 1024, rounded
        // by the added half.
        const double opacity = (1.0 - std::pow(1.0 - x, 1.0)) * 1024.0 + 0.5;
        out[k] = TruncToInt32(opacity).value_or(0);
        x = x + slope / 255.0;
        if (x >= 1.0) {
            x = 1.0;
        }
    }
    // Comes to 102, a tenth of full opacity. Values above the ramp get at least this much, so a
    // shallow slope makes the table jump up after its last ramp entry.
    const int32_t floor = TruncToInt32((1.0 - std::pow(0.9, 1.0)) * 1024.0 + 0.5).value_or(0);
    const int32_t fill = std::max(out[last], floor);
    std::fill(out + last + 1, out + 256, fill);
    return ERR_OK;
}

// The signed counterpart of the table above: 256 entries mirrored about the middle, with 128 + j
// and 127 - j always equal. Opacity grows with the distance j from the centre, so start and end
// are halved into distances. Start 20 and end 99 give zero at entries 118 to 137, ramps over 138
// to 177 and 117 down to 78, and the constant beyond.
uint32_t VolumeRendererBase::BuildSignedColorOpacityTable(int32_t start, double slope,
                                                          int32_t* out) const
{
    if (out == nullptr) {
        return ERR_NULL_OBJECT;
    }
    constexpr int32_t kFloor = 102;
    const int32_t first = std::clamp(start, 0, 255);
    const int32_t end = std::clamp(colorOpacityEnd_, 0, 255);
    const int32_t last = end > first ? end : first + 1;
    const int32_t h0 = (first + 1) / 2;
    // The upper limit of 128 matters at start 255, where last becomes 256. Then h0 is 128 as well
    // and the whole table is zero.
    const int32_t h1 = std::min((last + 1) / 2, 128);
    for (int32_t j = 0; j < h0; ++j) {
        out[128 + j] = 0;
        out[127 - j] = 0;
    }
    double x = 1.0 / 127.0;
    // Starts at the floor for the case where the ramp is empty: start 11 and end 12 both halve to
    // 6, and the outer entries then get 102.
    int32_t lastValue = kFloor;
    for (int32_t j = h0; j < h1; ++j) {
        lastValue = TruncToInt32(x * 1024.0 + 0.5).value_or(0);
        out[128 + j] = lastValue;
        out[127 - j] = lastValue;
        // The slope counts twice because one step of distance covers two units of the start and
        // end scale.
        x = x + 2.0 * slope / 127.0;
        if (x >= 1.0) {
            x = 1.0;
        }
    }
    const int32_t fill = std::max(lastValue, kFloor);
    // The outer entries continue the last ramp value but never fall below the floor.
    for (int32_t j = std::max(h1, h0); j < 128; ++j) {
        out[128 + j] = fill;
        out[127 - j] = fill;
    }
    return ERR_OK;
}

// Turns a slope into a line index without an arctangent at render time. Slope 0 looks up the
// direction pi/2, step 16384, and the arctangent keeps all directions between 0 and pi. Requires a
// filled lineAngleLookup_.
uint32_t VolumeRendererBase::BuildLineIndexBySlope()
{
    for (size_t i = 0; i < kAngleLookupEntries; ++i) {
        const double angle = std::atan(SlopeOfIndex(i)) + std::numbers::pi / 2.0;
        lineIndexTable_[i] = lineAngleLookup_[CircleStep(angle)];
    }
    return ERR_OK;
}

// Same scheme for frames, centred on pi: slope 0 reads step 32768, and the directions stay between
// pi/2 and 3pi/2. Requires a filled frameAngleLookup_.
uint32_t VolumeRendererBase::BuildFrameIndexBySlope()
{
    for (size_t i = 0; i < kAngleLookupEntries; ++i) {
        const double angle = std::atan(SlopeOfIndex(i)) + std::numbers::pi;
        frameIndexTable_[i] = frameAngleLookup_[CircleStep(angle)];
    }
    return ERR_OK;
}

// Rescales the index so that its meaning does not depend on the volume. With a largest dimension
// of 257, index 32 reads entry 32 * 1024 / 256 = 128, and 128 steps of the 1/128 set in
// InitAcquisition make 1.0. Index i thus corresponds to i / 32, apart from truncation.
uint32_t VolumeRendererBase::BuildLineIndexByRadius()
{
    const double span = static_cast<double>(largestDimension_ - 1);
    for (size_t i = 0; i < kAngleLookupEntries; ++i) {
        // A volume of one voxel has no span: every radius reads the lookup's start.
        const int32_t step =
            span > 0.0 ? TruncToInt32(static_cast<double>(i) * 1024.0 / span).value_or(0) : 0;
        lineIndexTable_[i] = lineAngleLookup_[static_cast<size_t>(step) % kAngleLookupEntries];
    }
    return ERR_OK;
}

void VolumeRendererBase::SetPassQuality(double renderScale, int32_t previewCode)
{
    renderScale_ = renderScale;
    previewCode_ = previewCode;
}

// The renderer keeps ownership. The result is null until SetPlaneImageSize has created that image
// and goes stale when it replaces it.
uint8_t* VolumeRendererBase::Image(ImageSlot slot) const
{
    return images_[static_cast<size_t>(slot)].get();
}

// Null until an acquisition geometry with mapped sampling has allocated the maps; the index is
// used unchecked.
const SampleMapEntry* VolumeRendererBase::PlaneSampleMap(size_t index) const
{
    return planeSampleMaps_[index].get();
}

}  // namespace quadrel
