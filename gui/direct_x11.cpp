// Typing into the focused X program through XTEST. Keyboard layouts have no keys for
// the glyphs, so each character goes out on a keycode the layout leaves empty, mapped for
// the moment to the character's key symbol on every shift level (Shift or Caps Lock held
// type the same character) and given back once typing rests. No Qt here: Xlib's macros
// and Qt's headers do not mix.
//
// Xlib and XTEST are loaded when direct mode first needs them, not linked: the program
// runs, and its package installs, without them, and direct mode then types by the
// clipboard.
#include "gui/directkeys.h"
#include "text/utf16.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace gui {

KeycodePool::KeycodePool(std::vector<std::uint8_t> spareCodes)
{
    for (const std::uint8_t code : spareCodes)
        slots_.push_back({code});
}

std::optional<KeycodePool::Taken> KeycodePool::take(std::uint32_t symbol)
{
    if (slots_.empty())
        return std::nullopt;
    ++clock_;
    const auto carrying =
        std::find_if(slots_.begin(), slots_.end(), [symbol](const Slot& s) { return s.symbol == symbol; });
    if (carrying != slots_.end()) {
        carrying->lastUse = clock_;
        return Taken{carrying->code, false};
    }
    Slot& oldest = *std::min_element(slots_.begin(), slots_.end(),
                                     [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
    oldest.symbol = symbol;
    oldest.lastUse = clock_;
    return Taken{oldest.code, true};
}

std::vector<std::uint8_t> KeycodePool::releaseAll()
{
    std::vector<std::uint8_t> carrying;
    for (Slot& slot : slots_) {
        if (slot.symbol != 0)
            carrying.push_back(slot.code);
        slot.symbol = 0;
        slot.lastUse = 0;
    }
    return carrying;
}

void KeycodePool::observe(std::uint8_t code, std::optional<std::uint32_t> held)
{
    const auto slot = std::find_if(slots_.begin(), slots_.end(), [code](const Slot& s) { return s.code == code; });
    if (slot == slots_.end())
        return;
    if (!held || (*held != 0 && *held != slot->symbol))
        slots_.erase(slot);
    else if (*held == 0)
        slot->symbol = 0; // given back by someone else: mapped anew when next taken
}

std::vector<std::uint8_t> KeycodePool::codes() const
{
    std::vector<std::uint8_t> all;
    for (const Slot& slot : slots_)
        all.push_back(slot.code);
    return all;
}

bool KeycodePool::carries(std::uint32_t symbol) const
{
    return std::any_of(slots_.begin(), slots_.end(), [symbol](const Slot& s) { return s.symbol == symbol; });
}

std::optional<std::uint32_t> soleSymbol(std::span<const std::uint32_t> levels)
{
    // The server's own view of a code mapped on every level can leave some levels empty.
    std::uint32_t sole = 0;
    for (const std::uint32_t symbol : levels) {
        if (symbol != 0 && sole != 0 && symbol != sole)
            return std::nullopt;
        if (symbol != 0)
            sole = symbol;
    }
    return sole;
}

std::optional<std::uint8_t> ownKeycode(const Keymap& map, std::uint32_t symbol, bool withModifier,
                                       std::span<const std::uint8_t> excluded)
{
    const auto usable = [&](int code) {
        return code <= 255 && std::find(excluded.begin(), excluded.end(), code) == excluded.end();
    };
    std::optional<std::uint8_t> anyLevel;
    for (int code = map.firstCode; code < map.endCode(); ++code) {
        const std::span<const std::uint32_t> levels = map.of(code);
        if (!usable(code) || levels.front() == 0)
            continue;
        const bool first = levels.front() == symbol;
        const bool shifted = levels.size() < 2 || levels[1] == symbol || levels[1] == 0;
        if (first && (withModifier || shifted))
            return static_cast<std::uint8_t>(code);
        if (withModifier && !anyLevel && std::find(levels.begin(), levels.end(), symbol) != levels.end())
            anyLevel = static_cast<std::uint8_t>(code);
    }
    return anyLevel;
}

namespace {

// The glyph font's block: what a borrowed keycode of ours carries.
constexpr std::uint32_t glyphSymbolFirst = 0x1000000u | 0xF1900;
constexpr std::uint32_t glyphSymbolLast = 0x1000000u | 0xF19FF;

bool isGlyphSymbol(std::uint32_t symbol) { return symbol >= glyphSymbolFirst && symbol <= glyphSymbolLast; }

} // namespace

std::vector<std::uint8_t> leftByEarlierRun(const Keymap& map)
{
    std::vector<std::uint8_t> left;
    for (int code = map.firstCode; code < map.endCode() && code <= 255; ++code) {
        const std::span<const std::uint32_t> levels = map.of(code);
        const bool glyphsOnly =
            std::all_of(levels.begin(), levels.end(), [](std::uint32_t s) { return s == 0 || isGlyphSymbol(s); });
        if (glyphsOnly && std::any_of(levels.begin(), levels.end(), isGlyphSymbol))
            left.push_back(static_cast<std::uint8_t>(code));
    }
    return left;
}

bool isTerminalClass(std::string_view name)
{
    // The terminals of Debian's desktops and the common ones besides, by the names they
    // give their windows (compared without case).
    static constexpr std::string_view terminals[] = {"alacritty",
                                                     "aterm",
                                                     "cool-retro-term",
                                                     "deepin-terminal",
                                                     "eterm",
                                                     "foot",
                                                     "footclient",
                                                     "gnome-terminal",
                                                     "gnome-terminal-server",
                                                     "guake",
                                                     "io.elementary.terminal",
                                                     "kgx",
                                                     "kitty",
                                                     "konsole",
                                                     "lxterminal",
                                                     "mate-terminal",
                                                     "org.gnome.console",
                                                     "org.gnome.terminal",
                                                     "org.kde.konsole",
                                                     "org.wezfurlong.wezterm",
                                                     "qterminal",
                                                     "roxterm",
                                                     "rxvt",
                                                     "sakura",
                                                     "st",
                                                     "st-256color",
                                                     "terminator",
                                                     "terminology",
                                                     "termite",
                                                     "tilda",
                                                     "tilix",
                                                     "urxvt",
                                                     "uxterm",
                                                     "wezterm",
                                                     "xfce4-terminal",
                                                     "xterm",
                                                     "yakuake"};
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(terminals), std::end(terminals), lower) != std::end(terminals);
}

std::uint32_t keySymbolOf(char32_t character)
{
    switch (character) {
    case U'\n': return XK_Return;
    case U'\t': return XK_Tab;
    case U'\b': return XK_BackSpace;
    default: break;
    }
    if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF))
        return character;
    return 0x01000000u | character;
}

