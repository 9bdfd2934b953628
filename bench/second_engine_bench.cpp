// The second engine's axis-walk renderers on 200^3 Cartesian boxes of each data
// code (smooth blobs with seeded noise, turned 30/45/0 degrees to fill a 200 x
// 200 view, box = the whole view and depth), with a mask that cuts the left half
// of the view down to half the depth:
//  - RenderWithCut (codes 50, 51, 52) and the grey hook RenderGreyWithCut (code
//    51) in modes 0, 1, 3, 4, 20, 25 and 28, full quality and preview, erasing,
//    against the scalar reference of the same cut (goal: at least 2x);
//  - the same renders hiding only (erase 0) against the plain RenderView of the
//    same mode on the counterpart class (goal: at most 1.5x);
//  - the plane walks of CutAlongPlane per plane with a full mask against the
//    reference walk (goal: at least 1.5x).
// An erasing run restores its volumes between iterations, outside the timing.
// Every baseline runs in the same process; the ratios are printed at the end.

//
// Through Msg3DPool (the static entry, as the renderers are called directly
// too): ECM_SECOND_ENGINE_LOAD hands over shares of the box volumes, so a
// 200^3 box costs about what a 64^3 one does (goal: at most 1.2x); a repeated
// ECM_CUT_ATTACH copies each channel into the cut mask's working copy and
// backup, against one memcpy of the channel bytes (goal: at most 3x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/render/BoxVolume.h"
#include "bench/CubeViewTransform.h"
#include "bench/FixtureBytes.h"
#include "engine/maths/GrayMap.h"
#include "engine/render/CartesianAxisRenderer50.h"
#include "engine/render/CartesianAxisRenderer51.h"
#include "engine/render/CartesianAxisRenderer52.h"
#include "engine/render/CutPlaneWalk.h"
#include "quadrel/msg3d.h"
#include "tests/reference/AxisCutReference.h"
#include "tests/reference/CartesianColorReference.h"
#include "tests/reference/CartesianReference.h"

namespace {

using namespace quadrel;

// The edge of the cube in voxels, while kView is the side of the image in pixels; they are equal
// here, but sizes of volumes follow the first and masks and images the second.
constexpr int32_t kSide = 200;
constexpr int32_t kView = 200;
// The share of the view depth at which the cut ends, given to the renderers as it is and turned
// into a whole depth in CodeScene::ReferenceCut.
constexpr double kDepthFraction = 0.5;
constexpr size_t kVoxels = static_cast<size_t>(kSide) * kSide * kSide;
constexpr size_t kPixels = static_cast<size_t>(kView) * kView;

std::vector<uint8_t> MakeBlobs()
{
    return quadrel::bench::BlobVolume(
        kSide, {{100, 100, 100, 70, 170}, {55, 70, 120, 35, 220}, {140, 125, 70, 43, 200}},
        20240601u);
}

// Copying one duplicates all three buffers, which is how each CodeScene gets channels that it may
// erase without touching another's.
struct Channels {
    std::vector<uint8_t> grey;
    std::vector<uint8_t> color;
    std::vector<uint8_t> signedColor;
};

const Channels& Pristine()
{
    // The unaltered originals, built once and handed out as const. Every scene copies them at the
    // start and Restore copies them back, so nothing may write here.
    static const Channels channels{MakeBlobs(), quadrel::bench::NoiseBytes(kVoxels, 11u),
                                   quadrel::bench::NoiseBytes(kVoxels, 12u)};
    return channels;
}

// One data code: the axis-walk renderer and its counterpart over their own copies
// of the channels, and the reference's copies.
class CodeScene {
public:
    // Takes three copies of the channels: one for the axis-walk renderer to cut, one for the plain
    // renderer, one for the reference. At 8000000 bytes a channel that is 72 MB per scene. Any
    // code other than the two tested below is treated as the signed one.
    explicit CodeScene(int32_t code) : code_(code)
    {
        production_ = Pristine();
        plainChannels_ = Pristine();
        referenceChannels_ = Pristine();
        // Filled before the two Prepare calls, which pass its address to the renderers.
        grayMap_.Build(40, 200, 0.0, 1.0, 1.0);
        if (code == DATA_CODE_GREY) {
            axis_ = std::make_unique<CartesianAxisRenderer50>(frames_);
            plain_ = std::make_unique<CartesianRenderer50>(frames_);
        } else if (code == DATA_CODE_GREY_COLOR) {
            axis_ = std::make_unique<CartesianAxisRenderer51>(frames_);
            plain_ = std::make_unique<CartesianRenderer51>(frames_);
        } else {
            axis_ = std::make_unique<CartesianAxisRenderer52>(frames_);
            plain_ = std::make_unique<CartesianRenderer52>(frames_);
        }
        // Comes after the channel assignments, because Prepare hands out raw pointers into those
        // vectors and an assignment may replace their storage.
        Prepare(*axis_, production_);
        Prepare(*plain_, plainChannels_);
        // Everything starts at 0 and then the first kView / 2 cells of each row become 1, so
        // columns 0 to 99 are marked and columns 100 to 199 are not.
        mask_.assign(kPixels, 0);
        for (int32_t r = 0; r < kView; ++r) {
            std::fill_n(mask_.begin() + static_cast<ptrdiff_t>(r) * kView, kView / 2, 1);
        }
    }

