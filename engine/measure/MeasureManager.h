#pragma once
// The measurement manager: runs the selected outline algorithm on one source
// image per key angle, fills the 30 contours between the key contours, keeps
// the zoom and the scale, and builds the two result sets of the measurement
// state from the contours. Owns its algorithm and its contours; positions are
// pixels about the centre of the set-up's reference box.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/maths/Point2D.h"
#include "engine/measure/ContourRing.h"
#include "engine/measure/MeasureAlgorithm.h"
#include "engine/measure/MeasureState.h"
#include "quadrel/msg3d.h"

namespace quadrel {

class MeasureManager {
public:
    using AlgorithmMaker = std::unique_ptr<MeasureAlgorithm> (*)(int32_t type);

    // 40 points per contour, a key step of 30 degrees, zoom 100; no algorithm.
    explicit MeasureManager(AlgorithmMaker maker);
    MeasureManager();

    // Replaces the algorithm with one of the type (1..7); another type leaves none.
    void SelectAlgorithm(int32_t type);
    // Sets up the algorithm and clears the contours. Raises qexInvalidArgument for points
    // not a multiple of 8 in 8..1000, a key step not a multiple of 6 dividing 180 or a box
    // corner outside 0..4096, qexNullPoint without an algorithm; nothing changes then.
    void Setup(const SceneSetupBlock& block);
    // Runs the algorithm into key contour round(angle / 6) and marks it done: 1; 1108
    // without an algorithm. Raises qexInvalidArgument when that contour is not a key
    // contour; the algorithm's exception passes on, the contour stays not done.
    [[nodiscard]] uint32_t RunAtAngle(const MeasureImage& image);
    // Fills every key contour not done by blending the nearest done ones on either side.
    // Raises qexEmpty, after clearing every done mark, when at most half are done.
    // Until it succeeds after a set-up, no result set is valid.
    void InterpolateContours();
    // Fills the contours between each pair of neighbouring key contours by blending them.
    void InterpolateFromKeyContours();

    [[nodiscard]] int32_t GetZoom() const { return zoom_; }
    void SetZoom(int32_t percent) { zoom_ = percent; }
    void SetBaseZoom(int32_t percent);
    void ResetZoom() { zoom_ = baseZoom_; }
    void SetEditing(bool editing) { editing_ = editing; }
    [[nodiscard]] bool Editing() const { return editing_; }

    // Takes the record's points (image pixels at the current zoom) as its key contour,
    // smooths it, and blends the contours on either side again. Raises qexInvalidArgument
    // for a key index out of range or a point count other than the contours'.
    void ImportContour(const SceneEditRecord& record);
    // Writes key contour `keyIndex` in image pixels at the current zoom. Raises
    // qexInvalidArgument for a key index out of range.
    void ExportContour(int32_t keyIndex, SceneContourBlock& output) const;
    // For states 161..163: builds the result outlines of contour `contour` again, writes the
    // validity of the state's sets into bytes 1 and 2 and returns whether all are valid;
    // other states: false, flags unchanged.
    [[nodiscard]] bool EvaluateContour(ResultFlags& flags, int32_t contour);

    // Stores value x 100 when value > 0.
    void SetScale(double millimetresPerPixel);
    [[nodiscard]] double Scale() const { return scale_; }
    // Raises qexInvalidArgument for a state outside 161..164, changing nothing.
    void SetMeasureSet(const SceneMeasureSet& set);
    // Builds the result sets of the state and sets bytes 1 and 2 as the state asks: 161 the
    // first set's validity and 0; 162 0 and the second's; 163 both; 164 leaves them.
    void GetResultFlags(ResultFlags& flags);
    void GetCentre(double& x, double& y) const;

    [[nodiscard]] int32_t PointsPerContour() const { return contours_.Points(); }
    [[nodiscard]] const ContourRing& Contours() const { return contours_; }
    // The result set of set 1 or 2; empty until built.
    [[nodiscard]] const ContourRing& ResultSet(int32_t set) const;
    [[nodiscard]] int32_t KeyCount() const { return 180 / keyStep_; }
    [[nodiscard]] int32_t KeyContour(int32_t keyIndex) const { return keyIndex * keyStep_ / 6; }
    [[nodiscard]] bool KeyDone(int32_t keyIndex) const;

private:
    // Builds result set 1 or 2 from every contour: valid when the contours were filled and
    // each one built.
    bool BuildResultSet(int32_t set);
    // Builds one contour of result set 1 or 2; false when its outline cannot be built.
    bool BuildResultContour(int32_t set, int32_t contour);
    int32_t CheckedKeyIndex(double keyIndex) const;

    AlgorithmMaker maker_;
    std::unique_ptr<MeasureAlgorithm> algorithm_;
    int32_t keyStep_ = 30;
    double centreX_ = 0.0;
    double centreY_ = 0.0;
    OrientationPair orientation_;
    ContourRing contours_;
    std::array<bool, ContourRing::kContours> done_{};
    bool contoursFilled_ = false;
    std::array<ContourRing, 2> results_;
    std::array<bool, 2> resultValid_{};
    SceneMeasureSet set_{SCENE_STATE_NONE, 0, 0, 0};
    int32_t zoom_ = 100;
    int32_t baseZoom_ = 100;
    double scale_ = 0.0;
    bool editing_ = false;
};

}  // namespace quadrel
