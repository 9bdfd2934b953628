#pragma once
// The common base of every CPU volume renderer: the borrowed input volumes and
// volume header, the header values, the view transform, render box and render
// mode, the opacity table and byte curves, the angle lookups and index tables,
// the sample maps, the output images of the three section planes, of the 3D view
// and of the cut line, and the 16-slot virtual interface the engine drives.
//
// Ownership: the renderer owns its output images, box volumes and sample maps;
// it borrows the input volumes, the header and the angle tables (the engine and
// its document keep them alive and unchanged while the renderer may read them),
// and the engine's frame-blend state. One renderer object per engine; it is
// heap-allocated because it carries its four 65536-entry lookup tables inline.
//
// Images are 8-bit, row-major, width x height bytes, bottom-up: view row r lands
// on image line height - 1 - r. Opacities and transform entries are x1024 fixed
// point (1024 = 1.0); lookups hold 12.4 fixed point.
//
// The 16 interface slots, in slot order:
//   0  ~VolumeRendererBase          8  RenderCutPlaneB
//   1  RenderWithCut                9  RenderCutPlaneA
//   2  CutAlongPlane               10  RenderSlabPlaneA
//   3  RenderView                  11  RenderSlabPlaneB
//   4  RenderPlaneC                12  RenderSlabPlaneC
//   5  RenderPlaneB                13  ExtractBoxVolumes
//   6  RenderPlaneA                14  ExtractMaskedSlices
//   7  RenderCutPlaneC             15  ExtractBoxToBuffers
// The base bodies of slots 1-9 and 13-15 do nothing and return 1; slots 10-12
// render the plain plane of the slot (6, 5, 4) for classes without slabs.
//
// No operation throws; running out of memory answers 1108.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/document/AcquisitionHeaderCheck.h"
#include "engine/document/ParallelRows.h"
#include "engine/maths/GrayMap.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/BoxVolume.h"
#include "engine/render/CutLine.h"
#include "engine/render/FrameBlendState.h"
#include "engine/render/MaskView.h"
#include "engine/render/SampleMapEntry.h"
#include "engine/render/SampleMapStorage.h"
#include "quadrel/msg3d.h"

namespace quadrel {

// Render modes; RenderView switches on the signed 16-bit mode. 23 and 24 are no modes.
enum RenderMode : int16_t {
    RENDER_MODE_COMPOSITE = 0,
    RENDER_MODE_MAXIMUM = 1,
    RENDER_MODE_MINIMUM = 2,
    RENDER_MODE_SUM = 3,
    RENDER_MODE_ATTENUATED = 4,
    RENDER_MODE_MIX_0_1 = 5,
    RENDER_MODE_MIX_1_2 = 6,
    RENDER_MODE_MIX_1_3 = 7,
    RENDER_MODE_MIX_0_2 = 8,
    RENDER_MODE_MIX_2_1 = 9,
    RENDER_MODE_MIX_2_3 = 10,
    RENDER_MODE_MIX_0_3 = 11,
    RENDER_MODE_MIX_3_1 = 12,
    RENDER_MODE_MIX_3_2 = 13,
    RENDER_MODE_MIX_1_0 = 14,
    RENDER_MODE_MIX_2_0 = 15,
    RENDER_MODE_MIX_3_0 = 16,
    RENDER_MODE_MIX_0_4 = 17,
    RENDER_MODE_COLOR_COMPOSITE = 20,
    RENDER_MODE_COLOR_MAXIMUM = 21,
    RENDER_MODE_COLOR_MEAN = 22,
    RENDER_MODE_GREY_COLOR_USER = 25,
    RENDER_MODE_GREY_COLOR_HALF = 26,
    RENDER_MODE_GREY_COLOR_PRESET = 27,
    RENDER_MODE_DUAL_USER = 28,
    RENDER_MODE_DUAL_PRESET = 29,
};

// Image ids of GetPlaneImage beside the plane ids 70-73 (74 is no id).
inline constexpr int16_t IMAGE_CUT = 75;
inline constexpr int16_t IMAGE_PLANE_A2 = 76;
inline constexpr int16_t IMAGE_PLANE_B2 = 77;
inline constexpr int16_t IMAGE_PLANE_C2 = 78;
inline constexpr int16_t IMAGE_3D_ALT = 79;
inline constexpr int16_t IMAGE_3D_COLOR = 80;
inline constexpr int16_t IMAGE_CUT2 = 81;

// Largest side of any renderer image or display (planes 70-72 and the 3D view).
inline constexpr int32_t kMaxImageSide = PLANE_VIEW_MAX_SIDE;
// Entries of a plane sample map: one per pixel of the largest plane image.
inline constexpr size_t kPlaneSampleMapEntries =
    static_cast<size_t>(kMaxImageSide) * static_cast<size_t>(kMaxImageSide);
// Largest angle-table count the lookups accept: the header rule's largest
// line and frame count.
inline constexpr int32_t kMaxAngleCount = AcquisitionHeaderCheck::kMaxCount;
// Largest volume sample map, in entries (8 bytes each).
inline constexpr int64_t kMaxVolumeSampleMapEntries = int64_t{1} << 27;

// Display and image size of one view.
struct PlaneGeometry {
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};

// The image size a plane sample map was built for.
struct MappedPlaneSize {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const MappedPlaneSize&, const MappedPlaneSize&) = default;
};

