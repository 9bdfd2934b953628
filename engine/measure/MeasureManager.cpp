/*
 * Collects one outline per key angle into a ring of contours held relative to the box centre, then
 * derives two result rings from it. Setup clears the ring and the results, each RunAtAngle stores
 * a key contour, InterpolateContours repairs missing keys, and InterpolateFromKeyContours fills
 * the angles between them. The result builders read the whole ring, so they come last. Stored
 * points stay at the base zoom; the current zoom matters only on import and export.
 */
#include "engine/measure/MeasureManager.h"

#include <algorithm>
#include <cmath>

#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/measure/MakeMeasureAlgorithm.h"
#include "engine/measure/ResultOutline.h"

namespace quadrel {

namespace {

constexpr int32_t kDegreesPerContour = 6;

bool InBox(double value)
{
    // NaN fails both comparisons, so it counts as outside the box.
    return value >= 0.0 && value <= SCENE_BOX_MAX;
}

}  // namespace

MeasureManager::MeasureManager(AlgorithmMaker maker) : maker_(maker)
{
    contours_.Reset(SCENE_DEFAULT_POINTS);
}

MeasureManager::MeasureManager() : MeasureManager(MakeMeasureAlgorithm) {}

void MeasureManager::SelectAlgorithm(int32_t type)
{
    // The old algorithm goes before the maker runs, so if the maker throws, none is left selected.
    algorithm_.reset();
    algorithm_ = maker_(type);
}

void MeasureManager::Setup(const SceneSetupBlock& block)
{
    const std::optional<int32_t> points = TruncToInt32(block.Points);
    const std::optional<int32_t> keyStep = TruncToInt32(block.KeyStep);
    // The range tests come before the remainders, so a key step of 0 is rejected before 180 is
    // divided by it. A step of 30 passes and gives 180 / 30 = 6 keys.
    if (!points || *points < 8 || *points > SCENE_POINTS_MAX || *points % 8 != 0 || !keyStep ||
        *keyStep < kDegreesPerContour || *keyStep % kDegreesPerContour != 0 ||
        180 % *keyStep != 0 || !InBox(block.BoxX0) || !InBox(block.BoxY0) || !InBox(block.BoxX1) ||
        !InBox(block.BoxY1)) {
        throw qex::qexInvalidArgument();
    }
    if (!algorithm_) {
        throw qex::qexNullPoint();
    }
    MeasureSetup setup;
    setup.KeyStep = *keyStep;
    setup.Points = *points;
    setup.BoxX0 = block.BoxX0;
    setup.BoxY0 = block.BoxY0;
    setup.BoxX1 = block.BoxX1;
    setup.BoxY1 = block.BoxY1;
    setup.Orientation = OrientationPair{block.Orientation1, block.Orientation2};
    // Runs before any member is assigned: if the algorithm rejects the set-up, the manager keeps
    // its former step, centre and contours.
    algorithm_->Setup(setup);
    keyStep_ = *keyStep;
    centreX_ = (block.BoxX0 + block.BoxX1) / 2.0;
    centreY_ = (block.BoxY0 + block.BoxY1) / 2.0;
    orientation_ = setup.Orientation;
    contours_.Reset(*points);
    done_.fill(false);
    contoursFilled_ = false;
    for (ContourRing& result : results_) {
        result.Reset(0);
    }
    resultValid_.fill(false);
}

uint32_t MeasureManager::RunAtAngle(const MeasureImage& image)
{
    if (!algorithm_) {
        return ERR_NULL_OBJECT;
    }
    const double position = std::round(image.Angle / kDegreesPerContour);
    const int32_t stride = keyStep_ / kDegreesPerContour;
    // Written as a negated range test so that a NaN angle is refused before the cast. With a step
    // of 30 the stride is 5: 29 degrees rounds to contour 5 and is accepted, 36 degrees gives
    // contour 6 and is refused.
    if (!(position >= 0.0 && position < ContourRing::kContours) ||
        static_cast<int32_t>(position) % stride != 0) {
        throw qex::qexInvalidArgument();
    }
    const auto contour = static_cast<int32_t>(position);
    // The outline goes into a scratch buffer first, so an algorithm that throws leaves the stored
    // contour and its done mark as they were.
    std::vector<Point2D> found(static_cast<size_t>(contours_.Points()));
    algorithm_->Run(image, found);
    std::span<Point2D> target = contours_.Contour(contour);
    for (size_t j = 0; j < found.size(); ++j) {
        target[j] = Point2D{found[j].x - centreX_, found[j].y - centreY_};
    }
    done_[static_cast<size_t>(contour)] = true;
    return ERR_OK;
}

bool MeasureManager::KeyDone(int32_t keyIndex) const
{
    return done_[static_cast<size_t>(KeyContour(keyIndex))];
}

void MeasureManager::InterpolateContours()
{
    const int32_t keys = KeyCount();
    int32_t doneKeys = 0;
    for (int32_t key = 0; key < keys; ++key) {
        doneKeys += KeyDone(key) ? 1 : 0;
    }
    // With 6 keys, 3 done gives 6 <= 6 and raises, while 4 pass. Passing also proves that at least
    // one key is measured, which the searches below need in order to end.
    if (doneKeys * 2 <= keys) {
        done_.fill(false);
        throw qex::qexEmpty();
    }
    const int32_t stride = keyStep_ / kDegreesPerContour;
    // A copy, because done_ changes in the loop: blended keys must not serve as sources for later
    // ones.
    std::array<bool, ContourRing::kContours> measured = done_;
    // Wraps a position into the ring, negative ones included: -5 becomes 25 when there are 30
    // contours.
    auto measuredAt = [&](int32_t position) {
        const int32_t base =
            ((position % ContourRing::kContours) + ContourRing::kContours) % ContourRing::kContours;
        return measured[static_cast<size_t>(base)];
    };
    for (int32_t key = 0; key < keys; ++key) {
        const int32_t contour = key * stride;
        if (measuredAt(contour)) {
            continue;
        }
        int32_t from = contour - stride;
        while (!measuredAt(from)) {
            from -= stride;
        }
        int32_t to = contour + stride;
        while (!measuredAt(to)) {
            to += stride;
        }
        // The neighbours are passed unwrapped, so from may be negative and to may reach past the
        // last contour; their distances to the contour stay true.
        contours_.Blend(contour, from, to);
        done_[static_cast<size_t>(contour)] = true;
    }
    contoursFilled_ = true;
}

void MeasureManager::InterpolateFromKeyContours()
{
    const int32_t stride = keyStep_ / kDegreesPerContour;
    // The last pair ends one past the ring: with stride 5, contours 26 to 29 are blended between
    // 25 and 30. With stride 1 there is nothing between keys.
    for (int32_t from = 0; from < ContourRing::kContours; from += stride) {
        for (int32_t contour = from + 1; contour < from + stride; ++contour) {
            contours_.Blend(contour, from, from + stride);
        }
    }
}

void MeasureManager::SetBaseZoom(int32_t percent)
{
    baseZoom_ = percent;
    zoom_ = percent;
}

int32_t MeasureManager::CheckedKeyIndex(double keyIndex) const
{
    const std::optional<int32_t> index = TruncToInt32(keyIndex);
    if (!index || *index < 0 || *index >= KeyCount()) {
        throw qex::qexInvalidArgument();
    }
    return *index;
}

void MeasureManager::ImportContour(const SceneEditRecord& record)
{
    const int32_t key = CheckedKeyIndex(record.KeyIndex);
    const std::optional<int32_t> count = TruncToInt32(record.PointCount);
    const int32_t points = contours_.Points();
    // A zoom of 0 is refused here because it is the divisor below.
    if (!count || *count != points || zoom_ == 0) {
        throw qex::qexInvalidArgument();
    }
    // At zoom 200 over base 100 the factor is 0.5, so a point 50 pixels from the centre is stored
    // at 25.
    const double toBase = static_cast<double>(baseZoom_) / static_cast<double>(zoom_);
    std::vector<Point2D> edited(static_cast<size_t>(points));
    for (size_t j = 0; j < edited.size(); ++j) {
        edited[j] = Point2D{(record.Points[2 * j] - centreX_) * toBase,
                            (record.Points[2 * j + 1] - centreY_) * toBase};
    }
    // A closed (1, 2, 1) / 4 smoothing.
    std::span<Point2D> target = contours_.Contour(KeyContour(key));
    // Reads only the unsmoothed copy, so the result does not depend on the starting point. Adding
    // size - 1 keeps the unsigned index from wrapping at point 0.
    for (size_t j = 0; j < edited.size(); ++j) {
        const Point2D& before = edited[(j + edited.size() - 1) % edited.size()];
        const Point2D& after = edited[(j + 1) % edited.size()];
        target[j] = Point2D{(before.x + 2.0 * edited[j].x + after.x) / 4.0,
                            (before.y + 2.0 * edited[j].y + after.y) / 4.0};
    }
    done_[static_cast<size_t>(KeyContour(key))] = true;
    // Blends the whole ring again, but leaves the result sets alone until EvaluateContour or
    // GetResultFlags builds them.
    InterpolateFromKeyContours();
}

void MeasureManager::ExportContour(int32_t keyIndex, SceneContourBlock& output) const
{
    const int32_t key = CheckedKeyIndex(keyIndex);
    // The inverse of the import factor; the centre itself does not move with the zoom.
    const double toCurrent = static_cast<double>(zoom_) / static_cast<double>(baseZoom_);
    std::span<const Point2D> contour = contours_.Contour(KeyContour(key));
    for (size_t j = 0; j < contour.size(); ++j) {
        output.Points[2 * j] = centreX_ + contour[j].x * toCurrent;
        output.Points[2 * j + 1] = centreY_ + contour[j].y * toCurrent;
    }
    output.Count = static_cast<double>(contour.size());
}

bool MeasureManager::BuildResultContour(int32_t set, int32_t contour)
{
    const int32_t state = set == 1 ? SCENE_STATE_FIRST : SCENE_STATE_SECOND;
    const double halfWidth = set == 1 ? set_.ValueA : set_.ValueB;
    std::vector<Point2D> outline;
    try {
        ResultOutline::Build(contours_.Contour(contour), state, halfWidth, orientation_, outline);
    } catch (const qex::qexException&) {
        // The result ring is not touched on failure; the caller records the set as invalid.
        return false;
    }
    ContourRing& result = results_[static_cast<size_t>(set - 1)];
    if (result.Points() != static_cast<int32_t>(outline.size())) {
        result.Reset(static_cast<int32_t>(outline.size()));
    }
    std::ranges::copy(outline, result.Contour(contour).begin());
    return true;
}

bool MeasureManager::BuildResultSet(int32_t set)
{
    bool valid = contoursFilled_;
    // Stops at the first contour that fails, and builds none while the key contours have not been
    // completed.
    for (int32_t contour = 0; contour < ContourRing::kContours && valid; ++contour) {
        valid = BuildResultContour(set, contour);
    }
    resultValid_[static_cast<size_t>(set - 1)] = valid;
    return valid;
}

bool MeasureManager::EvaluateContour(ResultFlags& flags, int32_t contour)
{
    if (set_.State == SCENE_STATE_NONE || contour < 0 || contour >= ContourRing::kContours) {
        return false;
    }
    bool valid = true;
    for (int32_t set = 1; set <= 2; ++set) {
        const bool measured =
            set == 1 ? MeasuresFirstSet(set_.State) : MeasuresSecondSet(set_.State);
        if (!measured) {
            continue;
        }
        const size_t index = static_cast<size_t>(set - 1);
        // Rebuilding one contour can turn a set invalid but never valid again; that takes the full
        // build in GetResultFlags. An invalid set is not rebuilt here.
        resultValid_[index] = resultValid_[index] && BuildResultContour(set, contour);
        flags[index + 1] = resultValid_[index] ? uint8_t{1} : uint8_t{0};
        valid = valid && resultValid_[index];
    }
    return valid;
}

void MeasureManager::SetScale(double millimetresPerPixel)
{
    // Zero, negative and NaN values keep the previous scale.
    if (millimetresPerPixel > 0.0) {
        scale_ = millimetresPerPixel * 100.0;
    }
}

void MeasureManager::SetMeasureSet(const SceneMeasureSet& set)
{
    if (!IsMeasureState(set.State)) {
        throw qex::qexInvalidArgument();
    }
    set_ = set;
}

void MeasureManager::GetResultFlags(ResultFlags& flags)
{
    if (set_.State == SCENE_STATE_NONE) {
        return;
    }
    // The state is tested first, so a set it does not measure gets flag 0 without being built, and
    // its stored validity stays as it was.
    flags[kFirstResultFlag] =
        MeasuresFirstSet(set_.State) && BuildResultSet(1) ? uint8_t{1} : uint8_t{0};
    flags[kSecondResultFlag] =
        MeasuresSecondSet(set_.State) && BuildResultSet(2) ? uint8_t{1} : uint8_t{0};
}

void MeasureManager::GetCentre(double& x, double& y) const
{
    x = centreX_;
    y = centreY_;
}

const ContourRing& MeasureManager::ResultSet(int32_t set) const
{
    // Every value other than 2 selects the first set.
    return results_[static_cast<size_t>(set == 2 ? 1 : 0)];
}

}  // namespace quadrel
