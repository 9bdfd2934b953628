/*
 * Turns left-button drags on tile 0, or a line given to SetLine, into calls of the library's line
 * editor, and draws the resulting cut in tile 1. A drag runs through the event filter as Press,
 * Move and Release: dragging_ is set once the library accepts the press, hasLine_ once it accepts
 * the release, and only hasLine_ lets a cut be requested. drawn_ keeps the points the overlay
 * shows, in image pixels. Enter has to run first, because active_ gates the filter, the line calls
 * and Render.
 */
#include "viewer/view/TVsModeObliqueManager.h"

#include <QEvent>
#include <QMouseEvent>
#include <algorithm>

#include "quadrel/msg3d.h"
#include "viewer/view/BufferSpan.h"
#include "viewer/view/ObliqueLineOverlay.h"
#include "viewer/view/ScanPalettes.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVSMode.h"

namespace quadrel {
namespace {

// ICM_SET_VSCAN_MODE's value for the oblique view.
constexpr int32_t kObliqueScanMode = static_cast<int32_t>(ViewMode::Oblique);
constexpr auto kDone = static_cast<int32_t>(ERR_OK);

}  // namespace

// The reference tile is taken from the view here, so the view's tiles must exist before the
// manager is created.
TVsModeObliqueManager::TVsModeObliqueManager(TVSMode& view)
    : view_(view),
      referenceTile_(view.Tile(kReferenceTile)),
      overlay_(new ObliqueLineOverlay(referenceTile_))
{
    overlay_->hide();
}

TVsModeObliqueManager::~TVsModeObliqueManager()
{
    // The filter is on the tile only between Enter and Leave; destruction sends nothing to the
    // library.
    if (active_) {
        referenceTile_.removeEventFilter(this);
    }
}

bool TVsModeObliqueManager::IsAvailable() const
{
    return view_.HasVolume() && view_.VolumeHasCutPlanes();
}

void TVsModeObliqueManager::Enter()
{
    // The layout's display size re-creates the cut images that the last
    // exit freed, so it comes before the editor starts.
    view_.Layout().SetColumnsAndRows(kColumns, kRows);
    TVSMDllWrapper& binding = view_.Binding();
    binding.SendSetVScanMode(kObliqueScanMode);
    binding.SendObliqueInit();
    style_ = LineStyle::Line;
    ClearLine();
    // Set only after the editor has started, so a Render call arriving during the set-up returns
    // at once.
    active_ = true;
    referenceTile_.installEventFilter(this);
    referenceTile_.setCursor(Qt::CrossCursor);
    overlay_->show();
    overlay_->raise();
    NotifyLineChanged();
}

void TVsModeObliqueManager::Leave()
{
    view_.Binding().SendObliqueExit();
    active_ = false;
    ClearLine();
    referenceTile_.removeEventFilter(this);
    referenceTile_.unsetCursor();
    overlay_->hide();
    // The colour sources set by this mode are emptied so that they are not drawn over the next
    // mode's images.
    for (const int32_t index : {kReferenceTile, kObliqueTile}) {
        view_.Tile(index).SetOverlaySource({});
    }
}

void TVsModeObliqueManager::Render()
{
    if (!active_ || !view_.HasVolume() || view_.IsSwitching()) {
        return;
    }
    RenderReferenceTile();
    RenderObliqueTile();
}

void TVsModeObliqueManager::RenderReferenceTile()
{
    TVSMDllWrapper& binding = view_.Binding();
    const int32_t plane = view_.PlaneType();
    // The slice goes to the library before the execute, which renders the section at that slice.
    binding.SendSliceControl(view_.Paging().Current());
    // The execute sender reports failure only while the binding is busy,
    // which never happens; a refused section shows what the buffer holds.
    static_cast<void>(binding.SendExecute(plane));
    // The oblique images have their own pixel size (the cut images' display
    // size and the zoom). The library gives it for the view it rendered last,
    // which on entry is still the page's, so it is read after this render and
    // before either tile draws.
    view_.ReadPixelSize();
    const uint8_t* gray = binding.SendGetImage(plane, kReferenceTile);
    const uint8_t* color = view_.DataCode() != kDataCodeGray
                               ? binding.SendGetColorImage(plane, kReferenceTile)
                               : nullptr;
    referenceTile_.SetShows24Bit(false);
    referenceTile_.SetIndexOfImage(TVSMImage::kTextsHidden);
    referenceTile_.SetOverlaySource(BufferSpan(color, kPlaneImageBytes));
    referenceTile_.DrawImage(BufferSpan(gray, kPlaneImageBytes));
    overlay_->update();
}

void TVsModeObliqueManager::RenderObliqueTile()
{
    TVSMImage& tile = view_.Tile(kObliqueTile);
    tile.SetShows24Bit(false);
    tile.SetIndexOfImage(TVSMImage::kTextsHidden);
    // Emptied before anything can fail, so a colour image of an earlier cut never lies over a new
    // one.
    tile.SetOverlaySource({});
    TVSMDllWrapper& binding = view_.Binding();
    // Without a line the library is not asked at all.
    if (!hasLine_ || binding.SendObliqueExecute(view_.PlaneType()) != kDone) {
        tile.ClearTile();
        return;
    }
    const SentImage first = binding.SendGetObliqueImage();
    if (first.result != kDone || first.image == nullptr) {
        tile.ClearTile();
        return;
    }
    if (view_.DataCode() != kDataCodeGray) {
        const SentImage second = binding.SendGetObliqueImage2();
        // A refused colour image is no failure of the cut: the gray image is still drawn, without
        // colour.
        if (second.result == kDone) {
            tile.SetOverlaySource(BufferSpan(second.image, kPlaneImageBytes));
        }
    }
    tile.DrawImage(BufferSpan(first.image, kPlaneImageBytes));
}

// Sends nothing; the next press passes the style on. A finished line stays, but ShiftLine and
// RotateLine ignore it while the style is Contour.
void TVsModeObliqueManager::SetStyle(LineStyle style)
{
    style_ = style;
}

void TVsModeObliqueManager::ShiftLine(Shift direction, int32_t step)
{
    if (!active_ || !hasLine_ || style_ != LineStyle::Line) {
        return;
    }
    const ObliqueEndPoints ends =
        view_.Binding().SendSetObliqueOffset(static_cast<int32_t>(direction), step);
    // Reply() holds the answer to the send just made, so no other send may come between the two.
    // On a refusal the end points are ignored and the old line stays on the overlay.
    if (view_.Binding().Reply().Result == kDone) {
        // The shifted line is the one later rotations start from.
        rotation_ = 0;
        ShowEndPoints(ends);
        NotifyLineChanged();
    }
    Render();
}

void TVsModeObliqueManager::RotateLine(int32_t degrees)
{
    if (!active_ || !hasLine_ || style_ != LineStyle::Line) {
        return;
    }
    const ObliqueEndPoints ends = view_.Binding().SendObliqueLineRotation(degrees);
    if (view_.Binding().Reply().Result == kDone) {
        // The angle is assigned, not added: RotateLine(10) followed by RotateLine(15) leaves 15,
        // not 25. OnLineChanged is not called, since its listeners take it to mean that the
        // rotation is back to 0.
        rotation_ = degrees;
        ShowEndPoints(ends);
    }
    Render();
}

bool TVsModeObliqueManager::SetLine(PixelPoint first, PixelPoint second)
{
    if (!active_) {
        return false;
    }
    // The old line goes before the library is asked, so a refusal leaves no line and tile 1 is
    // cleared by the render below.
    ClearLine();
    style_ = LineStyle::Line;
    hasLine_ = view_.Binding().SendSetObliqueLineControlXY(first, second) == kDone;
    if (hasLine_) {
        ShowEndPoints(ObliqueEndPoints{first, second});
    }
    NotifyLineChanged();
    Render();
    return hasLine_;
}

bool TVsModeObliqueManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &referenceTile_ || !active_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            Press(static_cast<const QMouseEvent&>(*event));
            return true;
        case QEvent::MouseMove:
            Move(static_cast<const QMouseEvent&>(*event));
            // Moves without a drag go on to the tile, whereas presses and releases of every button
            // are consumed here, even those Press and Release ignore.
            return dragging_;
        case QEvent::MouseButtonRelease:
            Release(static_cast<const QMouseEvent&>(*event));
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

PixelPoint TVsModeObliqueManager::ImagePoint(const QMouseEvent& event) const
{
    // Event positions count from the tile's corner: with the image origin at (10, 20), a mouse at
    // (110, 60) is image pixel (100, 40).
    const QPoint inTile = event.position().toPoint() - referenceTile_.ImageOrigin();
    return PixelPoint{inTile.x(), inTile.y()};
}

bool TVsModeObliqueManager::InsideImage(PixelPoint point) const
{
    const int32_t size = referenceTile_.VSMimageSize();
    return point.x >= 0 && point.x < size && point.y >= 0 && point.y < size;
}

PixelPoint TVsModeObliqueManager::ClampedToImage(PixelPoint point) const
{
    // For an image side of 512, x = 600 becomes 511 and x = -3 becomes 0. std::clamp needs a side
    // of at least 1, which a drag has because its press lay inside the image.
    const int32_t last = referenceTile_.VSMimageSize() - 1;
    return PixelPoint{std::clamp(point.x, 0, last), std::clamp(point.y, 0, last)};
}

void TVsModeObliqueManager::Press(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || !view_.HasVolume()) {
        return;
    }
    const PixelPoint point = ImagePoint(event);
    if (!InsideImage(point)) {
        return;
    }
    // A press outside the image has returned by now and keeps the old line; one inside drops it
    // even if the library then refuses the press. Listeners and tile 1 hear of it only at the
    // release.
    ClearLine();
    dragging_ = view_.Binding().SendObliqueMouseDown(static_cast<int32_t>(style_), point) == kDone;
    if (dragging_) {
        drawn_.push_back(point);
        overlay_->SetPoints(drawn_);
    }
}

