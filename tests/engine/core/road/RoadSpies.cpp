/*
 * Gives tests direct access to engine fields and logs the calls made on a renderer, a volume
 * filter and an orientation renderer. The spies append to a vector that belongs to the test and is
 * held by reference, so it has to outlive them. An entry is written before the answer is chosen or
 * the base routine runs, so a failing call is logged too. The filter spy and the camera moves go
 * on to the base class, while the renderer spy and the drawing calls only answer a status.
 */
#include "tests/engine/core/road/RoadSpies.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "engine/core/VolumeEngine.h"

namespace quadrel {

bool VolumeEngineProbe::SnapshotInUse(const VolumeEngine& engine)
{
    return engine.snapshotInUse_;
}

const CutLine& VolumeEngineProbe::Cut(const VolumeEngine& engine)
{
    return engine.renderer_->Cut();
}

const VolumeRendererBase& VolumeEngineProbe::Renderer(const VolumeEngine& engine)
{
    return *engine.renderer_;
}

VolumeRendererBase& VolumeEngineProbe::Renderer(VolumeEngine& engine)
{
    return *engine.renderer_;
}

void VolumeEngineProbe::ReplaceRenderer(VolumeEngine& engine,
                                        std::unique_ptr<VolumeRendererBase> renderer)
{
    // The move hands ownership to the engine and ends its hold on the former renderer, so a
    // reference taken earlier through Renderer must not be used afterwards. Volumes given to the
    // former renderer are not carried over here.
    engine.renderer_ = std::move(renderer);
}

void VolumeEngineProbe::SetDataCode(VolumeEngine& engine, int32_t code)
{
    engine.dataCode_ = code;
}

void VolumeEngineProbe::SetSlabFlag(VolumeEngine& engine, bool flag)
{
    engine.slabFlag_ = flag;
}

// Only stores the mode and the percentage. zoom_ is left alone, so Zoom read straight afterwards
// still gives the old value.
void VolumeEngineProbe::SetCameraPending(VolumeEngine& engine, int32_t zoomPercent)
{
    engine.mode3d_ = VIEW3D_MODE_CAMERA_PENDING;
    engine.camera_.ZoomPercent = zoomPercent;
}

int32_t VolumeEngineProbe::Mode3D(const VolumeEngine& engine)
{
    return engine.mode3d_;
}

double VolumeEngineProbe::Zoom(const VolumeEngine& engine)
{
    return engine.zoom_;
}

uint16_t VolumeEngineProbe::PresetIndex(const VolumeEngine& engine)
{
    return engine.presetIndex_;
}

// Returned by value, so a test can keep the rotation from before a message and compare it with the
// one after.
std::array<double, 4> VolumeEngineProbe::EngineRotation(const VolumeEngine& engine)
{
    return engine.engineRotation_;
}

bool VolumeEngineProbe::Smoothing(const VolumeEngine& engine)
{
    return engine.smoothing_;
}

}  // namespace quadrel

