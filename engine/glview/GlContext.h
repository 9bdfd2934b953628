#pragma once
// The off-screen drawing surface of one GL view: an EGL pbuffer with its own
// context, its size, and a buffer shaped like a 24-bit bottom-up device-
// independent bitmap (blue, green, red; each row padded to a multiple of 4
// bytes) that read-backs land in. The owner makes the context current before
// each of its draws and reads, so another view's context never receives them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/glview/GlApi.h"

namespace quadrel {

class GlContext {
public:
    GlContext() = default;
    // Frees the surface and its context (no context is current afterwards).
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Bytes of one buffer row of a surface width pixels wide.
    [[nodiscard]] static size_t RowStride(int32_t width);

    // Drawing into a window is not offered: 1113.
    [[nodiscard]] uint32_t AttachWindow(void* window);
    // Replaces surface, context and buffer by new ones of width x height
    // (both at least 1) and makes the new context current. 1; 1113 when GL or
    // the surface is refused (nothing kept); 1108 when the buffer cannot be
    // allocated; 1110 for a side below 1.
    [[nodiscard]] uint32_t CreateOffscreen(int32_t width, int32_t height);
    // True: makes this context current (1108 without a surface, 1113 when
    // refused); false: makes no context current.
    [[nodiscard]] uint32_t MakeCurrent(bool current) const;
    // Frees the surface, its context and the buffer; no context is current.
    void ReleaseSurface();
    // Makes the context current, finishes drawing, reads the surface into the
    // buffer (rows of RowStride bytes, bottom row first, BGR) and copies the
    // buffer's first width x height x 3 bytes to destination. 1; 1108 for a null
    // destination or without a surface; 1113 when the context cannot be made
    // current.
    [[nodiscard]] uint32_t ReadPixels(uint8_t* destination);

    [[nodiscard]] bool HasSurface() const { return surface_ != nullptr; }
    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }
    // The GL table of the current surface; valid while HasSurface().
    [[nodiscard]] const GlApi& Api() const { return *api_; }
    [[nodiscard]] const std::vector<uint8_t>& Pixels() const { return pixels_; }

private:
    const GlApi* api_ = nullptr;
    void* surface_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace quadrel
