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
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>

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
    F(XKeysymToKeycode) \
    F(XInternAtom) \
    F(XGetWMProtocols) \
    F(XSetWMProtocols) \
    F(XGetInputFocus)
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

class X11KeySender final : public KeySender {
public:
    X11KeySender(const XFunctions& x, std::unique_ptr<Display, CloseDisplay> display, int symbolsPerCode,
                 std::vector<std::uint8_t> spare)
        : x_(x)
        , display_(std::move(display))
        , symbolsPerCode_(symbolsPerCode)
        , pool_(std::move(spare))
    {
    }

    ~X11KeySender() override { idle(); }

    bool typeText(std::u16string_view text) override
    {
        for (const std::uint32_t symbol : keySymbolsOf(text))
            if (!tap(symbol))
                return false;
        x_.XSync(display_.get(), False);
        return true;
    }

    bool backspace(int count) override
    {
        for (int i = 0; i < count; ++i)
            if (!tap(XK_BackSpace))
                return false;
        x_.XSync(display_.get(), False);
        return true;
    }

    bool paste() override
    {
        // Control from the layout itself: a borrowed keycode would need the modifier map
        // changed too.
        const KeyCode control = x_.XKeysymToKeycode(display_.get(), XK_Control_L);
        if (control == 0)
            return false;
        x_.XTestFakeKeyEvent(display_.get(), control, True, CurrentTime);
        const bool sent = tap(XK_v);
        x_.XTestFakeKeyEvent(display_.get(), control, False, CurrentTime);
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

    void idle() override
    {
        std::vector<KeySym> none(symbolsPerCode_, NoSymbol);
        for (const std::uint8_t code : pool_.releaseAll())
            x_.XChangeKeyboardMapping(display_.get(), code, symbolsPerCode_, none.data(), 1);
        x_.XSync(display_.get(), False);
    }

private:
    bool tap(std::uint32_t symbol)
    {
        const std::optional<KeycodePool::Taken> taken = pool_.take(symbol);
        if (!taken)
            return false;
        if (taken->remap) {
            std::vector<KeySym> same(symbolsPerCode_, symbol);
            x_.XChangeKeyboardMapping(display_.get(), taken->code, symbolsPerCode_, same.data(), 1);
            // The mapping reaches the server, and its notice every program, before the key.
            x_.XSync(display_.get(), False);
        }
        x_.XTestFakeKeyEvent(display_.get(), taken->code, True, CurrentTime);
        x_.XTestFakeKeyEvent(display_.get(), taken->code, False, CurrentTime);
        return true;
    }

    const XFunctions& x_;
    std::unique_ptr<Display, CloseDisplay> display_;
    int symbolsPerCode_;
    KeycodePool pool_;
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

std::unique_ptr<KeySender> openX11KeySender()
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
    int minCode = 0, maxCode = 0;
    x->XDisplayKeycodes(display.get(), &minCode, &maxCode);
    int symbolsPerCode = 0;
    KeySym* map =
        x->XGetKeyboardMapping(display.get(), static_cast<KeyCode>(minCode), maxCode - minCode + 1, &symbolsPerCode);
    if (!map)
        return nullptr;
    std::vector<std::uint8_t> spare;
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym* symbols = map + (code - minCode) * symbolsPerCode;
        if (std::all_of(symbols, symbols + symbolsPerCode, [](KeySym s) { return s == NoSymbol; }))
            spare.push_back(static_cast<std::uint8_t>(code));
    }
    x->XFree(map);
    if (spare.empty())
        return nullptr;
    return std::make_unique<X11KeySender>(*x, std::move(display), symbolsPerCode, std::move(spare));
}

} // namespace gui