    // The view only points into mask_, so it is good for as long as the scene lives.
    [[nodiscard]] MaskView Mask() const { return {mask_.data(), kView, kView}; }
    VolumeRendererBase& Axis() { return *axis_; }
    VolumeRendererBase& Plain() { return *plain_; }

    // Brings back the voxels that a cut has erased, for the production and the reference copy. The
    // plain renderer's copy is left out because no cut runs on it.
    void Restore()
    {
        for (auto* channels : {&production_, &referenceChannels_}) {
            // Copies into the existing storage instead of assigning new vectors, so the pointers
            // the renderer received in Prepare stay valid.
            std::memcpy(channels->grey.data(), Pristine().grey.data(), kVoxels);
            std::memcpy(channels->color.data(), Pristine().color.data(), kVoxels);
            std::memcpy(channels->signedColor.data(), Pristine().signedColor.data(), kVoxels);
        }
    }

    // Describes the cut to the reference over the reference's own channels. The result keeps only
    // a pointer to the mask, so the caller's vector must outlive it.
    reference::AxisCutScene ReferenceCut(bool erase, const std::vector<uint16_t>& mask)
    {
        reference::AxisCutScene cut;
        cut.mask = mask.data();
        cut.maskWidth = kView;
        cut.maskHeight = kView;
        cut.cutting = true;
        // Rounds the fraction to a whole depth: 199 * 0.5 + 0.5 = 100.
        cut.cutDepth = static_cast<int32_t>((kView - 1) * kDepthFraction + 0.5);
        cut.erase = erase;
        cut.grey = referenceChannels_.grey.data();
        cut.extra = referenceChannels_.grey.data();
        // At most one colour channel goes to the cut: color for the grey and colour code,
        // signedColor for the signed code, and neither for grey alone. ProductionVolumes follows
        // the same rule.
        cut.color = code_ == DATA_CODE_GREY_COLOR ? referenceChannels_.color.data() : nullptr;
        cut.signedColor =
            code_ == DATA_CODE_GREY_SIGNED ? referenceChannels_.signedColor.data() : nullptr;
        cut.nx = cut.ny = cut.nz = kSide;
        cut.sliceSize = kSide * kSide;
        cut.voxelCount = static_cast<int64_t>(kVoxels);
        return cut;
    }

