#pragma once
// The file dialogs of the main window, behind an interface so that tests can
// answer them. An empty answer is a cancelled dialog.

#include <optional>
#include <string>

namespace quadrel {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // A volume file to open (filter "*.qdr *.vol *.v00", starting in $HOME).
    virtual std::optional<std::string> ChooseVolumeFile() = 0;
    // Where to save a screenshot (*.bmp); the dialog asks before replacing.
    virtual std::optional<std::string> ChooseScreenshotFile() = 0;
};

}  // namespace quadrel
