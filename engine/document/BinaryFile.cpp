/*
 * Each operation turns on whether stream_ is null, which is the single sign that no file is open.
 * Open gives the object its stream and name together, and Close takes both away. Between them,
 * Read, Write, WriteText and Rewind work at the stream's own position, which this class does not
 * track. ModeText turns the two numeric codes into the mode string that Open passes to fopen.
 */
#include "engine/document/BinaryFile.h"

#include <array>
#include <exception>
#include <string_view>
#include <utility>

namespace quadrel {

void BinaryFile::StreamCloser::operator()(std::FILE* stream) const
{
    // A destructor has no one to report to; callers that must know use Close.
    static_cast<void>(std::fclose(stream));
}

BinaryFile::BinaryFile(const char* name, int32_t access, int32_t textMode)
{
    if (!Open(name, access, textMode)) {
        throw std::exception();
    }
}

// A moved-from std::string has an unspecified value, so the exchange gives other an empty name to
// match its now null stream.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : name_(std::exchange(other.name_, std::string())), stream_(std::move(other.stream_))
{
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    if (&other != this) {
        // A file this object still had open is closed here by StreamCloser, which drops the
        // result. Call Close beforehand where a failed final flush must be noticed.
        stream_ = std::move(other.stream_);
        name_ = std::exchange(other.name_, std::string());
    }
    return *this;
}

std::string BinaryFile::ModeText(int32_t access, int32_t textMode)
{
    // The access code itself is the index, with slot 0 as filler. Access 4 with text-mode flag 0
    // gives "r+b".
    static constexpr std::array<std::string_view, 7> kAccessLetters = {"",   "r",  "w", "a",
                                                                       "r+", "w+", "a+"};
    const std::string_view letters =
        access >= 1 && access <= 6 ? kAccessLetters[static_cast<size_t>(access)] : "";
    const std::string_view flag = textMode == 0 ? "b" : textMode == 1 ? "t" : "";
    std::string mode(letters);
    mode.append(flag);
    return mode;
}

bool BinaryFile::Open(const char* name, int32_t access, int32_t textMode)
{
    if (stream_) {
        return false;
    }
    const char* path = name != nullptr ? name : "";
    std::FILE* stream = std::fopen(path, ModeText(access, textMode).c_str());
    if (stream == nullptr) {
        return false;
    }
    stream_.reset(stream);
    name_ = path;
    return true;
}

size_t BinaryFile::Read(std::span<uint8_t> buffer)
{
    if (!stream_ || buffer.empty()) {
        return 0;
    }
    // An item size of 1 makes fread's item count a byte count, so a partial read is reported
    // exactly.
    return std::fread(buffer.data(), 1, buffer.size(), stream_.get());
}

size_t BinaryFile::Write(std::span<const uint8_t> bytes)
{
    if (!stream_ || bytes.empty()) {
        return 0;
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), stream_.get());
}

void BinaryFile::Rewind()
{
    if (stream_) {
        std::rewind(stream_.get());
    }
}

bool BinaryFile::WriteText(const char* text)
{
    if (!stream_ || text == nullptr) {
        return false;
    }
    return std::fputs(text, stream_.get()) != EOF;
}

bool BinaryFile::Close()
{
    if (!stream_) {
        return true;
    }
    // The pointer is released before fclose, so the destructor cannot close the stream again.
    // fclose ends the stream even when it reports an error, so the object counts as closed either
    // way.
    const bool closed = std::fclose(stream_.release()) == 0;
    name_.clear();
    return closed;
}

bool BinaryFile::IsOpen() const
{
    return stream_ != nullptr;
}

const std::string& BinaryFile::Name() const
{
    return name_;
}

}  // namespace quadrel
