/*
 * Asks for a path in Qt's modal file dialogs, which start in the home folder. Qt answers a
 * cancelled dialog with an empty string, which Answer turns into an empty optional.
 */
#include "viewer/app/QtFileChooser.h"

#include <QDir>
#include <QFileDialog>

#include "viewer/app/VolumeChoice.h"

namespace quadrel {
namespace {

std::optional<std::string> Answer(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

}  // namespace

std::optional<std::string> QtFileChooser::ChooseVolumeFile()
{
    // The filter is passed with its length, so its text need not end in a null character.
    const QString filter =
        QStringLiteral("Volume files (%1)")
            .arg(QString::fromUtf8(kVolumeFileFilter.data(),
                                   static_cast<qsizetype>(kVolumeFileFilter.size())));
    return Answer(
        QFileDialog::getOpenFileName(parent_, QStringLiteral("Open"), QDir::homePath(), filter));
}

std::optional<std::string> QtFileChooser::ChooseScreenshotFile()
{
    return Answer(QFileDialog::getSaveFileName(parent_, QStringLiteral("Save screenshot"),
                                               QDir::homePath(), QStringLiteral("Bitmap (*.bmp)")));
}

}  // namespace quadrel
