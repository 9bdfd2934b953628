// Sweepcast's costs beside baselines measured in the same run:
// - each post-processing step and the whole pipeline on a 576 x 576 image
//   and on a page of 24 tiles of 128 x 128, against memcpy of the same bytes;
//   sharpen and auto contrast on the engine's own plane images, interleaved
//   with the engine's render of those planes at the same size;
// - the speckle filter at 128, 256 and 576 pixels square, against memcpy and
//   a 3 x 3 box mean;
// - a render pass and an OH pass through Msg2DPool, on a 256^3 phantom,
//   each interleaved with the engine's own ECM_EXECUTE and ECM_GET_IMAGE
//   through Msg3DPool for the same planes; the render pass also without
//   post-processing, which shows what the slice messages alone add.
// Passes the engine cannot run yet end with its result code as the error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "bench/VirtualScanCall.h"
#include "denoll/denoll.h"
#include "sweepcast/msg2d.h"
#include "tests/virtualscan/integration/PhantomVolume.h"
#include "virtualscan/DenollCall.h"
#include "virtualscan/ImagePostProcessor.h"

namespace {

using quadrel::bench::Send;
using sweepcast::ImagePostProcessor;
using sweepcast::PostProcessSettings;

constexpr int kPhantomSide = 256;

std::vector<uint8_t> RandomImage(size_t bytes)
{
    std::mt19937 random(3);
    std::vector<uint8_t> image(bytes);
    for (auto& p : image) {
        p = static_cast<uint8_t>(40 + random() % 160);
    }
    return image;
}

// The pages: one image of 576^2, or 24 tiles of 128^2.
struct Page {
    int Side;
    int Tiles;
};
constexpr Page kPages[] = {{576, 1}, {128, 24}};

// The step index of sharpen and auto contrast together.
constexpr int kSharpenAndAutoContrast = 7;

PostProcessSettings StepSettings(int step)
{
    PostProcessSettings settings;
    switch (step) {
        case 0:
            settings.Apply(MI_POST_SHARPEN, 1, 512, 0);
            break;
        case 1:
            settings.Apply(MI_POST_THRESHOLD, 1, 30, 220);
            break;
        case 2:
            settings.Apply(MI_POST_CURVE, 1, 10, 0);
            break;
        case 3:
            settings.Apply(MI_POST_AUTOCONTRAST, 1, 0, 0);
            break;
        case 4:
            settings.Apply(MI_POST_FLIPIMAGE_LR, 1, 0, 0);
            break;
        case 5:
            settings.Apply(MI_POST_FLIPIMAGE_TB, 1, 0, 0);
            break;
        case 6:
            settings.Apply(MI_POST_GRADIENT_MASK, 1, 150, 0);
            break;
        case 7:
            settings.Apply(MI_POST_SHARPEN, 1, 512, 0);
            settings.Apply(MI_POST_AUTOCONTRAST, 1, 0, 0);
            break;
        default:
            settings.Apply(MI_POST_SHARPEN, 1, 512, 0);
            settings.Apply(MI_POST_THRESHOLD, 1, 30, 220);
            settings.Apply(MI_POST_CURVE, 1, 10, 0);
            settings.Apply(MI_POST_AUTOCONTRAST, 1, 0, 0);
            settings.Apply(MI_POST_FLIPIMAGE_LR, 1, 0, 0);
            settings.Apply(MI_POST_FLIPIMAGE_TB, 1, 0, 0);
            settings.Apply(MI_POST_GRADIENT_MASK, 1, 150, 0);
            break;
    }
    return settings;
}

const char* const kStepNames[] = {"Sharpen",      "Threshold",      "Curve",
                                  "AutoContrast", "FlipLR",         "FlipTB",
                                  "Gradient",     "SharpenAndAuto", "Pipeline"};

void BM_PostStep(benchmark::State& state)
{
    const Page page = kPages[state.range(1)];
    const PostProcessSettings settings = StepSettings(static_cast<int>(state.range(0)));
    const size_t bytes = static_cast<size_t>(page.Side) * static_cast<size_t>(page.Side);
    // Each tile starts again from the same noise image (the copy costs what
    // BM_PageMemcpy measures), so that repeated sharpening does not leave a
    // saturated image whose histogram differs from a plane image's.
    const std::vector<uint8_t> source = RandomImage(bytes);
    std::vector<uint8_t> image(bytes);
    const ImagePostProcessor processor;
    for (auto _ : state) {
        for (int tile = 0; tile < page.Tiles; ++tile) {
            std::memcpy(image.data(), source.data(), bytes);
            processor.RunPipeline(settings, image, page.Side, page.Side);
            benchmark::DoNotOptimize(image.data());
        }
    }
    state.SetLabel(kStepNames[state.range(0)]);
}
BENCHMARK(BM_PostStep)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}});

