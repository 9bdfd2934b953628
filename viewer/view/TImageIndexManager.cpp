/*
 * Routes slice paging to one of three TIndexPlane objects. Steps, single-plane setters and getters
 * look the plane up through Active() at each call, while page size, step, default page size and
 * reset loop over the whole array. Two records of the active plane must agree: the index held here
 * picks the plane that receives a call, and the flag inside each plane lets its callbacks fire.
 * SetActivePlane writes both.
 */
#include "viewer/view/TImageIndexManager.h"

#include <cstddef>

namespace quadrel {

TIndexPlane* TImageIndexManager::Plane(int32_t plane)
{
    // The test comes before the cast, as -1 converted to size_t would become a huge array index.
    if (plane < 0 || plane >= kPlaneCount) {
        return nullptr;
    }
    return &planes_[static_cast<size_t>(plane)];
}

void TImageIndexManager::SetActivePlane(int32_t plane)
{
    // Every flag is cleared before one is set, so at most one plane can fire callbacks. Switching
    // planes fires none itself.
    for (TIndexPlane& each : planes_) {
        each.SetActive(false);
    }
    if (TIndexPlane* target = Plane(plane)) {
        target->SetActive(true);
    }
    // Stored even when out of range: after SetActivePlane(7), ActivePlane() returns 7 while
    // Active() returns null.
    activePlane_ = plane;
}

void TImageIndexManager::NextImage()
{
    if (TIndexPlane* plane = Active()) {
        plane->NextImage();
    }
}

void TImageIndexManager::PreviousImage()
{
    if (TIndexPlane* plane = Active()) {
        plane->PreviousImage();
    }
}

void TImageIndexManager::NextPage()
{
    if (TIndexPlane* plane = Active()) {
        plane->NextPage();
    }
}

void TImageIndexManager::PreviousPage()
{
    if (TIndexPlane* plane = Active()) {
        plane->PreviousPage();
    }
}

void TImageIndexManager::SetCurrent(int32_t current)
{
    if (TIndexPlane* plane = Active()) {
        plane->SetCurrent(current);
    }
}

void TImageIndexManager::SetPosition(int32_t position)
{
    if (TIndexPlane* plane = Active()) {
        plane->SetPosition(position);
    }
}

void TImageIndexManager::SetFirst(int32_t first)
{
    if (TIndexPlane* plane = Active()) {
        plane->SetFirst(first);
    }
}

bool TImageIndexManager::CanStepBack() const
{
    const TIndexPlane* plane = Active();
    return plane != nullptr && plane->CanStepBack();
}

bool TImageIndexManager::CanStepForward() const
{
    const TIndexPlane* plane = Active();
    return plane != nullptr && plane->CanStepForward();
}

int32_t TImageIndexManager::PageSize() const
{
    const TIndexPlane* plane = Active();
    // An active plane without a count also returns kUnset, so a caller cannot tell that case from
    // having no active plane.
    return plane != nullptr ? plane->PageSize() : TIndexPlane::kUnset;
}

int32_t TImageIndexManager::First() const
{
    const TIndexPlane* plane = Active();
    return plane != nullptr ? plane->First() : TIndexPlane::kUnset;
}

int32_t TImageIndexManager::Count() const
{
    const TIndexPlane* plane = Active();
    return plane != nullptr ? plane->Count() : TIndexPlane::kUnset;
}

int32_t TImageIndexManager::Highest() const
{
    const TIndexPlane* plane = Active();
    return plane != nullptr ? plane->Highest() : TIndexPlane::kUnset;
}

int32_t TImageIndexManager::Position() const
{
    const TIndexPlane* plane = Active();
    return plane != nullptr ? plane->Position() : TIndexPlane::kUnset;
}

int32_t TImageIndexManager::Current() const
{
    const TIndexPlane* plane = Active();
    return plane != nullptr ? plane->Current() : TIndexPlane::kUnset;
}

// A plane that has no count ignores this and will open with its default page size. Inactive planes
// repage too, but silently.
void TImageIndexManager::SetPageSize(int32_t pageSize)
{
    for (TIndexPlane& plane : planes_) {
        plane.SetPageSize(pageSize);
    }
}

void TImageIndexManager::SetStep(int32_t step)
{
    for (TIndexPlane& plane : planes_) {
        plane.SetStep(step);
    }
}

void TImageIndexManager::SetDefaultPageSize(int32_t pageSize)
{
    for (TIndexPlane& plane : planes_) {
        plane.SetDefaultPageSize(pageSize);
    }
}

// This also clears each plane's active flag while activePlane_ keeps its value. Steps still reach
// that plane afterwards, but its callbacks stay silent until SetActivePlane runs again.
void TImageIndexManager::Reset()
{
    for (TIndexPlane& plane : planes_) {
        plane.Reset();
    }
}

TIndexPlane* TImageIndexManager::Active()
{
    return Plane(activePlane_);
}

// Repeats the range test because Plane() is not const and cannot be called from the const getters.
const TIndexPlane* TImageIndexManager::Active() const
{
    if (activePlane_ < 0 || activePlane_ >= kPlaneCount) {
        return nullptr;
    }
    return &planes_[static_cast<size_t>(activePlane_)];
}

}  // namespace quadrel
