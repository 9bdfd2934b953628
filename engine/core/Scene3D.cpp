/*
 * Passes each scene operation on to the measurement manager, the contour model and the view, and
 * keeps the state that links them. In a measurement, EnableRun opens a gate, RunAtAngle feeds
 * images to the manager, and BuildModel shuts the gate and builds the model from the manager's
 * contours. RenderModel then draws that model and CopyImage reads the frame back. The result flags
 * are shared: BuildModel and UpdateResults change them here, and they are handed to the model and
 * the view for meshes, sections, volume and drawing.
 */
#include "engine/core/Scene3D.h"

#include <cstring>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// A whole number of pixels 1..SCENE_SOURCE_MAX_SIDE, or nothing.
std::optional<int32_t> SourceSide(double value)
{
    const std::optional<int32_t> side = TruncToInt32(value);
    // The empty test comes first because the range tests read the value.
    if (!side || *side < 1 || *side > SCENE_SOURCE_MAX_SIDE) {
        return std::nullopt;
    }
    return side;
}

// Row r takes row height - 1 - r.
void FlipRows(uint8_t* image, int32_t width, int32_t height)
{
    const size_t rowBytes = static_cast<size_t>(width);
    // The copy keeps the source rows intact while the image is overwritten. With height 4, row 0
    // takes row 3; without the copy, row 3 would then take back its own bytes from row 0. Rows are
    // taken as one byte per pixel without padding.
    const std::vector<uint8_t> copy(image, image + rowBytes * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(image + static_cast<size_t>(row) * rowBytes,
                    copy.data() + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
    }
}

}  // namespace

Scene3D::Scene3D(std::unique_ptr<MeasureManager> manager, std::unique_ptr<ContourModel3D> model,
                 std::unique_ptr<SceneView> view)
    : manager_(std::move(manager)), model_(std::move(model)), view_(std::move(view))
{
}

// The view goes first, then the model, then the manager.
Scene3D::~Scene3D()
{
    // The explicit resets hold this order even if the member declarations are moved around.
    view_.reset();
    model_.reset();
    manager_.reset();
}

bool Scene3D::HasAllParts() const
{
    return manager_ && model_ && view_;
}

uint32_t Scene3D::SelectAlgorithm(int32_t type)
{
    if (!manager_) {
        return ERR_NULL_OBJECT;
    }
    manager_->SelectAlgorithm(type);
    return ERR_OK;
}

uint32_t Scene3D::Setup(const SceneSetupBlock* block)
{
    if (!model_ || !manager_ || block == nullptr) {
        return ERR_NULL_OBJECT;
    }
    try {
        manager_->Setup(*block);
        // The point count is read back from the manager, so the manager must be set up first. If
        // its set-up raises, the model is left untouched.
        model_->SetPointsPerContour(manager_->PointsPerContour());
        model_->SetOrientation(block->Orientation1, block->Orientation2);
    } catch (const qex::qexException&) {
        return ERR_SCENE_EXCEPTION;
    }
    return ERR_OK;
}

uint32_t Scene3D::EnableRun()
{
    // Stays set for any number of runs, until BuildModel clears it.
    runEnabled_ = true;
    return ERR_OK;
}

