#pragma once
// The engine object every engine message acts on. It owns the volume
// document, the view geometry, the gray map, the volume filter, the renderer,
// the GL scene and the orientation renderer; keeps a copy of the volume
// header, the voxel buffers in use, the user's view and render settings and
// three snapshots of the whole view.
//
// Operations return result codes (ERR_ names of quadrel/msg3d.h). An
// operation that needs a member object answers ERR_NULL_OBJECT while it is
// missing, then checks its arguments. The renderer, the view geometry and the
// orientation renderer are made by the renderer preparation (the orientation
// renderer through OrientationRendererMaker.h);
// the GL scene by the GL attach operations. An allocation failure leaves an operation as
// std::bad_alloc; the message entry turns it into ERR_NULL_OBJECT.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/document/InfoBlock.h"
#include "engine/document/ParallelRows.h"
#include "engine/maths/Transform3D.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/FrameBlendState.h"
#include "quadrel/msg3d.h"

namespace quadrel {

class GlSceneBase;
class GrayMap;
class OrientationRenderer;
class ViewGeometry;
class VolumeDocument;
class BoxVolume;
class VolumeFilter;
class VolumeRendererBase;
struct VisibleRect;

// The two angle tables of an acquisition-grid volume, by the kind codes the
// engine's angle-table query uses.
enum class AngleTableKind : int32_t {
    Line = 80,   // line-angle table, header count at INFO_LINE_COUNT
    Frame = 96,  // frame-angle table, header count at INFO_FRAME_COUNT
};

class VolumeEngine {
public:
    // Starts the engine's row runner with the thread count of the environment
    // variable QUADREL_THREADS (ParallelRows::CountFromSetting: the cores the
    // process may use unless it holds a valid count), read here once.
    VolumeEngine();
    virtual ~VolumeEngine();
    VolumeEngine(const VolumeEngine&) = delete;
    VolumeEngine& operator=(const VolumeEngine&) = delete;

    // The threads the renderers and the filters share their rows over.
    [[nodiscard]] int32_t RenderThreads() const { return parallelRows_.Threads(); }

    // ---- The virtual operations (with the destructor, twelve slots) ----
    // The view geometry builds plane 70's, 71's or 72's view matrix.
    [[nodiscard]] virtual uint32_t BuildPlaneMatrixA(bool build);
    [[nodiscard]] virtual uint32_t BuildPlaneMatrixB(bool build);
    [[nodiscard]] virtual uint32_t BuildPlaneMatrixC(bool build);
    // Creates the document, the gray map and the volume filter, each only
    // when missing; ERR_OK.
    [[nodiscard]] virtual uint32_t Init();
    // Deletes every owned object and frees the work buffers; ERR_OK, also
    // when there is nothing left to delete.
    [[nodiscard]] virtual uint32_t Exit();
    // Smooths the volume again when an earlier preparation skipped it, then
    // prepares the renderer (PrepareRenderer) and hands a waiting GL camera
    // over to the view geometry and the orientation renderer.
    [[nodiscard]] virtual uint32_t ReloadVolume(uint32_t flags);
    // Turns the document's volume into a working set. The first preparation
    // after a load (or after construction) picks the voxel buffers, smooths
    // when the smoothing flag is set, checks an acquisition-grid header, makes
    // the renderer through the renderer factory, and makes a new view
    // geometry and orientation renderer; later ones only reset the rotation.
    // Both set up the view geometry and, on the first preparation after a
    // file load, restore the view saved in the file.
    [[nodiscard]] virtual uint32_t PrepareRenderer(uint32_t unused);
    // Rotates the section planes and the 3D view about axis 0, 1 or 2.
    [[nodiscard]] virtual uint32_t RotateView(int32_t axis, double degrees);
    // View zoom of percent x 0.01; 25 to 400 percent.
    [[nodiscard]] virtual uint32_t SetZoomPercent(int32_t percent);
    [[nodiscard]] virtual uint32_t TranslateView(int32_t axis, int32_t pixels);
    [[nodiscard]] virtual uint32_t RenderVolume(uint32_t flags, int16_t selector);