std::vector<std::uint32_t> keySymbolsOf(std::u16string_view text)
{
    std::vector<std::uint32_t> symbols;
    text::forEachCodePoint(text,
                           [&symbols](char32_t c, std::size_t, std::size_t) { symbols.push_back(keySymbolOf(c)); });
    return symbols;
}

namespace {

// What is used of Xlib and XTEST, each function by its own name.
// clang-format off
#define VELOMARIN_XLIB_FUNCTIONS(F) \
    F(XOpenDisplay) \
    F(XCloseDisplay) \
    F(XSync) \
    F(XFlush) \
    F(XFree) \
    F(XDisplayKeycodes) \
    F(XGetKeyboardMapping) \
    F(XChangeKeyboardMapping) \
    F(XInternAtom) \
    F(XGetWMProtocols) \
    F(XSetWMProtocols) \
    F(XGetInputFocus) \
    F(XQueryTree) \
    F(XGetClassHint) \
    F(XQueryPointer) \
    F(XGrabPointer) \
    F(XUngrabPointer) \
    F(XSelectInput) \
    F(XConfigureWindow) \
    F(XCheckTypedWindowEvent) \
    F(XConnectionNumber) \
    F(XGetGeometry) \
    F(XCheckTypedEvent) \
    F(XGetWindowProperty)
// clang-format on
#define VELOMARIN_XTEST_FUNCTIONS(F) F(XTestQueryExtension) F(XTestFakeKeyEvent)

struct XFunctions {
#define VELOMARIN_X_MEMBER(name) decltype(&::name) name = nullptr;
    VELOMARIN_XLIB_FUNCTIONS(VELOMARIN_X_MEMBER)
    VELOMARIN_XTEST_FUNCTIONS(VELOMARIN_X_MEMBER)
#undef VELOMARIN_X_MEMBER
    bool complete = false;
};

// Null when a library or one of its functions is missing. Loaded once, kept for the run.
const XFunctions* xFunctions()
{
    static const XFunctions loaded = [] {
        XFunctions f;
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xtest = xlib ? dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!xtest)
            return f;
        bool all = true;
#define VELOMARIN_X_LOAD(library, name)                                                                                \
    f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                               \
    all = all && f.name;
#define VELOMARIN_X_FROM_XLIB(name) VELOMARIN_X_LOAD(xlib, name)
#define VELOMARIN_X_FROM_XTEST(name) VELOMARIN_X_LOAD(xtest, name)
        VELOMARIN_XLIB_FUNCTIONS(VELOMARIN_X_FROM_XLIB)
        VELOMARIN_XTEST_FUNCTIONS(VELOMARIN_X_FROM_XTEST)
#undef VELOMARIN_X_FROM_XTEST
#undef VELOMARIN_X_FROM_XLIB
#undef VELOMARIN_X_LOAD
        f.complete = all;
        return f;
    }();
    return loaded.complete ? &loaded : nullptr;
}

