#pragma once

#include "text/glyphtext.h"

// Start-up, the main window, the main loop and the commands behind the action keys.
namespace app {

constexpr int mainWindowId = 0;
constexpr int textDisplayId = 185;
constexpr int noticeId = 186; // what typing or paste left out, shown until the next key or click
constexpr int previewId = 360; // in a range that carries no key

// The line being written, program-wide for the whole run.
text::GlyphText& glyphText();

// Everything before the main loop: fonts, the window, the display and the keyboard.
// False when the window can't be opened.
bool startUp(int& argc, char** argv);
void buildKeyboard();
void refreshDisplay();
// Runs until the user asks to close the window.
void mainLoop();
// What the main loop does with one event from nextEvent; false for the close event.
bool handleEvent(int event);
// What a click on the control with this gadget id does.
void dispatch(int gadgetId);

// The text commands.
void appendTwoSpaces();
void deleteLastChar();
void clearLine();
void copyLineAsText();

// The whole program; always 0.
int run(int& argc, char** argv);

} // namespace app
