#pragma once
// A file opened through the runtime's buffered stream, for the volume file
// readers and writers and the debug log. Move-only: one object owns one
// stream and closes it exactly once (on Close or destruction).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace quadrel {

class BinaryFile {
public:
    BinaryFile() = default;
    // Opens at once; throws a plain std::exception when Open fails.
    BinaryFile(const char* name, int32_t access, int32_t textMode);
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile() = default;

    // The fopen mode: access 1 "r", 2 "w", 3 "a", 4 "r+", 5 "w+", 6 "a+" (other codes no
    // letters), then "b" for text-mode flag 0, "t" for flag 1 (other flags nothing).
    [[nodiscard]] static std::string ModeText(int32_t access, int32_t textMode);

    // False, keeping the open file, when this object already has one; false when the file
    // cannot be opened with ModeText(access, textMode). A null name opens the empty name.
    [[nodiscard]] bool Open(const char* name, int32_t access, int32_t textMode);
    // Bytes read or written; short on end of file or error, 0 when no file is open.
    [[nodiscard]] size_t Read(std::span<uint8_t> buffer);
    [[nodiscard]] size_t Write(std::span<const uint8_t> bytes);
    void Rewind();
    // Writes the text as it is (a '%' is no format); false on a write error, no file or a null
    // text.
    [[nodiscard]] bool WriteText(const char* text);
    // Closes the file and forgets its name; false when closing reported an error (buffered
    // data may be lost). True when no file was open.
    [[nodiscard]] bool Close();

    [[nodiscard]] bool IsOpen() const;
    // The name of the open file; empty when none is open.
    [[nodiscard]] const std::string& Name() const;

private:
    struct StreamCloser {
        void operator()(std::FILE* stream) const;
    };

    std::string name_;
    std::unique_ptr<std::FILE, StreamCloser> stream_;
};

}  // namespace quadrel
