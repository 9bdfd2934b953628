/*
 * Fills a GL function table with small recording stubs and installs it for as long as the recorder
 * lives. Stubs without state of their own log straight through Log; those for surfaces, texture
 * names, pixel storage and texture images go to methods that first update the simulated
 * per-surface state. Both ways end in Record, which stamps the call with the surface current at
 * that moment. The stubs reach the recorder through one file-level pointer, so a recorder has to
 * outlive the scenes that draw through it, and only one can be in use at a time.
 */
#include "tests/engine/glview/RecordingGlApi.h"

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel::test {

namespace {

// The table holds plain function pointers, which cannot carry an object, so the lambdas capture
// nothing and find the recorder here. A second recorder would take over this pointer, and its
// destructor would leave it null for the first.
RecordingGlApi* gRecorder = nullptr;

void Log(const char* name, std::vector<double> args) { gRecorder->Record(name, std::move(args)); }

// A surface handle is just its number cast to a pointer, so casting back gives the number: the
// first surface yields 1, a null handle 0.
int SurfaceNumber(void* surface) { return static_cast<int>(reinterpret_cast<uintptr_t>(surface)); }

}  // namespace

RecordingGlApi::RecordingGlApi()
{
    // Set before the table is installed, since the stubs dereference this pointer without a check.
    gRecorder = this;
    table_.createSurface = [](int32_t w, int32_t h, uint32_t* result) { return gRecorder->CreateSurface(w, h, result); };
    table_.makeCurrent = [](void* surface) { return gRecorder->MakeCurrent(surface); };
    table_.destroySurface = [](void* surface) { gRecorder->DestroySurface(surface); };
    table_.Begin = [](GLenum mode) { Log("Begin", {double(mode)}); };
    table_.BlendFunc = [](GLenum s, GLenum d) { Log("BlendFunc", {double(s), double(d)}); };
    table_.CallList = [](GLuint list) { Log("CallList", {double(list)}); };
    table_.Clear = [](GLbitfield mask) { Log("Clear", {double(mask)}); };
    table_.ClearColor = [](GLclampf r, GLclampf g, GLclampf b, GLclampf a) { Log("ClearColor", {r, g, b, a}); };
    table_.Color3f = [](GLfloat r, GLfloat g, GLfloat b) { Log("Color3f", {r, g, b}); };
    table_.Color4f = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Log("Color4f", {r, g, b, a}); };
    table_.ColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
        Log("ColorMask", {double(r), double(g), double(b), double(a)});
    };
    table_.DepthFunc = [](GLenum f) { Log("DepthFunc", {double(f)}); };
    table_.DepthMask = [](GLboolean f) { Log("DepthMask", {double(f)}); };
    table_.Disable = [](GLenum c) { Log("Disable", {double(c)}); };
    table_.Enable = [](GLenum c) { Log("Enable", {double(c)}); };
    table_.End = [] { Log("End", {}); };
    table_.EndList = [] { Log("EndList", {}); };
    table_.Finish = [] { Log("Finish", {}); };
    table_.LoadIdentity = [] { Log("LoadIdentity", {}); };
    table_.MatrixMode = [](GLenum m) { Log("MatrixMode", {double(m)}); };
    // The sixteen values are copied, so the caller may reuse its matrix after the call and the
    // record stays as it was.
    table_.MultMatrixd = [](const GLdouble* m) { Log("MultMatrixd", std::vector<double>(m, m + 16)); };
    table_.NewList = [](GLuint list, GLenum mode) { Log("NewList", {double(list), double(mode)}); };
    table_.Ortho = [](GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
        Log("Ortho", {l, r, b, t, n, f});
    };
    // Goes to a method instead of Log because the unpack alignment set here decides how many bytes
    // a later TexImage2D reads.
    table_.PixelStorei = [](GLenum p, GLint v) { gRecorder->PixelStore(p, v); };
    table_.PolygonMode = [](GLenum face, GLenum mode) { Log("PolygonMode", {double(face), double(mode)}); };
    // The target buffer is left untouched, so after a read it still holds what the caller put
    // there; only the request is logged.
    table_.ReadPixels = [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid*) {
        Log("ReadPixels", {double(x), double(y), double(w), double(h), double(format), double(type)});
    };
    table_.ShadeModel = [](GLenum m) { Log("ShadeModel", {double(m)}); };
    table_.StencilFunc = [](GLenum f, GLint ref, GLuint mask) {
        Log("StencilFunc", {double(f), double(ref), double(mask)});
    };
    table_.StencilMask = [](GLuint mask) { Log("StencilMask", {double(mask)}); };
    table_.StencilOp = [](GLenum a, GLenum b, GLenum c) { Log("StencilOp", {double(a), double(b), double(c)}); };
    table_.Translated = [](GLdouble x, GLdouble y, GLdouble z) { Log("Translated", {x, y, z}); };
    table_.Vertex3d = [](GLdouble x, GLdouble y, GLdouble z) { Log("Vertex3d", {x, y, z}); };
    table_.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        Log("Viewport", {double(x), double(y), double(w), double(h)});
    };
    table_.BindTexture = [](GLenum target, GLuint name) { Log("BindTexture", {double(target), double(name)}); };
    table_.ClearDepth = [](GLclampd depth) { Log("ClearDepth", {depth}); };
    table_.CullFace = [](GLenum face) { Log("CullFace", {double(face)}); };
    table_.DeleteTextures = [](GLsizei n, const GLuint* names) {
        // The count comes first, then the names: deleting the single name 1 is recorded as {1, 1}.
        std::vector<double> args{double(n)};
        args.insert(args.end(), names, names + n);
        Log("DeleteTextures", std::move(args));
    };
    table_.FrontFace = [](GLenum mode) { Log("FrontFace", {double(mode)}); };
    table_.GenTextures = [](GLsizei n, GLuint* names) { gRecorder->GenTextures(n, names); };
    // The call is logged and reports no error, so error handling in the drawing code is not
    // exercised through this table.
    table_.GetError = [] {
        Log("GetError", {});
        return GLenum{GL_NO_ERROR};
    };
    table_.Hint = [](GLenum target, GLenum mode) { Log("Hint", {double(target), double(mode)}); };
    table_.LightModeli = [](GLenum p, GLint v) { Log("LightModeli", {double(p), double(v)}); };
    // Four floats are read whatever the parameter is, so the caller must pass an array of four.
    table_.Lightfv = [](GLenum light, GLenum p, const GLfloat* v) {
        Log("Lightfv", {double(light), double(p), v[0], v[1], v[2], v[3]});
    };
    table_.Materialf = [](GLenum face, GLenum p, GLfloat v) { Log("Materialf", {double(face), double(p), v}); };
    table_.Materialfv = [](GLenum face, GLenum p, const GLfloat* v) {
        Log("Materialfv", {double(face), double(p), v[0], v[1], v[2], v[3]});
    };
    table_.Normal3d = [](GLdouble x, GLdouble y, GLdouble z) { Log("Normal3d", {x, y, z}); };
    table_.PointSize = [](GLfloat size) { Log("PointSize", {size}); };
    table_.PopMatrix = [] { Log("PopMatrix", {}); };
    table_.PushMatrix = [] { Log("PushMatrix", {}); };
    table_.Rotated = [](GLdouble a, GLdouble x, GLdouble y, GLdouble z) { Log("Rotated", {a, x, y, z}); };
    table_.Scaled = [](GLdouble x, GLdouble y, GLdouble z) { Log("Scaled", {x, y, z}); };
    table_.TexCoord3d = [](GLdouble s, GLdouble t, GLdouble r) { Log("TexCoord3d", {s, t, r}); };
    table_.TexEnvi = [](GLenum target, GLenum p, GLint v) { Log("TexEnvi", {double(target), double(p), double(v)}); };
    table_.TexImage2D = [](GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                           GLenum format, GLenum type, const GLvoid* pixels) {
        // The eight numeric arguments go along as they will be logged; width, height and format
        // are passed again in their own types for the size calculation.
        gRecorder->TexImage({double(target), double(level), double(internal), double(w), double(h), double(border),
                             double(format), double(type)},
                            w, h, format, pixels);
    };
    table_.TexParameteri = [](GLenum target, GLenum p, GLint v) {
        Log("TexParameteri", {double(target), double(p), double(v)});
    };
    table_.sceneEntries = true;
    // The table is installed by address and lives inside this object, so the object must stay
    // where it is while installed. Changes made through Table() therefore act on the installed
    // table itself.
    InstallGlApiForTests(&table_);
}