void BM_PageMemcpy(benchmark::State& state)
{
    const Page page = kPages[state.range(0)];
    const size_t bytes = static_cast<size_t>(page.Side) * static_cast<size_t>(page.Side);
    const std::vector<uint8_t> source = RandomImage(bytes);
    std::vector<uint8_t> image(bytes);
    for (auto _ : state) {
        for (int tile = 0; tile < page.Tiles; ++tile) {
            std::memcpy(image.data(), source.data(), bytes);
            benchmark::DoNotOptimize(image.data());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_PageMemcpy)->Arg(0)->Arg(1);

// ---- Speckle filter ---------------------------------------------------------

void BM_Denoll(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const size_t bytes = static_cast<size_t>(side) * static_cast<size_t>(side);
    const std::vector<uint8_t> source = RandomImage(bytes);
    std::vector<uint8_t> target(bytes);
    const int32_t dims[3] = {side, side, 1};
    const sweepcast::SpeckleParameters parameters = sweepcast::DefaultSpeckleParameters();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            B_Image_Filter(source.data(), target.data(), dims, parameters.Words));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Denoll)->Arg(128)->Arg(256)->Arg(576);

void BM_DenollMemcpy(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0) * state.range(0));
    const std::vector<uint8_t> source = RandomImage(bytes);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DenollMemcpy)->Arg(128)->Arg(256)->Arg(576);

// A plain 3 x 3 box mean with clipped borders.
void BM_BoxMean3x3(benchmark::State& state)
{
    const auto side = static_cast<int>(state.range(0));
    const size_t bytes = static_cast<size_t>(side) * static_cast<size_t>(side);
    const std::vector<uint8_t> source = RandomImage(bytes);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                int sum = 0;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = x + dx;
                        const int sy = y + dy;
                        if (sx >= 0 && sx < side && sy >= 0 && sy < side) {
                            sum += source[static_cast<size_t>(sy * side + sx)];
                            ++count;
                        }
                    }
                }
                target[static_cast<size_t>(y * side + x)] = static_cast<uint8_t>(sum / count);
            }
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BoxMean3x3)->Arg(128)->Arg(256)->Arg(576);

// ---- Passes with the real engine ---------------------------------------------

constexpr quadrel::bench::VirtualScanCall kSweepcast(&Msg2DPool);

// The phantom is written once; each pass loads it through Sweepcast and
// sets the view up. Skips the run when that fails.
bool Opened(benchmark::State& state, int32_t side)
{
    static const std::string path =
        std::string(SWEEPCAST_BENCH_FOLDER) + "/sweepcast-bench-phantom.qdr";
    static const uint32_t written =
        sweepcast::test::PhantomVolume::Write(path, kPhantomSide);
    return kSweepcast.Opened(
        state, written != ERR_OK ? static_cast<int32_t>(written) : kSweepcast.Open(path, side));
}

// The seconds a pass took on the wall clock, or nothing when one of its
// messages failed.
using PassTime = std::optional<double>;

class Stopwatch {
public:
    [[nodiscard]] double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The slice of a page's tile: the slices around the middle one.
int32_t TileSlice(int32_t tile, int32_t tiles)
{
    return tile - tiles / 2;
}

// The Sweepcast page: per tile ICM_SLICE_CONTROL, ICM_EXECUTE and
// ICM_GET_IMAGE.
PassTime SweepcastPage(int32_t tiles, std::vector<uint8_t>& buffer)
{
    const Stopwatch stopwatch;
    for (int32_t tile = 0; tile < tiles; ++tile) {
        if (kSweepcast.Send(ICM_SLICE_CONTROL, 0, TileSlice(tile, tiles)) != ERR_OK ||
            kSweepcast.Send(ICM_EXECUTE, ICC_PLANE_A) != ERR_OK ||
            kSweepcast.Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, buffer.data()) != ERR_OK) {
            return std::nullopt;
        }
    }
    return stopwatch.Seconds();
}

// The engine's own render of the same planes: per tile an untimed
// ICM_SLICE_CONTROL puts plane A where the Sweepcast page has it, then
// ECM_EXECUTE and ECM_GET_IMAGE through Msg3DPool, as Sweepcast sends them,
// are timed.
PassTime EnginePage(int32_t tiles, std::vector<uint8_t>& buffer)
{
    double seconds = 0.0;
    for (int32_t tile = 0; tile < tiles; ++tile) {
        if (kSweepcast.Send(ICM_SLICE_CONTROL, 0, TileSlice(tile, tiles)) != ERR_OK) {
            return std::nullopt;
        }
        const Stopwatch stopwatch;
        if (Send(ECM_EXECUTE, ECC_EXECUTE_A, 1) != ERR_OK ||
            Send(ECM_GET_IMAGE, ECC_IMAGE_A, 50, 0, nullptr, buffer.data()) != ERR_OK) {
            return std::nullopt;
        }
        seconds += stopwatch.Seconds();
    }
    return seconds;
}

