#pragma once
// The file dialogs as Qt's own dialogs, parented to a window.

#include "viewer/app/IFileChooser.h"

class QWidget;

namespace quadrel {

class QtFileChooser final : public IFileChooser {
public:
    // The parent is not owned; it must outlive the chooser's dialogs.
    explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> ChooseVolumeFile() override;
    std::optional<std::string> ChooseScreenshotFile() override;

private:
    QWidget* parent_;
};

}  // namespace quadrel
