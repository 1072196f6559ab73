#pragma once

#include "base/limits.h"
#include "files/files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The program's whole view of the platform: windows, controls, events, fonts, clipboard,
// files and off-screen images, each named by a small integer that the caller chooses.
// Id -1 asks for a fresh id, which the call returns. Creating an object under an id in
// use frees the old one first. A call that fails returns 0 (or null) and changes nothing.
// Positions and sizes are in 1/96 inch; font sizes in points, vector text in pixels.
namespace gui {

constexpr int freshId = -1;
// The window's own controls beyond the keys, the display and the preview, which gui/
// names: the options menu's button, the direct-mode switch (a click on it comes as the
// command switchDirectMode) and the compact strip's key that brings the window back
// (the command windowBack). The keyboard's focus and the screen reader know them by these.
enum WindowControl : int {
    optionsButton = 381,
    directSwitch = 390,
    stripBackKey = 391,
};
// Fresh control and image ids are taken from here up: ids a caller chooses lie below.
constexpr int firstFreshId = 100000;

struct Font;
struct Image;
using FontHandle = const Font*;
using ImageHandle = const Image*;

// Event numbers delivered by nextEvent.
enum EventNumber : int {
    clickEvent = 13100,
    closeEvent = 13116, // also SIGTERM and SIGHUP
    interruptEvent = 13117, // SIGINT
    keyEvent = 13200, // a key pressed while the window is active: eventDetail().key
    inputTextEvent = 13201, // text an input method committed: eventDetail().text
    composingEvent = 13202, // what an input method composes, not yet committed: eventDetail().text; empty when done
    pointerEvent =
        13203, // a press, drag or double-click in a line display: eventDetail().source, eventDetail().pointer
    clipboardTextEvent = 13204, // the text requestClipboardText asked for: eventDetail().text; empty for none
    clipboardSilentEvent = 13205, // its owner did not answer within pastePatienceMilliseconds
    scrollEvent = 13206, // a scrolling image view moved by the user: eventDetail().source, eventDetail().scroll
    directTargetEvent = 13207, // direct mode: the focused field became a password field or stopped being one
    optionEvent = 13208, // an item of the options menu chosen: eventDetail().option
    scanSwitchEvent = 13220, // the key learnScanSwitch waited for was pressed: eventDetail().source its code
    commandEvent = 13221, // a click on one of the window's own controls: eventDetail().command
};
// What a click on the direct-mode switch or the strip's back key asks for.
enum class WindowCommand { none, switchDirectMode, windowBack };

// A key press as the program sees it. Tab, Space and Enter are keys like the others:
// they neither move the focus nor press a button; a key with the focus (focusControl)
// passes every key press on to the program as well.
enum class Key {
    character,
    space,
    enter,
    backspace,
    escape,
    tab,
    left,
    right,
    home,
    end,
    del,
    help,
    up,
    down,
    pageUp,
    pageDown,
    f6,
    f7,
    other
};
constexpr std::uint32_t shiftModifier = 0x1;
constexpr std::uint32_t controlModifier = 0x2;
constexpr std::uint32_t altModifier = 0x4; // Alt or the logo key
struct KeyPress {
    Key key = Key::other;
    char letter = 0; // 'a' to 'z' for the Latin letter keys, also under Ctrl where no text is typed
    std::uint32_t modifiers = 0;
    std::u16string text; // what the key types; empty under Ctrl and for keys that type nothing
};

// makeWindow: a window always has a caption, a system menu and minimize and maximize
// boxes, and no sizing border; of its flags the layer reads windowCentred, which puts it
// in the middle of the screen. Without it, (noPosition, noPosition) leaves the place to
// the window manager.
constexpr int noPosition = -65535;
constexpr std::uint32_t windowCentred = 0x1;
// The window's size is its design size (gui/scaling.h): it opens at it where that fits the
// screen's available area, frame included, else scaled down to fit; it has a sizing
// border, down to minimumScale of that size, and every control's place, size and font
// scale with it, image views' pixels shown one to one. Copies of the program opened
// while one runs cascade from the centre.
constexpr std::uint32_t windowScalable = 0x2;
constexpr std::uint32_t windowCaption = 0xC00000;
constexpr std::uint32_t windowSystemMenu = 0x80000;
constexpr std::uint32_t windowMinimizeBox = 0x20000;
constexpr std::uint32_t windowMaximizeBox = 0x10000;
constexpr std::uint32_t standardWindow = windowCaption | windowSystemMenu | windowMinimizeBox | windowMaximizeBox;

constexpr std::uint32_t sunkenEdge = 0x20000; // addTextLabel flag
constexpr std::uint32_t opaque = 0x1; // addTextLabel flag: hides what lies under it

constexpr int fontProofQuality = 16;

// The layer's state, whole: the program's main holds one runtime from before its first
// call into the layer until after shutdown(), and every call works on it. One at a time:
// while one lives, another made does nothing. A program with windows gives the part that
// makes them (windowsPart(), in velomarin_widgets); one without gives none.
struct WindowsPart;
const WindowsPart& windowsPart();
class Runtime {
public:
    explicit Runtime(const WindowsPart* windows = nullptr);
    ~Runtime(); // shuts down first when start() was not undone
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    struct State;

private:
    std::unique_ptr<State> state_;
};

// The runtime itself. start() must come before any other call; argv is the process's.
// A headless runtime draws off-screen images and has fonts, but no window or controls;
// it needs no display, and takes the font configuration NAME.fonts.conf beside the
// program NAME when there is one. Its images are made for a display of headlessDpi.
enum class Mode { windows, headless };
using base::standardDpi;
// Started, or why not: no display to open windows on (base::Fault::noDisplay), or the
// platform could not be reached for want of resources (base::Fault::cannotStart). What
// Qt itself meets on the way still ends the process (with exit code 0 when there is no
// display, else 1): Qt does not return from a failure to start.
base::Result<void> start(int& argc, char** argv, Mode mode = Mode::windows, double headlessDpi = standardDpi);
// How the desktop knows the windows' program, set before start(): the name of its
// desktop entry without ".desktop" (under Wayland also its app id), and its icon as PNGs
// of several sizes, which its windows carry (_NET_WM_ICON on X11). The bytes must live
// as long as the program.
void setApplicationIdentity(std::string_view desktopEntry, std::span<const std::span<const std::uint8_t>> iconPngs);
void shutdown();

// --- Windows and controls ------------------------------------------------------------
// Made, or why not: the runtime started without windows (cannotStart), or an id other
// than 0 or no size (badUsage).
base::Result<void> makeWindow(int id, int x, int y, int width, int height, std::u16string_view title,
                              std::uint32_t flags);
// A scalable window's place: its frame's top-left and its client area's size, in 1/96 inch.
struct WindowPlace {
    int x, y, width, height;
    bool operator==(const WindowPlace&) const = default;
};
std::optional<WindowPlace> windowPlace();
// The window put there as far as the screen allows: at least its minimum size, at most
// what the work area holds, its frame inside the work area; a copy that cascades from
// another moved by its step as well.
void placeWindow(const WindowPlace& place);
int addButton(int id, int x, int y, int width, int height, std::u16string_view caption);
int addTextLabel(int id, int x, int y, int width, int height, std::u16string_view text, std::uint32_t flags);
// Shows the image pixel for pixel; the view keeps its own copy of the pixels.
int addImageView(int id, int x, int y, int width, int height, ImageHandle image);
// The device pixels of a picture of this size that an image view at (x, y) shows: all of
// it where it fits inside the window, else as much as fits beside the scroll bars that
// addScrollingImageView then gives it. Without a size, the room to the window's edges.
struct ViewRoom {
    int width, height;
};
ViewRoom imageViewRoom(int x, int y, int pictureWidth = 0, int pictureHeight = 0);
// A view of a picture larger than the window has room for: `part` is its slice with its
// top-left at `at`, of imageViewRoom's size, shown beside a scroll bar for each way the
// picture is larger, whose moves (and the wheel's over the picture) send scrollEvent.
// The program answers with the slice there. The view lies inside the window.
struct ScrollPosition {
    int x = 0, y = 0;
};
int addScrollingImageView(int id, int x, int y, int pictureWidth, int pictureHeight, ScrollPosition at,
                          ImageHandle part);
// The slice at `at` in place of the one shown; false for no such view.
bool showImageViewPart(int id, ScrollPosition at, ImageHandle part);
// The options menu: a button that opens a menu instead of sending a click, made anew
// by each call. Each choice is a submenu of items of which one is chosen (radio items,
// one exclusive group); the commands are items of the menu itself, after the submenus.
// F10, Shift+F10 and the Menu key open it as well. Choosing an item sends optionEvent.
struct OptionsMenu {
    std::u16string caption, tooltip;
    struct Choice {
        std::u16string heading;
        std::vector<std::u16string> items;
        std::size_t chosen = 0;
    };
    std::vector<Choice> choices;
    std::vector<std::u16string> commands;
};
int showOptionsMenu(int id, int x, int y, int width, int height, const OptionsMenu& menu);
// What optionEvent brings: item `item` of choice `choice`, or command `item`.
struct OptionPick {
    bool command = false;
    std::size_t choice = 0, item = 0;
};
// The status line under the action keys, made the first time; empty words take it
// away. Announced, a screen reader speaks the words once (words that come back after a
// notice were spoken before and are not).
void showStatus(std::u16string_view words, bool announce, FontHandle font);
// Help over the keys: a read-only text that screen readers read, announced and given the
// keyboard's focus as it opens (the arrows and Page keys scroll it, the other keys go to
// the program as ever). A click on it closes it, and so does empty text.
void showHelp(std::u16string_view text);
bool helpShown();
// The new caption or text of a button or text label, which stays where it is; false when
// there is no such control.
bool setControlText(int id, std::u16string_view text);
bool controlExists(int id);
void removeControl(int id);
// Null gives the control the system font.
void setControlFont(int id, FontHandle font);
// What a pointer resting on the control shows, and what a screen reader calls it.
void setControlTooltip(int id, std::u16string_view text);
void setControlAccessibleName(int id, std::u16string_view name);
// --- Screen readers and the keyboard's focus -----------------------------------------------
// What a screen reader reads of a line display: its text as words, with the caret and the
// selection's other end in it (code units of the text); where each of the line's
// characters begins in it (`starts`, the last entry the end of the last one) and at which
// code unit of the line it stands (`offsets`, the last entry the line's length), so that a
// character reads as its word and its extents are where its glyph is drawn; and where the
// word being typed stands in it. A change is announced as the words that went and came.
struct SpokenView {
    std::u16string text;
    std::size_t caret = 0, anchor = 0;
    std::vector<std::size_t> starts{0}, offsets{0};
    std::size_t typedBegin = 0, typedEnd = 0;
};
void setControlSpokenView(int id, const SpokenView& view);
// Whether a screen reader (or another assistive technology) is listening: what only it
// hears need not be made without one.
bool accessibilityActive();
// The controls in this order for screen readers, as they stand on screen; those not named
// keep their place before them.
void orderControls(std::span<const int> ids);

// A marked button stands out from the others in colour.
void setControlMarked(int id, bool marked);
constexpr std::uint32_t underlined = 0x1; // LineView::insertedFlags flag

// A line display: the text in the control's font, each of its lines a row (it grows
// down to four rows, over what lies below it, then scrolls), that scrolls to keep
// its cursor (and what is shown at it) in sight, with a selection, pieces marked and a
// hint while it is empty. Only the program changes what it shows; the pointer's presses,
// drags and double-clicks in it arrive as pointerEvent, with the offset in the text that
// is nearest the pointer.
struct LineView {
    std::u16string text;
    std::size_t cursor = 0; // in code units of the text
    std::size_t anchor = 0; // the selection lies between it and the cursor
    // Shown at the cursor, not part of the text: in its own font and colour (red in the
    // lowest byte), underlined with the underlined flag.
    std::u16string inserted;
    FontHandle insertedFont = nullptr;
    std::uint32_t insertedColour = 0;
    std::uint32_t insertedFlags = 0;
    struct Mark {
        std::size_t offset, length;
        bool name = false; // drawn in nameColour alone, not as a fault
    };
    std::vector<Mark> marked; // drawn in markColour with a dotted underline
    std::uint32_t markColour = 0;
    std::uint32_t nameColour = 0;
    std::u16string hint; // in grey while the text and the insertion are empty
};
int addLineDisplay(int id, int x, int y, int width, int height);
// False when there is no line display of that id.
bool showLine(int id, const LineView& view);
// The offset in the shown text on the row `rows` below the offset's (above when negative),
// the nearest to it as drawn; none when there is no such row or display.
std::optional<std::size_t> lineOffsetOnRow(int id, std::size_t offset, int rows);
enum class PointerKind { press, drag, doubleClick };
struct PointerAction {
    PointerKind kind = PointerKind::press;
    std::size_t offset = 0;
    bool shift = false;
};

// Blocks until the next event and returns its number: clickEvent for a click on a button,
// a static text or an image view; closeEvent when the user asks to close the window, which
// stays open, or the process is sent SIGTERM or SIGHUP; interruptEvent for SIGINT. Other
// numbers mean nothing to callers.
int nextEvent();
// Whether nextEvent has an event queued already, so that it would return at once.
bool eventsPending();
// What the last event brings: its source, the key of a keyEvent, the text of an
// inputTextEvent, composingEvent or clipboardTextEvent, the pointer of a pointerEvent, the
// top-left pixel a scrolling image view is to show after a scrollEvent, the item of an
// optionEvent, the command of a commandEvent.
struct EventDetail {
    int source = 0; // the control, or the scan switch's key code
    KeyPress key;
    std::u16string text;
    PointerAction pointer;
    ScrollPosition scroll;
    OptionPick option;
    WindowCommand command = WindowCommand::none;
};
const EventDetail& eventDetail();

// --- Fonts ---------------------------------------------------------------------------
// Makes the font file usable by this process only, when it holds exactly the expected
// bytes (any font file, up to a bound, when none are given); or why not: as reading the
// file fails (files::readWholeFile), badFont for other bytes or a file the platform
// refuses, cannotStart before start(). Never follows a symbolic link; what is registered
// is the bytes compared, so the file can't change in between.
base::Result<void> addPrivateFont(const std::string& path, std::span<const std::uint8_t> expected = {});
// The display's resolution in its device pixels: the screen's logical dpi times its
// device pixel ratio (144 on a 96-dpi screen scaled to 150 %). Pictures are made for it.
double displayDpi();
// Em height = points x displayDpi() / 72 to the nearest pixel in images; on controls the
// font keeps its size in 1/96-inch units (points x 96 / 72 of them on a standard screen),
// which the platform scales to the screen.
int makeFont(int slot, std::u16string_view face, double points, int flags);
FontHandle fontHandle(int slot);

// --- Clipboard -----------------------------------------------------------------------
// Each call replaces the clipboard's content once: a command makes one of them.
// Takes the clipboard with no content, so that whatever any program left there is gone.
bool emptyClipboard();
bool putClipboardText(std::u16string_view text);
// Offers a picture whose PNG is made each time a program asks for it, by a function that
// gives the same bytes every time (none when it can't), as image/png and image/bmp: a
// long line's picture need not be held as well as what it is made from. With no function
// the clipboard is left as it is and false returned.
bool putClipboardPngMaker(std::function<std::vector<std::uint8_t>()> make);
// Gives the memory freed since back to the system, which the allocator would otherwise
// keep for the process.
void returnFreeMemory();
// The text on the clipboard, as another program put it there; empty when there is none.
// It waits for the clipboard's owner: the window asks with requestClipboardText instead.
std::u16string clipboardText();
// Asks for the clipboard's text without waiting for it: clipboardTextEvent brings it, or
// clipboardSilentEvent when its owner has said nothing for this long (an incremental
// transfer's owner, between its pieces), while the window goes on answering. False, and
// no event, while a request is under way.
constexpr int pastePatienceMilliseconds = 5000;
bool requestClipboardText();

// A file name as the platform decodes it (normally UTF-8), for showing to the user.
std::u16string pathForDisplay(std::string_view path);

// --- Off-screen images ----------------------------------------------------------------
constexpr std::uint32_t packRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r + 256 * g + 65536 * b; }
constexpr std::uint32_t packRgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return packRgb(r, g, b) + 16777216u * a;
}

