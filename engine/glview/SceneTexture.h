#pragma once
// One texture of a GL scene: its name in the owning scene's context, or none.
// Every operation works in the context that is current, which the owner has
// made its own; a name never leaves that context, and "no texture" never
// reaches GL as a name.

#include <cstdint>

#include "engine/glview/GlApi.h"

namespace quadrel {

class SceneTexture {
public:
    [[nodiscard]] bool Held() const { return held_; }
    [[nodiscard]] GLuint Name() const { return name_; }

    // Deletes the held texture, generates and binds a new one (wrapping
    // clamped; filter 0 nearest, else linear; environment replace) and loads
    // image as level 0 with rows packed tightly: 24 bits as blue-green-red,
    // 8 bits as luminance; other bit depths load nothing and leave the new
    // texture empty. The caller checks image and sizes.
    void Upload(const GlApi& gl, int16_t filter, const uint8_t* image, int32_t bits, int32_t width, int32_t height);
    // Deletes the held texture, generates and binds a new one with linear
    // filtering (wrapping and environment as they are) and loads a side x
    // side RGB image as level 0.
    void UploadSquareRgb(const GlApi& gl, const uint8_t* image, int32_t side);
    // Binds the texture, or texture 0 when none is held.
    void Bind(const GlApi& gl) const;
    // Deletes the held texture.
    void Delete(const GlApi& gl);
    // Drops the name without a GL call: its context is gone.
    void Forget() { held_ = false; }

private:
    GLuint name_ = 0;
    bool held_ = false;
};

}  // namespace quadrel
