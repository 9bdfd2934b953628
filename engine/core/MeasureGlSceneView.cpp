/*
 * Passes the measurement scene's calls on to the GL view it owns, so the scene depends only on the
 * SceneView interface. Most calls go through unchanged; the others unpack scene types into the
 * plain values, flags and mesh views that the GL view takes. State such as zoom, mode and lists
 * lives in the GL view, and this class keeps no copy that could drift from it.
 */
#include "engine/core/MeasureGlSceneView.h"

#include "engine/exceptions/qexException.h"

namespace quadrel {

uint32_t MeasureGlSceneView::CreateOffscreen(int32_t width, int32_t height)
{
    return view_.CreateOffscreen(width, height);
}

void MeasureGlSceneView::SetRenderKind(int32_t kind)
{
    view_.SetRenderKind(kind);
}

void MeasureGlSceneView::SetSurfaceColour(int32_t red, int32_t green, int32_t blue)
{
    view_.SetSurfaceColour(red, green, blue);
}

void MeasureGlSceneView::SetMeasureSet(const SceneMeasureSet& set)
{
    view_.SetMeasureSet(set.State);
}

void MeasureGlSceneView::SetEditing(bool editing)
{
    view_.SetEditing(editing);
}

void MeasureGlSceneView::SetEditDisplay(bool shown)
{
    view_.SetEditDisplay(shown);
}

void MeasureGlSceneView::SetDisplayMode(int32_t mode)
{
    view_.SetDisplayMode(mode);
}

int32_t MeasureGlSceneView::DisplayMode() const
{
    return view_.GetDisplayMode();
}

void MeasureGlSceneView::ResetView()
{
    view_.ResetView();
}

void MeasureGlSceneView::Rotate(int32_t axis, int32_t angle, int32_t mode)
{
    view_.Rotate(axis, angle, mode);
}

void MeasureGlSceneView::SetZoom(int32_t percent)
{
    view_.SetZoom(percent);
}

void MeasureGlSceneView::Shift(int32_t axis, int32_t amount)
{
    view_.Shift(axis, amount);
}

uint32_t MeasureGlSceneView::ApplyViewPreset(int32_t preset)
{
    return view_.ApplyViewPreset(preset);
}

void MeasureGlSceneView::BuildBoxList()
{
    view_.BuildBoxList();
}

uint32_t MeasureGlSceneView::SetImageRegion(int32_t region, int32_t width, int32_t height)
{
    return view_.SetImageRegion(region, width, height);
}

uint32_t MeasureGlSceneView::UploadSliceImage(int32_t region, const uint8_t* image, int32_t flag)
{
    return view_.UploadSliceImage(region, image, flag);
}

void MeasureGlSceneView::Idle()
{
    // The interface's idle call carries no arguments, so both of the view's are fixed at zero.
    view_.Idle(0, 0);
}

void MeasureGlSceneView::BuildSurfaceLists(const ResultFlags& flags, const ContourModel3D& model)
{
    // The two flags travel with the general, first and second meshes in this fixed order; swapping
    // either pair would attach a flag to the wrong result.
    const uint32_t status = view_.BuildSurfaceLists(
        flags[kFirstResultFlag], flags[kSecondResultFlag], model.General().View(),
        model.FirstResult().View(), model.SecondResult().View());
    // The interface returns nothing here, so a refusal can reach the caller only as an exception.
    if (status != ERR_OK) {
        throw qex::qexInvalidArgument();
    }
}

uint32_t MeasureGlSceneView::RenderScene(const ResultFlags& flags)
{
    // Takes the flags anew with each call, in the same order as the list build, instead of
    // remembering those used there.
    return view_.RenderScene(flags[kFirstResultFlag], flags[kSecondResultFlag]);
}

uint32_t MeasureGlSceneView::ReadImage(uint8_t* destination)
{
    return view_.ReadImage(destination);
}

}  // namespace quadrel
