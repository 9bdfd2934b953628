/*
 * Creates OpenGL contexts that draw into pbuffers, without a window system. Create takes the
 * shared display, picks a config, then makes the surface and the context, undoing the earlier step
 * when a later one fails. The new object is not current: MakeCurrent must succeed on the drawing
 * thread before any GL call. Objects own their surface and context but only borrow the display.
 */
#include "platform/EglOffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <vector>

#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// The shared display: created and initialised once, never terminated.
EGLDisplay SharedDisplay()
{
    // The static initialiser runs once, even with several threads calling. A failure is kept too:
    // later calls return EGL_NO_DISPLAY without trying again.
    static const EGLDisplay display = [] {
        EGLDisplay candidate = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate == EGL_NO_DISPLAY || eglInitialize(candidate, nullptr, nullptr) != EGL_TRUE) {
            return EGL_NO_DISPLAY;
        }
        return candidate;
    }();
    return display;
}

EGLint Attribute(EGLDisplay display, EGLConfig config, EGLint name)
{
    // Stays 0 when the query fails, so such a config cannot pass the exact size test.
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

EglConfigSizes SizesOf(EGLDisplay display, EGLConfig config)
{
    return {Attribute(display, config, EGL_RED_SIZE), Attribute(display, config, EGL_GREEN_SIZE),
            Attribute(display, config, EGL_BLUE_SIZE), Attribute(display, config, EGL_DEPTH_SIZE),
            Attribute(display, config, EGL_STENCIL_SIZE)};
}

// The first pbuffer-capable OpenGL config of exactly 8-8-8 bits with depth
// >= 16 and stencil 8 (drivers may list deeper colour formats first).
EGLConfig ChooseConfig(EGLDisplay display)
{
    // EGL treats these sizes as minimums, so a 10-10-10 config also matches; the loop below
    // insists on exactly 8.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                             EGL_BLUE_SIZE,    8,               EGL_DEPTH_SIZE,      16,
                             EGL_STENCIL_SIZE, 8,               EGL_NONE};
    EGLint count = 0;
    // With a null array the call only counts the matches; the second call fills the array.
    if (eglChooseConfig(display, wanted, nullptr, 0, &count) != EGL_TRUE || count < 1) {
        return nullptr;
    }
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (eglChooseConfig(display, wanted, configs.data(), count, &count) != EGL_TRUE) {
        return nullptr;
    }
    // The second call may return fewer configs than were counted; the unused tail is cut off.
    configs.resize(static_cast<size_t>(count));
    for (EGLConfig config : configs) {
        const EglConfigSizes sizes = SizesOf(display, config);
        if (sizes.red == 8 && sizes.green == 8 && sizes.blue == 8 && sizes.depth >= 16 && sizes.stencil == 8) {
            return config;
        }
    }
    return nullptr;
}

}  // namespace

EglOffscreen::EglOffscreen(void* display, void* config, void* surface, void* context)
    : display_(display), config_(config), surface_(surface), context_(context)
{
}

EglOffscreen::~EglOffscreen()
{
    // EGL postpones the destruction of a context or surface that is still current on a thread
    // until it is released there.
    eglDestroyContext(display_, context_);
    eglDestroySurface(display_, surface_);
}

uint32_t EglOffscreen::Create(int32_t width, int32_t height, std::unique_ptr<EglOffscreen>& created)
{
    const EGLDisplay display = SharedDisplay();
    // The API binding belongs to the calling thread and starts as OpenGL ES, so it must be set
    // before eglCreateContext.
    if (display == EGL_NO_DISPLAY || width < 1 || height < 1 || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return ERR_CREATE_FAILED;
    }
    const EGLConfig config = ChooseConfig(display);
    if (config == nullptr) {
        return ERR_CREATE_FAILED;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    const EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
        return ERR_CREATE_FAILED;
    }
    // No version requested: a compatibility profile, which the fixed-function calls need.
    const EGLint defaults[] = {EGL_NONE};
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, defaults);
    if (context == EGL_NO_CONTEXT) {
        // No object owns the surface yet, so it is freed by hand.
        eglDestroySurface(display, surface);
        return ERR_CREATE_FAILED;
    }
    // The constructor is private, which rules out make_unique. Only success touches created, and
    // whatever it held before is destroyed here.
    created.reset(new EglOffscreen(display, config, surface, context));
    return ERR_OK;
}

bool EglOffscreen::MakeCurrent() const
{
    // The one pbuffer serves for both drawing and reading.
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

bool EglOffscreen::ReleaseCurrent()
{
    const EGLDisplay display = SharedDisplay();
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

EglConfigSizes EglOffscreen::ConfigSizes() const { return SizesOf(display_, config_); }

bool EglOffscreen::Available() { return SharedDisplay() != EGL_NO_DISPLAY; }

// The caller must cast the result to the function's real signature before calling it.
EglOffscreen::Procedure EglOffscreen::ProcAddress(const char* name) { return eglGetProcAddress(name); }

}  // namespace quadrel
