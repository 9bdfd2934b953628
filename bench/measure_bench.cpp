// The measurement code against the plain passes it is built from, each
// baseline measured in the same run:
// - ContourShell::Run (640 x 480, a 40-point circle, band 10, log off) against one
//   3 x 3 dilate pass of the same surface; goal at most 4x. Also the run with the
//   debug log on (a file in the temporary folder) against the run with it off.
// - RimDetector::Run and AutoBreastWork::Detect at 256 x 256 (254 x 254 for the
//   outline, its largest source) against one labelling pass (FindRoot on every
//   pixel, then ResolveLabels); goal at most 120x.
// - RunAutoLogA at 200 x 200, and type 4 at one key angle on a textured lesion in speckle,
//   against one box mean at stage A's half-width (7).
// - ContourModel3D::RasteriseSlices of the longest stack ECM_SCENE_CONTOUR_SLICES
//   draws, SCENE_SLICE_STACK_MAX_BYTES (200 slices of 200 x 200), from a sphere of
//   1000 points per contour: the scene's share of the message's second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "engine/measure/AutoBreastWork.h"
#include "engine/measure/AutoLogAWork.h"
#include "engine/measure/ContourModel3D.h"
#include "engine/measure/ContourShell.h"
#include "engine/measure/LeastBreastStages.h"
#include "engine/measure/LeastLogAStages.h"
#include "engine/measure/MakeMeasureAlgorithm.h"
#include "engine/measure/MeasureManager.h"
#include "engine/measure/RimDetector.h"
#include "quadrel/msg3d.h"
#include "tests/engine/measure/OutlineFixtures.h"

namespace {

using quadrel::Point2D;

std::vector<Point2D> Circle(size_t n, double r)
{
    std::vector<Point2D> points;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        points.push_back({r * std::sin(t), r * std::cos(t)});
    }
    return points;
}

void RunShell(benchmark::State& state)
{
    quadrel::ContourShell shell(quadrel::ShellSetup{10, 640, 480, 0});
    const std::vector<Point2D> contour = Circle(40, 100.0);
    std::vector<Point2D> output(80);
    for (auto _ : state) {
        benchmark::DoNotOptimize(shell.Run(contour, output, quadrel::ContourShell::kOuterState));
    }
}

void ShellRun(benchmark::State& state)
{
    ::setenv("QUADREL_MEASURE_LOG", "", 1);
    RunShell(state);
}
BENCHMARK(ShellRun)->Unit(benchmark::kMillisecond);

void ShellRunLogOn(benchmark::State& state)
{
    const std::string log =
        (std::filesystem::temp_directory_path() / "measure-bench-log.txt").string();
    ::setenv("QUADREL_MEASURE_LOG", log.c_str(), 1);
    RunShell(state);
    ::setenv("QUADREL_MEASURE_LOG", "", 1);
    std::filesystem::remove(log);
}
BENCHMARK(ShellRunLogOn)->Unit(benchmark::kMillisecond);

