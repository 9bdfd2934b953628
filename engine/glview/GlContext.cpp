/*
 * Creates, binds, reads and frees one off-screen surface together with its pixel buffer.
 * CreateOffscreen drops the old surface, sizes the buffer, then asks the GL table for a surface
 * and binds it; ReadPixels binds it again, reads into the buffer and copies out. The surface is
 * owned here and goes back through the table that made it.
 */
#include "engine/glview/GlContext.h"

#include <cstring>
#include <new>

#include "quadrel/msg3d.h"

namespace quadrel {

GlContext::~GlContext() { ReleaseSurface(); }

// Rounds up to a multiple of 4: width 5 needs 15 bytes, and 15 + 3 = 18 with the low two bits
// cleared gives 16.
size_t GlContext::RowStride(int32_t width) { return (3 * static_cast<size_t>(width) + 3) & ~size_t{3}; }

uint32_t GlContext::AttachWindow(void* /*window*/) { return ERR_CREATE_FAILED; }

uint32_t GlContext::CreateOffscreen(int32_t width, int32_t height)
{
    ReleaseSurface();
    if (width < 1 || height < 1) {
        return ERR_BAD_SIZE;
    }
    const GlApi* api = ActiveGlApi();
    if (api == nullptr) {
        return ERR_CREATE_FAILED;
    }
    try {
        pixels_.assign(RowStride(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        pixels_ = {};
        return ERR_NULL_OBJECT;
    }
    uint32_t result = ERR_CREATE_FAILED;
    void* surface = api->createSurface(width, height, &result);
    if (surface == nullptr) {
        pixels_ = {};
        return result == ERR_OK ? ERR_CREATE_FAILED : result;
    }
    // These members are set before the context is bound, so that ReleaseSurface can destroy the
    // surface if binding fails.
    api_ = api;
    surface_ = surface;
    width_ = width;
    height_ = height;
    if (!api_->makeCurrent(surface_)) {
        ReleaseSurface();
        return ERR_CREATE_FAILED;
    }
    return ERR_OK;
}

uint32_t GlContext::MakeCurrent(bool current) const
{
    if (!current) {
        // api_ is kept after ReleaseSurface, so this can still unbind through the last table used.
        return api_ == nullptr || api_->makeCurrent(nullptr) ? ERR_OK : ERR_CREATE_FAILED;
    }
    if (surface_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    return api_->makeCurrent(surface_) ? ERR_OK : ERR_CREATE_FAILED;
}

void GlContext::ReleaseSurface()
{
    if (surface_ != nullptr) {
        api_->makeCurrent(nullptr);
        api_->destroySurface(surface_);
        surface_ = nullptr;
    }
    width_ = 0;
    height_ = 0;
    pixels_ = {};
}

uint32_t GlContext::ReadPixels(uint8_t* destination)
{
    if (destination == nullptr || surface_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (!api_->makeCurrent(surface_)) {
        return ERR_CREATE_FAILED;
    }
    api_->Finish();
    // Must match the rounding in RowStride, or GL would write rows of another length than the
    // buffer was sized for.
    api_->PixelStorei(GL_PACK_ALIGNMENT, 4);
    api_->ReadPixels(0, 0, width_, height_, GL_BGR, GL_UNSIGNED_BYTE, pixels_.data());
    // The buffer's first width x height x 3 bytes, padding included, as callers
    // of this surface have always received them.
    std::memcpy(destination, pixels_.data(), static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
    return ERR_OK;
}

}  // namespace quadrel
