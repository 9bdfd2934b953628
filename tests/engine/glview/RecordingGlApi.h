#pragma once
// A GL table that draws nothing and records every call: its name, its
// arguments as doubles (what a pointer argument points to, by value), and the
// surface whose context was current. Surfaces are numbered from 1; 0 stands
// for no current context. Each surface hands out texture names 1, 2, ... and
// keeps its own unpack alignment (4 at first). Installed for its lifetime.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/glview/GlApi.h"

namespace quadrel::test {

struct GlCall {
    std::string name;
    std::vector<double> args;
    int current;
};

class RecordingGlApi {
public:
    RecordingGlApi();
    ~RecordingGlApi();
    RecordingGlApi(const RecordingGlApi&) = delete;
    RecordingGlApi& operator=(const RecordingGlApi&) = delete;

    [[nodiscard]] const std::vector<GlCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The calls named name, in order.
    [[nodiscard]] std::vector<GlCall> CallsNamed(const std::string& name) const;
    // The names of all calls, in order.
    [[nodiscard]] std::vector<std::string> Names() const;
    // Refuse every later surface creation.
    void RefuseSurfaces(bool refuse) { refuseSurfaces_ = refuse; }
    // The installed table, to inspect or to null entries of.
    [[nodiscard]] GlApi& Table() { return table_; }
    // The bytes each TexImage2D read (as many as its arguments say GL
    // reads under the current unpack alignment), in call order.
    [[nodiscard]] const std::vector<std::vector<uint8_t>>& TextureImages() const { return textureImages_; }

    // Used by the table's entries.
    void Record(const char* name, std::vector<double> args);
    void* CreateSurface(int32_t width, int32_t height, uint32_t* result);
    bool MakeCurrent(void* surface);
    void DestroySurface(void* surface);
    void GenTextures(GLsizei count, GLuint* names);
    void PixelStore(GLenum parameter, GLint value);
    void TexImage(const std::vector<double>& sizes, GLsizei width, GLsizei height, GLenum format, const GLvoid* pixels);

private:
    GlApi table_{};
    std::vector<GlCall> calls_;
    int current_ = 0;
    int nextSurface_ = 1;
    bool refuseSurfaces_ = false;
    std::map<int, GLuint> nextTexture_;
    std::map<int, GLint> unpackAlignment_;
    std::vector<std::vector<uint8_t>> textureImages_;
};

}  // namespace quadrel::test
