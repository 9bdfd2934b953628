#pragma once
// Paging state of one reference plane: which slice indices the page of tiles
// shows. Slice indices run from Lowest() to Highest() around 0; the page shows
// PageSize() consecutive indices from First() to Last(); Current() is the
// selected slice and Position() its place on the page (Current() - First()).
// Every value reads kUnset until the first SetCount.
//
// The three callbacks fire only while the plane is active; each gets the
// plane as sender. Their order follows the paging rules step by step, so one
// operation may report the same change more than once.

#include <cstdint>
#include <functional>

namespace quadrel {

class TIndexPlane {
public:
    static constexpr int32_t kUnset = -50000;
    static constexpr int32_t kMinimumCount = 48;
    static constexpr int32_t kDefaultStep = 3;
    static constexpr int32_t kDefaultPageSize = 6;

    // Takes max(count, 48) slices, indices lowest = highest - count + 1 up to
    // highest = count / 2. The first count opens the page at 0 with the default
    // page size; a later one rescales the current index to the new count and
    // opens the page at it. A count equal to the one held changes nothing.
    void SetCount(int32_t count);
    // Moves the page to start at first, kept inside lowest..highest.
    void SetFirst(int32_t first);
    void SetPosition(int32_t position);
    // Selects a slice; leaving the page moves the page so that the slice keeps
    // its position, as far as the range allows. Clamped to lowest..highest.
    void SetCurrent(int32_t current);
    // Tiles per page, held within 1..count; opens the page at the current slice.
    void SetPageSize(int32_t pageSize);
    void SetStep(int32_t step);
    // The page size that the first SetCount takes.
    void SetDefaultPageSize(int32_t pageSize);
    void SetActive(bool active);
    // Forgets the count and the page: every value but the default page size
    // becomes kUnset, and the plane becomes inactive.
    void Reset();

    // Paging steps; they do nothing until a count is set.
    void NextImage();
    void PreviousImage();
    void NextPage();
    void PreviousPage();
    // A backward step (image or page) moves the current slice, and with it
    // the page when the slice leaves it, only while the current slice lies
    // above the lowest; a forward step only while it lies below the highest.
    // Both false until a count is set.
    [[nodiscard]] bool CanStepBack() const { return HasCount() && current_ > lowest_; }
    [[nodiscard]] bool CanStepForward() const { return HasCount() && current_ < highest_; }

    [[nodiscard]] int32_t PageSize() const { return pageSize_; }
    [[nodiscard]] int32_t Step() const { return step_; }
    [[nodiscard]] int32_t First() const { return first_; }
    [[nodiscard]] int32_t Last() const { return last_; }
    [[nodiscard]] int32_t Position() const { return position_; }
    [[nodiscard]] int32_t Count() const { return count_; }
    [[nodiscard]] int32_t Lowest() const { return lowest_; }
    [[nodiscard]] int32_t Highest() const { return highest_; }
    [[nodiscard]] int32_t Current() const { return current_; }
    [[nodiscard]] int32_t DefaultPageSize() const { return defaultPageSize_; }
    [[nodiscard]] bool IsActive() const { return active_; }

    std::function<void(TIndexPlane& sender)> OnFirstChanged;
    std::function<void(TIndexPlane& sender, int32_t position)> OnPositionChanged;
    std::function<void(TIndexPlane& sender)> OnCurrentChanged;

private:
    [[nodiscard]] bool HasCount() const { return count_ != kUnset; }
    // The page-start rule; wide arguments so index arithmetic cannot overflow.
    void ApplyFirst(int64_t first);
    void ApplyPosition(int64_t position);
    void ApplyCurrent(int64_t current);
    void FireFirstChanged();
    void FireCurrentChanged();

    int32_t pageSize_ = kUnset;
    int32_t step_ = kDefaultStep;
    int32_t first_ = kUnset;
    int32_t last_ = kUnset;
    int32_t position_ = kUnset;
    int32_t count_ = kUnset;
    int32_t lowest_ = kUnset;
    int32_t highest_ = kUnset;
    int32_t current_ = kUnset;
    int32_t defaultPageSize_ = kDefaultPageSize;
    bool active_ = false;
};

}  // namespace quadrel
