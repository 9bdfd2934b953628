/*
 * Keeps one dlopen handle, with handle_ non-null exactly while a library is held. Open, move
 * assignment and the destructor release it through Close, which resets the handle so that a
 * repeated call does nothing.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace quadrel {

SharedLibrary::~SharedLibrary()
{
    Close();
}

// The source is left with a null handle, so its destructor unloads nothing.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), errorText_(std::move(other.errorText_))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        errorText_ = std::move(other.errorText_);
    }
    return *this;
}

bool SharedLibrary::Open(const std::string& path)
{
    Close();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // Fetched once into a variable, because dlerror clears the pending message when it returns
        // it.
        const char* message = dlerror();
        errorText_ = message != nullptr ? message : "cannot load " + path;
        return false;
    }
    errorText_.clear();
    return true;
}

void* SharedLibrary::Symbol(const char* name) const
{
    if (handle_ == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(handle_, name);
}

void SharedLibrary::Close()
{
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

bool SharedLibrary::IsOpen() const
{
    return handle_ != nullptr;
}

const std::string& SharedLibrary::ErrorText() const
{
    return errorText_;
}

}  // namespace quadrel
