#pragma once
// The binding's optional text log of the messages it sends: one line per
// Write, ended by "\n" and flushed at once. Disabled (every Write does
// nothing) until Open succeeds. Write errors are ignored: the log must never
// change what the program does.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace quadrel {

class MessageLog {
public:
    // Opens path for appending; false (log stays disabled) when it cannot.
    [[nodiscard]] bool Open(const std::string& path);
    [[nodiscard]] bool IsEnabled() const { return file_ != nullptr; }
    void Write(std::string_view line);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };

    std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace quadrel
