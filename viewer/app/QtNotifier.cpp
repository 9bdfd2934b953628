/*
 * Shows UTF-8 text in a modal message box and returns once the user closes it; every icon but
 * Warning gets the information box.
 */
#include "viewer/app/QtNotifier.h"

#include <QMessageBox>

namespace quadrel {

void QtNotifier::Show(std::string_view text, NoticeIcon icon)
{
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (icon == NoticeIcon::Warning) {
        QMessageBox::warning(parent_, QStringLiteral("Brisca"), message);
    } else {
        QMessageBox::information(parent_, QStringLiteral("Brisca"), message);
    }
}

}  // namespace quadrel