RecordingGlApi::~RecordingGlApi()
{
    // The table is withdrawn before the pointer is cleared, so no installed stub is left with a
    // null recorder.
    InstallGlApiForTests(nullptr);
    gRecorder = nullptr;
}

std::vector<GlCall> RecordingGlApi::CallsNamed(const std::string& name) const
{
    // The result holds copies, so it stays usable after ClearCalls().
    std::vector<GlCall> named;
    for (const GlCall& call : calls_) {
        if (call.name == name) {
            named.push_back(call);
        }
    }
    return named;
}

std::vector<std::string> RecordingGlApi::Names() const
{
    std::vector<std::string> names;
    for (const GlCall& call : calls_) {
        names.push_back(call.name);
    }
    return names;
}

void RecordingGlApi::Record(const char* name, std::vector<double> args)
{
    calls_.push_back({name, std::move(args), current_});
}

void* RecordingGlApi::CreateSurface(int32_t width, int32_t height, uint32_t* result)
{
    // Recorded before the refusal is decided, so a refused attempt shows up in the log as well.
    Record("createSurface", {double(width), double(height)});
    if (refuseSurfaces_) {
        *result = ERR_CREATE_FAILED;
        return nullptr;
    }
    *result = ERR_OK;
    // The number is never dereferenced as an address. Counting starts at 1, so a created surface
    // is never null, and numbers of destroyed surfaces are not handed out again.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(nextSurface_++));
}

