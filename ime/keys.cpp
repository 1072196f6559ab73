/*
 * Sorts X key symbols into the kinds the core acts on, first by symbol and then, for those left
 * over, by whether they type a printable character.
 */
#include "ime/keys.h"

#include <X11/keysym.h>

namespace ime {

namespace {

KeyKind kindOfSymbol(std::uint32_t symbol)
{
    switch (symbol) {
    case XK_space:
    case XK_KP_Space: return KeyKind::space;
    case XK_Return:
    case XK_KP_Enter: return KeyKind::enter;
    case XK_BackSpace: return KeyKind::backspace;
    case XK_Escape: return KeyKind::escape;
    case XK_Tab:
    case XK_ISO_Left_Tab: return KeyKind::tab;
    case XK_Up:
    case XK_KP_Up: return KeyKind::up;
    case XK_Down:
    case XK_KP_Down: return KeyKind::down;
    case XK_Page_Up:
    case XK_KP_Page_Up: return KeyKind::pageUp;
    case XK_Page_Down:
    case XK_KP_Page_Down: return KeyKind::pageDown;
    // Must be caught here, or the range test below would make it a plain modifier.
    case XK_Shift_R: return KeyKind::rightShift;
    default: break;
    }
    // Shift, Control, the locks, Meta, Alt, Super, Hyper; the ISO level shifts and locks.
    if ((symbol >= XK_Shift_L && symbol <= XK_Hyper_R) || (symbol >= XK_ISO_Lock && symbol <= XK_ISO_Level5_Lock) ||
        symbol == XK_Mode_switch || symbol == XK_Num_Lock)
        return KeyKind::modifier;
    return KeyKind::other;
}

} // namespace

Key keyOfSymbol(std::uint32_t symbol, char32_t character, KeyState state)
{
    Key key{kindOfSymbol(symbol), 0, state.shift, state.command, state.release};
    // Control characters and 0x7F stay other. A symbol typing 'a' (0x61) becomes a character,
    // while Space keeps its own kind and a character of 0.
    if (key.kind == KeyKind::other && character >= 0x20 && character != 0x7F) {
        key.kind = KeyKind::character;
        key.character = character;
    }
    return key;
}

} // namespace ime