uint32_t Scene3D::RunAtAngle(const SceneAngleBlock* block)
{
    // The gate is tested before the arguments, so a null block before EnableRun also answers
    // ERR_ALREADY_EXISTS.
    if (!runEnabled_) {
        return ERR_ALREADY_EXISTS;
    }
    if (!manager_ || block == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<int32_t> width = SourceSide(block->Width);
    const std::optional<int32_t> height = SourceSide(block->Height);
    // Both sides are checked before the flip, which trusts them for its copy size: at most 4096 *
    // 4096 = 16777216 bytes.
    if (!width || !height) {
        return ERR_BAD_PARAMETER;
    }
    try {
        // A null image is not refused here; it skips the flip and goes to the manager as null. The
        // flip comes before the run, so the image stays flipped even when the run fails.
        if (block->Image != nullptr) {
            FlipRows(block->Image, *width, *height);
        }
        return manager_->RunAtAngle(MeasureImage{block->Angle, *width, *height, block->Image});
    } catch (const std::exception&) {
        return ERR_SCENE_EXCEPTION;
    }
}

uint32_t Scene3D::BuildModel()
{
    // Cleared before the part check, so even a refused build ends the series of runs and EnableRun
    // is needed again.
    runEnabled_ = false;
    if (!model_ || !manager_) {
        return ERR_NULL_OBJECT;
    }
    // A refused build may leave the model half made: it counts as built
    // again only once a build succeeds.
    resultFlags_[kModelBuiltFlag] = 0;
    try {
        // The manager has to complete its contours before the model is built from them, so these
        // three calls must keep their order.
        manager_->InterpolateContours();
        manager_->InterpolateFromKeyContours();
        model_->BuildFromContours(manager_.get());
    } catch (const qex::qexEmpty&) {
        return ERR_TOO_FEW_CONTOURS;
    } catch (const qex::qexInvalidArgument&) {
        return ERR_NULL_OBJECT;
    }
    resultFlags_[kModelBuiltFlag] = 1;
    return ERR_OK;
}

uint32_t Scene3D::CreateOffscreenView(int32_t width, int32_t height)
{
    if (!view_) {
        return ERR_NULL_OBJECT;
    }
    // Cleared whether or not the new surface can be made, so CopyImage refuses until RenderModel
    // succeeds again.
    rendered_ = false;
    return view_->CreateOffscreen(width, height);
}

uint32_t Scene3D::SetRenderKind(int32_t kind)
{
    if (!view_) {
        return ERR_NULL_OBJECT;
    }
    try {
        view_->SetRenderKind(kind);
    } catch (const qex::qexException&) {
        return ERR_BAD_PARAMETER;
    }
    return ERR_OK;
}

uint32_t Scene3D::RenderModel()
{
    if (!view_ || !model_) {
        return ERR_NULL_OBJECT;
    }
    try {
        // The lists are rebuilt from the current model and flags before each frame, so a changed
        // model needs no separate call before drawing.
        view_->BuildSurfaceLists(resultFlags_, *model_);
        const uint32_t status = view_->RenderScene(resultFlags_);
        // A frame that ends with an error status blocks CopyImage, even if an earlier frame
        // succeeded.
        rendered_ = status == ERR_OK;
        return status;
    } catch (const qex::qexException&) {
        return ERR_SCENE_EXCEPTION;
    }
}

// No size is passed, so the destination must have room for the whole image the view writes.
uint32_t Scene3D::CopyImage(uint8_t* destination)
{
    if (destination == nullptr || !view_ || !rendered_) {
        return ERR_NULL_OBJECT;
    }
    return view_->ReadImage(destination);
}

uint32_t Scene3D::StartEditing()
{
    if (!HasAllParts()) {
        return ERR_NULL_OBJECT;
    }
    try {
        editing_ = true;
        model_->SetResetPending(true);
        // The model takes over the manager's zoom, so both start the edit with the same value.
        model_->SetZoom(manager_->GetZoom());
        view_->ResetView();
        view_->SetEditing(true);
    } catch (const qex::qexException&) {
        return ERR_SCENE_EXCEPTION;
    }
    return ERR_OK;
}

uint32_t Scene3D::SetContourValue(int32_t value)
{
    if (!manager_ || !model_) {
        return ERR_NULL_OBJECT;
    }
    model_->SetContourValue(value);
    return ERR_OK;
}

uint32_t Scene3D::ApplyEdit(const SceneEditRecord* record, SceneContourBlock* output)
{
    if (!HasAllParts() || record == nullptr || output == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (!editing_) {
        return ERR_ALREADY_EXISTS;
    }
    try {
        manager_->SetEditing(true);
        // The contour is exported after the import, so the caller gets it back as the manager now
        // holds it. The mesh is rebuilt after that and so includes the edit.
        manager_->ImportContour(*record);
        // The record's key index was checked by the import.
        manager_->ExportContour(static_cast<int32_t>(record->KeyIndex), *output);
        model_->RebuildGeneralMesh(*manager_);
        model_->SetEditMode(true);
        view_->SetEditDisplay(true);
    } catch (const std::exception&) {
        return ERR_SCENE_EXCEPTION;
    }
    return ERR_OK;
}

uint32_t Scene3D::FinishEdit(const SceneFinishRecord* record)
{
    if (!HasAllParts() || record == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<int32_t> key = TruncToInt32(record->KeyIndex);
    // Checked before anything changes: with 10 key contours, 0 to 9 pass, and any other index
    // leaves the edit state as it was.
    if (!key || *key < 0 || *key >= manager_->KeyCount()) {
        return ERR_BAD_INDEX;
    }
    view_->SetEditDisplay(false);
    manager_->SetEditing(false);
    const bool measuring = measureSet_.State != SCENE_STATE_NONE;
    // The contour is evaluated only while a measurement is set. If that fails, the model leaves
    // edit mode before its mesh is rebuilt; otherwise the rebuild runs with edit mode still on,
    // and the call at the end turns it off.
    if (measuring && !manager_->EvaluateContour(resultFlags_, manager_->KeyContour(*key))) {
        model_->SetEditMode(false);
    }
    model_->RebuildGeneralMesh(*manager_);
    if (measuring) {
        model_->UpdateResultMeshes(*manager_, resultFlags_);
    }
    model_->SetEditMode(false);
    // The scene itself stays in editing, so further ApplyEdit calls are accepted until
    // StopEditing.
    return ERR_OK;
}

uint32_t Scene3D::StopEditing()
{
    if (!model_ || !view_) {
        return ERR_NULL_OBJECT;
    }
    try {
        editing_ = false;
        model_->SetResetPending(false);
        view_->SetEditing(false);
    } catch (const qex::qexException&) {
        return ERR_SCENE_EXCEPTION;
    }
    return ERR_OK;
}

uint32_t Scene3D::SetScale(double millimetresPerPixel)
{
    if (!model_ || !manager_) {
        return ERR_NULL_OBJECT;
    }
    manager_->SetScale(millimetresPerPixel);
    model_->SetScale(millimetresPerPixel);
    return ERR_OK;
}

uint32_t Scene3D::ExportContour(int32_t keyIndex, SceneContourBlock* output)
{
    if (output == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    if (!manager_) {
        return ERR_NULL_OBJECT;
    }
    if (keyIndex < 0 || keyIndex >= manager_->KeyCount()) {
        return ERR_BAD_INDEX;
    }
    manager_->ExportContour(keyIndex, *output);
    return ERR_OK;
}

uint32_t Scene3D::SectionOnViewPlane(int32_t planeCode, SceneSectionBlock* output)
{
    if (output == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    if (!model_ || !manager_) {
        return ERR_NULL_OBJECT;
    }
    // This range test relies on SCENE_PLANE_Z being the lowest plane code and SCENE_PLANE_Y the
    // highest.
    if (planeCode < SCENE_PLANE_Z || planeCode > SCENE_PLANE_Y) {
        return ERR_BAD_INDEX;
    }
    double centreX = 0.0;
    double centreY = 0.0;
    manager_->GetCentre(centreX, centreY);
    model_->SectionOnViewPlane(resultFlags_, planeCode, centreX, centreY, *output);
    return ERR_OK;
}

uint32_t Scene3D::SetMeasureSet(const SceneMeasureSet* set)
{
    if (set == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    if (!HasAllParts()) {
        return ERR_NULL_OBJECT;
    }
    if (!IsMeasureState(set->State)) {
        return ERR_BAD_PARAMETER;
    }
    // The scene keeps its own copy, whose State later tells FinishEdit whether to evaluate. The
    // state is checked first, so a refused set leaves the previous one in force.
    measureSet_ = *set;
    manager_->SetMeasureSet(measureSet_);
    model_->SetMeasureSet(measureSet_);
    view_->SetMeasureSet(measureSet_);
    return ERR_OK;
}

uint32_t Scene3D::UpdateResults(int32_t command)
{
    if (!manager_ || !model_) {
        return ERR_NULL_OBJECT;
    }
    // Other commands are accepted and do nothing.
    if (command != SCENE_UPDATE_RESULTS) {
        return ERR_OK;
    }
    // The flags are fetched first because the mesh update below reads them.
    manager_->GetResultFlags(resultFlags_);
    model_->UpdateResultMeshes(*manager_, resultFlags_);
    return ERR_OK;
}

uint32_t Scene3D::ComputeVolume(SceneVolumeRecord* output)
{
    // A locked model gives the same answer as a missing one, and the output is left unwritten.
    if (output == nullptr || !manager_ || !model_ || model_->IsLocked()) {
        return ERR_NULL_OBJECT;
    }
    model_->ComputeVolume(resultFlags_, *output);
    return ERR_OK;
}

uint32_t Scene3D::SetSurfaceColour(int32_t red, int32_t green, int32_t blue)
{
    if (!view_) {
        return ERR_NULL_OBJECT;
    }
    try {
        view_->SetSurfaceColour(red, green, blue);
    } catch (const qex::qexException&) {
        return ERR_OUT_OF_RANGE;
    }
    return ERR_OK;
}

uint32_t Scene3D::Rotate(int32_t axis, int32_t angle, int32_t mode)
{
    if (!view_ || !model_) {
        return ERR_NULL_OBJECT;
    }
    // Both parts turn by the angle modulo 360, so it is reduced before axis
    // 1's sign is turned: -angle would overflow for INT32_MIN.
    const int32_t reduced = angle % 360;
    // The remainder keeps the sign of the angle: for axis 1, 450 reduces to 90 and turns by -90,
    // while -450 reduces to -90 and turns by 90.
    const int32_t turn = axis == 1 ? -reduced : reduced;
    // Mode 4 turns the model and the view together, mode 5 the view alone; other modes turn
    // nothing and still answer ERR_OK.
    if (mode == 4) {
        model_->Rotate(axis, turn);
        view_->Rotate(axis, turn, 4);
    } else if (mode == 5) {
        view_->Rotate(axis, turn, 5);
    }
    return ERR_OK;
}

// Moves the model alone, yet needs the view to be present; Translate shifts both.
uint32_t Scene3D::TranslateModel(int32_t axis, int32_t amount)
{
    if (!view_ || !model_) {
        return ERR_NULL_OBJECT;
    }
    model_->Translate(axis, amount);
    return ERR_OK;
}

uint32_t Scene3D::Translate(int32_t axis, int32_t amount)
{
    // A missing model is not an error here, unlike in TranslateModel: there is nothing to move.
    // Display mode 1 refuses the move with the same code as a missing view.
    if (!model_) {
        return ERR_OK;
    }
    if (!view_ || view_->DisplayMode() == 1) {
        return ERR_NULL_OBJECT;
    }
    view_->Shift(axis, amount);
    model_->Translate(axis, amount);
    return ERR_OK;
}

uint32_t Scene3D::SetBaseZoom(int32_t percent)
{
    if (!HasAllParts()) {
        return ERR_NULL_OBJECT;
    }
    // The view is not told the base zoom, though it must be present; SetZoom does reach it.
    manager_->SetBaseZoom(percent);
    model_->SetBaseZoom(percent);
    return ERR_OK;
}

uint32_t Scene3D::SetZoom(int32_t percent)
{
    if (!HasAllParts()) {
        return ERR_NULL_OBJECT;
    }
    manager_->SetZoom(percent);
    model_->SetZoom(percent);
    view_->SetZoom(percent);
    return ERR_OK;
}

uint32_t Scene3D::ResetAll()
{
    if (!HasAllParts()) {
        return ERR_NULL_OBJECT;
    }
    // Only zoom, model and view are reset; the run gate, the editing state, the measure set and
    // the result flags stay as they are.
    manager_->ResetZoom();
    model_->Reset();
    view_->ResetView();
    return ERR_OK;
}

uint32_t Scene3D::SetTransform(int32_t mode, Msg3DReply& reply)
{
    if (!view_ || !model_) {
        return ERR_NULL_OBJECT;
    }
    model_->SetTransform(mode, reply);
    view_->SetDisplayMode(mode);
    return ERR_OK;
}

uint32_t Scene3D::ApplyViewPreset(int32_t preset)
{
    if (!view_) {
        return ERR_NULL_OBJECT;
    }
    return view_->ApplyViewPreset(preset);
}

uint32_t Scene3D::RebuildLists()
{
    if (!view_) {
        return ERR_NULL_OBJECT;
    }
    view_->BuildBoxList();
    return ERR_OK;
}

uint32_t Scene3D::UploadSliceImage(int32_t region, const uint8_t* image, int32_t flag)
{
    if (!view_ || image == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // No byte count goes with the image, so the caller must supply as many bytes as the view reads
    // for the region.
    return view_->UploadSliceImage(region, image, flag);
}

uint32_t Scene3D::SetImageRegion(int32_t region, int32_t width, int32_t height)
{
    if (!view_) {
        return ERR_NULL_OBJECT;
    }
    return view_->SetImageRegion(region, width, height);
}

uint32_t Scene3D::NoOperation()
{
    if (!view_) {
        return ERR_NULL_OBJECT;
    }
    view_->Idle();
    return ERR_OK;
}

uint32_t Scene3D::PrepareProfile(SceneProfileRange* range)
{
    if (!model_ || range == nullptr) {
        return ERR_NULL_OBJECT;
    }
    model_->PrepareProfile(*range);
    return ERR_OK;
}

uint32_t Scene3D::BuildProfile(const SceneProfilePlane* plane, SceneProfile* output)
{
    // A null output is allowed and handed to the model as it is; ReadProfile refuses one because
    // it has to write through it.
    if (!model_ || plane == nullptr) {
        return ERR_NULL_OBJECT;
    }
    try {
        model_->BuildProfile(*plane, output);
    } catch (const qex::qexException&) {
        return ERR_ALREADY_EXISTS;
    }
    return ERR_OK;
}

uint32_t Scene3D::ReadProfile(SceneProfile* output)
{
    if (!model_ || output == nullptr) {
        return ERR_NULL_OBJECT;
    }
    try {
        model_->ReadProfile(*output);
    } catch (const qex::qexNullPoint&) {
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

uint32_t Scene3D::ApplyTransform(SceneTransformRecord& record)
{
    if (!model_) {
        return ERR_NULL_OBJECT;
    }
    model_->ApplyTransform(record);
    return ERR_OK;
}

uint32_t Scene3D::GetSliceRange(SceneSliceRange& range)
{
    if (!model_) {
        return ERR_NULL_OBJECT;
    }
    model_->GetSliceRange(range);
    return ERR_OK;
}

uint32_t Scene3D::RasteriseSlices(const SceneSliceRange& range, uint8_t* buffer, size_t bytes)
{
    if (!model_ || !manager_ || buffer == nullptr) {
        return ERR_NULL_OBJECT;
    }
    try {
        // The model is given the buffer's length along with the range; an argument it rejects
        // comes back as ERR_OUT_OF_RANGE.
        model_->RasteriseSlices(range, buffer, bytes);
    } catch (const qex::qexInvalidArgument&) {
        return ERR_OUT_OF_RANGE;
    }
    return ERR_OK;
}

}  // namespace quadrel