bool RecordingGlApi::MakeCurrent(void* surface)
{
    // The current surface changes before the call is recorded, so makeCurrent carries the new
    // surface's number, not the one being left.
    current_ = SurfaceNumber(surface);
    Record("makeCurrent", {double(current_)});
    return true;
}

void RecordingGlApi::GenTextures(GLsizei count, GLuint* names)
{
    // The counter for a surface is created at 1 on first use and left alone afterwards; the
    // reference makes the increment below stick. Three single requests on surface 1 give 1, 2 and
    // 3, while surface 2 still starts at 1.
    GLuint& next = nextTexture_.try_emplace(current_, 1).first->second;
    std::vector<double> args{double(count)};
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = next++;
        args.push_back(names[i]);
    }
    Record("GenTextures", std::move(args));
}

void RecordingGlApi::PixelStore(GLenum parameter, GLint value)
{
    // Only the unpack alignment influences later calls; other parameters are logged and have no
    // effect.
    if (parameter == GL_UNPACK_ALIGNMENT) {
        unpackAlignment_[current_] = value;
    }
    Record("PixelStorei", {double(parameter), double(value)});
}

void RecordingGlApi::TexImage(const std::vector<double>& sizes, GLsizei width, GLsizei height,
                              GLenum format, const GLvoid* pixels)
{
    // A surface that never set its alignment uses 4, the initial value in GL.
    const auto found = unpackAlignment_.find(current_);
    const size_t alignment = found == unpackAlignment_.end() ? 4 : static_cast<size_t>(found->second);
    // Luminance takes 1 byte a pixel, RGBA and BGRA 4, and any other format counts as 3, as for
    // BGR. The component type is not consulted, so this holds for unsigned bytes only.
    const size_t pixelBytes = format == GL_LUMINANCE ? 1 : format == GL_RGBA || format == GL_BGRA ? 4 : 3;
    const size_t rowBytes = pixelBytes * static_cast<size_t>(width);
    // Rounds the row up to a multiple of the alignment. A BGR row 5 pixels wide has 15 bytes:
    // alignment 4 gives a stride of 16, alignment 1 keeps 15. With 3 rows that means 2 * 16 + 15 =
    // 47 bytes read against 45.
    const size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
    // GL reads every row at the stride and the last one only to its end.
    const size_t bytesRead = height < 1 || width < 1 ? 0 : stride * static_cast<size_t>(height - 1) + rowBytes;
    // The alignment and the byte count are appended as arguments 8 and 9, behind the eight that GL
    // itself receives.
    std::vector<double> args = sizes;
    args.push_back(double(alignment));
    args.push_back(double(bytesRead));
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    // A null image is stored as an empty vector, which keeps the images in step with the
    // TexImage2D calls. Otherwise bytesRead bytes are copied, so the caller's buffer must be at
    // least that long.
    textureImages_.emplace_back(bytes, bytes == nullptr ? bytes : bytes + bytesRead);
    Record("TexImage2D", std::move(args));
}

void RecordingGlApi::DestroySurface(void* surface)
{
    // Destroying the current surface leaves no context, and the call is then stamped 0. Destroying
    // another one keeps the current surface and its stamp.
    if (current_ == SurfaceNumber(surface)) {
        current_ = 0;
    }
    Record("destroySurface", {double(SurfaceNumber(surface))});
}

}  // namespace quadrel::test