    uint32_t RenderReference(int16_t mode, uint32_t flags, const reference::AxisCutScene& cut)
    {
        // Modes below 20 go to the grey reference whatever the code, and the rest to the colour
        // reference. ProductionCut and PlainView reach the same split by way of the case table and
        // a test on the mode.
        if (mode < 20) {
            reference::CartesianScene s;
            s.grey = referenceChannels_.grey.data();
            s.extra = s.grey;
            s.nx = s.ny = s.nz = kSide;
            s.sliceSize = kSide * kSide;
            s.voxelCount = static_cast<int32_t>(kVoxels);
            s.transform = transform_;
            s.x1 = s.y1 = s.z1 = kView - 1;
            s.width = s.height = kView;
            s.opacity = grayMap_.Entries();
            s.mode = mode;
            // Points at the caller's cut, which has to live only until the render returns.
            s.axis = &cut;
            // The images are members allocated with the scene, so their allocation stays out of
            // the timing.
            return reference::RenderCartesianView(s, flags, images_.primary, images_.companion);
        }
        reference::ColorScene s;
        s.signedFamily = code_ == DATA_CODE_GREY_SIGNED;
        s.grey = referenceChannels_.grey.data();
        s.extra = s.grey;
        // Both colour channels are set for every code, unlike in the cut; signedFamily tells the
        // reference which family it is rendering.
        s.color = referenceChannels_.color.data();
        s.signedColor = referenceChannels_.signedColor.data();
        s.voxelCount = static_cast<int32_t>(kVoxels);
        s.nx = s.ny = s.nz = kSide;
        s.sliceSize = kSide * kSide;
        s.transform = transform_;
        s.x1 = s.y1 = s.z1 = kView - 1;
        s.width = s.height = kView;
        s.opacity = grayMap_.Entries();
        s.mode = mode;
        s.axis = &cut;
        return reference::RenderColorView(s, flags, images_);
    }

    // Points into the very bytes that the axis-walk renderer was given, so a walk that erases
    // through this also changes what that renderer sees until Restore runs.
    CutVolumes ProductionVolumes()
    {
        CutVolumes volumes;
        volumes.grey = production_.grey.data();
        volumes.extra = volumes.grey;
        volumes.color = code_ == DATA_CODE_GREY_COLOR ? production_.color.data() : nullptr;
        volumes.signedColor =
            code_ == DATA_CODE_GREY_SIGNED ? production_.signedColor.data() : nullptr;
        volumes.nx = volumes.ny = volumes.nz = kSide;
        volumes.sliceSize = kSide * kSide;
        volumes.voxelCount = static_cast<int64_t>(kVoxels);
        return volumes;
    }

    [[nodiscard]] const ViewMatrix& Transform() const { return transform_; }

private:
    // Both renderers go through the same steps with the same transform, box, sizes and opacity, so
    // that a ratio between them reflects the render and not its settings.
    void Prepare(VolumeRendererBase& renderer, Channels& channels)
    {
        const auto header = quadrel::bench::CartesianHeader(kSide, code_);
        static_cast<void>(
            renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, kSide, kSide, kSide));
        // The setter follows the data code: grey alone, grey with color, or grey with both color
        // and signedColor. It has to agree with the code written into the header above.
        if (code_ == DATA_CODE_GREY) {
            static_cast<void>(renderer.SetInputsGrey(channels.grey.data(), nullptr));
        } else if (code_ == DATA_CODE_GREY_COLOR) {
            static_cast<void>(
                renderer.SetInputsColor(channels.grey.data(), nullptr, channels.color.data()));
        } else {
            static_cast<void>(renderer.SetInputsSignedColor(channels.grey.data(), nullptr,
                                                            channels.color.data(),
                                                            channels.signedColor.data()));
        }
        static_cast<void>(renderer.SetTransform(transform_));
        // Inclusive corners, so 0 to 199 takes in the whole view and its whole depth.
        renderer.SetRenderBox(0, 0, 0, kView - 1, kView - 1, kView - 1);
        for (const int16_t plane : {PLANE_A, PLANE_B, PLANE_C, PLANE_3D}) {
            static_cast<void>(renderer.SetPlaneImageSize(plane, kView, kView, kView, kView));
        }
        static_cast<void>(renderer.SetOpacityCurve(&grayMap_, 0.0, 1.0));
    }