    // ---- Preparation and render pass ----
    // The preparation after a load: the file-loaded flag (0 or 1) into
    // fileLoaded, no smoothing, then PrepareRenderer.
    [[nodiscard]] uint32_t PrepareAfterLoad(int32_t& fileLoaded);
    // Smooths the grey volume of a precomputed-sampling volume by the volume
    // filter's level table into the work buffers of an earlier preparation.
    [[nodiscard]] uint32_t FilterVolume(int32_t level);
    // Section plane A, B or C: its view matrix (built, or the active
    // snapshot's), the voxel inputs of the data code and the slice centre as
    // depth go to the renderer, whose plane slot (or slab slot) renders it.
    [[nodiscard]] uint32_t ExecutePlaneA(bool build, uint16_t slice);
    [[nodiscard]] uint32_t ExecutePlaneB(bool build, uint16_t slice);
    [[nodiscard]] uint32_t ExecutePlaneC(bool build, uint16_t slice);
    // The view geometry rebuilds the 3D view transform.
    [[nodiscard]] uint32_t UpdateViewTransform();
    // Plane 70-72 of a precomputed-sampling volume: mode 1 from the plane's
    // sample map, any other mode as ExecutePlane with the mode as slice.
    [[nodiscard]] uint32_t RenderMappedPlane(int16_t plane, uint16_t mode);
    // The 3D view of a precomputed-sampling volume: mode 1 through the volume
    // sample map, any other mode as RenderVolume(0, 60).
    [[nodiscard]] uint32_t RenderMappedView(uint16_t mode);
    // The cut images of plane 70-72 along the cut line (acquisition
    // geometries 0, 1 and 4 only).
    [[nodiscard]] uint32_t RenderCutPlane(int16_t plane, int32_t argument);
    // Needs the document, renderer, gray map and view geometry, and a
    // precomputed-sampling volume (else ERR_BAD_INDEX): the plane's matrix
    // (built with the flag) goes to the renderer, which builds the plane's
    // sample map at the slice centre.
    [[nodiscard]] uint32_t ResamplePlane(int32_t plane, bool build);
    // The same preconditions: the 3D view matrix, render bounds and crop box
    // go to the renderer, which builds the volume sample map (again when the
    // view changed since the last build).
    [[nodiscard]] uint32_t BuildCartesianVolume();
    // Needs the renderer: frees its sample maps.
    [[nodiscard]] uint32_t FreeCartesianVolume();
    // Copies renderer image 70-81 into destination at its clamped display
    // size (VolumeRendererBase::GetPlaneImage).
    [[nodiscard]] uint32_t GetImage(int16_t id, int32_t parameter, uint8_t* destination);

    // What the last ExecutePlane handed the renderer for plane 70 + index
    // (index 0-2): its view matrix and depth. For message-level tests.
    struct PlaneInputs {
        ViewMatrix Matrix{};
        float Depth = 0.0f;
    };
    [[nodiscard]] const PlaneInputs& LastPlaneInputs(size_t index) const;
    // Replaces the volume filter (tests put a recording one in).
    void ReplaceVolumeFilter(std::unique_ptr<VolumeFilter> filter);

    // ---- Document, file and set-up operations ----
    // Copies a 16,384-byte ScanInfoBlock into the document (made when
    // missing); a header the header rule refuses as offered (with the tables
    // the document holds) answers the rule's code and changes nothing.
    [[nodiscard]] uint32_t SetScanInfo(const uint8_t* block);
    [[nodiscard]] uint32_t GetScanInfo(uint8_t* destination) const;
    // Hand the document its voxel buffers 1, 2 and 3 (made when missing);
    // the caller keeps them. A buffer taken drops the renderer and the
    // pointers of the last preparation, as a load does: the caller may free
    // the buffer it replaced, so renders answer ERR_NULL_OBJECT until the
    // next preparation.
    [[nodiscard]] uint32_t SetVolumeData(uint8_t* voxels);
    [[nodiscard]] uint32_t SetVolumeData2(uint8_t* voxels);
    [[nodiscard]] uint32_t SetVolumeSlices(uint8_t* voxels);
    // The voxel buffer of a data code: 2 for DATA_CODE_GREY_COLOR, 3 for
    // DATA_CODE_GREY_SIGNED, 1 for any other code. ERR_NULL_OBJECT when it
    // is unset; the destination is then left alone.
    [[nodiscard]] uint32_t GetVolumePointer(int32_t dataCode, void** destination) const;
    // The address of the document's slice table (256 entries).
    [[nodiscard]] uint32_t GetSliceTableRecord(PackedBlock** destination) const;
    // Copies one angle table of the document into the caller's doubles, as
    // many as the document's header counts for it. ERR_NULL_OBJECT for a null
    // destination or a missing table; ERR_BAD_COUNT, nothing copied, for a
    // count below 1, not a number, or beyond the table's entries.
    [[nodiscard]] uint32_t GetAngleTableCopy(AngleTableKind kind, double* destination) const;
    // Index 0 replaces the line-angle table, 1 the frame-angle table. A table
    // with which the header in place no longer passes the header rule answers
    // the rule's code and changes nothing. A table replaced frees the one the
    // renderer read: renderer and borrowed pointers go as with a new voxel
    // buffer.
    [[nodiscard]] uint32_t SetAngleTable(int32_t index, int32_t count, const double* values);
    [[nodiscard]] uint32_t SetUserInfo(const uint8_t* block);
    [[nodiscard]] uint32_t SetUser2Info(const uint8_t* block);
    [[nodiscard]] uint32_t GetUserInfo(uint8_t* destination) const;
    [[nodiscard]] uint32_t GetUser2Info(uint8_t* destination) const;
    [[nodiscard]] uint32_t SetSliceTable(const PackedBlock* entries);
    // The document's reserved file operation: ERR_OK with a document.
    [[nodiscard]] uint32_t ReservedFileOperation() const;
    // Loads a volume file into a fresh document (VolumeDocument::Load); only
    // on success it replaces the document, the file-loaded flag is set, every
    // pointer borrowed from the old document (and the renderer built on it)
    // is dropped and the next preparation counts as the first. On failure
    // nothing changes. Needs the document.
    [[nodiscard]] uint32_t LoadFile(const char* path);
    // Writes the document as a chunked file in save mode 30 to 33
    // (VolumeDocument::Save). What the save refuses before writing (a null
    // path, the mode, a header the header rule refuses with the document's
    // tables and voxels) is answered first, with nothing changed. Once a view
    // geometry exists the user block first
    // takes the saved view record from snapshot slot 2 (the current view,
    // unless the second engine holds the view in SNAPSHOT_MODE_SECOND); before
    // any preparation the user blocks are written as they stand. Needs the
    // document.
    [[nodiscard]] uint32_t SaveFile(const char* path, int32_t mode);
    // The lighter loader (VolumeDocument::ImportSlices); a chunked file's
    // header is held to the header rule as ECM_SET_SCAN_INFO holds one.
    // Needs the document.
    [[nodiscard]] uint32_t ImportVolume(const char* path);
    // Save mode, slice count, slice value, slice rows and slice row bytes
    // into five int32 (VolumeDocument::GetSliceHeader). Needs the document.
    [[nodiscard]] uint32_t ImportVolumePart1(int32_t* destination) const;
    // Slice image `index` into the caller's rows x row bytes
    // (VolumeDocument::GetSliceImage). Needs the document.
    [[nodiscard]] uint32_t ImportVolumePart2(int32_t index, uint8_t* destination) const;
    // Frees the slice images, then ends the engine's objects (Exit); answers
    // the release's status. Needs the document.
    [[nodiscard]] uint32_t ImportVolumePart3();
    // Replaces the document by an empty one. Like a load, it drops the
    // renderer and every pointer into the old document, so renders and
    // read-backs answer ERR_NULL_OBJECT until the next preparation, which
    // counts as the first; the empty document comes from no file.
    [[nodiscard]] uint32_t ClearDocument();
    // Contour records of CONTOUR_RECORD_BYTES bytes. A refused count answers
    // ERR_BAD_COUNT and keeps the stored records. GetContourPoints copies at
    // most `capacity` records (all for a capacity below 1) into `copied`.
    [[nodiscard]] uint32_t SetContourPoints(int32_t count, const uint8_t* records);
    [[nodiscard]] uint32_t GetContourPointCount(int32_t* count) const;
    [[nodiscard]] uint32_t GetContourPoints(uint8_t* destination, int32_t capacity,
                                           int32_t& copied) const;