// One 3 x 3 dilate pass over a 640 x 480 byte surface: a pixel becomes 0 when its whole
// window is 0, else 255.
void Dilate640x480(benchmark::State& state)
{
    constexpr size_t kWidth = 640;
    constexpr size_t kHeight = 480;
    std::vector<uint8_t> grey(kWidth * kHeight, 0);
    for (size_t i = 0; i < grey.size(); i += 7) {
        grey[i] = 255;
    }
    std::vector<uint8_t> out(grey.size());
    for (auto _ : state) {
        for (size_t y = 1; y + 1 < kHeight; ++y) {
            for (size_t x = 1; x + 1 < kWidth; ++x) {
                bool any = false;
                for (size_t r = y - 1; r <= y + 1; ++r) {
                    for (size_t c = x - 1; c <= x + 1; ++c) {
                        any = any || grey[r * kWidth + c] != 0;
                    }
                }
                out[y * kWidth + x] = any ? 255 : 0;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Dilate640x480)->Unit(benchmark::kMillisecond);

// A 256 x 256 mask with a noisy disc of radius 60 on the centre and an edge image with its
// ring at 70.
struct RimInput {
    std::vector<uint8_t> mask = std::vector<uint8_t>(65536, 0);
    std::vector<uint8_t> edge = std::vector<uint8_t>(65536, 0);
    RimInput()
    {
        std::mt19937 noise(3);
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                const double d = std::hypot(x - 128.0, y - 128.0);
                const uint32_t draw = noise();
                const size_t at = static_cast<size_t>(y * 256 + x);
                mask[at] = d < 60.0 && draw % 10 != 0 ? 255 : 0;
                edge[at] = d >= 70.0 && d < 73.0 ? 200 : static_cast<uint8_t>(draw % 20);
            }
        }
    }
};

void RimDetectorRun(benchmark::State& state)
{
    const RimInput input;
    std::vector<uint8_t> output(65536);
    for (auto _ : state) {
        quadrel::RimDetector detector;
        detector.Run(input.mask, input.edge, output, 100);
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(RimDetectorRun)->Unit(benchmark::kMillisecond);

void BreastDetect(benchmark::State& state)
{
    std::mt19937 noise(5);
    std::vector<uint8_t> image(254 * 254);
    for (int32_t y = 0; y < 254; ++y) {
        for (int32_t x = 0; x < 254; ++x) {
            const double u = (x - 127.0) / 80.0;
            const double v = (y - 127.0) / 60.0;
            image[static_cast<size_t>(y * 254 + x)] =
                u * u + v * v < 1.0 ? 0 : static_cast<uint8_t>(150 + noise() % 80);
        }
    }
    quadrel::LeastBreastStages stages;
    for (auto _ : state) {
        quadrel::AutoBreastWork work(stages);
        quadrel::BreastParams params{'Y', 67, 187, 254, 254, image, 1, 40};
        std::vector<Point2D> points;
        work.Detect(params, points);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BreastDetect)->Unit(benchmark::kMillisecond);

void LabellingPass(benchmark::State& state)
{
    quadrel::RimDetector detector;
    for (auto _ : state) {
        std::span<int32_t> labels = detector.PixelLabels();
        for (int32_t pixel = 0; pixel < quadrel::RimDetector::kPixels; ++pixel) {
            labels[static_cast<size_t>(pixel)] = pixel;
            benchmark::DoNotOptimize(detector.FindRoot(pixel));
        }
        detector.ResolveLabels();
        benchmark::DoNotOptimize(detector.Resolved().data());
    }
}
BENCHMARK(LabellingPass)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> BrightEllipse()
{
    std::mt19937 noise(4);
    std::vector<uint8_t> image(200 * 200);
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const double u = (x + 0.5 - 100.0) / 50.0;
            const double v = (y + 0.5 - 100.0) / 35.0;
            image[static_cast<size_t>(y * 200 + x)] =
                static_cast<uint8_t>((u * u + v * v < 1.0 ? 200 : 20) + noise() % 5);
        }
    }
    return image;
}

void AutoLogARun(benchmark::State& state)
{
    const std::vector<uint8_t> source = BrightEllipse();
    quadrel::LeastLogAStages stages;
    for (auto _ : state) {
        std::vector<uint8_t> image = source;
        quadrel::AutoLogAWork work(stages);
        quadrel::AutoLogAInput input{'Y', 65, 135, 200, 200, image, 5, 40};
        std::vector<Point2D> points;
        benchmark::DoNotOptimize(quadrel::RunAutoLogA(work, input, points));
    }
}
BENCHMARK(AutoLogARun)->Unit(benchmark::kMillisecond);

// Type 4 as the measurement runs it at one key angle (the search, and the outline engine when
// it answers false) on a section as the field gives it: a textured bright lesion in speckle of
// a grain of 3 pixels, where the cut's smoothing has to grow.
void TypeFourKeyContour(benchmark::State& state)
{
    quadrel::measure_test::FieldSection field;
    field.ground = 50.0;
    field.shapes = {{{100.0, 100.0, 35.0, 40.0, 0.2}, 160.0, 0.0, 0.25}};
    field.speckle = quadrel::measure_test::FieldSection::Speckle::Rayleigh;
    field.grain = 1;
    const std::vector<uint8_t> image = field.Image(7);
    std::unique_ptr<quadrel::MeasureAlgorithm> algorithm = quadrel::MakeMeasureAlgorithm(4);
    quadrel::MeasureSetup setup;
    setup.BoxX0 = 64.0;
    setup.BoxY0 = 60.0;
    setup.BoxX1 = 136.0;
    setup.BoxY1 = 139.0;
    algorithm->Setup(setup);
    std::vector<Point2D> points(40);
    for (auto _ : state) {
        algorithm->Run(quadrel::MeasureImage{0.0, 200, 200, image.data()}, points);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(TypeFourKeyContour)->Unit(benchmark::kMillisecond);

// One box mean of 15 x 15 (half-width 7) over 200 x 200 floats, rows then columns,
// clamped at the ends.
void BoxMean200(benchmark::State& state)
{
    constexpr int32_t kSide = 200;
    constexpr int32_t kHalf = 7;
    const std::vector<uint8_t> source = BrightEllipse();
    std::vector<float> rows(source.size());
    std::vector<float> out(source.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                float sum = 0.0F;
                for (int32_t k = -kHalf; k <= kHalf; ++k) {
                    sum += source[static_cast<size_t>(y * kSide + std::clamp(x + k, 0, kSide - 1))];
                }
                rows[static_cast<size_t>(y * kSide + x)] = sum / 15.0F;
            }
        }
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                float sum = 0.0F;
                for (int32_t k = -kHalf; k <= kHalf; ++k) {
                    sum += rows[static_cast<size_t>(std::clamp(y + k, 0, kSide - 1) * kSide + x)];
                }
                out[static_cast<size_t>(y * kSide + x)] = sum / 15.0F;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BoxMean200)->Unit(benchmark::kMillisecond);

// A sphere 200 pixels across, 1000 points per contour (algorithm 1 on a square box, every key
// angle), its slices rasterised as many as the message's bound lets it draw.
void ContourSlicesAtTheBound(benchmark::State& state)
{
    constexpr double kRadius = 100.0;
    constexpr int32_t kPoints = SCENE_POINTS_MAX;
    quadrel::MeasureManager manager;
    manager.SelectAlgorithm(1);
    manager.Setup(SceneSetupBlock{30.0, kPoints, 500.0 - kRadius, 500.0 - kRadius,
                                  500.0 + kRadius, 500.0 + kRadius, 0, 0});
    for (const double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
        static_cast<void>(manager.RunAtAngle(quadrel::MeasureImage{angle, 4, 4, nullptr}));
    }
    manager.InterpolateContours();
    manager.InterpolateFromKeyContours();
    quadrel::ContourModel3D model(kPoints);
    model.BuildFromContours(&manager);
    SceneSliceRange range{};
    model.GetSliceRange(range);
    range.Count = static_cast<int32_t>(SCENE_SLICE_STACK_MAX_BYTES / SCENE_SLICE_BYTES);
    std::vector<uint8_t> slices(SCENE_SLICE_STACK_MAX_BYTES);
    for (auto _ : state) {
        std::fill(slices.begin(), slices.end(), uint8_t{0});
        model.RasteriseSlices(range, slices.data(), slices.size());
        benchmark::DoNotOptimize(slices.data());
    }
}
BENCHMARK(ContourSlicesAtTheBound)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("contour shell run / 3 x 3 dilate pass (goal <= 4)", "ShellRun",
                        "Dilate640x480");
    reporter.PrintRatio("contour shell run, log on / log off", "ShellRunLogOn", "ShellRun");
    reporter.PrintRatio("rim detector / labelling pass (goal <= 120)", "RimDetectorRun",
                        "LabellingPass");
    reporter.PrintRatio("breast outline / labelling pass (goal <= 120)", "BreastDetect",
                        "LabellingPass");
    reporter.PrintRatio("contour search / box mean at half-width 7", "AutoLogARun",
                        "BoxMean200");
    reporter.PrintRatio("type 4 on a textured lesion in speckle / box mean at half-width 7",
                        "TypeFourKeyContour", "BoxMean200");
    benchmark::Shutdown();
    return 0;
}
