#pragma once
// The main window's message boxes, behind an interface so that tests can
// read them.

#include <string_view>

namespace quadrel {

// The icon of a message box: information for what the user asked for (a
// cancelled dialog), warning for what went wrong.
enum class NoticeIcon { Information, Warning };

class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void Show(std::string_view text, NoticeIcon icon) = 0;
};

}  // namespace quadrel