// Inclusive render box; the Cartesian passes read it in view coordinates (image
// columns, view rows counted from the bottom, ray steps).
struct RenderBox {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t z0 = 0;
    int32_t x1 = -1;
    int32_t y1 = -1;
    int32_t z1 = -1;

    friend bool operator==(const RenderBox&, const RenderBox&) = default;
};

class VolumeRendererBase {
public:
    using ByteCurve = std::array<uint8_t, 256>;
    using OpacityTable = std::array<int32_t, 256>;
    using LookupTable = std::array<uint16_t, 65536>;

    // Resets the engine's frame-blend state, which must outlive the renderer. Sets a
    // zero opacity table, an identity transform, an empty render box, mode 0 and a
    // colour opacity range of 0..255.
    explicit VolumeRendererBase(FrameBlendState& frameBlend);
    // Slot 0.
    virtual ~VolumeRendererBase();
    VolumeRendererBase(const VolumeRendererBase&) = delete;
    VolumeRendererBase& operator=(const VolumeRendererBase&) = delete;

    // ---- Interface slots 1-15 -------------------------------------------------
    // Slot 1: render through a cut mask (one cell per 3D pixel, 1 = cut) down to
    // depthFraction of the ray, erasing the cut voxels when eraseFlag is non-zero.
    // The mask is read only during the call.
    [[nodiscard]] virtual uint32_t RenderWithCut(uint32_t flags, uint8_t cutFlag, MaskView mask,
                                                 double depthFraction, int32_t eraseFlag);
    // Slot 2: erase the voxels behind the mask along a section plane's axis, then
    // render. The mask is read only during the call.
    [[nodiscard]] virtual uint32_t CutAlongPlane(uint16_t orientation, uint32_t flags,
                                                 int16_t planeId, const ViewMatrix& matrix,
                                                 MaskView mask);
    // Slot 3: the 3D view (flags low 16 bits: 0 preview, 1 full quality).
    [[nodiscard]] virtual uint32_t RenderView(uint32_t flags);
    // Slots 4-6: the section planes at a depth.
    [[nodiscard]] virtual uint32_t RenderPlaneC(uint32_t flags, float depth);
    [[nodiscard]] virtual uint32_t RenderPlaneB(uint32_t flags, float depth);
    [[nodiscard]] virtual uint32_t RenderPlaneA(uint32_t flags, float depth);
    // Slots 7-9: the cut images along the cut line.
    [[nodiscard]] virtual uint32_t RenderCutPlaneC(uint32_t flags);
    [[nodiscard]] virtual uint32_t RenderCutPlaneB(uint32_t flags);
    [[nodiscard]] virtual uint32_t RenderCutPlaneA(uint32_t flags);
    // Slots 10-12: a section plane as a thick slab. A class without slabs of its
    // own answers with its plain plane of the slot (slots 6, 5, 4).
    [[nodiscard]] virtual uint32_t RenderSlabPlaneA(uint32_t flags, float depth);
    [[nodiscard]] virtual uint32_t RenderSlabPlaneB(uint32_t flags, float depth);
    [[nodiscard]] virtual uint32_t RenderSlabPlaneC(uint32_t flags, float depth);
    // Slot 13: resample the render box into the box volumes.
    [[nodiscard]] virtual uint32_t ExtractBoxVolumes();
    // Slot 14: count slices of plane A from `first` on, masked by the caller's mask
    // of maskBytes bytes (read only inside it).
    [[nodiscard]] virtual uint32_t ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                                       int16_t first, int16_t count);
    // Whether slot 14 of the class writes slices (the base body writes nothing), so that a
    // caller can refuse before it draws a mask.
    [[nodiscard]] virtual bool ExtractsMaskedSlices() const { return false; }
    // Slot 15: resample the render box into caller buffers (one per channel).
    [[nodiscard]] virtual uint32_t ExtractBoxToBuffers(uint8_t* first, uint8_t* second,
                                                       uint8_t* third);

    // ---- Set-up ------------------------------------------------------------------
    // Takes the volume header (SCAN_INFO_BLOCK_BYTES bytes, borrowed), the angle
    // tables with their lengths (borrowed; acquisition grid only) and the volume
    // dimensions, copies the header values and builds the lookups, index tables,
    // plane sample maps (mapped sampling) and both byte curves.
    // 1; 1108 for a null header or a missing angle table, or when a plane sample map
    // cannot be allocated (nothing built); 1111 for a header code or value that is
    // not a whole number in range (nothing built); 1110 for an angle count below 1,
    // above 2047 or above its table's length (nothing built), and, after the curves
    // are built and the dimensions stored, for a dimension below 1, a Cartesian
    // slice size below nx x ny or an acquisition z range (the header's slice offset
    // and nz) that leaves the 32-bit range the volume's extent is kept in.
    [[nodiscard]] uint32_t InitGeometry(const uint8_t* header, const double* lineAngles,
                                        size_t lineAngleEntries, const double* frameAngles,
                                        size_t frameAngleEntries, int32_t nx, int32_t ny,
                                        int32_t nz);

    // Input volumes, one byte per voxel, borrowed. A null extra volume is read as
    // the grey volume. 1; 1108 when the grey volume or a colour volume is null.
    [[nodiscard]] uint32_t SetInputsGrey(uint8_t* grey, uint8_t* extra);
    [[nodiscard]] uint32_t SetInputsColor(uint8_t* grey, uint8_t* extra, uint8_t* color);
    [[nodiscard]] uint32_t SetInputsSignedColor(uint8_t* grey, uint8_t* extra, uint8_t* color,
                                                uint8_t* secondColor);

    // Stores the mode without a range test (RenderView tests it). Under mapped
    // sampling also clears the 3D primary and companion images. Returns 1.
    [[nodiscard]] uint32_t SetRenderMode(int16_t mode);
    // Weight of the companion 3D image, 0..1. 1; 1111 for NaN or outside (kept).
    [[nodiscard]] uint32_t SetImageMix(double mix);
    // (Re)allocates the images of view 70-73, zero-filled, after checking sizes and
    // allocating everything first. Planes 70-72: grey and second channel, and the
    // cut pair at the largest image of the three planes. 73: primary and companion,
    // for data codes 51 and 52 also the colour pair.
    // 1; 1109 for another id (nothing freed); 1111 for a negative size or a side above
    // 600; 1108 when memory runs out (old images kept).
    [[nodiscard]] uint32_t SetPlaneImageSize(int16_t id, int32_t displayWidth,
                                             int32_t displayHeight, int32_t imageWidth,
                                             int32_t imageHeight);
    // Stores the render box without a range test (the passes check what they use).
    void SetRenderBox(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1);
    // Writes the volume extent 0..nx-1, 0..ny-1, 0..nz-1; the six arguments (the
    // engine's crop box) are not read.
    void ResetRenderBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    // 80 engine alone, 81 with the second engine; stored for the engine only.
    void SetViewMode(uint16_t mode) { viewMode_ = mode; }
    // 61 or 62; stored for the two-channel renderers.
    void SetColorSelector(uint16_t selector) { colorSelector_ = selector; }
    // 1; 1111 unless 0.2 <= exponent <= 2.5 (NaN included; kept).
    [[nodiscard]] uint32_t SetColorExponent(double exponent);
    void SetThresholds(int32_t threshold, int32_t upper);
    // Copies the gray map into the opacity table, stores weight as
    // OpacityCurveWeight and scale as RenderScale. 1; 1108 for a null map; 1111
    // unless weight >= 0 and scale <= 1 (NaN included; nothing changes).
    [[nodiscard]] uint32_t SetOpacityCurve(const GrayMap* map, double weight, double scale);
    // Returns 1; the passes check the entries they convert.
    [[nodiscard]] uint32_t SetTransform(const ViewMatrix& transform);
    [[nodiscard]] uint32_t SetColorOpacityRange(int32_t start, int32_t end);
    void SetSlabParams(float spacing, int32_t subMode);
    // Non-zero makes the plane slots write 255 - value into the grey channel.
    void SetPlaneInvert(int32_t flag) { planeInvert_ = flag; }
    // The row runner every pass of this renderer shares its rows through, borrowed
    // (its owner keeps it alive while the renderer lives); the calling thread only
    // until set.
    void SetParallelRows(const ParallelRows& rows) { parallelRows_ = &rows; }
    [[nodiscard]] const ParallelRows& Rows() const { return *parallelRows_; }

    // The cut line on plane A's image. Points outside the image answer
    // ERR_OUT_OF_RANGE and leave the line unchanged; ERR_BAD_SIZE while plane
    // A has no image. Begin takes CutLine::kStraight or kFreeHand (else
    // ERR_BAD_INDEX); Finish is the release, Extend the free-hand move.
    [[nodiscard]] uint32_t BeginCutLine(int32_t x, int32_t y, uint16_t mode);
    [[nodiscard]] uint32_t ExtendCutLine(int32_t x, int32_t y);
    [[nodiscard]] uint32_t FinishCutLine(int32_t x, int32_t y);
    [[nodiscard]] uint32_t DrawCutSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void GetCutLineRange(int32_t* first, int32_t* last) const;
    [[nodiscard]] uint32_t ShiftCutLineX(int32_t dx);
    [[nodiscard]] uint32_t ShiftCutLineY(int32_t dy);
    // Frees both cut images and the points; the next image sizing makes the
    // images again.
    void ClearCutLine();
    [[nodiscard]] const CutLine& Cut() const { return cutLine_; }

    // Shares of the first two box volumes (slot 13's or 14's output). 1; 1108
    // when either is missing, the outputs then unchanged.
    [[nodiscard]] uint32_t GetBoxVolumes(std::shared_ptr<BoxVolume>& first,
                                         std::shared_ptr<BoxVolume>& second) const;
    // Shares of the third and fourth (colour) box volumes, null when missing.
    [[nodiscard]] std::shared_ptr<BoxVolume> ShareBoxVolume3() const { return boxVolumes_[2]; }
    [[nodiscard]] std::shared_ptr<BoxVolume> ShareBoxVolume4() const { return boxVolumes_[3]; }
    // The bytes of the same volumes, valid while the renderer keeps its share
    // (the class-level readers). 1; 1108 when either is missing or an out
    // pointer is null.
    [[nodiscard]] uint32_t GetBoxVolumes(uint8_t** first, uint8_t** second) const;
    [[nodiscard]] uint8_t* GetBoxVolume3() const { return DataOf(boxVolumes_[2]); }
    [[nodiscard]] uint8_t* GetBoxVolume4() const { return DataOf(boxVolumes_[3]); }
    // Drops the renderer's shares; other holders keep theirs.
    void FreeBoxVolumes();

    // ---- Tables --------------------------------------------------------------------
    // Linear colour opacity ramp from start to the colour opacity range end (both
    // held in 0..255), x1024. Returns 1.
    [[nodiscard]] uint32_t BuildColorOpacityTable(int32_t start, double slope, int32_t* out) const;
    // The same ramp mirrored about the middle, for signed colour. Returns 1.
    [[nodiscard]] uint32_t BuildSignedColorOpacityTable(int32_t start, double slope,
                                                        int32_t* out) const;
    // Index tables from a signed 16-bit slope i / 1024 (or a radius in 1/32 voxel)
    // to a 12.4 line or frame position. Return 1.
    [[nodiscard]] uint32_t BuildLineIndexBySlope();
    [[nodiscard]] uint32_t BuildLineIndexByRadius();
    [[nodiscard]] uint32_t BuildFrameIndexBySlope();

    // ---- Sample maps (mapped sampling only; otherwise 1 and nothing touched) ------
    // Fills the volume map over the render box (y outermost, then x, z innermost),
    // first reallocating it when reallocate is 1 or the box holds another number
    // of entries than the map, and clears the 3D images; records the box.
    // 1; 1110 for a box extent below 1; 1111 for a box above the map cap; 1108
    // without a map (or when it cannot be allocated); 1106 for a geometry code
    // outside 0..4.
    [[nodiscard]] uint32_t BuildVolumeSampleMap(uint8_t reallocate);
    // Fills plane 70, 71 or 72's map for its image size at the depth and records
    // that size. 1; 1109 for another id; 1108 when the map is missing; 1106 as
    // above.
    [[nodiscard]] uint32_t BuildPlaneSampleMap(int16_t planeId, float depth);
    void FreeSampleMaps();

    // ---- Images --------------------------------------------------------------------
    // Copies image `id` (70-81 but 74) into destination at its display size,
    // resampling when the image size differs; ids 73 and 79 blend the 3D primary and
    // companion with the image mix (1 - mix for 73 in modes 9 and 12-16), 80 the
    // colour pair; then a 3D fetch is recorded into the current frame.
    // 1; 1109 for another id; 1108 for a null destination, an image that was never
    // sized or was freed, or missing frame tables while recording.
    [[nodiscard]] uint32_t GetPlaneImage(int16_t id, int32_t unused, uint8_t* destination);
    // Resamples from the 3D image size to the 3D display size, blending a and b with
    // weight. 1; 1108 for a null image; 1111 for a weight outside 0..1.
    [[nodiscard]] uint32_t BlendResampled(const uint8_t* a, const uint8_t* b, uint8_t* destination,
                                          double weight) const;

    // ---- Frames ----------------------------------------------------------------------
    // Replays recorded frame `index` of the grey (colour) tables with percent of the
    // companion: out = (A x (1024 - W) + B x W) >> 10, W = trunc(percent / 100 x
    // 1024), at the 3D display size. 1; 1108 for a null output or missing tables;
    // 1109 for an index outside 0..frame count - 1; 1111 for a percent outside
    // 0..100; 1120 for a frame never recorded at the current 3D image size.
    // Nothing is written on failure.
    [[nodiscard]] uint32_t BlendGreyFrames(int32_t index, int32_t percent, uint8_t* out) const;
    [[nodiscard]] uint32_t BlendColorFrames(int32_t index, int32_t percent, uint8_t* out) const;
    // Turns the square 3D image pair a and b by 90, 180 or 270 degrees (counter-
    // clockwise, rows counted downward); other angles and non-square images are left
    // as they are.
    void RotateFramePair(int32_t angle, uint8_t* a, uint8_t* b) const;

    // ---- State read by the engine and the tests ----------------------------------------
    [[nodiscard]] int32_t GridFlag() const { return gridFlag_; }
    [[nodiscard]] int32_t GeometryCode() const { return geometryCode_; }
    [[nodiscard]] int32_t DataCode() const { return dataCode_; }
    [[nodiscard]] int16_t GetRenderMode() const { return renderMode_; }
    [[nodiscard]] uint16_t ViewMode() const { return viewMode_; }
    [[nodiscard]] uint16_t ColorSelector() const { return colorSelector_; }
    [[nodiscard]] double ImageMix() const { return imageMix_; }
    [[nodiscard]] double ColorExponent() const { return colorExponent_; }
    [[nodiscard]] double OpacityCurveWeight() const { return opacityCurveWeight_; }
    [[nodiscard]] double RenderScale() const { return renderScale_; }
    [[nodiscard]] int32_t PreviewCode() const { return previewCode_; }
    [[nodiscard]] int32_t PlaneInvert() const { return planeInvert_; }
    [[nodiscard]] const OpacityTable& GetOpacityTable() const { return opacityTable_; }
    [[nodiscard]] const ByteCurve& FirstByteCurve() const { return firstByteCurve_; }
    [[nodiscard]] const ByteCurve& SecondByteCurve() const { return secondByteCurve_; }
    [[nodiscard]] const LookupTable& LineAngleLookup() const { return lineAngleLookup_; }
    [[nodiscard]] const LookupTable& FrameAngleLookup() const { return frameAngleLookup_; }
    [[nodiscard]] const LookupTable& LineIndexTable() const { return lineIndexTable_; }
    [[nodiscard]] const LookupTable& FrameIndexTable() const { return frameIndexTable_; }
    [[nodiscard]] const ViewMatrix& Transform() const { return transform_; }
    [[nodiscard]] const RenderBox& GetRenderBox() const { return renderBox_; }
    [[nodiscard]] const std::array<int32_t, 6>& VolumeExtent() const { return volumeExtent_; }
    // Geometry of view 70-73 (index 0-3).
    [[nodiscard]] const PlaneGeometry& Plane(size_t index) const { return planes_[index]; }
    [[nodiscard]] int32_t PixelCount(size_t index) const { return pixelCounts_[index]; }
    [[nodiscard]] int32_t Nx() const { return nx_; }
    [[nodiscard]] int32_t Ny() const { return ny_; }
    [[nodiscard]] int32_t Nz() const { return nz_; }
    // Voxels per slice (Cartesian grid) or frame stride (acquisition grid).
    [[nodiscard]] int32_t FrameStride() const { return frameStride_; }
    // Cartesian grid: trunc(slice size x the header's z extent); acquisition grid:
    // the header's voxel count.
    [[nodiscard]] int32_t DepthScale() const { return depthScale_; }
    [[nodiscard]] int32_t LargestDimension() const { return largestDimension_; }
    [[nodiscard]] float Radius0() const { return radius0_; }
    [[nodiscard]] float Radius1() const { return radius1_; }
    [[nodiscard]] int32_t LineCount() const { return lineCount_; }
    [[nodiscard]] int32_t SamplesPerLine() const { return samplesPerLine_; }
    [[nodiscard]] int32_t FrameCount() const { return frameCount_; }
    [[nodiscard]] int32_t AcquisitionCode() const { return acquisitionCode_; }
    [[nodiscard]] float SliceOffset() const { return sliceOffset_; }
    [[nodiscard]] float HalfSliceOffset() const { return halfSliceOffset_; }
    [[nodiscard]] float SlabSpacing() const { return slabSpacing_; }
    [[nodiscard]] int32_t SlabSubMode() const { return slabSubMode_; }
    [[nodiscard]] int32_t SampleThreshold() const { return sampleThreshold_; }
    [[nodiscard]] int32_t UpperValue() const { return upperValue_; }
    [[nodiscard]] int32_t ColorOpacityStart() const { return colorOpacityStart_; }
    [[nodiscard]] int32_t ColorOpacityEnd() const { return colorOpacityEnd_; }
    [[nodiscard]] bool MappedSampling() const { return mappedSampling_; }
    [[nodiscard]] const SampleMapStorage& VolumeSampleMap() const { return volumeSampleMap_; }
    // Plane 70, 71 or 72's map (index 0-2); null until InitGeometry allocates it.
    [[nodiscard]] const SampleMapEntry* PlaneSampleMap(size_t index) const;
    [[nodiscard]] const FrameBlendState& FrameBlend() const { return frameBlend_; }

