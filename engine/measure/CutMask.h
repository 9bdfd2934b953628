#pragma once
// The second engine's volume-cutting tool. A stroke drawn on the 3D view becomes
// a 16-bit mask of the view's size (cells of 1 are cut; 0, 10, 20, 30 and 100 are
// kept); the tool also keeps, per channel of the volume, the caller's source
// (borrowed), an owned working copy the renderer cuts and an owned backup for a
// one-step undo, and which of the three is shown now.
//
// Invariants: before the first AttachImages and after Release no buffer exists,
// and every operation that needs one answers 1108 without changing anything.
// Mask cells are row by row (index y x width + x), in cells of the 3D view at
// attach. Points arrive in view pixels and are scaled to cells as
// trunc(v x zoom + 0.5). Results are the engine's codes (quadrel/msg3d.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/IntPoint2D.h"
#include "engine/measure/CutChannel.h"
#include "engine/measure/MaskGrid.h"
#include "engine/measure/StrokeBox.h"

namespace quadrel {

// Tool codes of SetToolMode.
inline constexpr uint16_t CUT_TOOL_CONTOUR_INSIDE = 60;
inline constexpr uint16_t CUT_TOOL_CONTOUR_OUTSIDE = 61;
inline constexpr uint16_t CUT_TOOL_BOX_INSIDE = 62;
inline constexpr uint16_t CUT_TOOL_BOX_OUTSIDE = 63;
inline constexpr uint16_t CUT_TOOL_BRUSH_SMALL = 64;
inline constexpr uint16_t CUT_TOOL_BRUSH_LARGE = 65;

// The data code whose volumes have two channels; every other code has three.
inline constexpr uint16_t CUT_TWO_CHANNEL_CODE = 50;

class CutMask {
public:
    CutMask() = default;
    CutMask(const CutMask&) = delete;
    CutMask& operator=(const CutMask&) = delete;