    // ---- Grey and render settings ----
    // Needs the document. ERR_OUT_OF_RANGE for low below 0 or high above 255;
    // otherwise stores both and answers the document's value-range status.
    [[nodiscard]] uint32_t SetGrayWindow(int32_t low, int32_t high);
    [[nodiscard]] uint32_t SetGamma(double gamma);
    [[nodiscard]] uint32_t RebuildGrayTables();
    [[nodiscard]] uint32_t SetRenderMode(uint16_t mode);
    [[nodiscard]] uint32_t SetImageMix(int32_t percent);
    [[nodiscard]] uint32_t SetThresholds(int32_t sampleThreshold, int32_t upperValue);
    // Needs the renderer; 0 or 1, else ERR_OUT_OF_RANGE.
    [[nodiscard]] uint32_t SetInvert(int32_t flag);
    // Needs the renderer. The slab flag (plane renders through the slab
    // slots) := flag != 0; the renderer's slab spacing := tenths x 0.1.
    [[nodiscard]] uint32_t SetSlabParams(int32_t flag, int32_t spacingTenths, int32_t subMode);
    // View size of plane 70 to 73 in pixels. An accepted size is kept by the
    // engine: a preparation that makes a new renderer and view geometry gives
    // them the kept sizes again, so renders and read-backs agree.
    [[nodiscard]] uint32_t SetViewSize(int32_t plane, int32_t width, int32_t height);

    // ---- Frame recording and blending (the renderer's) ----
    // Needs the renderer and the document. The document's picture counts
    // (count, kind), its grey frame tables (and colour ones for kind 2) as
    // the blend tables, then the blend state (count, kind, turn). A count
    // outside 0..PICTURE_TABLE_ENTRIES answers ERR_OUT_OF_RANGE first.
    [[nodiscard]] uint32_t SetFrameBlend(int32_t count, int32_t kind, int32_t turn);
    [[nodiscard]] uint32_t SetBlendFrameIndex(int32_t index);
    [[nodiscard]] uint32_t BlendGreyFrames(int32_t index, int32_t percent, uint8_t* destination);
    [[nodiscard]] uint32_t BlendColorFrames(int32_t index, int32_t percent, uint8_t* destination);
    [[nodiscard]] uint32_t ResetBlendWeight();

    // ---- Cut line on plane A (the renderer's) ----
    [[nodiscard]] uint32_t ContourStart(int32_t x, int32_t y, uint16_t mode);
    [[nodiscard]] uint32_t ContourExtend(int32_t x, int32_t y);
    [[nodiscard]] uint32_t ContourFinish(int32_t x, int32_t y);
    [[nodiscard]] uint32_t GetContourRange(int32_t& first, int32_t& last) const;
    [[nodiscard]] uint32_t SetContourOffset1(int32_t dx);
    [[nodiscard]] uint32_t SetContourOffset2(int32_t dy);
    [[nodiscard]] uint32_t ClearContour();