namespace quadrel::test {

SpyRenderer::SpyRenderer(FrameBlendState& frameBlend, std::vector<SpyCall>& log)
    : VolumeRendererBase(frameBlend), log_(log)
{
}

uint32_t SpyRenderer::Record(const char* slot, uint32_t flags, float depth)
{
    // The entry takes the volume pointers and the opacity value as they are now, so a volume
    // exchanged later does not alter earlier entries. The voxels themselves are not copied.
    log_.push_back(SpyCall{slot, flags, depth, GreyVolume(), ExtraVolume(), ColorVolume(),
                           SecondColorVolume(), GetOpacityTable()[255]});
    // Compares the text, not the pointers. With FailingSlot "RenderPlaneB", RenderPlaneA answers
    // ERR_OK and RenderPlaneB answers FailingAnswer, and both are logged. The two settings are
    // static, so they act on every SpyRenderer until a test sets them again.
    return FailingSlot == slot ? FailingAnswer : ERR_OK;
}

uint32_t SpyRenderer::RenderView(uint32_t flags)
{
    // This slot takes no depth, so the 0.0 in the log is a filler and not a value from the caller.
    return Record("RenderView", flags, 0.0f);
}

uint32_t SpyRenderer::RenderPlaneA(uint32_t flags, float depth)
{
    return Record("RenderPlaneA", flags, depth);
}

uint32_t SpyRenderer::RenderPlaneB(uint32_t flags, float depth)
{
    return Record("RenderPlaneB", flags, depth);
}

uint32_t SpyRenderer::RenderPlaneC(uint32_t flags, float depth)
{
    return Record("RenderPlaneC", flags, depth);
}

uint32_t SpyRenderer::RenderSlabPlaneA(uint32_t flags, float depth)
{
    return Record("RenderSlabPlaneA", flags, depth);
}

uint32_t SpyRenderer::RenderSlabPlaneB(uint32_t flags, float depth)
{
    return Record("RenderSlabPlaneB", flags, depth);
}

uint32_t SpyRenderer::RenderSlabPlaneC(uint32_t flags, float depth)
{
    return Record("RenderSlabPlaneC", flags, depth);
}

uint32_t SpyRenderer::RenderGreyChannel(uint32_t flags)
{
    return Record("RenderGreyChannel", flags, 0.0f);
}

void RegisterSpy(const RendererKey& key, std::vector<SpyCall>& log)
{
    // The callback keeps a reference to the log and runs when the factory builds a renderer, which
    // can be after this function has returned. The log must therefore live as long as the row
    // stays registered.
    const uint32_t status =
        RendererFactory::Instance().Register(key, [&log](FrameBlendState& frameBlend) {
            // The explicit base pointer fixes the return type the lambda deduces, which would
            // otherwise be a pointer to SpyRenderer.
            return std::unique_ptr<VolumeRendererBase>(
                std::make_unique<SpyRenderer>(frameBlend, log));
        });
    EXPECT_EQ(status, ERR_OK);
}

void SpyFilter::Record(const char* routine, std::span<const uint8_t> source,
                       std::span<uint8_t> destination) const
{
    // Only start addresses are kept. They let a test check how passes are chained, for example
    // that the Destination of one entry is the Source of the next. The method can be const because
    // log_ is a reference, and the vector behind it stays writable.
    log_.push_back(FilterCall{routine, source.data(), destination.data()});
}

uint32_t SpyFilter::Mean8(std::span<const uint8_t> source, std::span<uint8_t> destination,
                          std::span<const uint8_t> header) const
{
    Record("Mean8", source, destination);
    // The class name in front turns off virtual dispatch; without it the call would come back to
    // this override and never end. The base status is returned unchanged.
    return VolumeFilter::Mean8(source, destination, header);
}

uint32_t SpyFilter::Mean3x3x3(std::span<const uint8_t> source, std::span<uint8_t> destination,
                              std::span<const uint8_t> header) const
{
    Record("Mean3x3x3", source, destination);
    return VolumeFilter::Mean3x3x3(source, destination, header);
}

uint32_t SpyFilter::Mean5x5x5(std::span<const uint8_t> source, std::span<uint8_t> destination,
                              std::span<const uint8_t> header) const
{
    Record("Mean5x5x5", source, destination);
    return VolumeFilter::Mean5x5x5(source, destination, header);
}

uint32_t SpyFilter::PackedSmoothA(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                  std::span<const uint8_t> header) const
{
    Record("PackedSmoothA", source, destination);
    return VolumeFilter::PackedSmoothA(source, destination, header);
}

uint32_t SpyFilter::PackedSmoothB(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                  std::span<const uint8_t> header) const
{
    Record("PackedSmoothB", source, destination);
    return VolumeFilter::PackedSmoothB(source, destination, header);
}

namespace {

std::string NumberText(double value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 2.0 becomes "2" and 0.5 stays
    // "0.5". The longest finite result has 13 characters, such as "-1.23457e-308", and fits the
    // buffer.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string VectorText(const OrientationRenderer::Vector& vector)
{
    char text[96];
    // {0, 0.5, 1} gives "(0, 0.5, 1)". A negative zero is written as "-0", which matters when a
    // test compares whole lines.
    std::snprintf(text, sizeof text, "(%g, %g, %g)", vector[0], vector[1], vector[2]);
    return text;
}

uint32_t FakeOrientationRenderer::BuildGeometry(const uint8_t*, const double* lineAngles,
                                                const double*)
{
    // Only the presence of line angles decides the text; the header and the frame angles are
    // ignored.
    log_.push_back(lineAngles == nullptr ? "BuildGeometry cartesian" : "BuildGeometry acquisition");
    return ERR_OK;
}

// Adds no line to the log, so reading the centre does not show up in an expected call sequence.
uint32_t FakeOrientationRenderer::GetVectorC(Vector& centre) const
{
    centre = centre_;
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::SetPreset(int16_t preset)
{
    log_.push_back("SetPreset " + std::to_string(preset));
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::SaveFrames()
{
    log_.push_back("SaveFrames");
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::SetFrames(const FrameVectors& frames, const Vector& vectorB,
                                            const Vector& vectorA)
{
    log_.push_back("SetFrames " + VectorText(frames[0]) + " " + VectorText(frames[1]) + " " +
                   VectorText(frames[2]) + " B " + VectorText(vectorB) + " A " +
                   VectorText(vectorA));
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::SetVectorsFromRecord(const ViewMatrix& firstMatrix,
                                                       bool scannerFile)
{
    // Entry 0 stands for the whole matrix, so matrices that share it log the same number. It goes
    // through std::to_string and not NumberText, so expected lines need that format.
    log_.push_back("SetVectorsFromRecord " + std::to_string(firstMatrix[0]) +
                   (scannerFile ? " scanner" : " own"));
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::SetVectors(const FrameVectors& vectors)
{
    // Only the first vector is logged; a change in the others does not show.
    log_.push_back("SetVectors " + VectorText(vectors[0]));
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::SetOutputSize(int32_t width, int32_t height)
{
    log_.push_back("SetOutputSize " + std::to_string(width) + "x" + std::to_string(height));
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::SetPlaneCode(int16_t planeCode)
{
    log_.push_back("SetPlaneCode " + std::to_string(planeCode));
    return OrientationRenderer::SetPlaneCode(planeCode);
}

uint32_t FakeOrientationRenderer::MoveSlice(double pixelScale, double amount)
{
    log_.push_back("MoveSlice " + NumberText(pixelScale) + " " + NumberText(amount));
    // MoveSlice(0.5, 2.0) logs "MoveSlice 0.5 2" before the base class moves anything. If the base
    // refuses the move, the line stays and the caller gets the base status.
    return OrientationRenderer::MoveSlice(pixelScale, amount);
}

uint32_t FakeOrientationRenderer::Translate(int32_t first, int32_t second, double pixelScale)
{
    log_.push_back("Translate " + std::to_string(first) + " " + std::to_string(second) + " " +
                   NumberText(pixelScale));
    return OrientationRenderer::Translate(first, second, pixelScale);
}

uint32_t FakeOrientationRenderer::RotateAxis(int16_t axis, double degrees)
{
    log_.push_back("RotateAxis " + std::to_string(axis) + " " + NumberText(degrees));
    return OrientationRenderer::RotateAxis(axis, degrees);
}

uint32_t FakeOrientationRenderer::RenderToImage()
{
    log_.push_back("RenderToImage");
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::Draw()
{
    log_.push_back("Draw");
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::CopyImage(uint8_t* destination)
{
    // Nothing is written to the destination, so its bytes stay as the caller left them. A null
    // pointer is also answered with ERR_OK and differs only in the log text.
    log_.push_back(destination == nullptr ? "CopyImage null" : "CopyImage");
    return ERR_OK;
}

uint32_t FakeOrientationRenderer::ReleaseContext()
{
    log_.push_back("ReleaseContext");
    return ERR_OK;
}

}  // namespace quadrel::test
