#include "viewer/app/QtNotifier.h"

#include <QMessageBox>

namespace quadrel {

void QtNotifier::Show(std::string_view text)
{
    QMessageBox::information(parent_, QStringLiteral("Brisca"),
                             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace quadrel