    // ---- View geometry, snapshots and camera ----
    // Crop box corners, axis 0-2 (else ERR_BAD_INDEX); a negative coordinate
    // is refused with ERR_OUT_OF_RANGE. Stored in the engine, the document
    // and the view geometry; the document's status.
    [[nodiscard]] uint32_t SetCropStart(int32_t axis, int32_t value);
    [[nodiscard]] uint32_t SetCropEnd(int32_t axis, int32_t value);
    // One coordinate of a corner, refreshed from the document.
    [[nodiscard]] uint32_t GetCropStart(int32_t axis, int32_t& value);
    [[nodiscard]] uint32_t GetCropEnd(int32_t axis, int32_t& value);
    // Preset 100-105; preset index 2, 5, 3, 0, 1, 4. Other codes: the
    // snapshot flag is still cleared, then ERR_BAD_INDEX.
    [[nodiscard]] uint32_t ApplyPreset(int16_t code);
    // Needs the view geometry and the orientation renderer: the 3D mode, the
    // view geometry's rotation reset, zoom and camera zoom 1.0.
    [[nodiscard]] uint32_t ResetView(int32_t mode3d);
    // Needs the renderer and the view geometry: the part of view 70-73 the
    // crop box covers (extents second corner - first + 1) into destination.
    [[nodiscard]] uint32_t ComputeVisibleRect(int32_t viewCode, VisibleRect* destination);
    // The last slice index of plane 70-72 into destination.
    [[nodiscard]] uint32_t GetLastSlice(int32_t plane, int32_t* destination) const;
    // Moves the section centre in plane 70-72 (hundredths of a pixel).
    [[nodiscard]] uint32_t MovePlane(int32_t plane, int32_t du, int32_t dv, int32_t noRecord);
    // Turns the oblique frame about its axis 0, 1 or 2.
    [[nodiscard]] uint32_t RotateOblique(int32_t axis, double degrees);
    // The view geometry's 56-byte state record into destination.
    [[nodiscard]] uint32_t GetViewState(uint8_t* destination) const;
    // The millimetre figures below come from the header's voxel size. A
    // volume without one (0: a scanner file without a spacing) has none:
    // each answers ERR_BAD_SIZE and leaves the destination alone.
    // Millimetres per pixel of plane A: largest extent / larger side of plane
    // A x voxel size x inverse zoom. ERR_BAD_SIZE while plane A has no size.
    [[nodiscard]] uint32_t GetMmPerPixel(double* destination) const;
    // The voxel size x 1000.
    [[nodiscard]] uint32_t GetPixelSpacingMicrons(double* destination) const;
    // Largest extent / 256 x voxel size x 1000.
    [[nodiscard]] uint32_t GetRefSizeMm(double* destination) const;
    // The view geometry's reference size := largest extent x voxel size /
    // size x 1000; ERR_OUT_OF_RANGE for a size that is not finite and above 0.
    [[nodiscard]] uint32_t SetRefSizeMm(double size);
    // The orientation image's size; needs the orientation renderer.
    [[nodiscard]] uint32_t SetOrientationSize(int32_t width, int32_t height);
    // The rest of the orientation operations need the orientation renderer
    // (and, where named, the view geometry); without them ERR_NULL_OBJECT.
    // First and last slice of plane 70-72 over the orientation renderer's
    // ranges; also needs the view geometry.
    [[nodiscard]] uint32_t GetVisibleSliceRange(int32_t plane, int32_t& first, int32_t& last) const;
    // Draws the orientation image in a new off-screen context.
    [[nodiscard]] uint32_t RenderOrientation();
    // Redraws the orientation image with the current section plane.
    [[nodiscard]] uint32_t DrawOrientation();
    // The orientation image (bottom row first, BGR) into destination.
    [[nodiscard]] uint32_t GetOrientationImage(uint8_t* destination);
    // Plane code 70-73 or 82-85 of the orientation's section plane.
    [[nodiscard]] uint32_t SetOrientationPlane(int16_t planeCode);
    // Moves the section plane by amount slices of the view geometry's slice
    // spacing, so that it follows the section views; also needs the view
    // geometry.
    [[nodiscard]] uint32_t RotateOrientation(double amount);
    // Turns the orientation frame about axis 0, 1 or 2.
    [[nodiscard]] uint32_t RotateOrientationAxis(int16_t axis, double degrees);
    // Moves the section plane within itself; also needs the view geometry.
    [[nodiscard]] uint32_t TranslateOrientation(int32_t first, int32_t second);
    // Frees the orientation renderer's context.
    [[nodiscard]] uint32_t ReleaseOrientationContext();
    // Takes the orientation renderer's vectors into the camera vectors and
    // the view geometry's orientation (four doubles) into destination.
    [[nodiscard]] uint32_t GetViewVectors(double* destination);
    // Hands the camera vectors to the orientation renderer and the source
    // orientation (four doubles) to the view geometry.
    [[nodiscard]] uint32_t SetViewVectors(const double* source);
    // ---- The GL scene of the VCT views ----
    // VCT_MODE_CROSS or VCT_MODE_CUBE for the next GL scene: ERR_OK;
    // ERR_BAD_INDEX for another mode (the stored mode stays).
    [[nodiscard]] uint32_t SetVctMode(int16_t mode);
    // Deletes the GL scene, if any; ERR_OK.
    [[nodiscard]] uint32_t DeleteGlScene();
    // Deletes the GL scene and makes a new one for the VCT mode (cross
    // planes or cube faces) on a window or on a width x height off-screen
    // surface, reading the engine's header; it is kept only when attaching
    // succeeds. The attach result (GlSceneBase); ERR_BAD_INDEX for another
    // VCT mode.
    [[nodiscard]] uint32_t AttachGlWindow(void* window);
    [[nodiscard]] uint32_t AttachGlOffscreen(int32_t width, int32_t height);
    // These need the GL scene (ERR_NULL_OBJECT) and answer its result.
    [[nodiscard]] uint32_t SetGlProjection(int16_t plane, int32_t width, int32_t height);
    // The 24-bit image of plane 70, 71 or 72 (ERR_BAD_INDEX otherwise);
    // ERR_NULL_OBJECT for a null image.
    [[nodiscard]] uint32_t UploadGlTexture(int16_t plane, int16_t filter, const uint8_t* image);
    [[nodiscard]] uint32_t RenderGlScene();
    [[nodiscard]] uint32_t RotateGlScene(int16_t axis, double degrees);
    [[nodiscard]] uint32_t SetGlScale(double percent);
    [[nodiscard]] uint32_t SetGlAxisOffset(int16_t axis, int32_t value);
    [[nodiscard]] uint32_t ReadGlImage(uint8_t* destination);
    [[nodiscard]] uint32_t ResizeGlOffscreen(int32_t width, int32_t height);
    // Rotation routed from a second engine's view: with the mapped flag the
    // angle and axis follow the source volume's grid and slice extraction.
    [[nodiscard]] uint32_t RotateViewMapped(bool mapped, int32_t axis, double degrees);
    // Saves the view into snapshot slot 2 with toSecondSlot, else into slot
    // 0 or 1 (slot 0 for 2 and above); ERR_OUT_OF_RANGE for a negative slot.
    [[nodiscard]] uint32_t SaveViewSnapshot(int16_t slot, bool toSecondSlot);
    // Restores slot 0 or 1, or slot 2 with fromSecondSlot (else
    // ERR_OUT_OF_RANGE): the plane renders then use its matrices until the
    // next rotation, zoom, pan, crop or preset change.
    [[nodiscard]] uint32_t RestoreViewSnapshot(int16_t slot, bool fromSecondSlot);
    // Needs the renderer. SNAPSHOT_MODE_SECOND saves the view into snapshot
    // slot 2 for the time of the second engine; SNAPSHOT_MODE_ALONE restores
    // it. Other modes ERR_BAD_INDEX.
    [[nodiscard]] uint32_t SetViewSnapshotMode(uint16_t mode);
    // Back to SNAPSHOT_MODE_ALONE without restoring slot 2: the second
    // engine ended with the camera read-out.
    void LeaveSecondEngineViewMode();
    // Back to SNAPSHOT_MODE_ALONE after the second engine's destroy: the view
    // of slot 2 comes back (SetViewSnapshotMode). An engine without a renderer
    // (its file cleared, nothing prepared) has no view to give back: it only
    // leaves the mode and answers 1, since the second engine did end.
    [[nodiscard]] uint32_t GiveBackViewAfterSecondEngine();
    // The renderer frees the box volumes it handed to the second engine.
    // ---- Box volumes and export ----
    // The 3D view's matrix, inputs and render box to the renderer, then its box
    // extraction. 1108 without renderer or view geometry; 1121 another data
    // code; else the renderer's status.
    [[nodiscard]] uint32_t ExtractBoxVolumes();
    // Shares of the renderer's box volumes 1 and 2, 3 or 4; the holder's bytes
    // stay valid whatever the engine does next. 1108 without renderer or when
    // a volume is missing (the outputs then unchanged).
    [[nodiscard]] uint32_t GetBoxVolumes(std::shared_ptr<BoxVolume>& first,
                                         std::shared_ptr<BoxVolume>& second) const;
    [[nodiscard]] uint32_t GetBoxVolume3(std::shared_ptr<BoxVolume>& third) const;
    [[nodiscard]] uint32_t GetBoxVolume4(std::shared_ptr<BoxVolume>& fourth) const;
    // Drops the renderer's shares. 1; 1108 without renderer.
    [[nodiscard]] uint32_t ReleaseBoxVolumes();
    // A Cartesian header (SCAN_INFO_BLOCK_BYTES) for the box volumes of the last
    // box extraction, shaped as they are; the grid flag of the engine's header
    // and the preset index. 1108 null block or no renderer; 1114 when the
    // renderer holds no box extraction's volumes.
    [[nodiscard]] uint32_t BuildBoxHeader(uint8_t* block, uint16_t& gridFlag,
                                          uint16_t& presetIndex) const;
    // The same header for the slice stack of the last ExtractContourSlices
    // (extents plane A's width, height and the slice count). 1108 null block
    // or no renderer; 1114 when the renderer's volumes are not that stack's.
    [[nodiscard]] uint32_t BuildSliceStackHeader(uint8_t* block, uint16_t& gridFlag,
                                                 uint16_t& presetIndex) const;
    // What ExtractContourSlices would refuse before a mask is drawn: 1108
    // without renderer or view geometry; 1111 a count below 1 or one whose
    // stack exceeds SCENE_SLICE_STACK_MAX_BYTES; 1110 a plane A whose view is
    // not SCENE_SLICE_SIDE x SCENE_SLICE_SIDE (the mask's rows are that wide);
    // 1114 a renderer family that extracts no slices; else 1.
    [[nodiscard]] uint32_t CheckContourSlices(int16_t count) const;
    // `count` slices of plane A from slice `first` on, kept where the mask
    // is not 0, into the renderer's box volumes (its slot 14): the mask holds
    // count x SCENE_SLICE_BYTES bytes. On success the stack (first, count,
    // W, H) is kept, the slices-extracted flag set, the view saved into
    // snapshot slot 2 and the snapshot flag cleared. The refusals of
    // CheckContourSlices; 1108 for a null mask; 1110 a mask of another length;
    // else the slot's status. Only success changes the engine.
    [[nodiscard]] uint32_t ExtractContourSlices(const uint8_t* mask, size_t maskBytes,
                                                int16_t first, int16_t count);
    // Plane A's box resampled by the renderer and written as a volume file
    // with the document's tables (VolumeFiles::Export, atomically). 1108
    // without document, renderer or view geometry, or out of memory; 1110 an
    // empty or inverted box (no file); 1121 another data code; else the
    // renderer's or the writer's code.
    [[nodiscard]] uint32_t ExportBoxVolume(const char* path, int32_t mode);
    // The camera words of ECM_CAMERA_STATE: zoom percent and the two
    // offsets (centre move x 100), and the address of the camera record.
    struct CameraWords {
        int32_t ZoomPercent = 0;
        int32_t OffsetX = 0;
        int32_t OffsetY = 0;
        const void* Record = nullptr;
    };
    // Needs the view geometry and the orientation renderer. ECC_CAMERA_GET:
    // the camera words, 3D mode VIEW3D_MODE_CAMERA_READ, the GL scene
    // deleted. ECC_CAMERA_CAPTURE: the camera takes the view geometry's
    // orientation, centre move and zoom; 3D mode VIEW3D_MODE_CAMERA_PENDING.
    // Other sub-codes ERR_UNKNOWN_MESSAGE.
    [[nodiscard]] uint32_t CameraState(uint32_t subCode, CameraWords& words);
    // The 32-byte engine rotation record as eight 32-bit words, out or in;
    // ERR_NULL_OBJECT for null.
    [[nodiscard]] uint32_t GetParamBlock(int32_t* destination) const;
    [[nodiscard]] uint32_t SetParamBlock(const int32_t* source);