// Opens the phantom at the tile side, sets the layout, turns sharpen and
// auto contrast on when asked, and runs one untimed Sweepcast page, so that
// the engine's first-render work stays out of the timed passes.
bool PageReady(benchmark::State& state, int32_t side, int32_t tiles, bool postProcessing,
               std::vector<uint8_t>& buffer)
{
    if (!Opened(state, side)) {
        return false;
    }
    kSweepcast.Send(ICM_SET_LAYOUT_SIZE, 0, tiles);
    if (postProcessing) {
        kSweepcast.Send(ICM_SET_POST_PROCESSING, MI_POST_SHARPEN, 1, 512);
        kSweepcast.Send(ICM_SET_POST_PROCESSING, MI_POST_AUTOCONTRAST, 1);
    }
    if (!SweepcastPage(tiles, buffer)) {
        state.SkipWithError("the first page failed");
        kSweepcast.Close();
        return false;
    }
    return true;
}

// Runs a measured pass and its engine baseline in turn within each
// iteration, the baseline first in every other one, so that whatever the pass
// before leaves behind weighs on both alike. The iteration time is the
// measured pass; the counters hold the baseline's mean time and the median
// of the iterations' ratios, which a burst of load on a shared machine during
// a few iterations does not move.
template <typename Measured, typename Baseline>
void RunPaired(benchmark::State& state, Measured&& measured, Baseline&& baseline)
{
    double baselineSum = 0.0;
    std::vector<double> ratios;
    bool baselineFirst = false;
    for (auto _ : state) {
        PassTime measuredTime;
        PassTime baselineTime;
        if (baselineFirst) {
            baselineTime = baseline();
            measuredTime = measured();
        } else {
            measuredTime = measured();
            baselineTime = baseline();
        }
        baselineFirst = !baselineFirst;
        if (!measuredTime || !baselineTime || *baselineTime <= 0.0) {
            state.SkipWithError(measuredTime ? "a baseline pass failed" : "a measured pass failed");
            return;
        }
        state.SetIterationTime(*measuredTime);
        baselineSum += *baselineTime;
        ratios.push_back(*measuredTime / *baselineTime);
    }
    if (!ratios.empty()) {
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        state.counters["baseline_ms"] = 1e3 * baselineSum / static_cast<double>(state.iterations());
        state.counters["ratio"] = *middle;
    }
}

// Arguments: tile side, tile count and post-processing (sharpen and auto
// contrast) on or off; off shows what the slice messages alone add.
void BM_RenderPass(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const auto tiles = static_cast<int32_t>(state.range(1));
    std::vector<uint8_t> buffer(576 * 576);
    if (!PageReady(state, side, tiles, state.range(2) != 0, buffer)) {
        return;
    }
    RunPaired(
        state, [&] { return SweepcastPage(tiles, buffer); },
        [&] { return EnginePage(tiles, buffer); });
    kSweepcast.Close();
}

// Sharpen and auto contrast, as the render pass runs them, on a copy of the
// engine's own plane image per tile, against the engine's render of the
// page's planes. Arguments: tile side and tile count.
void BM_PostProcessingOverRender(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const auto tiles = static_cast<int32_t>(state.range(1));
    std::vector<uint8_t> buffer(576 * 576);
    if (!PageReady(state, side, tiles, false, buffer)) {
        return;
    }
    const size_t bytes = static_cast<size_t>(side) * static_cast<size_t>(side);
    const std::vector<uint8_t> rendered(buffer.begin(),
                                        buffer.begin() + static_cast<std::ptrdiff_t>(bytes));
    std::vector<uint8_t> image(bytes);
    const PostProcessSettings settings = StepSettings(kSharpenAndAutoContrast);
    const ImagePostProcessor processor;
    RunPaired(
        state,
        [&]() -> PassTime {
            const Stopwatch stopwatch;
            for (int32_t tile = 0; tile < tiles; ++tile) {
                std::memcpy(image.data(), rendered.data(), bytes);
                processor.RunPipeline(settings, image, side, side);
                benchmark::DoNotOptimize(image.data());
            }
            return stopwatch.Seconds();
        },
        [&] { return EnginePage(tiles, buffer); });
    kSweepcast.Close();
}

// The passes with the real engine take milliseconds each, and the
// orientation picture runs on llvmpipe's threads: they are timed on the
// wall clock for at least a fifth of a second, whatever a brief run asks, so
// that each ratio rests on tens of passes.
constexpr double kPassSeconds = 0.2;

