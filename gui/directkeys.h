#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

class QWidget;

// Internal to the layer: what gui/direct.cpp types through, one kind for each desktop.
namespace gui {

// Key presses into the focused program. Each call sends everything it was given, in
// order, before it returns.
class KeySender {
public:
    virtual ~KeySender() = default;
    virtual bool typeText(std::u16string_view text) = 0;
    virtual bool backspace(int count) = 0;
    virtual bool paste() = 0;
    // Whether the keyboard focus is on the native window (keys sent would come back).
    virtual bool focusIsOn(unsigned long) { return false; }
    // Nothing typed for a while: borrowed keycodes can go back.
    virtual void idle() { }
    // Where the toolkit can't set the clipboard itself (a window that is never focused
    // gets no serial for it), the sender offers these bytes by type; false when it can't.
    using Selection = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
    virtual bool offerSelection(Selection) { return false; }
};

// Called by makeWindow before the window is first shown: direct mode switched on before
// there was a window gives it its flags from the start. True when the window is not to
// be shown (direct mode will show it otherwise).
bool prepareForDirectMode(QWidget* window);

// Null where the compositor offers no virtual keyboard or no layer shell. While it lives
// the window is shown through a surface of its own that never takes the keyboard focus;
// the window itself stays hidden.
std::unique_ptr<KeySender> openWaylandKeySender(QWidget* window);

// Null when there is no X display or it has no XTEST.
std::unique_ptr<KeySender> openX11KeySender();
// Adds WM_TAKE_FOCUS to the X window's protocols or takes it away, through the Xlib
// display the caller shares (so that it comes after the caller's own requests).
bool offerTakeFocus(void* sharedDisplay, unsigned long window, bool offered);
// Waits until the X server has carried out everything sent on the shared display (the
// clipboard's new owner, before the paste shortcut goes out on a connection of our own).
bool syncDisplay(void* sharedDisplay);

// Which borrowed keycode carries which key symbol. A keycode is given a new symbol only
// when it is the least recently used, so that a program still reading the keys sent
// just before never finds their keycodes changed under it: the keymap a toolkit fetches
// when told it changed is the server's of that moment, not the one of the key press.
class KeycodePool {
public:
    explicit KeycodePool(std::vector<std::uint8_t> spareCodes);

    struct Taken {
        std::uint8_t code;
        bool remap; // the code carried another symbol (or none): the keymap must change
    };
    // Nothing when there is no spare keycode at all.
    std::optional<Taken> take(std::uint32_t symbol);
    // The codes that carry a symbol now, each forgotten: what must be restored.
    std::vector<std::uint8_t> releaseAll();

private:
    struct Slot {
        std::uint8_t code;
        std::uint32_t symbol = 0; // 0: none
        std::uint64_t lastUse = 0;
    };
    std::vector<Slot> slots_;
    std::uint64_t clock_ = 0;
};

// The X key symbol of a character: Latin-1 as itself, others as Unicode key symbols.
std::uint32_t keySymbolOf(char32_t character);
// The key symbols that type the UTF-16 text, one for each character.
std::vector<std::uint32_t> keySymbolsOf(std::u16string_view text);

} // namespace gui
