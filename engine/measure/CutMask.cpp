/*
 * Holds the state of an interactive cut: a cell mask, up to three image channels and the flags for
 * undo, redo and showing the sources. AttachImages comes first; a stroke then runs through
 * BeginStroke, TrackPoint and EndStroke, which scale view points to mask cells with the zoom
 * stored at the beginning. EndStroke completes the mask and saves the working bytes as backup.
 * Undo, Redo and ShowOriginal copy no pixels: they change which copy the image getters hand out.
 */
#include "engine/measure/CutMask.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "engine/measure/ContourFill.h"
#include "engine/measure/MaskRules.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// A view coordinate in mask cells: trunc(value x zoom + 0.5), empty when that
// is no 32-bit number.
std::optional<int32_t> ScaleCoordinate(int32_t value, double zoom)
{
    // For example, 10 at zoom 0.75 gives 7.5 + 0.5 = 8, so cell 8.
    return TruncToInt32(static_cast<double>(value) * zoom + 0.5);
}

bool UsableZoom(double zoom)
{
    return std::isfinite(zoom) && zoom > 0.0;
}

}  // namespace

// Works in three stages: check the arguments, grow the buffers, then take over the new data. An
// error return in the first two leaves the previous attachment in use.
uint32_t CutMask::AttachImages(std::span<const uint8_t> source1, std::span<const uint8_t> source2,
                               std::span<const uint8_t> source3, uint32_t byteSize, int32_t width,
                               int32_t height, uint16_t channelCode)
{
    // Any code other than CUT_TWO_CHANNEL_CODE counts as three channels; with two, source3 is
    // ignored and may be empty.
    const bool threeChannels = channelCode != CUT_TWO_CHANNEL_CODE;
    if (source1.empty() || source2.empty() || (threeChannels && source3.empty())) {
        return ERR_NULL_OBJECT;
    }
    if (width < 1 || height < 1 || byteSize < 1 || source1.size() < byteSize ||
        source2.size() < byteSize || (threeChannels && source3.size() < byteSize)) {
        return ERR_BAD_SIZE;
    }
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Everything is allocated before anything changes: buffers only grow, and
    // the cells and bytes in use stay those of the last attach until the end.
    try {
        if (mask_.size() < cells) {
            mask_.resize(cells);
        }
    } catch (const std::bad_alloc&) {
        return ERR_CREATE_FAILED;
    }
    const size_t channelCount = threeChannels ? 3 : 2;
    for (size_t channel = 0; channel < channelCount; ++channel) {
        if (!channels_[channel].Reserve(byteSize)) {
            return ERR_NULL_OBJECT;
        }
    }

    // An attach of the same size keeps the mask's contents. Release sets both sides to 0, so the
    // next attach after it fills the mask.
    if (width != width_ || height != height_) {
        std::fill_n(mask_.begin(), cells, MASK_UNTOUCHED);
    }
    const std::array<std::span<const uint8_t>, 3> sources = {source1, source2, source3};
    for (size_t channel = 0; channel < channelCount; ++channel) {
        channels_[channel].Attach(sources[channel], byteSize);
    }
    if (!threeChannels) {
        channels_[2].Release();
    }
    byteSize_ = byteSize;
    width_ = width;
    height_ = height;
    channelCode_ = channelCode;
    // The old stroke and the undo state belong to the previous images; the chosen tool is kept.
    strokeStart_ = {};
    strokeEnd_ = {};
    shown_ = CutShown::Working;
    undoAvailable_ = false;
    undone_ = false;
    sourceShown_ = false;
    redoAvailable_ = false;
    return ERR_OK;
}

uint32_t CutMask::SetToolMode(uint16_t tool)
{
    tool_ = tool;
    return ERR_OK;
}

bool CutMask::GetUndoAvailable() const
{
    return undoAvailable_;
}

bool CutMask::GetRedoAvailable() const
{
    return redoAvailable_;
}

bool CutMask::GetSourceShown() const
{
    return sourceShown_;
}

const uint16_t* CutMask::GetMask() const
{
    return Attached() ? mask_.data() : nullptr;
}

int32_t CutMask::Width() const
{
    return width_;
}

int32_t CutMask::Height() const
{
    return height_;
}

uint32_t CutMask::ByteSize() const
{
    return byteSize_;
}

uint16_t CutMask::ChannelCode() const
{
    return channelCode_;
}

