#pragma once

#include <memory>

// Internal to the layer: whether the widget with the keyboard focus, in whichever program
// has it, says it is a password field, as the accessibility bus (AT-SPI) tells.
namespace gui {

class PasswordFocus {
public:
    virtual ~PasswordFocus() = default;
    // Null where there is no accessibility bus and no session bus for one to appear on.
    // While it lives, a change posts directTargetEvent, and the field focused when it began
    // (or when the accessibility bus appeared) counts from the start.
    static std::unique_ptr<PasswordFocus> open();
    virtual bool passwordFocused() const = 0;
};

} // namespace gui
