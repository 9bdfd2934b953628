#pragma once
// Dialogs for window tests that answer as the test says: the file chooser
// returns the test's paths and the notifier records each message with its
// icon.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/app/IFileChooser.h"
#include "viewer/app/INotifier.h"

namespace quadrel::testing {

class ScriptedChooser final : public IFileChooser {
public:
    std::optional<std::string> ChooseVolumeFile() override { return volume; }
    std::optional<std::string> ChooseScreenshotFile() override { return screenshot; }

    std::optional<std::string> volume;
    std::optional<std::string> screenshot;
};

struct Notice {
    std::string text;
    NoticeIcon icon = NoticeIcon::Warning;
    bool operator==(const Notice&) const = default;
};

inline void PrintTo(const Notice& notice, std::ostream* out)
{
    *out << (notice.icon == NoticeIcon::Warning ? "warning: " : "information: ") << notice.text;
}

class RecordingNotifier final : public INotifier {
public:
    void Show(std::string_view text, NoticeIcon icon) override
    {
        shown.push_back({std::string(text), icon});
    }

    std::vector<Notice> shown;
};

}  // namespace quadrel::testing
