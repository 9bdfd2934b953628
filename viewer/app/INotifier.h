#pragma once
// The main window's message boxes, behind an interface so that tests can
// read them.

#include <string_view>

namespace quadrel {

class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void Show(std::string_view text) = 0;
};

}  // namespace quadrel