void TVsModeObliqueManager::Move(const QMouseEvent& event)
{
    if (!dragging_) {
        return;
    }
    const PixelPoint point = ClampedToImage(ImagePoint(event));
    if (view_.Binding().SendObliqueMouseMove(point) != kDone) {
        return;
    }
    if (style_ == LineStyle::Line) {
        // A line keeps just its start point before the new end is added, a contour keeps them all:
        // after three accepted moves drawn_ holds 2 points for a line and 4 for a contour.
        drawn_.resize(1);
    }
    drawn_.push_back(point);
    overlay_->SetPoints(drawn_);
}

void TVsModeObliqueManager::Release(const QMouseEvent& event)
{
    if (!dragging_ || event.button() != Qt::LeftButton) {
        return;
    }
    // Cleared before the library answers, so the drag is over even when the release is refused.
    dragging_ = false;
    const PixelPoint point = ClampedToImage(ImagePoint(event));
    hasLine_ = view_.Binding().SendObliqueMouseUp(point) == kDone;
    if (hasLine_) {
        if (style_ == LineStyle::Line) {
            drawn_.resize(1);
        }
        drawn_.push_back(point);
        overlay_->SetPoints(drawn_);
    } else {
        ClearLine();
    }
    NotifyLineChanged();
    Render();
}

void TVsModeObliqueManager::ShowEndPoints(const ObliqueEndPoints& ends)
{
    drawn_ = {ends.first, ends.second};
    overlay_->SetPoints(drawn_);
}

// Resets only the manager's own state and the overlay; the library's line is left to the callers.
void TVsModeObliqueManager::ClearLine()
{
    dragging_ = false;
    hasLine_ = false;
    rotation_ = 0;
    drawn_.clear();
    overlay_->SetPoints(drawn_);
}

void TVsModeObliqueManager::NotifyLineChanged()
{
    // Calling an empty std::function would throw, so an unset callback is skipped.
    if (OnLineChanged) {
        OnLineChanged();
    }
}

}  // namespace quadrel
