#include "app/app.h"
#include "gui/gui.h"
#include "app/direct.h"

#include <cstdio>
#include <string_view>

namespace {

const char usage[] = "usage: velomarin [--direct | --compact] [--help | --version]\n"
                     "\n"
                     "Opens Velomarin's window: an on-screen keyboard for writing Toki Pona in sitelen pona.\n"
                     "Each glyph or word key adds its glyph to the line; \"Text kopieren als Zeichencode\"\n"
                     "copies the line as text, \"Übertrag Bild Clipboard\" typesets it into a picture that\n"
                     "is shown, saved as vavazoduv.png (beside the program, or in your pictures folder when\n"
                     "the program's folder is not writable) and put on the clipboard.\n"
                     "\n"
                     "Typing: with the window active, Latin letters build a word shown at the cursor;\n"
                     "Space or Enter puts its glyph in the line, or, when no key has it, its letters\n"
                     "(names: jan Sonja). '.' gives two spaces, '[' and ']' a cartouche, Tab completes.\n"
                     "The cursor: a click in the line, Left/Right, Home/End, Ctrl+Left/Right by runs\n"
                     "between spaces, Shift or a drag to select, Ctrl+A all, a double-click a glyph or a\n"
                     "cartouche. Keys and paste go in at the cursor; Backspace and Delete take out the\n"
                     "character before and after it. Ctrl+Z undoes any change, Ctrl+Shift+Z or Ctrl+Y\n"
                     "redoes it. Ctrl+C copies the selection or the line, Ctrl+Return makes its picture,\n"
                     "Ctrl+V pastes, Ctrl+Backspace clears. F1 shows all of this in the window.\n"
                     "\n"
                     "  --direct  start in direct mode: the keys also type into the program you are\n"
                     "            writing in, which keeps the keyboard focus\n"
                     "  --compact start in direct mode with the glyph keys alone (or the word keys)\n"
                     "            in a strip at the screen's edge; its last key brings the window back\n"
                     "\n"
                     "See velomarin(1); velomarin-typeset makes the same picture from the command line.\n";

} // namespace

int main(int argc, char** argv)
{
    app::StartOptions options;
    // Answered on the terminal before the platform starts, so they need no display.
    // Anything else on the command line is left to Qt as before.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("velomarin " VELOMARIN_VERSION);
            return 0;
        }
        if (arg == "--direct")
            options.direct = true;
        if (arg == "--compact")
            options.compact = true;
    }
    // The platform layer's state, for the whole run.
    gui::Runtime runtime(&gui::windowsPart());
    return app::run(argc, argv, options);
}