    int32_t code_;
    Channels production_;
    Channels plainChannels_;
    Channels referenceChannels_;
    // Initialised before the constructor's body runs, which matters because Prepare already uses
    // it there.
    ViewMatrix transform_ = quadrel::bench::CubeViewTransform(kSide, kView);
    GrayMap grayMap_;
    // Shared by both renderers and declared above them, so it is built before they are and
    // destroyed after them; the same holds for the map and the channels.
    FrameBlendState frames_;
    std::unique_ptr<VolumeRendererBase> axis_;
    std::unique_ptr<VolumeRendererBase> plain_;
    std::vector<uint16_t> mask_;
    // Four buffers of one byte per pixel, 40000 bytes each, used again by every reference render.
    reference::ColorImages images_{std::vector<uint8_t>(kPixels), std::vector<uint8_t>(kPixels),
                                   std::vector<uint8_t>(kPixels), std::vector<uint8_t>(kPixels)};
};

CodeScene& SceneOf(int32_t code)
{
    static std::map<int32_t, std::unique_ptr<CodeScene>> scenes;
    // Indexing the map inserts an empty pointer for a new code, and the test below then builds the
    // scene. Benchmarks call this before their loops, so the cost of building falls outside the
    // timing.
    auto& scene = scenes[code];
    if (!scene) {
        scene = std::make_unique<CodeScene>(code);
    }
    // The scene sits behind a pointer and is never removed, so the reference holds until exit even
    // when the map grows.
    return *scene;
}

// How a cut render reaches the renderer.
enum class Road { Slot1, GreyHook };

// Serves both the Cut runs (erase 1) and the Hide runs (erase 0), so the two differ only in that
// argument and in the restoring it calls for.
void ProductionCut(benchmark::State& state, int32_t code, Road road, int16_t mode,
                   uint32_t flags, int32_t erase)
{
    CodeScene& scene = SceneOf(code);
    VolumeRendererBase& renderer = scene.Axis();
    static_cast<void>(renderer.SetRenderMode(mode));
    for (auto _ : state) {
        // Without restoring, every iteration after the first would cut a volume whose voxels are
        // already erased and time a different render. The clock is stopped because copying the
        // channels back is not part of the cut.
        if (erase != 0) {
            state.PauseTiming();
            scene.Restore();
            state.ResumeTiming();
        }
        // The hook belongs to another interface, so the renderer is cast to it. The cast is to a
        // reference and throws std::bad_cast if the class does not implement it; the case table
        // asks for the hook only with the grey and colour code.
        const uint32_t result =
            road == Road::Slot1
                ? renderer.RenderWithCut(flags, 1, scene.Mask(), kDepthFraction, erase)
                : dynamic_cast<AxisCutRenderer&>(renderer).RenderGreyWithCut(
                      flags, 1, scene.Mask(), kDepthFraction, erase);
        benchmark::DoNotOptimize(result);
    }
}

// The baseline of the erasing runs alone: erase is fixed to true and every iteration starts from
// restored channels.
void ReferenceCut(benchmark::State& state, int32_t code, int16_t mode, uint32_t flags)
{
    CodeScene& scene = SceneOf(code);
    // Copied because the scene's method takes a vector, and held outside the loop because each cut
    // points into it.
    std::vector<uint16_t> mask(scene.Mask().cells, scene.Mask().cells + kPixels);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Restore();
        const reference::AxisCutScene cut = scene.ReferenceCut(true, mask);
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.RenderReference(mode, flags, cut));
    }
}