enum class ImageFormat { png };

using base::maximumImageHeight;
using base::maximumImageWidth;

// The outline of text as drawTextAtCursor draws it at (0, 0) in the font at this vector
// size: closed contours of lines and cubic curves, filled by the nonzero rule.
struct OutlineStep {
    enum Kind { move, line, cubic } kind;
    double x[3], y[3]; // move and line use the first point; cubic its two controls, then its end
};
std::vector<OutlineStep> textOutline(FontHandle font, double size, std::u16string_view text);

// 24-bit images, or 8-bit grey images (ImageKind::grey); their first content is not
// defined. Grey images, a byte a pixel, for finding ink: black text drawn on white on one
// has the pixels it has on a 24-bit image (each pixel's three bytes its grey), and is
// drawn in half the time. Their rows (imageRow) hold a byte a pixel; fillRect fills them
// with the colour's grey; cutImage keeps the kind, copyPixels copies only between images
// of one kind; putPixels and the image files take 24-bit images alone.
enum class ImageKind { colour, grey };
int makeImage(int id, int width, int height, ImageKind kind = ImageKind::colour);
void dropImage(int id);
ImageHandle imageHandle(int id);
// Direct read access to a row of pixels, 3 bytes each in red, green, blue order (one grey
// byte in a grey image); null when there is no such image or row.
const std::uint8_t* imageRow(int id, int y);
int cutImage(int source, int target, int x, int y, int width, int height);
// Puts a rectangle of the source's pixels into the target at (targetX, targetY) as they
// are, without blending. False, with nothing changed, unless both rectangles lie inside
// their images and the images are two.
bool copyPixels(int source, int x, int y, int width, int height, int target, int targetX, int targetY);
// Puts rows of red, green, blue bytes (3 x width bytes a row, no padding) into the target
// at (x, y) as they are; false, with nothing changed, unless the rectangle lies inside it.
bool putPixels(int target, int x, int y, int width, int height, const std::uint8_t* rgb);