// With two channels current3 is not written, so the caller's value stays in it.
uint32_t CutMask::GetImages(const uint8_t*& current1, const uint8_t*& current2,
                            const uint8_t*& current3) const
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    current1 = channels_[0].Shown(shown_);
    current2 = channels_[1].Shown(shown_);
    if (ChannelCount() == 3) {
        current3 = channels_[2].Shown(shown_);
    }
    return ERR_OK;
}

uint32_t CutMask::GetWritableImages(uint8_t*& current1, uint8_t*& current2, uint8_t*& current3)
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    // The sources are borrowed and read-only, so no writable pointer is given while they are
    // shown.
    if (shown_ == CutShown::Source) {
        return ERR_ALREADY_EXISTS;
    }
    current1 = channels_[0].WritableShown(shown_);
    current2 = channels_[1].WritableShown(shown_);
    if (ChannelCount() == 3) {
        current3 = channels_[2].WritableShown(shown_);
    }
    return ERR_OK;
}

void CutMask::ClearMask()
{
    if (Attached()) {
        std::fill_n(mask_.begin(), CellCount(), MASK_UNTOUCHED);
    }
}

// Both coordinates are checked before anything changes, so a rejected start keeps the previous
// stroke, mask and zoom.
uint32_t CutMask::BeginStroke(double zoomX, double zoomY, int32_t x, int32_t y)
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    if (!UsableZoom(zoomX) || !UsableZoom(zoomY)) {
        return ERR_OUT_OF_RANGE;
    }
    const std::optional<int32_t> startX = ScaleCoordinate(x, zoomX);
    const std::optional<int32_t> startY = ScaleCoordinate(y, zoomY);
    if (!startX || !startY) {
        return ERR_OUT_OF_RANGE;
    }
    zoomX_ = zoomX;
    zoomY_ = zoomY;
    strokeStart_ = {*startX, *startY};
    ClearMask();
    // A new cut continues from what is shown: the state before an undone cut,
    // or the uncut sources.
    for (size_t channel = 0; channel < ChannelCount(); ++channel) {
        // This test has to come first: ShowOriginal sets undone_ as well, and the other branch
        // would continue from the backup instead of the sources.
        if (sourceShown_) {
            channels_[channel].CopySourceToWorking();
        } else if (undone_) {
            channels_[channel].CopyBackupToWorking();
        }
    }
    undone_ = false;
    sourceShown_ = false;
    current_ = strokeStart_;
    box_ = StrokeBox::Around(strokeStart_);
    return ERR_OK;
}

// Moves the current point and widens the box without touching the mask; a point outside the grid
// is accepted here.
uint32_t CutMask::TrackPoint(int32_t x, int32_t y)
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    IntPoint2D point;
    if (!ScalePoint(x, y, point)) {
        return ERR_OUT_OF_RANGE;
    }
    current_ = point;
    box_.Include(point);
    return ERR_OK;
}

// A caller's mask must have exactly one value per cell; it replaces the mask whole, and the tool
// is not applied. An empty one means that the mask is finished here with the current tool.
uint32_t CutMask::EndStroke(int32_t x, int32_t y, std::span<const uint16_t> callerMask)
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    if (!callerMask.empty() && callerMask.size() != CellCount()) {
        return ERR_BAD_SIZE;
    }
    IntPoint2D point;
    if (!ScalePoint(x, y, point)) {
        return ERR_OUT_OF_RANGE;
    }
    strokeEnd_ = point;
    box_.Include(point);
    if (callerMask.empty()) {
        // DrawEndAndApplyTool writes the end cell directly, so the point must lie inside the grid.
        if (!Grid().Contains(point.x, point.y)) {
            return ERR_OUT_OF_RANGE;
        }
        DrawEndAndApplyTool();
    } else {
        std::copy(callerMask.begin(), callerMask.end(), mask_.begin());
    }
    // The backup is taken before the renderer cuts the working copy, so it holds the state that
    // Undo shows.
    for (size_t channel = 0; channel < ChannelCount(); ++channel) {
        channels_[channel].CopyWorkingToBackup();
    }
    shown_ = CutShown::Working;
    undoAvailable_ = true;
    redoAvailable_ = false;
    return ERR_OK;
}

