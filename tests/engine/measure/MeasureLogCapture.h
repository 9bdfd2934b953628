#pragma once
// Points the measurement debug log at a fresh file for the capture's life and
// reads back what was written; the log is off again (empty variable) afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace quadrel::measure_test {

class MeasureLogCapture {
public:
    explicit MeasureLogCapture(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(::getpid()) + ".txt"))
    {
        std::filesystem::remove(path_);
        ::setenv("QUADREL_MEASURE_LOG", path_.c_str(), 1);
    }
    ~MeasureLogCapture()
    {
        ::setenv("QUADREL_MEASURE_LOG", "", 1);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    MeasureLogCapture(const MeasureLogCapture&) = delete;
    MeasureLogCapture& operator=(const MeasureLogCapture&) = delete;

    [[nodiscard]] std::string Text() const
    {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Records are counted by their tab, one per record.
    [[nodiscard]] size_t Records() const
    {
        const std::string text = Text();
        size_t count = 0;
        for (const char c : text) {
            count += c == '\t' ? 1 : 0;
        }
        return count;
    }

private:
    std::filesystem::path path_;
};

}  // namespace quadrel::measure_test
