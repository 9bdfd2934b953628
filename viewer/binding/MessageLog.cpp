/*
 * Appends lines to a stdio file that a unique_ptr owns and closes.
 */
#include "viewer/binding/MessageLog.h"

namespace quadrel {

void MessageLog::FileCloser::operator()(std::FILE* file) const
{
    std::fclose(file);
}

bool MessageLog::Open(const std::string& path)
{
    // A failed reopen also closes the earlier file, which disables the log.
    file_.reset(std::fopen(path.c_str(), "a"));
    return file_ != nullptr;
}

void MessageLog::Write(std::string_view line)
{
    if (!file_) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fputc('\n', file_.get());
    std::fflush(file_.get());
}

}  // namespace quadrel
