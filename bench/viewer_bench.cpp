// Cost of drawing the view's image tiles: a full tile redraw (grey image with
// a colour overlay composed in software, the two texts and the scale bar)
// against drawing a prepared RGB image of the same size, for the 6 x 4 layout
// (24 tiles of 128) and the 1 x 1 layout (one tile of 576); and the compose
// step alone against a memcpy of the bytes it writes. Goal: a redraw within
// 3x of its baseline.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/FixtureBytes.h"
#include "viewer/view/ComposeTile.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TilePalettes.h"

namespace {

using quadrel::TilePalettes;
using quadrel::TVSMImage;
using quadrel::bench::NoiseBytes;

// A grey palette and an overlay palette whose upper half is coloured.
TilePalettes MakePalettes()
{
    TilePalettes palettes;
    // Both tables start as zeros, and the overlay relies on it: entries below 128 and the green
    // byte of every entry are never written, so they stay 0.
    std::array<uint8_t, TilePalettes::kPaletteBytes> grey{};
    std::array<uint8_t, TilePalettes::kPaletteBytes> overlay{};
    for (size_t entry = 0; entry < 256; ++entry) {
        grey[3 * entry] = grey[3 * entry + 1] = grey[3 * entry + 2] = static_cast<uint8_t>(entry);
        if (entry >= 128) {
            // Red rises while blue falls: entry 128 becomes (128, 0, 127), entry 200 becomes (200,
            // 0, 55) and entry 255 becomes (255, 0, 0).
            overlay[3 * entry] = static_cast<uint8_t>(entry);
            overlay[3 * entry + 2] = static_cast<uint8_t>(255 - entry);
        }
    }
    palettes.SetGrayPalette(grey);
    palettes.SetOverlayPalette(overlay);
    return palettes;
}

// tileCount tiles of tileWidth x tileHeight showing an image of imageSize.
struct TileSet {
    // Prepares everything a redraw needs, so that the timed loop in RedrawTiles has only Redraw to
    // call. All tiles show the same grey and overlay noise and differ just in depth and number.
    TileSet(int tileCount, int tileWidth, int tileHeight, int imageSize)
        : palettes(MakePalettes()),
          grey(NoiseBytes(static_cast<size_t>(imageSize) * imageSize, 1)),
          overlay(NoiseBytes(static_cast<size_t>(imageSize) * imageSize, 2))
    {
        for (int index = 0; index < tileCount; ++index) {
            auto tile = std::make_unique<TVSMImage>(palettes);
            tile->resize(tileWidth, tileHeight);
            tile->SetVSMimageSize(imageSize);
            tile->SetPixelSizeMm(0.3);
            // For 24 tiles the depths run from 12.5 to 35.5 and the image numbers below from 1 to
            // 24.
            tile->SetDepthIndex(12.5 + index);
            tile->SetIndexOfImage(index + 1);
            tile->SetNumberOfTotalImage(tileCount);
            tile->SetOverlaySource(overlay);
            // Drawn last, once size, texts and overlay are set, so each tile has been through one
            // drawing before timing begins.
            tile->DrawImage(grey);
            tiles.push_back(std::move(tile));
        }
    }

