/*
 * Keeps a page of consecutive slice indices and a selected slice together inside a range around 0.
 * Steps and SetCurrent end in ApplyCurrent, which picks the slice, moves the page through
 * ApplyFirst if the slice lies outside it, then derives the position through ApplyPosition.
 * SetCount has to come first, since the paging calls do nothing without a count.
 */
#include "viewer/view/TIndexPlane.h"

#include <algorithm>
#include <cstddef>

namespace quadrel {

void TIndexPlane::SetCount(int32_t count)
{
    const int32_t newCount = std::max(count, kMinimumCount);
    if (newCount == count_) {
        return;
    }
    const int32_t oldCount = count_;
    count_ = newCount;
    // A count of 48 gives -23..24, and 49 gives -24..24: an even count has its extra slice on the
    // positive side.
    highest_ = count_ / 2;
    lowest_ = highest_ - count_ + 1;
    // The first count writes the fields directly, so no callback reports the opening page.
    if (oldCount == kUnset) {
        // Opens the page at slice 0; a default page larger than the upper half
        // of the range is moved down so that it stays inside.
        current_ = 0;
        pageSize_ = std::clamp(defaultPageSize_, 1, count_);
        // With 48 slices and a default page of 30, first becomes min(0, 24 - 30 + 1) = -5, last 24
        // and position 5.
        first_ = std::min(0, highest_ - pageSize_ + 1);
        last_ = first_ + pageSize_ - 1;
        position_ = current_ - first_;
        return;
    }
    pageSize_ = std::min(pageSize_, count_);
    // Slice 10 of 48 becomes 96 * 10 / 48 = 20 of 96. The product is 64 bits wide so that it
    // cannot overflow. ApplyCurrent returns early when the index stays the same, so the two calls
    // below are needed to fit the page to the new range.
    ApplyCurrent(static_cast<int64_t>(count_) * current_ / oldCount);
    ApplyFirst(current_);
    ApplyPosition(static_cast<int64_t>(current_) - first_);
}

void TIndexPlane::SetFirst(int32_t first)
{
    if (HasCount()) {
        ApplyFirst(first);
    }
}

void TIndexPlane::SetPosition(int32_t position)
{
    if (HasCount()) {
        ApplyPosition(position);
    }
}

void TIndexPlane::SetCurrent(int32_t current)
{
    if (HasCount()) {
        ApplyCurrent(current);
    }
}

void TIndexPlane::SetPageSize(int32_t pageSize)
{
    if (!HasCount()) {
        return;
    }
    const int32_t newPageSize = std::clamp(pageSize, 1, count_);
    if (newPageSize == pageSize_) {
        return;
    }
    pageSize_ = newPageSize;
    ApplyFirst(current_);
    ApplyPosition(static_cast<int64_t>(current_) - first_);
    FireFirstChanged();
    if (newPageSize >= lowest_ && newPageSize <= highest_) {
        FireCurrentChanged();
    }
}

void TIndexPlane::SetStep(int32_t step)
{
    step_ = step;
}

void TIndexPlane::SetDefaultPageSize(int32_t pageSize)
{
    defaultPageSize_ = pageSize;
}

void TIndexPlane::SetActive(bool active)
{
    active_ = active;
}

// With count_ back at kUnset, the next SetCount opens the page afresh instead of rescaling.
// Assigned callbacks stay assigned.
void TIndexPlane::Reset()
{
    pageSize_ = kUnset;
    step_ = kUnset;
    first_ = kUnset;
    last_ = kUnset;
    position_ = kUnset;
    count_ = kUnset;
    lowest_ = kUnset;
    highest_ = kUnset;
    current_ = kUnset;
    active_ = false;
}

void TIndexPlane::NextImage()
{
    if (HasCount()) {
        ApplyCurrent(static_cast<int64_t>(current_) + 1);
    }
}

void TIndexPlane::PreviousImage()
{
    if (HasCount()) {
        ApplyCurrent(static_cast<int64_t>(current_) - 1);
    }
}

void TIndexPlane::NextPage()
{
    if (HasCount()) {
        // From slice 2 on page 0..5 this reaches 8, and the page becomes 6..11 with position 2
        // kept. ApplyCurrent limits a step past the range.
        ApplyCurrent(static_cast<int64_t>(current_) + pageSize_);
    }
}

void TIndexPlane::PreviousPage()
{
    if (HasCount()) {
        ApplyCurrent(static_cast<int64_t>(current_) - pageSize_);
    }
}

void TIndexPlane::ApplyFirst(int64_t first)
{
    // The page size is held within 1..count, so a page always fits the range.
    // A page that would run past the highest index is pulled back to end
    // there; that correction reports the new first index a second time.
    const int64_t start = std::max<int64_t>(first, lowest_);
    // With highest 24 and a page of 6, a start at 22 would end at 27, so the page becomes 19..24.
    if (start + pageSize_ - 1 > highest_) {
        last_ = highest_;
        first_ = highest_ - pageSize_ + 1;
        FireFirstChanged();
    } else {
        first_ = static_cast<int32_t>(start);
        last_ = first_ + pageSize_ - 1;
    }
    FireFirstChanged();
}

void TIndexPlane::ApplyPosition(int64_t position)
{
    if (position == position_) {
        return;
    }
    position_ = static_cast<int32_t>(position);
    if (active_ && OnPositionChanged) {
        OnPositionChanged(*this, position_);
    }
}

void TIndexPlane::ApplyCurrent(int64_t current)
{
    if (current == current_) {
        return;
    }
    if (current < first_) {
        current_ = static_cast<int32_t>(std::max<int64_t>(current, lowest_));
        // current_ is already new here but position_ is not, so an OnFirstChanged handler sees the
        // new slice with the former position.
        ApplyFirst(static_cast<int64_t>(current_) - position_);
    } else if (current > last_) {
        current_ = static_cast<int32_t>(std::min<int64_t>(current, highest_));
        ApplyFirst(static_cast<int64_t>(current_) - position_);
    } else {
        current_ = static_cast<int32_t>(current);
    }
    ApplyPosition(static_cast<int64_t>(current_) - first_);
    FireCurrentChanged();
}

void TIndexPlane::FireFirstChanged()
{
    if (active_ && OnFirstChanged) {
        OnFirstChanged(*this);
    }
}

void TIndexPlane::FireCurrentChanged()
{
    if (active_ && OnCurrentChanged) {
        OnCurrentChanged(*this);
    }
}

}  // namespace quadrel