// There is one backup and so one level of undo: a second call finds undoAvailable_ cleared and
// returns ERR_OK without a change.
uint32_t CutMask::Undo()
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    if (!undoAvailable_ || undone_) {
        return ERR_OK;
    }
    shown_ = CutShown::Backup;
    undoAvailable_ = false;
    undone_ = true;
    sourceShown_ = false;
    redoAvailable_ = true;
    return ERR_OK;
}

// The working copy still holds the cut, since Undo and ShowOriginal leave it alone; the next
// BeginStroke overwrites it, and its cut is then gone.
uint32_t CutMask::Redo()
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    if (!redoAvailable_) {
        return ERR_OK;
    }
    shown_ = CutShown::Working;
    redoAvailable_ = false;
    undoAvailable_ = true;
    undone_ = false;
    sourceShown_ = false;
    return ERR_OK;
}

// Leaves undoAvailable_ as it was, but undone_ makes Undo do nothing while the sources are shown;
// Redo leads back to the working copy.
uint32_t CutMask::ShowOriginal()
{
    if (!Attached()) {
        return ERR_NULL_OBJECT;
    }
    if (sourceShown_) {
        return ERR_OK;
    }
    shown_ = CutShown::Source;
    undone_ = true;
    sourceShown_ = true;
    redoAvailable_ = true;
    return ERR_OK;
}

void CutMask::Release()
{
    for (CutChannel& channel : channels_) {
        channel.Release();
    }
    std::vector<uint16_t>().swap(mask_);
    byteSize_ = 0;
    width_ = 0;
    height_ = 0;
    channelCode_ = 0;
    shown_ = CutShown::Working;
    undoAvailable_ = false;
    undone_ = false;
    sourceShown_ = false;
    redoAvailable_ = false;
}

IntPoint2D CutMask::StrokeStart() const
{
    return strokeStart_;
}

IntPoint2D CutMask::CurrentPoint() const
{
    return current_;
}

IntPoint2D CutMask::StrokeEnd() const
{
    return strokeEnd_;
}

const StrokeBox& CutMask::StrokeBounds() const
{
    return box_;
}

uint16_t CutMask::ToolMode() const
{
    return tool_;
}

size_t CutMask::ChannelCount() const
{
    return channelCode_ == CUT_TWO_CHANNEL_CODE ? 2 : 3;
}

// Counts the cells in use; mask_ itself may be longer after a larger attach.
size_t CutMask::CellCount() const
{
    return static_cast<size_t>(width_) * static_cast<size_t>(height_);
}

// Uses the zoom of the last BeginStroke and writes cell only when both coordinates fit.
bool CutMask::ScalePoint(int32_t x, int32_t y, IntPoint2D& cell) const
{
    const std::optional<int32_t> scaledX = ScaleCoordinate(x, zoomX_);
    const std::optional<int32_t> scaledY = ScaleCoordinate(y, zoomY_);
    if (!scaledX || !scaledY) {
        return false;
    }
    cell = {*scaledX, *scaledY};
    return true;
}

// The grid points straight into mask_, so it must not be kept across AttachImages or Release,
// which can move or free the cells.
MaskGrid CutMask::Grid()
{
    return {mask_.data(), width_, height_};
}

void CutMask::DrawEndAndApplyTool()
{
    const MaskGrid grid = Grid();
    grid.At(strokeEnd_.x, strokeEnd_.y) = MASK_STROKE;
    switch (tool_) {
        case CUT_TOOL_CONTOUR_INSIDE:
        case CUT_TOOL_CONTOUR_OUTSIDE:
            // The line from start to end closes the outline, which has to happen before the fill.
            DrawStrokeLine(grid, strokeStart_, strokeEnd_);
            FillContour(
                grid, box_,
                tool_ == CUT_TOOL_CONTOUR_INSIDE ? ContourCut::Inside : ContourCut::Outside);
            break;
        // The box tools use the bounds of the start, the tracked points and the end, so a stroke
        // that swings out beyond its two ends gives a larger box.
        case CUT_TOOL_BOX_INSIDE:
            CutInsideBox(grid, box_);
            break;
        case CUT_TOOL_BOX_OUTSIDE:
            CutOutsideBox(grid, box_);
            break;
        case CUT_TOOL_BRUSH_SMALL:
            BrushSmall(grid);
            break;
        case CUT_TOOL_BRUSH_LARGE:
            BrushLarge(grid);
            break;
        // An unknown tool leaves the end cell marked and changes nothing else in the mask.
        default:
            break;
    }
}

}  // namespace quadrel