// The image's bytes as a file of the format holds them; empty on failure.
std::vector<std::uint8_t> encodedImage(int id, ImageFormat format);

// What draws text in images, with its version and the stamps of its library files
// (fileStamp): a picture drawn by another may differ.
std::string rasterizerVersion();

// A raster pass. One pass, raster or vector, is open at a time.
bool beginRaster(int image);
void endRaster();
void fillRect(int x, int y, int width, int height, std::uint32_t colour);
void useRasterFont(FontHandle font);
double textLineHeight(std::u16string_view text);
double textAdvance(std::u16string_view text);

// A vector pass: units are pixels, (x, y) is the top-left corner of pixel (x, y); text is
// blended with greyscale anti-aliasing and no grid fitting.
bool beginVector(int image);
void endVector();
void setVectorFont(FontHandle font, double size);
void setInkColour(std::uint32_t rgba);
void moveTextCursor(float x, float y);
// Draws with the line box's top-left at the cursor, then moves the cursor right by the
// text's advance.
void drawTextAtCursor(std::u16string_view text);
// Draws the vector font's glyph of this index as drawTextAtCursor draws a character that
// shapes to it alone at the drawing point (font::glyphAlone), without shaping: the same
// pixels, in a fraction of the time. The cursor stays where it is.
void drawGlyphAtCursor(std::uint16_t glyph);
// The pixels that drawing the text at the cursor may touch, from its outlines' bounds in
// the font, one pixel wider on every side for the blending: left, top, right, bottom,
// inclusive. False outside a vector pass or when the font gives no bounds.
bool textInkBounds(std::u16string_view text, int bounds[4]);
// The pixels that any one glyph of the vector font drawn at the cursor may touch: the
// font's own box round all its glyphs, one pixel wider on every side, as textInkBounds
// gives them. Asked once, it spares shaping each character to bound its ink. False
// outside a vector pass or when the font has no such box.
bool glyphInkBounds(int bounds[4]);
// How far drawTextAtCursor would move the cursor for the text, shaped as one string; 0
// before setVectorFont.
double vectorTextAdvance(std::u16string_view text);

} // namespace gui