    // Keep the tiles as the last member: they are built from the three members above, and reverse
    // destruction then removes them first.
    TilePalettes palettes;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> overlay;
    std::vector<std::unique_ptr<TVSMImage>> tiles;
};

// One iteration redraws the whole set, so the reported time is per page and not per tile.
// DrawPreparedImages counts the same way, which is what makes the ratios valid. tileCount must be
// at least 1 because of the front() call.
void RedrawTiles(benchmark::State& state, int tileCount, int tileWidth, int tileHeight,
                 int imageSize)
{
    TileSet set(tileCount, tileWidth, tileHeight, imageSize);
    for (auto _ : state) {
        for (auto& tile : set.tiles) {
            tile->Redraw();
        }
        // constBits is used because bits() could detach the image and add a deep copy to the
        // measured time.
        benchmark::DoNotOptimize(set.tiles.front()->Canvas().constBits());
    }
}

void DrawPreparedImages(benchmark::State& state, int tileCount, int tileWidth, int tileHeight,
                        int imageSize)
{
    // These start as implicitly shared copies of one image and get their own pixels when a painter
    // first opens on a shared one, a cost that falls in the first iteration only.
    std::vector<QImage> canvases(static_cast<size_t>(tileCount),
                                 QImage(tileWidth, tileHeight, QImage::Format_RGB32));
    // Same format as the canvases and without alpha, so drawing it needs neither conversion nor
    // blending and the baseline stays close to a plain copy.
    QImage prepared(imageSize, imageSize, QImage::Format_RGB32);
    prepared.fill(QColor(90, 120, 150));
    // Centres the image with integer division: a 128 image in a 133 x 135 cell starts at (2, 3),
    // and a 576 image in a 576 cell at (0, 0).
    const QPoint origin((tileWidth - imageSize) / 2, (tileHeight - imageSize) / 2);
    for (auto _ : state) {
        for (QImage& canvas : canvases) {
            // Opened and closed for each canvas, so the painter's set-up is part of the baseline
            // for every tile.
            QPainter painter(&canvas);
            painter.drawImage(origin, prepared);
        }
        benchmark::DoNotOptimize(canvases.front().constBits());
    }
}

// The 6 x 4 layout: cells of 133 x 135 showing 128; the 1 x 1 layout: 576.
void BM_Redraw24Tiles128(benchmark::State& state)
{
    RedrawTiles(state, 24, 133, 135, 128);
}
BENCHMARK(BM_Redraw24Tiles128);

void BM_DrawImage24Tiles128Baseline(benchmark::State& state)
{
    // These numbers must stay equal to those in BM_Redraw24Tiles128, or the ratio printed in main
    // would compare different amounts of work.
    DrawPreparedImages(state, 24, 133, 135, 128);
}
BENCHMARK(BM_DrawImage24Tiles128Baseline);

void BM_RedrawTile576(benchmark::State& state)
{
    RedrawTiles(state, 1, 576, 576, 576);
}
BENCHMARK(BM_RedrawTile576);

void BM_DrawImageTile576Baseline(benchmark::State& state)
{
    DrawPreparedImages(state, 1, 576, 576, 576);
}
BENCHMARK(BM_DrawImageTile576Baseline);

constexpr int32_t kSide = 576;
// 331,776 pixels, or 1,327,104 bytes of 32-bit output per picture.
constexpr size_t kPixels = static_cast<size_t>(kSide) * kSide;

// Measures the compose step without painter, texts or scale bar. The palettes, the noise and the
// output buffer are made before the loop and reused.
void BM_ComposeOverlay576(benchmark::State& state)
{
    const TilePalettes palettes = MakePalettes();
    const std::vector<uint8_t> grey = NoiseBytes(kPixels, 1);
    const std::vector<uint8_t> overlay = NoiseBytes(kPixels, 2);
    std::vector<uint32_t> out(kPixels);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quadrel::ComposeGrayOverlay(
            grey, overlay, kSide, palettes.GrayTable(), palettes.OverlayMask(),
            palettes.OverlayColors(), out, static_cast<size_t>(kSide)));
        benchmark::ClobberMemory();
    }
    // Counts only the bytes written, not the two inputs read, to match the memcpy baseline so that
    // the two throughputs can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kPixels * sizeof(uint32_t)));
}
BENCHMARK(BM_ComposeOverlay576);

void BM_MemcpyPicture576Baseline(benchmark::State& state)
{
    const std::vector<uint32_t> in(kPixels, 0xff808080u);
    // The vector zeroes its memory on construction, so the first copy does not write to untouched
    // pages.
    std::vector<uint32_t> out(kPixels);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kPixels * sizeof(uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kPixels * sizeof(uint32_t)));
}
BENCHMARK(BM_MemcpyPicture576Baseline);

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since that is when Qt picks its platform
    // plugin; this lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("24 tiles of 128 redrawn / drawn as images (goal <= 3)",
                        "BM_Redraw24Tiles128", "BM_DrawImage24Tiles128Baseline");
    reporter.PrintRatio("576 tile redrawn / drawn as an image (goal <= 3)", "BM_RedrawTile576",
                        "BM_DrawImageTile576Baseline");
    // Printed without a goal: composing reads two images and looks up colours, so a plain copy
    // only gives a sense of scale.
    reporter.PrintRatio("overlay composed at 576 / memcpy of the picture (for reference)",
                        "BM_ComposeOverlay576", "BM_MemcpyPicture576Baseline");
    benchmark::Shutdown();
    return 0;
}
