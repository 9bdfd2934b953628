#pragma once
// The least any off-screen GL picture costs, the baseline of the GL
// benchmarks: a clear and read-back of a bare GlContext. Inline, like
// EngineFixture.h, so that it binds to the GL layer its benchmark links.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/glview/GlContext.h"
#include "quadrel/msg3d.h"

namespace quadrel::bench {

// Creates context at side x side (when it has no surface yet), clears it to
// black and reads it into image.
inline bool ClearAndRead(GlContext& context, int32_t side, std::vector<uint8_t>& image)
{
    if (!context.HasSurface() && context.CreateOffscreen(side, side) != ERR_OK) {
        return false;
    }
    if (context.MakeCurrent(true) != ERR_OK) {
        return false;
    }
    context.Api().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    context.Api().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return context.ReadPixels(image.data()) == ERR_OK;
}

// The untimed first clear and read-back; skips the run when it fails.
inline bool FirstClearAndRead(benchmark::State& state, GlContext& context, int32_t side,
                              std::vector<uint8_t>& image)
{
    if (!ClearAndRead(context, side, image)) {
        state.SkipWithError("no off-screen context (no EGL driver?)");
        return false;
    }
    return true;
}

// The baseline run: clear and read back a side x side context per iteration.
inline void ClearAndReadLoop(benchmark::State& state, int32_t side)
{
    GlContext context;
    std::vector<uint8_t> image(static_cast<size_t>(side) * static_cast<size_t>(side) * 3);
    if (!FirstClearAndRead(state, context, side, image)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClearAndRead(context, side, image));
    }
}

}  // namespace quadrel::bench