    // ---- Observers ----
    [[nodiscard]] VolumeDocument* Document() const;
    [[nodiscard]] bool HasGrayMap() const;
    [[nodiscard]] bool HasVolumeFilter() const;
    [[nodiscard]] int16_t VctMode() const;
    [[nodiscard]] uint16_t ViewSnapshotMode() const;
    // Set by a successful LoadFile.
    [[nodiscard]] bool IsFileLoaded() const;
    // The next renderer preparation is the first for the volume.
    [[nodiscard]] bool IsFirstPrepare() const;
    // Set by a successful ExtractContourSlices, cleared by a preparation.
    [[nodiscard]] bool SlicesExtracted() const { return slicesExtracted_; }

protected:
    // Document, gray map and volume filter: fresh ones when replaceExisting,
    // else only the missing ones.
    void CreateWorkingObjects(bool replaceExisting);
    // Drops every pointer into the document (ForgetDocumentStorage), then
    // deletes the document, view geometry, gray map, volume filter and
    // renderer, in that order.
    void ReleaseVolumeObjects();

    // ---- For an engine that prepares and renders in its own way ----
    // The crop box corners in voxels.
    struct CropCorners {
        std::array<int32_t, 3> Start{};
        std::array<int32_t, 3> End{};
    };
    [[nodiscard]] std::unique_ptr<ViewGeometry>& ViewGeometryOwner() { return viewGeometry_; }
    [[nodiscard]] std::unique_ptr<VolumeRendererBase>& RendererOwner() { return renderer_; }
    [[nodiscard]] ViewGeometry* Geometry() const { return viewGeometry_.get(); }
    [[nodiscard]] VolumeRendererBase* Renderer() const { return renderer_.get(); }
    // The row runner and the frame blending a new renderer is made with.
    [[nodiscard]] ParallelRows& RowRunner() { return parallelRows_; }
    [[nodiscard]] FrameBlendState& FrameBlend() { return frameBlend_; }
    [[nodiscard]] const ScanInfoBlock& HeaderCopy() const { return header_; }
    [[nodiscard]] const std::array<int32_t, 3>& Dimensions() const { return dimensions_; }
    [[nodiscard]] int32_t DataCode() const { return dataCode_; }
    [[nodiscard]] CropCorners CropBox() const { return CropCorners{cropStart_, cropEnd_}; }
    void SetCropBox(const CropCorners& corners);
    // Percent x 0.01, as the view geometry was given it.
    void SetZoomFactor(double zoom) { zoom_ = zoom; }
    // Header copy, dimensions, data and geometry codes from the document,
    // whose extents are reset first (its failure is answered). Needs the
    // document.
    [[nodiscard]] uint32_t TakeVolumeHeader();
    // What a call that needs the renderer answers when there is none: the
    // code of the preparation that failed to make it, else ERR_NULL_OBJECT.
    [[nodiscard]] uint32_t MissingRendererAnswer() const;
    // A rotation, zoom, pan, crop or preset change: the next render builds
    // fresh matrices instead of a restored snapshot's.
    void MarkViewChanged();
    // The view geometry builds the view's matrix into a scratch matrix.
    [[nodiscard]] uint32_t BuildScratchMatrix(bool build, int16_t viewCode);
    // The 3D view's render bounds and the crop box to the renderer.
    void HandRenderBox();

private:
    // Reads engine state in the tests.
    friend class VolumeEngineProbe;

