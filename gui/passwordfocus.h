#pragma once

#include <memory>

// Internal to the layer: whether the widget with the keyboard focus, in whichever program
// has it, says it is a password field, as the accessibility bus (AT-SPI) tells.
namespace gui {

class PasswordFocus {
public:
    virtual ~PasswordFocus() = default;
    // Null where there is no accessibility bus. While it lives, a change posts
    // directTargetEvent.
    static std::unique_ptr<PasswordFocus> open();
    virtual bool passwordFocused() const = 0;
};

} // namespace gui