struct CloseDisplay {
    void operator()(Display* display) const { xFunctions()->XCloseDisplay(display); }
};

// The server's keyboard mapping now, with the symbols as 32-bit values.
Keymap fetchKeymap(const XFunctions& x, Display* display)
{
    int minCode = 0, maxCode = 0;
    x.XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* symbols = x.XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    Keymap map;
    map.firstCode = minCode;
    if (!symbols || perCode <= 0)
        return map;
    map.symbolsPerCode = perCode;
    map.symbols.assign(symbols, symbols + static_cast<std::size_t>(maxCode - minCode + 1) * perCode);
    x.XFree(symbols);
    return map;
}

// Whether a window manager says it runs (EWMH's check window on the root).
bool windowManagerRuns(const XFunctions& x, Display* display)
{
    const Atom check = x.XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool said = x.XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                           &format, &count, &after, &data) == Success &&
                      type == XA_WINDOW && count == 1;
    if (data)
        x.XFree(data);
    return said;
}

// Keys the layout has (BackSpace, space, Control and V for the paste) go out on the
// layout's own keycodes: some programs (Chromium) take editing keys and shortcuts by the
// physical key, and a borrowed code is none. Only characters the layout lacks borrow one.
class X11KeySender final : public KeySender {
public:
    X11KeySender(const XFunctions& x, std::unique_ptr<Display, CloseDisplay> display, Keymap keymap,
                 std::vector<std::uint8_t> spare, OwnWindow own)
        : x_(x)
        , display_(std::move(display))
        , keymap_(std::move(keymap))
        , pool_(std::move(spare))
        , own_(std::move(own))
        , windowManager_(windowManagerRuns(x_, display_.get()))
    {
    }

    ~X11KeySender() override { idle(); }

    bool typeText(std::u16string_view text) override
    {
        refreshKeymap();
        const PointerHold hold(*this);
        for (const std::uint32_t symbol : keySymbolsOf(text))
            if (!tap(symbol, false, hold))
                return false;
        x_.XSync(display_.get(), False);
        return true;
    }

    bool backspace(int count) override
    {
        refreshKeymap();
        const PointerHold hold(*this);
        for (int i = 0; i < count; ++i)
            if (!tap(XK_BackSpace, false, hold))
                return false;
        x_.XSync(display_.get(), False);
        return true;
    }

    bool paste() override
    {
        refreshKeymap();
        // Control from the layout itself: a borrowed keycode would need the modifier map
        // changed too.
        const std::optional<std::uint8_t> control = ownKeycode(keymap_, XK_Control_L, true);
        if (!control)
            return false;
        const PointerHold hold(*this);
        x_.XTestFakeKeyEvent(display_.get(), *control, True, CurrentTime);
        const bool sent = tap(XK_v, true, hold);
        x_.XTestFakeKeyEvent(display_.get(), *control, False, CurrentTime);
        x_.XSync(display_.get(), False);
        return sent;
    }