    void EnsureDocument();
    // Everything that points into the document's storage goes: the renderer
    // (it holds the voxel and angle-table pointers it was handed), the frame
    // tables of the blending, the borrowed pointers; the next preparation
    // counts as the first. Called before that storage is freed or replaced.
    void ForgetDocumentStorage();
    // ForgetDocumentStorage when the document took new storage (status ERR_OK);
    // answers status.
    [[nodiscard]] uint32_t ReplaceDocumentStorage(uint32_t status);

    // ---- Preparation steps ----
    // The document's buffers of the data code; ERR_NULL_OBJECT for a missing
    // one, ERR_BAD_RENDER_MODE for another data code.
    [[nodiscard]] uint32_t SelectBuffers();
    // Work buffers 1 and 2 (and 3 unless data code 50) of the volume byte size.
    [[nodiscard]] uint32_t AllocateWorkBuffers();
    void FreeWorkBuffers();
    // The grey pair into work buffers 2 and 1, the colour channel into 3.
    [[nodiscard]] uint32_t SmoothVolume();
    // The document's header held to its voxels and angle tables by the
    // header rule, before anything reads them or is sized from them.
    [[nodiscard]] uint32_t CheckDocumentHeader() const;
    // The engine's header copy and the values read from it, as a preparation
    // found them.
    struct TakenHeader {
        ScanInfoBlock Header;
        std::array<int32_t, 3> Dimensions{};
        int32_t DataCode = 0;
        int32_t GeometryCode = 0;
        uint16_t SamplingWord = 0;
    };
    [[nodiscard]] TakenHeader CurrentHeader() const;
    // No renderer and nothing that points into the document stays after a
    // refused preparation, and the header copy is `before` again; answers
    // status and keeps it for MissingRendererAnswer.
    [[nodiscard]] uint32_t RefuseVolume(uint32_t status, const TakenHeader& before);
    // PrepareRenderer past its checks.
    [[nodiscard]] uint32_t PrepareWorkingSet();
    [[nodiscard]] uint32_t MakeRenderer();
    void MakeViewObjects();
    [[nodiscard]] uint32_t SetUpViewGeometry();
    void RotateByCentreAngle();
    void RestoreSavedView();
    [[nodiscard]] bool IsAcquisitionGrid() const;
    // Slot 2's view as the saved view record of the user blocks.
    void WriteSavedView();
    [[nodiscard]] uint32_t SetCropCorner(std::array<int32_t, 3>& corner, bool start, int32_t axis,
                                         int32_t value);
    [[nodiscard]] uint32_t GetCropCorner(bool start, int32_t axis, int32_t& value);
    // The largest of the header's three Cartesian extents.
    [[nodiscard]] double LargestExtent() const;
    // The document header's voxel size in millimetres; empty unless it is
    // finite and above 0. Needs the document.
    [[nodiscard]] std::optional<double> VoxelSizeMm() const;