// The baseline of the Hide runs on the counterpart class. It restores nothing, as plain views work
// on a copy that no cut touches.
void PlainView(benchmark::State& state, int32_t code, int16_t mode, uint32_t flags)
{
    CodeScene& scene = SceneOf(code);
    VolumeRendererBase& renderer = scene.Plain();
    static_cast<void>(renderer.SetRenderMode(mode));
    for (auto _ : state) {
        // On a colour code a mode below 20 renders only the grey channel, so it goes through
        // RenderGreyChannel to match the grey hook it is compared with. Grey data and the colour
        // modes use RenderView.
        const uint32_t result =
            mode < 20 && code != DATA_CODE_GREY
                ? dynamic_cast<GreyChannelRenderer&>(renderer).RenderGreyChannel(flags)
                : renderer.RenderView(flags);
        benchmark::DoNotOptimize(result);
    }
}

void ProductionWalk(benchmark::State& state, int16_t plane)
{
    CodeScene& scene = SceneOf(DATA_CODE_GREY);
    // Every cell is set, so no pixel is skipped on account of the mask.
    const std::vector<uint16_t> ones(kPixels, 1);
    // The walk is prepared once ahead of the loop, so only Run is timed.
    const auto walk = CutPlaneWalk::ForPlane(plane, 0, scene.Transform(), kView, kView, kView);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Restore();
        state.ResumeTiming();
        // The volumes are described inside the timed part, but that only fills in pointers and
        // sizes and copies no voxels.
        benchmark::DoNotOptimize(walk->Run({ones.data(), kView, kView}, scene.ProductionVolumes()));
    }
}

// Walks the same plane as ProductionWalk with the same full mask and view sizes, over the
// reference's copy of the channels.
void ReferenceWalk(benchmark::State& state, int16_t plane)
{
    CodeScene& scene = SceneOf(DATA_CODE_GREY);
    const std::vector<uint16_t> ones(kPixels, 1);
    const reference::WalkPlanes planes{kView, kView, kView, kView, kView, kView};
    std::array<double, 16> matrix{};
    // The transform is copied once before the loop, so the conversion does not count towards the
    // walk.
    std::copy(scene.Transform().begin(), scene.Transform().end(), matrix.begin());
    for (auto _ : state) {
        state.PauseTiming();
        scene.Restore();
        const reference::AxisCutScene cut = scene.ReferenceCut(true, ones);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reference::WalkPlane(cut, 0, plane, matrix, planes, kView));
    }
}

// One row gives four benchmarks per quality. The name goes into the run names that main looks up
// again, so it has to be unique.
struct CutCase {
    int32_t code;
    Road road;
    int16_t mode;
    const char* name;
};

// For the grey and colour code, modes below 20 take the grey hook and modes from 20 the Slot1
// road. The tests on the mode in RenderReference and PlainView rely on this pairing, so a new row
// should keep to it.
const CutCase kCases[] = {
    {DATA_CODE_GREY, Road::Slot1, 0, "50/mode0"},
    {DATA_CODE_GREY, Road::Slot1, 1, "50/mode1"},
    {DATA_CODE_GREY, Road::Slot1, 3, "50/mode3"},
    {DATA_CODE_GREY, Road::Slot1, 4, "50/mode4"},
    {DATA_CODE_GREY_COLOR, Road::GreyHook, 0, "51hook/mode0"},
    {DATA_CODE_GREY_COLOR, Road::GreyHook, 1, "51hook/mode1"},
    {DATA_CODE_GREY_COLOR, Road::GreyHook, 3, "51hook/mode3"},
    {DATA_CODE_GREY_COLOR, Road::GreyHook, 4, "51hook/mode4"},
    {DATA_CODE_GREY_COLOR, Road::Slot1, 20, "51/mode20"},
    {DATA_CODE_GREY_COLOR, Road::Slot1, 25, "51/mode25"},
    {DATA_CODE_GREY_COLOR, Road::Slot1, 28, "51/mode28"},
    {DATA_CODE_GREY_SIGNED, Road::Slot1, 20, "52/mode20"},
    {DATA_CODE_GREY_SIGNED, Road::Slot1, 25, "52/mode25"},
    {DATA_CODE_GREY_SIGNED, Road::Slot1, 28, "52/mode28"},
};

