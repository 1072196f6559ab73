#pragma once

#include "app/ids.h"
#include "text/glyphtext.h"
#include "typeset/typeset.h"

#include <optional>

// Start-up, the main window, the main loop and the commands behind the action keys.
namespace app {

constexpr int previewX = 30;
constexpr int previewY = 650;
constexpr char pictureFileName[] = "vavazoduv.png";

// The line being written, program-wide for the whole run.
text::GlyphText& glyphText();

// Everything before the main loop: fonts, the window, the display and the keyboard.
// False when the window can't be opened.
bool startUp(int& argc, char** argv);
void buildKeyboard();
// Shows the line in the text display, made the first time; in the large glyph font
// unless told otherwise.
void refreshDisplay(FontSlot font = glyphsLargeFont);
constexpr int exitClosed = 0;       // the window closed, or SIGTERM or SIGHUP
constexpr int exitInterrupted = 130; // SIGINT, as shells report it

// Runs until the user asks to close the window or a signal ends it; the exit code.
int mainLoop();
// What the main loop does with one event from nextEvent: the exit code when it ends the
// loop, else nothing.
std::optional<int> handleEvent(int event);
// What a click on the control with this gadget id does.
void dispatch(int gadgetId);

// The commands.
void appendTwoSpaces();
void deleteLastChar();
void clearLine();
void copyLineAsText();
// The render key: typeset the line, then deliver the picture. Short of memory on the way
// nothing is delivered at all; the line stays as it was. Whether a picture was delivered.
bool typesetAndDeliver();

// The delivery: the picture shown in the preview, saved beside the program (or in the
// user's pictures folder, see picturefile.h) with a status line that says where, and put
// on the clipboard, each step whatever became of the one before; then its image slot is
// freed, as the three keep what they need of it.
void deliverPicture(const typeset::Picture& picture);
// The preview after the line is cleared: a white 20 x 60 picture, shown only.
void showBlankPreview();

// The whole program; its exit code.
int run(int& argc, char** argv);

} // namespace app