    bool focusIsOn(unsigned long window) override
    {
        Window focus = 0;
        int revert = 0;
        x_.XGetInputFocus(display_.get(), &focus, &revert);
        return focus == window;
    }

    bool remapsFor(std::u16string_view text) override
    {
        refreshKeymap();
        const std::vector<std::uint8_t> borrowed = pool_.codes();
        for (const std::uint32_t symbol : keySymbolsOf(text))
            if (!ownKeycode(keymap_, symbol, false, borrowed) && !pool_.carries(symbol))
                return true;
        return false;
    }

    bool focusIsTerminal() override
    {
        Window window = 0;
        int revert = 0;
        x_.XGetInputFocus(display_.get(), &window, &revert);
        // The focus can be on a child of the terminal's window: its class is on the
        // top-level one the window manager reparented.
        while (window != None && window != PointerRoot) {
            XClassHint hint{};
            if (x_.XGetClassHint(display_.get(), window, &hint)) {
                const bool terminal = (hint.res_name && isTerminalClass(hint.res_name)) ||
                                      (hint.res_class && isTerminalClass(hint.res_class));
                x_.XFree(hint.res_name);
                x_.XFree(hint.res_class);
                return terminal;
            }
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!x_.XQueryTree(display_.get(), window, &root, &parent, &children, &count))
                return false;
            if (children)
                x_.XFree(children);
            if (parent == root)
                return false;
            window = parent;
        }
        return false;
    }

    void idle() override
    {
        refreshKeymap();
        const PointerHold hold(*this);
        std::vector<KeySym> none(keymap_.symbolsPerCode, NoSymbol);
        for (const std::uint8_t code : pool_.releaseAll()) {
            hold.beforeChange();
            x_.XChangeKeyboardMapping(display_.get(), code, keymap_.symbolsPerCode, none.data(), 1);
        }
        x_.XSync(display_.get(), False);
    }

