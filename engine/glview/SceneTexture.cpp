/*
 * Replaces, binds and frees one GL texture object. Each upload deletes the held name first and
 * leaves the new texture bound to GL_TEXTURE_2D. held_ alone tells whether name_ counts, because
 * Delete clears the flag and leaves the old number in place.
 */
#include "engine/glview/SceneTexture.h"

namespace quadrel {

void SceneTexture::Upload(const GlApi& gl, int16_t filter, const uint8_t* image, int32_t bits, int32_t width,
                          int32_t height)
{
    Delete(gl);
    gl.GenTextures(1, &name_);
    held_ = true;
    gl.BindTexture(GL_TEXTURE_2D, name_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const GLint sampling = filter == 0 ? GL_NEAREST : GL_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // By now the new texture exists and is bound, so with 16 bits, for instance, Held() is true
    // although no image was loaded.
    if (bits != 24 && bits != 8) {
        return;
    }
    // Rows of any width follow each other without padding.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (bits == 24) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, image);
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, 1, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image);
    }
}

void SceneTexture::UploadSquareRgb(const GlApi& gl, const uint8_t* image, int32_t side)
{
    Delete(gl);
    gl.GenTextures(1, &name_);
    held_ = true;
    gl.BindTexture(GL_TEXTURE_2D, name_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With GL's default alignment of 4, a side of 5 would make GL expect 16-byte rows where the
    // image has 15.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, 3, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, image);
}

void SceneTexture::Bind(const GlApi& gl) const { gl.BindTexture(GL_TEXTURE_2D, held_ ? name_ : 0); }

void SceneTexture::Delete(const GlApi& gl)
{
    if (held_) {
        gl.DeleteTextures(1, &name_);
        held_ = false;
    }
}

}  // namespace quadrel