struct Quality {
    uint32_t flags;
    const char* name;
};
constexpr Quality kQualities[] = {{1u, "full"}, {0u, "preview"}};

constexpr int16_t kPlanes[] = {PLANE_A, PLANE_B, PLANE_C};

// Builds the runs from the tables: 14 cases in 2 qualities with 4 variants make 112, and 3 planes
// with 2 walks add 6, so 118 in all.
void Register()
{
    for (const CutCase& c : kCases) {
        for (const Quality& q : kQualities) {
            // The first row at full quality gives the suffix 50/mode0/full and so the run
            // Cut/50/mode0/full. Main joins its names in the same way, so the two have to change
            // together.
            const std::string suffix = std::string(c.name) + "/" + q.name;
            benchmark::RegisterBenchmark(("Cut/" + suffix).c_str(), ProductionCut, c.code, c.road,
                                         c.mode, q.flags, 1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ReferenceCut/" + suffix).c_str(), ReferenceCut, c.code,
                                         c.mode, q.flags)
                ->Unit(benchmark::kMillisecond);
            // The same function as the Cut run with erase 0 as its last argument.
            benchmark::RegisterBenchmark(("Hide/" + suffix).c_str(), ProductionCut, c.code, c.road,
                                         c.mode, q.flags, 0)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Plain/" + suffix).c_str(), PlainView, c.code, c.mode,
                                         q.flags)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const int16_t plane : kPlanes) {
        const std::string name = "/plane" + std::to_string(plane);
        benchmark::RegisterBenchmark(("Walk" + name).c_str(), ProductionWalk, plane)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReferenceWalk" + name).c_str(), ReferenceWalk, plane)
            ->Unit(benchmark::kMillisecond);
    }
}

// ---- The hand-over and the cut mask's attach through the entry ----

constexpr int32_t kHandOverFullQuality = 1;
constexpr int32_t kHandOverGreyChannel = 60;
// Kept apart from the cube's side on purpose: a view that grew with the cube would add its own
// cost to the comparison of the 64 and 200 boxes.
constexpr int32_t kHandOverView = 128;

// An engine over a grey cube of `side` voxels with a 3D view of the same
// size whatever the side (so the replayed view sizes cost the same), its view
// rendered and its box extracted, and a second engine.
class HandOverSession {
public:
    explicit HandOverSession(int32_t side) : cube_(side, 24)
    {
        // Each step needs the one before it, and the chain stops at the first that fails, leaving
        // ready_ false. The last step already loads the second engine once, so the loads timed
        // later are repeats.
        ready_ = cube_.LoadIntoEngine() &&
                 quadrel::bench::Send(ECM_SET_VIEW_SIZE, ECC_PLANE_3D, kHandOverView,
                                      kHandOverView) == ERR_OK &&
                 quadrel::bench::Send(ECM_EXECUTE, ECC_EXECUTE_VIEW, kHandOverFullQuality, kHandOverGreyChannel) == ERR_OK &&
                 quadrel::bench::Send(ECM_EXTRACT_BOX_VOLUMES, 0) == ERR_OK &&
                 quadrel::bench::Send(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE) == ERR_OK &&
                 quadrel::bench::Send(ECM_SECOND_ENGINE_LOAD, 0) == ERR_OK;
    }
    // Runs even after a failed set-up, so whatever part of the engine came up is released before
    // the next session. The body runs before members are destroyed, so the cube outlives the
    // engine.
    ~HandOverSession() { quadrel::bench::Send(ECM_RELEASE_ENGINE, 0); }
    // A copy would release the engine a second time when it is destroyed.
    HandOverSession(const HandOverSession&) = delete;
    HandOverSession& operator=(const HandOverSession&) = delete;

    [[nodiscard]] bool Ready() const { return ready_; }

private:
    quadrel::bench::GreyCube cube_;
    bool ready_ = false;
};

