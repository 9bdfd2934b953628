#pragma once
// A shared library loaded at run time by path (dlopen), with symbols looked up
// by name (dlsym). Owns the handle: the destructor or Close() unloads it
// (dlclose). Move-only, so one handle is never closed twice.

#include <string>

namespace quadrel {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;

    // Loads the library at path, resolving every symbol now and keeping them
    // local to it. Closes any library held before. False (nothing held) when
    // the file cannot be loaded; ErrorText() then says why.
    [[nodiscard]] bool Open(const std::string& path);
    // The address of an exported symbol, or null when nothing is loaded or the
    // library does not export that name.
    [[nodiscard]] void* Symbol(const char* name) const;
    // Unloads the library; does nothing when none is held.
    void Close();

    [[nodiscard]] bool IsOpen() const;
    // The loader's message for the last failed Open; empty after a success.
    [[nodiscard]] const std::string& ErrorText() const;

private:
    void* handle_ = nullptr;
    std::string errorText_;
};

}  // namespace quadrel