BENCHMARK(BM_RenderPass)
    ->Args({128, 24, 1})
    ->Args({256, 6, 1})
    ->Args({576, 1, 1})
    ->Args({128, 24, 0})
    ->MinTime(kPassSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Post-processing takes about a fifth of the render it is timed against: a
// fifth of the time gives as many pairs.
BENCHMARK(BM_PostProcessingOverRender)
    ->Args({128, 24})
    ->Args({576, 1})
    ->MinTime(kPassSeconds / 5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Opens the phantom, makes the OH view at 576 x 576 and draws it once
// untimed, so that llvmpipe's first-draw work stays out of the timed frames.
bool OhViewReady(benchmark::State& state, std::vector<uint8_t>& picture)
{
    if (!Opened(state, 256)) {
        return false;
    }
    for (const int32_t result :
         {kSweepcast.Send(ICM_OH_RENDER_INIT, 0, 576, 576), kSweepcast.Send(ICM_OH_EXECUTE),
          kSweepcast.Send(ICM_GET_OH_IMAGE, 0, 0, 0, nullptr, picture.data())}) {
        if (result != ERR_OK) {
            state.SkipWithError(("the OH view answered " + std::to_string(result)).c_str());
            kSweepcast.Send(ICM_OH_EXIT);
            kSweepcast.Close();
            return false;
        }
    }
    return true;
}

// ICM_OH_EXECUTE and ICM_GET_OH_IMAGE against the engine's ECM_EXECUTE 0x150
// and ECM_GET_IMAGE 0x60, at 576 x 576.
void BM_OhPass(benchmark::State& state)
{
    std::vector<uint8_t> picture(576 * 576 * 3);
    if (!OhViewReady(state, picture)) {
        return;
    }
    RunPaired(
        state,
        [&]() -> PassTime {
            const Stopwatch stopwatch;
            if (kSweepcast.Send(ICM_OH_EXECUTE) != ERR_OK ||
                kSweepcast.Send(ICM_GET_OH_IMAGE, 0, 0, 0, nullptr, picture.data()) != ERR_OK) {
                return std::nullopt;
            }
            return stopwatch.Seconds();
        },
        [&]() -> PassTime {
            const Stopwatch stopwatch;
            if (Send(ECM_EXECUTE, ECC_EXECUTE_ORIENTATION) != ERR_OK ||
                Send(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, nullptr, picture.data()) !=
                    ERR_OK) {
                return std::nullopt;
            }
            return stopwatch.Seconds();
        });
    kSweepcast.Send(ICM_OH_EXIT);
    kSweepcast.Close();
}
BENCHMARK(BM_OhPass)->MinTime(kPassSeconds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("pipeline / memcpy, 576^2", "BM_PostStep/8/0", "BM_PageMemcpy/0");
    reporter.PrintRatio("pipeline / memcpy, 24 x 128^2", "BM_PostStep/8/1", "BM_PageMemcpy/1");
    for (const char* side : {"128", "256", "576"}) {
        const std::string denoll = std::string("BM_Denoll/") + side;
        reporter.PrintRatio(std::string("Denoll / 3x3 box mean, ") + side + "^2 (goal <= 4)",
                            denoll, std::string("BM_BoxMean3x3/") + side);
        reporter.PrintRatio(std::string("Denoll / memcpy, ") + side + "^2", denoll,
                            std::string("BM_DenollMemcpy/") + side);
    }
    // Per pixel: the 576^2 image has 20.25 times the pixels of the 128^2 one.
    reporter.PrintRatio("Denoll per pixel, 576^2 / 128^2 (goal <= 1.2)", "BM_Denoll/576",
                        "BM_Denoll/128", (576.0 * 576.0) / (128.0 * 128.0));
    reporter.PrintPairedRatio("sharpen + auto contrast / plane render, 576^2 (goal <= 0.3)",
                              "BM_PostProcessingOverRender/576/1");
    reporter.PrintPairedRatio("sharpen + auto contrast / plane renders, 24 x 128^2 (goal <= 0.3)",
                              "BM_PostProcessingOverRender/128/24");
    reporter.PrintPairedRatio("render pass, 24 x 128^2 (goal <= 1.3)", "BM_RenderPass/128/24/1");
    reporter.PrintPairedRatio("render pass, 6 x 256^2 (goal <= 1.3)", "BM_RenderPass/256/6/1");
    reporter.PrintPairedRatio("render pass, 1 x 576^2", "BM_RenderPass/576/1/1");
    reporter.PrintPairedRatio("render pass without post-processing, 24 x 128^2",
                              "BM_RenderPass/128/24/0");
    reporter.PrintPairedRatio("OH pass (goal <= 1.1)", "BM_OhPass");
    benchmark::Shutdown();
    return 0;
}