protected:
    // The output images, by role.
    enum class ImageSlot : size_t {
        PlaneAGrey,
        PlaneASecond,
        PlaneBGrey,
        PlaneBSecond,
        PlaneCGrey,
        PlaneCSecond,
        ViewPrimary,
        ViewCompanion,
        ColorPrimary,
        ColorCompanion,
    };
    static constexpr size_t kImageSlots = 10;
    static constexpr size_t kPlaneIndex3D = 3;

    [[nodiscard]] uint8_t* Image(ImageSlot slot) const;
    [[nodiscard]] uint8_t* CutImage(size_t index) const { return cutImages_[index].get(); }
    // A cut render records the plane whose image size it wrote into the cut pair;
    // GetPlaneImage 75/81 then reads that size (plane A's while none is recorded),
    // so a cut of plane B or C is never read at another plane's size.
    void RecordCutPlane(int16_t planeId) { cutPlaneId_ = planeId; }

    // What the sample maps were last built for: the whole render box of the volume
    // map, the image size of plane 70, 71 or 72's map (index 0-2). Empty and 0 x 0
    // before the first build and after FreeSampleMaps.
    [[nodiscard]] const RenderBox& MappedBox() const { return mappedBox_; }
    [[nodiscard]] const MappedPlaneSize& MappedPlane(size_t index) const
    {
        return mappedPlaneSizes_[index];
    }

    // Half the span of the line positions, |last - first| / 2 in single precision
    // (0 without a line table).
    [[nodiscard]] float HalfLineSpan() const;

    // Written by every RenderView before the mode is looked at.
    void SetPassQuality(double renderScale, int32_t previewCode);

    [[nodiscard]] uint8_t* GreyVolume() const { return greyVolume_; }
    // The extra volume, or the grey volume when none was given.
    [[nodiscard]] uint8_t* ExtraVolume() const;
    [[nodiscard]] uint8_t* ColorVolume() const { return colorVolume_; }
    [[nodiscard]] uint8_t* SecondColorVolume() const { return secondColorVolume_; }

    // Filled by slots 13 and 14 of the concrete classes.
    std::array<std::shared_ptr<BoxVolume>, 4> boxVolumes_;

