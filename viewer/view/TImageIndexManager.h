#pragma once
// Slice paging of the view: one TIndexPlane per reference plane (0, 1, 2).
// Paging steps and getters go to the active plane; page size, step, default
// page size and reset go to all three. With no active plane (an index
// outside 0..2) the steps do nothing and the getters read TIndexPlane::kUnset.

#include <array>
#include <cstdint>

#include "viewer/view/TIndexPlane.h"

namespace quadrel {

class TImageIndexManager {
public:
    static constexpr int32_t kPlaneCount = 3;

    // The plane of a reference plane index, or null outside 0..2.
    [[nodiscard]] TIndexPlane* Plane(int32_t plane);
    // Makes plane the only active one; outside 0..2 no plane is active.
    void SetActivePlane(int32_t plane);
    [[nodiscard]] int32_t ActivePlane() const { return activePlane_; }

    void NextImage();
    void PreviousImage();
    void NextPage();
    void PreviousPage();
    // Whether a backward or forward step of the active plane would change
    // anything (TIndexPlane::CanStepBack, CanStepForward); false with none.
    [[nodiscard]] bool CanStepBack() const;
    [[nodiscard]] bool CanStepForward() const;
    void SetCurrent(int32_t current);
    void SetPosition(int32_t position);
    void SetFirst(int32_t first);

    [[nodiscard]] int32_t PageSize() const;
    [[nodiscard]] int32_t First() const;
    [[nodiscard]] int32_t Count() const;
    [[nodiscard]] int32_t Highest() const;
    [[nodiscard]] int32_t Position() const;
    [[nodiscard]] int32_t Current() const;

    void SetPageSize(int32_t pageSize);
    void SetStep(int32_t step);
    void SetDefaultPageSize(int32_t pageSize);
    void Reset();

private:
    [[nodiscard]] TIndexPlane* Active();
    [[nodiscard]] const TIndexPlane* Active() const;

    std::array<TIndexPlane, kPlaneCount> planes_{};
    int32_t activePlane_ = 0;
};

}  // namespace quadrel
