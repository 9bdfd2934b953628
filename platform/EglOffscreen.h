#pragma once
// Off-screen OpenGL through EGL: one process-wide surfaceless display (Mesa's
// surfaceless platform through GLVND, so no window system is needed),
// initialised on first use and never terminated, since every off-screen
// drawing of the process shares it. Each EglOffscreen owns a pbuffer of its
// own size and a compatibility-profile context on it, and frees both when it
// is destroyed.

#include <cstdint>
#include <memory>

namespace quadrel {

// The colour, depth and stencil sizes of an EGL config.
struct EglConfigSizes {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t depth = 0;
    int32_t stencil = 0;
};

class EglOffscreen {
public:
    using Procedure = void (*)();

    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    // A width x height pbuffer (both at least 1) with its context, not yet
    // current: the first config with exactly 8 bits of red, green and blue, at
    // least 16 of depth and exactly 8 of stencil. 1; 1113 (nothing kept) when
    // the display, a matching config, the pbuffer or the context is refused.
    [[nodiscard]] static uint32_t Create(int32_t width, int32_t height, std::unique_ptr<EglOffscreen>& created);

    // Makes this context current on its pbuffer for the calling thread.
    [[nodiscard]] bool MakeCurrent() const;
    // Leaves the calling thread with no current context.
    static bool ReleaseCurrent();
    [[nodiscard]] EglConfigSizes ConfigSizes() const;

    // True when the shared display can be initialised (an EGL driver is present).
    [[nodiscard]] static bool Available();
    // A GL or EGL entry point by name; null when it does not resolve.
    [[nodiscard]] static Procedure ProcAddress(const char* name);

private:
    EglOffscreen(void* display, void* config, void* surface, void* context);

    void* display_;
    void* config_;
    void* surface_;
    void* context_;
};

}  // namespace quadrel
