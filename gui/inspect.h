#pragma once

#include "gui/gui.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What tests see of the layer: controls as the user sees them, clicks at a point of the
// window as the user makes them, and the clipboard as another program reads it.
namespace gui::inspect {

struct Geometry {
    int x, y, width, height;
};

std::vector<int> controlIds(); // in creation order
// The control with the keyboard's focus; nothing when the window itself has it.
std::optional<int> focusedControl();
std::optional<Geometry> controlGeometry(int id);
std::u16string controlText(int id);
std::u16string controlTooltip(int id);
std::u16string controlAccessibleName(int id);
bool controlMarked(int id);
struct Trailer {
    std::u16string text;
    std::uint32_t colour;
    std::uint32_t flags;
};
// What a line display shows after the cursor that is not the line's (LineView::inserted).
Trailer labelTrailer(int id);
std::string controlFontFamily(int id);
// A button's caption as it is drawn: its text, cut or whole, and its font's size in
// pixels at 96 dpi; nothing for no button.
struct Caption {
    std::u16string text;
    double pixels;
};
std::optional<Caption> drawnCaption(int id);
// The face the platform draws the control's text in, as its font resolves there.
std::string controlFontFace(int id);
int controlFontPixelSize(int id);
bool controlHasSunkenEdge(int id);
// The size of the picture an image view shows; nothing for no picture.
std::optional<Geometry> viewedImageSize(int id);
std::optional<Geometry> windowClientSize();
// The control as it is drawn, one pixel to a 1/96-inch unit: red, green, blue bytes a
// pixel, rows top first; empty for no such control.
struct Drawn {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};
Drawn drawnControl(int id);
std::u16string windowTitle();

struct MenuItem {
    OptionPick pick; // what choosing it sends
    std::u16string submenu; // empty in the menu itself
    std::u16string caption;
    bool checked;
};
// The items of the options menu, submenus' items after their heading's place.
std::vector<MenuItem> menuItems(int buttonId);
// The item chosen, as a click on it chooses it; false when there is no such item.
bool chooseMenuItem(int buttonId, const OptionPick& item);
// The command or the choice's item chosen.
inline bool chooseCommand(int buttonId, std::size_t command) { return chooseMenuItem(buttonId, {true, 0, command}); }
inline bool chooseOption(int buttonId, std::size_t choice, std::size_t item)
{
    return chooseMenuItem(buttonId, {false, choice, item});
}
// A key that opens a menu, pressed as the platform delivers it to the window's focus.
enum class MenuKey { f10, shiftF10, menu };
bool pressMenuKey(MenuKey key);
// The name of the menu open over the window, as a screen reader has it; nothing when
// none is open. closeMenus closes them.
std::optional<std::u16string> openMenuName();
void closeMenus();
// What a screen reader reads of the control through its text interface; nothing when it
// has none.
std::optional<std::u16string> readableText(int id);
// What a screen reader gets of the control's text at an offset: the line (row) there, and
// the character's extents on the screen.
std::optional<std::u16string> readableLineAt(int id, int offset);
std::optional<Geometry> readableCharacterBox(int id, int offset);
// The controls gui/ makes itself: nothing when they are not shown.
std::optional<int> statusLineControl();
std::optional<int> helpControl();

// Scanning started from now on steps only when the test says (gui::stepScanning), not
// at its pace; false when the window has no key grid.
bool driveScanning();

// A left click at a point of the window's client area, delivered to whatever is there.
bool clickAt(int x, int y);
bool doubleClickAt(int x, int y);
// The left button pressed at one point, moved to the other and released there.
bool dragFrom(int x, int y, int toX, int toY);
// Where a line display draws its cursor before the text's unit at the offset, in the
// window's client area; nothing for no line display.
std::optional<int> lineCursorX(int id, std::size_t offset);
// A scrolling image view's bars moved to the offset across and down, as the user moves them.
bool scrollImageView(int id, int offset, int down = 0);
// Row y of the pixels an image view shows, red, green and blue bytes; empty for none.
std::vector<std::uint8_t> viewedImageRow(int id, int y);
// What a line display shows while it is empty.
std::u16string lineHint(int id);
// A key press delivered as the platform delivers it, to the window's focus.
bool pressKey(const KeyPress& key);
// Text committed by an input method, which ends what it composed.
bool commitInputText(std::u16string_view text);
// Text an input method shows while it composes, before it commits.
bool composeInputText(std::u16string_view text);
// Handles what the platform has queued and returns the next event, or 0 when none.
int pollEvent();

// The compact strip's keys as it shows them, in order, the back key last; none while no
// strip is shown. A click on one of them as the user makes it, false for no such key.
struct DockKeyView {
    int id;
    std::u16string caption;
    Geometry place; // in the strip
};
std::vector<DockKeyView> dockKeys();
bool clickDockKey(int id);
// Whether the main window is shown (the strip hides it).
bool windowShown();

std::vector<std::string> clipboardFormats();
std::vector<std::uint8_t> clipboardData(const std::string& format);
// How often the clipboard's content has changed since the first call.
int clipboardChanges();

} // namespace gui::inspect
