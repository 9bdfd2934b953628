#pragma once
// The message boxes as Qt message boxes, parented to a window.

#include "viewer/app/INotifier.h"

class QWidget;

namespace quadrel {

class QtNotifier final : public INotifier {
public:
    // The parent is not owned; it must outlive the notifier's boxes.
    explicit QtNotifier(QWidget* parent) : parent_(parent) {}
    void Show(std::string_view text, NoticeIcon icon) override;

private:
    QWidget* parent_;
};

}  // namespace quadrel