void BM_SecondEngineLoad(benchmark::State& state)
{
    HandOverSession session(static_cast<int32_t>(state.range(0)));
    if (!session.Ready()) {
        // SkipWithError only marks the run as failed; the return is what keeps the loop from
        // starting.
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quadrel::bench::Send(ECM_SECOND_ENGINE_LOAD, 0));
    }
}
// The sides behind the load ratio; main asks for these two by name.
BENCHMARK(BM_SecondEngineLoad)->Arg(64)->Arg(200);

// The bytes of the box volumes the cut mask copies (grey and companion).
size_t ChannelBytes()
{
    std::shared_ptr<quadrel::BoxVolume> grey;
    std::shared_ptr<quadrel::BoxVolume> companion;
    // Answers 0 when there is no engine or it has no box volumes to give, and the caller treats 0
    // as a failed set-up.
    if (quadrel::gEngine == nullptr || quadrel::gEngine->GetBoxVolumes(grey, companion) != ERR_OK) {
        return 0;
    }
    return grey->Bytes() + companion->Bytes();
}

// Nothing detaches between iterations, so from the second one on each attach replaces an existing
// one, which is the repeated case the goal is about.
void BM_CutAttach(benchmark::State& state)
{
    HandOverSession session(static_cast<int32_t>(state.range(0)));
    if (!session.Ready()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quadrel::bench::Send(ECM_CUT_ATTACH, 0));
    }
}
BENCHMARK(BM_CutAttach)->Arg(200);

void BM_MemcpyChannelsBaseline(benchmark::State& state)
{
    HandOverSession session(static_cast<int32_t>(state.range(0)));
    // May come before the check of Ready, since ChannelBytes copes with a missing engine by
    // returning 0.
    const size_t bytes = ChannelBytes();
    if (!session.Ready() || bytes == 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    // Both buffers are written in full when they are built, so first-touch page faults do not land
    // in the timed copy.
    std::vector<uint8_t> in(bytes, 3);
    std::vector<uint8_t> out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyChannelsBaseline)->Arg(200);

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before RunBenchmarks, because the runs built from the tables exist only once
    // this has added them.
    Register();
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    for (const CutCase& c : kCases) {
        for (const Quality& q : kQualities) {
            const std::string suffix = std::string(c.name) + "/" + q.name;
            // The reference goes on top, so larger is better: 30 ms against 10 ms gives 3 and
            // meets the goal of 2.
            reporter.PrintRatio("cut " + suffix + ": reference / production (goal >= 2)",
                                "ReferenceCut/" + suffix, "Cut/" + suffix);
            // Here the measured run goes on top, so smaller is better: 12 ms for hiding against 10
            // ms for the plain view gives 1.2, within 1.5.
            reporter.PrintRatio("hide " + suffix + ": erase 0 / plain RenderView (goal <= 1.5)",
                                "Hide/" + suffix, "Plain/" + suffix);
        }
    }
    for (const int16_t plane : kPlanes) {
        const std::string name = "/plane" + std::to_string(plane);
        reporter.PrintRatio("walk plane " + std::to_string(plane) +
                                ": reference / production (goal >= 1.5)",
                            "ReferenceWalk" + name, "Walk" + name);
    }
    // The larger cube has 8000000 / 262144, about 30.5 times the voxels, so a load that copied
    // them would land far above 1.2, while one that shares them stays near 1.
    reporter.PrintRatio("0x48000 of a 200^3 box / a 64^3 box (goal <= 1.2)",
                        "BM_SecondEngineLoad/200", "BM_SecondEngineLoad/64");
    // Both runs use a session of side 200, so the memcpy moves as many bytes as the channels being
    // attached hold.
    reporter.PrintRatio("repeated ECM_CUT_ATTACH / memcpy of the channel bytes (goal <= 3)",
                        "BM_CutAttach/200", "BM_MemcpyChannelsBaseline/200");
    benchmark::Shutdown();
    return 0;
}