    // Borrows the sources (source3 is not read with code 50; an empty span is a
    // missing source), copies byteSize bytes of each into the working copies and
    // the backups and shows the working copies; clears the stroke and the four
    // history flags. The mask is width x height cells: kept when the size is
    // unchanged, else zero-filled; buffers grow when an attach needs more.
    // 1; 1108 a missing source; 1110 width, height or byteSize below 1, or a source
    // shorter than byteSize; 1113 the mask cannot be allocated; 1108 a copy cannot.
    // Any refusal leaves the tool as it was.
    [[nodiscard]] uint32_t AttachImages(std::span<const uint8_t> source1,
                                        std::span<const uint8_t> source2,
                                        std::span<const uint8_t> source3, uint32_t byteSize,
                                        int32_t width, int32_t height, uint16_t channelCode);
    // Stores the tool code (60 to 65; any other code leaves a finished stroke's
    // cells as drawn). 1.
    [[nodiscard]] uint32_t SetToolMode(uint16_t tool);
    // The undo-available flag: the last finished cut can be undone.
    [[nodiscard]] bool GetUndoAvailable() const;
    // The redo-available flag: the undone cut can be shown again.
    [[nodiscard]] bool GetRedoAvailable() const;
    // Whether the sources are shown (ShowOriginal); they must not be written then.
    [[nodiscard]] bool GetSourceShown() const;
    // The mask's width x height cells, row by row; null before attach and after Release.
    [[nodiscard]] const uint16_t* GetMask() const;
    // Mask width and height in cells (0 before attach and after Release).
    [[nodiscard]] int32_t Width() const;
    [[nodiscard]] int32_t Height() const;
    // Bytes of each channel buffer (0 before attach and after Release).
    [[nodiscard]] uint32_t ByteSize() const;
    // The data code given at attach: 50 = channels 1 and 2, others 1, 2 and 3.
    [[nodiscard]] uint16_t ChannelCode() const;
    // The shown copy of each channel (ByteSize() bytes each); current3 is written
    // only for three channels. 1; 1108 before attach and after Release.
    [[nodiscard]] uint32_t GetImages(const uint8_t*& current1, const uint8_t*& current2,
                                     const uint8_t*& current3) const;
    // As GetImages, for a render that erases the shown copies in place. 1114 while
    // the sources are shown (they belong to the caller), nothing written.
    [[nodiscard]] uint32_t GetWritableImages(uint8_t*& current1, uint8_t*& current2,
                                             uint8_t*& current3);
    // Zeroes every cell of the mask; nothing when there is none.
    void ClearMask();
    // Starts a stroke at (x, y) with the view's scale pair: zeroes the mask and
    // brings an undone or original view back into the working copies.
    // 1; 1108 before attach; 1111 a zoom not finite or not above 0, or a scaled
    // point outside 32-bit cells (nothing changes on a refusal).
    [[nodiscard]] uint32_t BeginStroke(double zoomX, double zoomY, int32_t x, int32_t y);
    // Scales (x, y), makes it the current point and widens the stroke's box; the
    // mask is not touched. 1; 1108 before attach; 1111 a scaled point outside
    // 32-bit cells (nothing changes).
    [[nodiscard]] uint32_t TrackPoint(int32_t x, int32_t y);
    // Ends the stroke at (x, y): with callerMask (width x height cells) that mask
    // replaces the mask and no tool runs; without one (empty span) the end cell and,
    // for tools 60 and 61, the closing line are drawn and the tool's rule runs. The
    // backups then equal the working copies, which are shown; undo becomes
    // available, redo not. 1; 1108 before attach; 1110 a caller mask of another
    // size; 1111 a scaled point outside 32-bit cells (nothing changes) or an end
    // cell outside the mask (end point and box kept, mask, copies and flags not).
    [[nodiscard]] uint32_t EndStroke(int32_t x, int32_t y, std::span<const uint16_t> callerMask);
    // Shows the backups (the state before the last cut) when undo is available
    // and nothing is undone. 1 (also when nothing changes); 1108 before attach.
    [[nodiscard]] uint32_t Undo();
    // Shows the working copies again after Undo or ShowOriginal. 1 (also when
    // nothing changes); 1108 before attach.
    [[nodiscard]] uint32_t Redo();
    // Shows the uncut sources; undo keeps its flag, redo becomes available.
    // 1 (also when they are already shown); 1108 before attach.
    [[nodiscard]] uint32_t ShowOriginal();
    // Frees the mask and the copies, forgets the sources and clears the flags; the
    // tool and zoom stay. Until the next attach everything but SetToolMode is 1108.
    void Release();

    // The stroke as scaled so far: first point, last point received, end point
    // of the last EndStroke and the inclusive box of its points.
    [[nodiscard]] IntPoint2D StrokeStart() const;
    [[nodiscard]] IntPoint2D CurrentPoint() const;
    [[nodiscard]] IntPoint2D StrokeEnd() const;
    [[nodiscard]] const StrokeBox& StrokeBounds() const;
    [[nodiscard]] uint16_t ToolMode() const;

private:
    [[nodiscard]] bool Attached() const { return width_ > 0; }
    [[nodiscard]] size_t ChannelCount() const;
    [[nodiscard]] size_t CellCount() const;
    [[nodiscard]] bool ScalePoint(int32_t x, int32_t y, IntPoint2D& cell) const;
    [[nodiscard]] MaskGrid Grid();
    void DrawEndAndApplyTool();

    std::array<CutChannel, 3> channels_;  // the first ChannelCount() are in use
    std::vector<uint16_t> mask_;          // the first width_ x height_ cells are in use
    uint32_t byteSize_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint16_t tool_ = CUT_TOOL_CONTOUR_INSIDE;
    uint16_t channelCode_ = 0;
    IntPoint2D strokeStart_;
    IntPoint2D strokeEnd_;
    IntPoint2D current_;
    StrokeBox box_;
    CutShown shown_ = CutShown::Working;
    bool undoAvailable_ = false;
    bool undone_ = false;
    bool sourceShown_ = false;
    bool redoAvailable_ = false;
    double zoomX_ = 1.0;
    double zoomY_ = 1.0;
};

}  // namespace quadrel
