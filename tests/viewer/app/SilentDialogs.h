#pragma once
// Dialogs for window tests that never ask: no file is chosen and messages go
// nowhere.

#include <optional>
#include <string>
#include <string_view>

#include "viewer/app/IFileChooser.h"
#include "viewer/app/INotifier.h"

namespace quadrel::testing {

class NoFiles final : public IFileChooser {
public:
    std::optional<std::string> ChooseVolumeFile() override { return std::nullopt; }
    std::optional<std::string> ChooseScreenshotFile() override { return std::nullopt; }
};

class NoMessages final : public INotifier {
public:
    void Show(std::string_view, NoticeIcon) override {}
};

}  // namespace quadrel::testing