    // ---- Render pass helpers ----
    [[nodiscard]] uint32_t ExecutePlane(size_t index, bool build, uint16_t slice);
    // Work buffer 1 once smoothing or a filter wrote it, else null.
    [[nodiscard]] uint8_t* ExtraInput();
    [[nodiscard]] uint32_t HandPlaneInputs();
    // The kept view sizes to a new renderer and view geometry.
    void ReapplyViewSizes();
    [[nodiscard]] uint32_t HandViewInputs();
    // The 3D view's matrix (a restored snapshot's while one is in use), its
    // inputs and its render box to the renderer.
    [[nodiscard]] uint32_t HandVolumeView();
    // The Cartesian header of the renderer's box volumes 1 and 2 when slot
    // 14 (sliceStack) or slot 13 wrote them, with the two outputs of
    // BuildBoxHeader.
    [[nodiscard]] uint32_t BuildHeaderOfBoxVolumes(bool sliceStack, uint8_t* block,
                                                   uint16_t& gridFlag,
                                                   uint16_t& presetIndex) const;
    // The Cartesian header fields of a box of `extents` voxels.
    void FillCartesianHeader(ScanInfoBlock& block, const std::array<int32_t, 3>& extents) const;
    // The saved view of an exported box: the box, zoom, marker, identity
    // matrices and quaternion, and the resting frames.
    void FillExportedUserBlock(UserInfoBlock& user, const std::array<int32_t, 6>& box,
                               const std::array<int32_t, 3>& extents) const;
    [[nodiscard]] ViewMatrix SnapshotMatrix(size_t index) const;
    // The bytes of voxel buffer `number` the engine may read from `voxels`:
    // the volume byte size, or less when the document owns a shorter buffer.
    [[nodiscard]] size_t ReadableBytes(int32_t number) const;
    [[nodiscard]] static uint8_t* DataOf(std::vector<uint8_t>& buffer);

