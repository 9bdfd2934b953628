#pragma once
// Recording stand-ins the render-road tests put into the engine: a renderer
// registered on factory rows, a volume filter and an orientation renderer.
// Each appends what it is asked to do to a log the test reads.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RendererFactory.h"
#include "engine/core/VolumeEngine.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/measure/VolumeFilter.h"
#include "engine/render/CutLine.h"
#include "engine/render/GreyChannelRenderer.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

// Reads and sets engine fields the messages do not reach.
class VolumeEngineProbe {
public:
    static void SetSlabFlag(VolumeEngine& engine, bool flag);
    // The data code the engine took from the header at its preparation.
    static void SetDataCode(VolumeEngine& engine, int32_t code);
    static void SetCameraPending(VolumeEngine& engine, int32_t zoomPercent);
    [[nodiscard]] static int32_t Mode3D(const VolumeEngine& engine);
    [[nodiscard]] static double Zoom(const VolumeEngine& engine);
    [[nodiscard]] static uint16_t PresetIndex(const VolumeEngine& engine);
    [[nodiscard]] static std::array<double, 4> EngineRotation(const VolumeEngine& engine);
    [[nodiscard]] static bool Smoothing(const VolumeEngine& engine);
    [[nodiscard]] static bool SnapshotInUse(const VolumeEngine& engine);
    // The renderer's cut line; the engine must hold a renderer.
    [[nodiscard]] static const CutLine& Cut(const VolumeEngine& engine);
    // The engine's renderer; the engine must hold one.
    [[nodiscard]] static const VolumeRendererBase& Renderer(const VolumeEngine& engine);
    // The same renderer for a class-level call on what the engine handed it.
    [[nodiscard]] static VolumeRendererBase& Renderer(VolumeEngine& engine);
    // Puts a recording renderer in place of the engine's.
    static void ReplaceRenderer(VolumeEngine& engine, std::unique_ptr<VolumeRendererBase> renderer);
};

}  // namespace quadrel

namespace quadrel::test {

// One render slot call with the volumes the renderer held at that moment.
struct SpyCall {
    std::string Slot;
    uint32_t Flags = 0;
    float Depth = 0.0f;
    const uint8_t* Grey = nullptr;
    const uint8_t* Extra = nullptr;
    const uint8_t* Colour = nullptr;
    const uint8_t* SecondColour = nullptr;
    // Opacity table entry 255 at the call.
    int32_t Opacity255 = 0;
};

// A renderer of any row: records slots 3-6 and 10-12 and the grey-channel
// render; answers `FailingAnswer` from the slot named `FailingSlot`.
class SpyRenderer : public VolumeRendererBase, public GreyChannelRenderer {
public:
    SpyRenderer(FrameBlendState& frameBlend, std::vector<SpyCall>& log);

    static inline std::string FailingSlot;
    static inline uint32_t FailingAnswer = ERR_OK;

    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderPlaneA(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneC(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderSlabPlaneA(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderSlabPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderSlabPlaneC(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override;

private:
    uint32_t Record(const char* slot, uint32_t flags, float depth);

    std::vector<SpyCall>& log_;
};

// Registers SpyRenderer on the factory row of `key`; the fixture puts the
// table back with RendererFactory::RestoreDefaults.
void RegisterSpy(const RendererKey& key, std::vector<SpyCall>& log);

struct FilterCall {
    std::string Routine;
    const uint8_t* Source = nullptr;
    const uint8_t* Destination = nullptr;
};

// Records each routine, then runs the real one.
class SpyFilter : public VolumeFilter {
public:
    explicit SpyFilter(std::vector<FilterCall>& log) : log_(log) {}

    [[nodiscard]] uint32_t Mean8(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                 std::span<const uint8_t> header) const override;
    [[nodiscard]] uint32_t Mean3x3x3(std::span<const uint8_t> source,
                                     std::span<uint8_t> destination,
                                     std::span<const uint8_t> header) const override;
    [[nodiscard]] uint32_t Mean5x5x5(std::span<const uint8_t> source,
                                     std::span<uint8_t> destination,
                                     std::span<const uint8_t> header) const override;
    [[nodiscard]] uint32_t PackedSmoothA(std::span<const uint8_t> source,
                                         std::span<uint8_t> destination,
                                         std::span<const uint8_t> header) const override;
    [[nodiscard]] uint32_t PackedSmoothB(std::span<const uint8_t> source,
                                         std::span<uint8_t> destination,
                                         std::span<const uint8_t> header) const override;

private:
    void Record(const char* routine, std::span<const uint8_t> source,
                std::span<uint8_t> destination) const;

    std::vector<FilterCall>& log_;
};

// Records every call as a line of text; answers ERR_OK, and GetVectorC the
// centre it was given.
class FakeOrientationRenderer : public OrientationRenderer {
public:
    FakeOrientationRenderer(std::vector<std::string>& log, Vector centre)
        : log_(log), centre_(centre)
    {
    }

    [[nodiscard]] uint32_t BuildGeometry(const uint8_t* header, const double* lineAngles,
                                         const double* frameAngles) override;
    [[nodiscard]] uint32_t GetVectorC(Vector& centre) const override;
    [[nodiscard]] uint32_t SetPreset(int16_t preset) override;
    [[nodiscard]] uint32_t SaveFrames() override;
    [[nodiscard]] uint32_t SetFrames(const FrameVectors& frames, const Vector& vectorB,
                                     const Vector& vectorA) override;
    [[nodiscard]] uint32_t SetVectorsFromRecord(const ViewMatrix& firstMatrix,
                                                bool scannerFile) override;
    [[nodiscard]] uint32_t SetVectors(const FrameVectors& vectors) override;
    [[nodiscard]] uint32_t SetOutputSize(int32_t width, int32_t height) override;
    // The camera moves are logged, then done by the real renderer.
    [[nodiscard]] uint32_t SetPlaneCode(int16_t planeCode) override;
    [[nodiscard]] uint32_t MoveSlice(double pixelScale, double amount) override;
    [[nodiscard]] uint32_t Translate(int32_t first, int32_t second, double pixelScale) override;
    [[nodiscard]] uint32_t RotateAxis(int16_t axis, double degrees) override;
    // The drawing calls are logged and answer ERR_OK without GL.
    [[nodiscard]] uint32_t RenderToImage() override;
    [[nodiscard]] uint32_t Draw() override;
    [[nodiscard]] uint32_t CopyImage(uint8_t* destination) override;
    [[nodiscard]] uint32_t ReleaseContext() override;

private:
    std::vector<std::string>& log_;
    Vector centre_;
};

// Text of a vector as the fake logs it: "(x, y, z)" with %g.
[[nodiscard]] std::string VectorText(const OrientationRenderer::Vector& vector);

}  // namespace quadrel::test
