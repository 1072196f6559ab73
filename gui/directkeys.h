#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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
    // Whether the focused window is a terminal's, where Ctrl+V is a key of its own (bash
    // quotes the next key with it) and no picture can be pasted.
    virtual bool focusIsTerminal() { return false; }
    // Whether typing the text now would change the keyboard mapping, which every program
    // on the display then takes in.
    virtual bool remapsFor(std::u16string_view) { return false; }
    // Nothing typed for a while: borrowed keycodes can go back.
    virtual void idle() { }
    // Where the toolkit can't set the clipboard itself (a window that is never focused
    // gets no serial for it), the sender offers these bytes by type; false when it can't.
    using Selection = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
    virtual bool offerSelection(Selection) { return false; }
    // Whether keys sent now would arrive: the input method engine's sender types only
    // while the focused program uses the engine.
    virtual bool active() { return true; }
    // Where the sender shows the window through a surface of its own (Wayland): that
    // surface shows this widget instead, at the screen's top or bottom edge, keeping its
    // height from the other windows. False when the sender has no such surface.
    virtual bool showThrough(QWidget*, bool /*atTop*/) { return false; }
};

// The widget shown through direct mode's own surface in place of what it showed (the
// compact strip, or the window again); false when direct mode shows nothing so.
bool showThroughDirectSurface(QWidget* widget, bool atTop);

// Called by makeWindow before the window is first shown: direct mode switched on before
// there was a window gives it its flags from the start. True when the window is not to
// be shown (direct mode will show it otherwise).
bool prepareForDirectMode(QWidget* window);

// Null where the compositor offers no virtual keyboard or no layer shell. While it lives
// the window is shown through a surface of its own that never takes the keyboard focus;
// the window itself stays hidden.
std::unique_ptr<KeySender> openWaylandKeySender(QWidget* window);

// The Velomarin input method engine of the focused program, over the session bus; null
// without a session bus. Its calls fail, and send nothing, while no focused program types
// through a Velomarin engine: the other ways then take the keys.
std::unique_ptr<KeySender> openEngineKeySender();

// The window's own X window and the display the toolkit reaches it through: the sender
// grabs the pointer there while the window manager takes in a keymap change. The id is
// asked each time (the toolkit may make the X window anew); 0 when there is none.
struct OwnWindow {
    void* display = nullptr;
    std::function<unsigned long()> window;
};
// Null when there is no X display or it has no XTEST.
std::unique_ptr<KeySender> openX11KeySender(OwnWindow own);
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
    // What the server says a code of the pool holds now: nothing, one symbol on every
    // level, or (nullopt) a mapping another program made, which takes the code out of
    // the pool for good.
    void observe(std::uint8_t code, std::optional<std::uint32_t> held);
    std::vector<std::uint8_t> codes() const;
    bool carries(std::uint32_t symbol) const;

private:
    struct Slot {
        std::uint8_t code;
        std::uint32_t symbol = 0; // 0: none
        std::uint64_t lastUse = 0;
    };
    std::vector<Slot> slots_;
    std::uint64_t clock_ = 0;
};

// A keyboard mapping as the X server gives it: symbolsPerCode symbols for each keycode
// from firstCode on, 0 for none.
struct Keymap {
    int firstCode = 8;
    int symbolsPerCode = 1;
    std::vector<std::uint32_t> symbols;

    int endCode() const { return firstCode + static_cast<int>(symbols.size()) / symbolsPerCode; }
    std::span<const std::uint32_t> of(int code) const
    {
        return {symbols.data() + static_cast<std::size_t>(code - firstCode) * symbolsPerCode,
                static_cast<std::size_t>(symbolsPerCode)};
    }
};

// The one symbol a code holds on the levels that hold any, 0 when it holds none,
// nullopt when its levels differ.
std::optional<std::uint32_t> soleSymbol(std::span<const std::uint32_t> levels);
// The layout's own keycode for the symbol, none of the excluded (borrowed) ones. For a
// character typed: one whose first two levels both type it, so that Shift held changes
// nothing. For a key pressed with a modifier (Control+V): one with it on its first
// level, else on any.
std::optional<std::uint8_t> ownKeycode(const Keymap& map, std::uint32_t symbol, bool withModifier,
                                       std::span<const std::uint8_t> excluded = {});
// Keycodes that hold nothing but glyph symbols: left mapped by a run that ended
// without giving them back.
std::vector<std::uint8_t> leftByEarlierRun(const Keymap& map);

// Whether a window's class (WM_CLASS's instance or class name, an app id) is a terminal
// emulator's.
bool isTerminalClass(std::string_view name);

// The X key symbol of a character: Latin-1 as itself, others as Unicode key symbols.
std::uint32_t keySymbolOf(char32_t character);
// The key symbols that type the UTF-16 text, one for each character.
std::vector<std::uint32_t> keySymbolsOf(std::u16string_view text);

} // namespace gui