    // One saved view: the view geometry's transform pairs of planes A, B, C
    // and the 3D view, its 56-byte state record and the orientation
    // renderer's three frame vectors with vectors A and B.
    struct ViewSnapshot {
        std::array<Transform3D, 4> Transforms;
        std::array<Transform3D, 4> Companions;
        std::array<uint8_t, 56> ViewState{};
        // The orientation renderer's frames; at rest until a snapshot is taken.
        std::array<std::array<double, 3>, 3> Frames{
            {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
        std::array<double, 3> VectorA{};
        std::array<double, 3> VectorB{};
    };

    // The GL camera handed back and forth with the 3D mode.
    struct Camera {
        std::array<std::array<double, 3>, 3> Vectors{
            {{1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, -1.0}}};
        double Zoom = 1.0;
        // Unit quaternion w, x, y, z.
        std::array<double, 4> Rotation{1.0, 0.0, 0.0, 0.0};
        // Centre move x 100.
        std::array<int32_t, 2> Offsets{};
        int32_t ZoomPercent = 100;
        // The first four hold the camera's plane transforms.
        std::array<Transform3D, 7> Transforms;
    };

    // The last masked slice extraction.
    struct SliceStack {
        int16_t FirstSlice = 0;
        int32_t Count = 0;
        int32_t Width = 0;
        int32_t Height = 0;
    };

    // The row runner of every render and filter pass; declared before the
    // renderer and the filter, which borrow it.
    ParallelRows parallelRows_;
    // The renderer's frame blending; declared before the renderer, which
    // holds a reference to it.
    FrameBlendState frameBlend_;
    std::unique_ptr<VolumeDocument> document_;
    std::unique_ptr<ViewGeometry> viewGeometry_;
    std::unique_ptr<GrayMap> grayMap_;
    std::unique_ptr<VolumeFilter> volumeFilter_;
    std::unique_ptr<VolumeRendererBase> renderer_;
    std::unique_ptr<GlSceneBase> glScene_;
    std::unique_ptr<OrientationRenderer> orientationRenderer_;

    // Copy of the document's ScanInfoBlock, refreshed by the renderer
    // preparation.
    ScanInfoBlock header_;
    // The document's two angle tables (borrowed), fetched for acquisition-grid
    // volumes.
    const double* angleTable0_ = nullptr;
    const double* angleTable1_ = nullptr;
    // Grey voxels for 3D rendering: the document's buffer 1, or work buffer 2
    // when smoothing ran. Borrowed like buffers 2 and 3 and the unsmoothed
    // buffer 1 that the section planes use.
    uint8_t* activeBuffer1_ = nullptr;
    uint8_t* buffer2_ = nullptr;
    uint8_t* buffer3_ = nullptr;
    uint8_t* unsmoothedBuffer1_ = nullptr;
    // Smoothing outputs, each of the volume byte size; 3 only for data codes
    // 51 and 52.
    std::vector<uint8_t> workBuffer1_;
    std::vector<uint8_t> workBuffer2_;
    std::vector<uint8_t> workBuffer3_;
    // True once smoothing or a filter level wrote work buffer 1; until then the
    // renderers get no extra volume (they read the grey volume in its place).
    bool extraWritten_ = false;

    // Crop box corners and extent, in voxels.
    std::array<int32_t, 3> cropStart_{};
    std::array<int32_t, 3> cropEnd_{};
    std::array<int32_t, 3> dimensions_{};
    int32_t volumeByteSize_ = 0;

    int32_t grayLow_ = 0;
    int32_t grayHigh_ = 255;
    double gamma_ = 1.0;
    // Percent x 0.01.
    double zoom_ = 1.0;
    uint16_t renderMode_ = 0;
    // Percent x 0.01.
    double imageMix_ = 0.0;
    int32_t dataCode_ = 0;
    int32_t geometryCode_ = 0;
    int16_t vctMode_ = VCT_MODE_CROSS;
    bool slabFlag_ = false;

    // Slots 0 and 1 for the caller, slot 2 around the second engine and the
    // file save.
    std::array<ViewSnapshot, 3> snapshots_;
    Camera camera_;
    int32_t mode3d_ = VIEW3D_MODE_NORMAL;
    // Unit quaternion w, x, y, z; the parameter block messages copy it as
    // eight 32-bit words.
    std::array<double, 4> engineRotation_{1.0, 0.0, 0.0, 0.0};

    bool snapshotInUse_ = false;
    uint16_t lastSavedSlot_ = 0;
    uint16_t activeRestoreSlot_ = 0;
    bool firstPrepare_ = true;
    // Why the last preparation left no renderer; ERR_OK when it did not.
    uint32_t preparationFailure_ = ERR_OK;
    bool fileLoaded_ = false;
    uint16_t samplingWord_ = 0;
    SliceStack sliceStack_;
    bool slicesExtracted_ = false;
    bool viewChanged_ = true;
    uint16_t presetIndex_ = 2;
    bool smoothing_ = true;
    uint16_t viewSnapshotMode_ = SNAPSHOT_MODE_ALONE;

    std::array<PlaneInputs, 3> lastPlaneInputs_{};
    // The last accepted size (width, height) of views 70 to 73.
    struct ViewSize {
        int32_t Width = 0;
        int32_t Height = 0;
    };
    std::array<std::optional<ViewSize>, 4> viewSizes_{};
};

}  // namespace quadrel