private:
    [[nodiscard]] static uint8_t* DataOf(const std::shared_ptr<BoxVolume>& volume)
    {
        return volume ? volume->Data() : nullptr;
    }

    // Position of one sample in the acquisition grid before the table lookups.
    struct AcquisitionPosition {
        float p2;
        int16_t sample;
        int16_t line;
        int16_t frame;
        // False for a probe point between the frame axis and the fan apex
        // (reduced radius r1 <= 0), where the formulas would mirror the fan.
        bool beyondApex = true;
    };

    [[nodiscard]] uint32_t InitAcquisition(const uint8_t* header, const double* lineAngles,
                                           size_t lineAngleEntries, const double* frameAngles,
                                           size_t frameAngleEntries);
    [[nodiscard]] uint32_t InitCartesian(const uint8_t* header, int32_t nx);
    [[nodiscard]] uint32_t AllocatePlaneSampleMaps();
    void ClearViewImages();

    // Sample-map fillers: geometry code 1-4 (probe) and 0.
    [[nodiscard]] uint32_t FillVolumeSampleMapProbe();
    [[nodiscard]] uint32_t FillVolumeSampleMapGeometry0();
    [[nodiscard]] uint32_t FillPlaneSampleMapProbe(int16_t planeId, float depth);
    [[nodiscard]] uint32_t FillPlaneSampleMapGeometry0(int16_t planeId, float depth);
    [[nodiscard]] uint32_t FillVolumeSampleMap(bool geometry0);
    [[nodiscard]] uint32_t FillPlaneSampleMap(int16_t planeId, float depth, bool geometry0);
    [[nodiscard]] AcquisitionPosition MapPoint(float p0, float p1, float p2, bool geometry0,
                                               float halfLineSpan) const;
    // Entry inside when the point lies beyond the apex, p2 >= 0, 0 <= frame <
    // frameLimit, 0 <= line < L - 1 and 0 <= sample < S - 1; outside entries get
    // only their flag (0) written.
    void WriteEntry(SampleMapEntry& entry, const AcquisitionPosition& position,
                    int32_t frameLimit) const;
    [[nodiscard]] uint32_t CopyView(const uint8_t* image, const PlaneGeometry& plane,
                                    uint8_t* destination) const;
    [[nodiscard]] uint32_t BlendView(const uint8_t* primary, const uint8_t* companion,
                                     double weight, uint8_t* destination) const;
    [[nodiscard]] uint32_t RecordFrame(PictureTable* tableA, PictureTable* tableB,
                                       const uint8_t* primary, const uint8_t* companion);
    [[nodiscard]] uint32_t BlendFrames(const PictureTable* tableA, const PictureTable* tableB,
                                       int32_t index, int32_t percent, uint8_t* out) const;

    FrameBlendState& frameBlend_;
    const ParallelRows* parallelRows_ = &ParallelRows::CallingThreadOnly();

    const uint8_t* header_ = nullptr;
    int32_t gridFlag_ = 0;
    int32_t geometryCode_ = 0;
    int32_t dataCode_ = 0;
    bool mappedSampling_ = false;

    LookupTable lineIndexTable_{};
    LookupTable frameIndexTable_{};
    ByteCurve firstByteCurve_{};
    ByteCurve secondByteCurve_{};
    const double* frameAngleTable_ = nullptr;
    const double* lineAngleTable_ = nullptr;
    LookupTable frameAngleLookup_{};
    LookupTable lineAngleLookup_{};

    uint8_t* greyVolume_ = nullptr;
    uint8_t* colorVolume_ = nullptr;
    uint8_t* secondColorVolume_ = nullptr;
    uint8_t* extraVolume_ = nullptr;

    SampleMapStorage volumeSampleMap_;
    std::array<std::unique_ptr<SampleMapEntry[]>, 3> planeSampleMaps_;

    int16_t renderMode_ = RENDER_MODE_COMPOSITE;
    uint16_t viewMode_ = SNAPSHOT_MODE_ALONE;
    uint16_t colorSelector_ = 0;
    double imageMix_ = 0.0;
    double colorExponent_ = 1.0;

    std::array<PlaneGeometry, 4> planes_{};
    int32_t nx_ = 0;
    int32_t ny_ = 0;
    int32_t nz_ = 0;
    int32_t depthScale_ = 0;
    int32_t largestDimension_ = 0;
    std::array<int32_t, 4> pixelCounts_{};

    float radius0_ = 0.0f;
    float radius1_ = 0.0f;
    int32_t lineCount_ = 0;
    int32_t samplesPerLine_ = 0;
    int32_t frameCount_ = 0;
    int32_t frameStride_ = 0;
    int32_t acquisitionCode_ = 0;
    float sliceOffset_ = 0.0f;
    float halfSliceOffset_ = 0.0f;

    float slabSpacing_ = 0.5f;
    int32_t slabSubMode_ = 1;

    ViewMatrix transform_{};
    OpacityTable opacityTable_{};
    double opacityCurveWeight_ = 0.0;
    double renderScale_ = 1.0;
    int32_t colorOpacityStart_ = 0;
    int32_t colorOpacityEnd_ = 255;
    int32_t sampleThreshold_ = 2;
    int32_t upperValue_ = 255;
    RenderBox renderBox_{};
    // The render box of the last successful volume-map build and the image size of
    // each plane's last map build; empty and 0 x 0 while no map is built.
    RenderBox mappedBox_{};
    std::array<MappedPlaneSize, 3> mappedPlaneSizes_{};
    std::array<int32_t, 6> volumeExtent_{};

    std::array<std::unique_ptr<uint8_t[]>, kImageSlots> images_;
    std::array<std::unique_ptr<uint8_t[]>, 2> cutImages_;
    int16_t cutPlaneId_ = 0;
    CutLine cutLine_;

    int32_t previewCode_ = 0;
    int32_t planeInvert_ = 0;
};

}  // namespace quadrel