private:
    // A window manager that grabs each press to focus and raise (openbox) freezes the
    // pointer until it has read the events before the press, and each keymap change
    // costs it a rebinding of its keys; a press frozen meanwhile is replayed where the
    // pointer is by then, and the clicks after it come to the window misplaced or not at
    // all. While the pointer is over the window, the window grabs the pointer itself for
    // as long as the window manager takes to read the changes: its passive grab never
    // activates, and the clicks come straight to the window, in order. Held from the first
    // change of a call until the window manager has answered a request sent after the
    // last one.
    class PointerHold {
    public:
        explicit PointerHold(X11KeySender& sender)
            : sender_(sender)
        {
        }
        PointerHold(const PointerHold&) = delete;
        PointerHold& operator=(const PointerHold&) = delete;

        void beforeChange() const
        {
            if (!asked_) {
                asked_ = true;
                window_ = sender_.grabPointerIfOver();
            }
        }

        ~PointerHold()
        {
            if (window_)
                sender_.releasePointerOnceRead(window_);
        }

    private:
        X11KeySender& sender_;
        mutable bool asked_ = false;
        mutable unsigned long window_ = 0;
    };
    friend class PointerHold;

    // The window's id when the pointer is over it and the grab succeeded, else 0.
    unsigned long grabPointerIfOver()
    {
        if (!windowManager_ || !own_.display || !own_.window)
            return 0; // without a window manager no grab of its own holds a click
        auto* shared = static_cast<Display*>(own_.display);
        const Window window = own_.window();
        if (!window)
            return 0;
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0, width = 0, height = 0, border = 0, depth = 0;
        if (!x_.XQueryPointer(shared, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return 0; // on another screen
        int left = 0, top = 0;
        if (!x_.XGetGeometry(shared, window, &root, &left, &top, &width, &height, &border, &depth) || x < 0 || y < 0 ||
            x >= static_cast<int>(width) || y >= static_cast<int>(height))
            return 0;
        // Owner events: the window's own clicks reach it as they would without the grab.
        // The window manager may hold a click of its own just now: it replays it before it
        // reads the change to come, and lets go then.
        const auto deadline = std::chrono::steady_clock::now() + grabWait;
        for (;;) {
            const int grabbed =
                x_.XGrabPointer(shared, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            if (grabbed == GrabSuccess)
                return window;
            if ((grabbed != AlreadyGrabbed && grabbed != GrabFrozen) || std::chrono::steady_clock::now() > deadline)
                return 0;
            std::this_thread::sleep_for(grabRetry);
        }
    }

    void releasePointerOnceRead(unsigned long window)
    {
        if (awaitWindowManager(window))
            unread_.clear();
        auto* shared = static_cast<Display*>(own_.display);
        x_.XUngrabPointer(shared, CurrentTime);
        x_.XFlush(shared);
    }

    // A ConfigureRequest that changes nothing: the window manager answers it with a
    // synthetic ConfigureNotify (as ICCCM asks) once it has read every event before it,
    // the keymap's notices among them. Bounded: without a window manager nothing answers
    // (and no grab of its own can hold a click), and one that stays silent a few times
    // in a row is not asked again.
    bool awaitWindowManager(unsigned long window)
    {
        if (!windowManager_ || silences_ >= silencesTaken)
            return false;
        Display* display = display_.get();
        if (window != watched_) {
            x_.XSelectInput(display, window, StructureNotifyMask);
            watched_ = window;
        }
        XEvent event;
        while (x_.XCheckTypedWindowEvent(display, window, ConfigureNotify, &event)) { }
        XWindowChanges same{};
        x_.XConfigureWindow(display, window, CWBorderWidth, &same);
        x_.XFlush(display);
        const auto deadline = std::chrono::steady_clock::now() + windowManagerWait;
        for (;;) {
            if (x_.XCheckTypedWindowEvent(display, window, ConfigureNotify, &event)) {
                silences_ = 0;
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd readable{x_.XConnectionNumber(display), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(left.count()));
        }
        ++silences_;
        return false;
    }

    // The mapping as the server has it now: another program may have changed it, or
    // taken one of the borrowed codes, which is then left to it.
    void refreshKeymap()
    {
        // Every program is told of each keymap change: this connection reads the mapping
        // itself, and the notices would pile up unread.
        XEvent notice;
        while (x_.XCheckTypedEvent(display_.get(), MappingNotify, &notice)) { }
        Keymap now = fetchKeymap(x_, display_.get());
        if (now.symbols.empty() || now.symbolsPerCode != keymap_.symbolsPerCode)
            return;
        keymap_ = std::move(now);
        for (const std::uint8_t code : pool_.codes())
            if (code >= keymap_.firstCode && code < keymap_.endCode())
                pool_.observe(code, soleSymbol(keymap_.of(code)));
    }

    bool tap(std::uint32_t symbol, bool withModifier, const PointerHold& hold)
    {
        const std::vector<std::uint8_t> borrowed = pool_.codes();
        if (const std::optional<std::uint8_t> own = ownKeycode(keymap_, symbol, withModifier, borrowed)) {
            press(*own);
            return true;
        }
        const std::optional<KeycodePool::Taken> taken = pool_.take(symbol);
        if (!taken)
            return false;
        if (taken->remap) {
            hold.beforeChange();
            // A program may still have to read the key sent on this code before: a
            // toolkit told the keymap changed fetches the server's mapping of the moment,
            // which must still be the one the key went out with.
            if (std::find(unread_.begin(), unread_.end(), taken->code) != unread_.end())
                awaitReaders();
            std::vector<KeySym> same(keymap_.symbolsPerCode, symbol);
            x_.XChangeKeyboardMapping(display_.get(), taken->code, keymap_.symbolsPerCode, same.data(), 1);
            // The mapping reaches the server, and its notice every program, before the key.
            x_.XSync(display_.get(), False);
            // Some toolkits (Chromium's) fetch the new mapping only after the notice, in a
            // request of their own: a key read before that answer types nothing. A moment
            // for it, at the first key on a code alone.
            std::this_thread::sleep_for(remapGrace);
        }
        press(taken->code);
        if (std::find(unread_.begin(), unread_.end(), taken->code) == unread_.end())
            unread_.push_back(taken->code);
        return true;
    }

    void awaitReaders()
    {
        x_.XSync(display_.get(), False);
        const unsigned long window = own_.window ? own_.window() : 0;
        if (!window || !awaitWindowManager(window))
            std::this_thread::sleep_for(readersGrace);
        unread_.clear();
    }

    void press(std::uint8_t code)
    {
        x_.XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
        x_.XTestFakeKeyEvent(display_.get(), code, False, CurrentTime);
    }

    // Long enough for a busy window manager, short enough not to stall typing where none answers.
    static constexpr auto windowManagerWait = std::chrono::milliseconds(2000);
    static constexpr int silencesTaken = 3;
    // Another program's grab (a menu open) lasts: the change then goes without the hold.
    static constexpr auto grabWait = std::chrono::milliseconds(300);
    static constexpr auto grabRetry = std::chrono::milliseconds(2);
    // For a program to fetch a changed mapping before the key sent on it.
    static constexpr auto remapGrace = std::chrono::milliseconds(25);
    // Where no window manager answers: time for every program to read the keys sent.
    static constexpr auto readersGrace = std::chrono::milliseconds(50);

    const XFunctions& x_;
    std::unique_ptr<Display, CloseDisplay> display_;
    Keymap keymap_;
    KeycodePool pool_;
    OwnWindow own_;
    std::vector<std::uint8_t> unread_; // borrowed codes pressed since every program surely read them
    bool windowManager_;
    int silences_ = 0; // the window manager's unanswered requests in a row
    unsigned long watched_ = 0;
};

} // namespace

bool offerTakeFocus(void* sharedDisplay, unsigned long window, bool offered)
{
    const XFunctions* x = xFunctions();
    auto* display = static_cast<Display*>(sharedDisplay);
    if (!x || !display)
        return false;
    Atom* protocols = nullptr;
    int count = 0;
    if (!x->XGetWMProtocols(display, window, &protocols, &count))
        count = 0;
    const Atom takeFocus = x->XInternAtom(display, "WM_TAKE_FOCUS", False);
    std::vector<Atom> kept;
    for (int i = 0; i < count; ++i)
        if (protocols[i] != takeFocus)
            kept.push_back(protocols[i]);
    if (protocols)
        x->XFree(protocols);
    if (offered)
        kept.push_back(takeFocus);
    const bool set = x->XSetWMProtocols(display, window, kept.data(), static_cast<int>(kept.size())) != 0;
    x->XFlush(display);
    return set;
}

bool syncDisplay(void* sharedDisplay)
{
    const XFunctions* x = xFunctions();
    if (!x || !sharedDisplay)
        return false;
    x->XSync(static_cast<Display*>(sharedDisplay), False);
    return true;
}

std::unique_ptr<KeySender> openX11KeySender(OwnWindow own)
{
    const XFunctions* x = xFunctions();
    if (!x)
        return nullptr;
    // A connection of our own: what it changes and sends is ordered on it alone.
    std::unique_ptr<Display, CloseDisplay> display(x->XOpenDisplay(nullptr));
    if (!display)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!x->XTestQueryExtension(display.get(), &event, &error, &major, &minor))
        return nullptr;
    Keymap map = fetchKeymap(*x, display.get());
    if (map.symbols.empty())
        return nullptr;
    // Codes a run killed before it gave them back still carry glyphs: they are free.
    std::vector<KeySym> none(map.symbolsPerCode, NoSymbol);
    for (const std::uint8_t code : leftByEarlierRun(map)) {
        x->XChangeKeyboardMapping(display.get(), code, map.symbolsPerCode, none.data(), 1);
        const auto at = map.symbols.begin() + (code - map.firstCode) * map.symbolsPerCode;
        std::fill(at, at + map.symbolsPerCode, 0);
    }
    x->XSync(display.get(), False);
    // Only codes that hold no symbol at all are borrowed, never another program's.
    std::vector<std::uint8_t> spare;
    for (int code = map.firstCode; code < map.endCode() && code <= 255; ++code)
        if (soleSymbol(map.of(code)) == 0)
            spare.push_back(static_cast<std::uint8_t>(code));
    if (spare.empty())
        return nullptr;
    return std::make_unique<X11KeySender>(*x, std::move(display), std::move(map), std::move(spare), std::move(own));
}

} // namespace gui
