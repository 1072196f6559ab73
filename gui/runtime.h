#pragma once

#include "gui/gui.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

class QGuiApplication;
class QPushButton;
class QKeyEvent;
class QLabel;
class QWidget;

// Internal to the layer: what its Qt parts share.
namespace gui {

// One font at the two sizes it is shown at: on controls in 1/96-inch units, which the
// platform scales to the screen, and in images, in their own pixels at the display's dpi.
struct Font {
    QFont onControls;
    QFont inImages;
};

// What a static text shows: its own text, and the trailer after it.
struct LabelContent {
    std::u16string text;
    std::u16string trailer;
    std::uint32_t trailerColour = 0;
    std::uint32_t trailerFlags = 0;
    std::u16string hint; // a line display's, while it is empty
};

// The property that tells an options menu item's place (showOptionsMenu): its choice,
// or commandProperty's value for a command, and its index there.
constexpr char menuChoiceProperty[] = "velomarinMenuChoice";
constexpr char menuIndexProperty[] = "velomarinMenuIndex";
constexpr int commandProperty = -1;

// The objectName of each of the window's parts that gui/ makes itself, by which it and
// the tests find their control.
constexpr char statusLineName[] = "velomarinStatusLine";
constexpr char helpName[] = "velomarinHelp";

// The property that tells a marked button (setControlMarked).
constexpr char markedProperty[] = "velomarinMarked";

// A button's caption as it is drawn (gui/widgets.cpp): in its room, in its font or a
// smaller one that fits, cut with an ellipsis where it can't; `own` when it is not Qt's
// own drawing of it.
constexpr double smallestCaptionPixels = 8;
struct FittedCaption {
    QRect room;
    QFont font;
    QString text;
    bool own;
};
FittedCaption fittedCaption(const QPushButton& button);

// Our UTF-16 as Qt's and back: the same units, copied.
QString toQString(std::u16string_view text);
std::u16string toU16(const QString& text);
const QImage* imagePixels(ImageHandle image);
// The image the open pass draws on; null when none is open.
const QImage* passTarget();
// The font, for taking its outlines: drawing with a font leaves its last glyph's
// sub-pixel shift set on the FreeType face it shares, which Qt's outlines then carry (a
// 64th of a pixel, whatever was drawn last), so a private font's bytes, kept when drawing
// without a display, are registered once more under a name of their own and that copy,
// never drawn with, gives them. Any other font is given as it is.
QFont outlineFont(const QFont& font);
QWidget* mainWindowWidget();
// Null when there is no control of that id.
QWidget* controlWidget(int id);
// The key grid's panel a new key of that id is made in (gui/keygrid.cpp), so that it need
// not move there afterwards; null when no grid names it.
QWidget* keyPanelFor(int id);
// The button takes the keyboard's focus only when the program gives it (focusControl),
// passes the keys on to the window meanwhile and shows a ring (gui/accessible.cpp).
void watchButtonKeys(QWidget* button);
// The widget is a notification whose text is announced now (announceControl).
void announceWidget(QWidget* widget);
// A button's description as screen readers read it, changed without an event unless the
// button has the focus (gui/accessible.cpp).
// A view of a picture, its bars within it: an image to screen readers (gui/accessible.cpp).
constexpr char pictureViewProperty[] = "velomarinPictureView";
constexpr char quietDescriptionProperty[] = "velomarinQuietDescription";
void describeQuietly(QWidget* widget, const QString& description);
// Before the window is made: what screen readers are told of the program's controls.
void installAccessibleFactory();
// Null for a widget that is no static text.
const LabelContent* labelContent(const QWidget* widget);
// The controls in creation order.
std::vector<std::pair<int, QWidget*>> controls();
// The control of that id when it is a widget of that class; null otherwise.
template <typename Widget> Widget* controlAs(int id)
{
    for (const auto& [controlId, widget] : controls())
        if (controlId == id)
            return dynamic_cast<Widget*>(widget);
    return nullptr;
}
// The next queued event's number (and its source becomes eventDetail().source), or 0.
int takeQueuedEvent();
void releaseImages();
void postEvent(int number, int source, KeyPress key = {}, std::u16string text = {});
void postPointerEvent(int source, const PointerAction& pointer);
void postScrollEvent(int source, ScrollPosition at);
void postOptionEvent(const OptionPick& pick);
// The control is a notification: its text, now and after each change, is announced
// once. Call it again after each change to announce the new text (gui/accessible.cpp).
void announceControl(int id);
// A button with the keyboard's focus is drawn with a ring; keys pressed then still go to
// the program as keyEvent, but those the key grid takes (gui/keygrid.h).
// focusControl(mainWindowFocus) gives the focus back to the window.
constexpr int mainWindowFocus = -1;
bool focusControl(int id);
// The status line, when there is one, read right before the line display, and help over
// everything: the order orderControls gives the rest keeps them there.
void keepReadingOrder();
// The control whose widget has this objectName; nothing when there is none.
std::optional<int> controlNamed(const char* name);
// F10, Shift+F10 and the Menu key open the options menu (gui/optionsmenu.cpp), where
// there is one; else the key is the program's.
bool opensOptionsMenu(const QKeyEvent& event);
// The key press as the program sees it (gui/widgets.cpp).
KeyPress keyPressOf(const QKeyEvent& event);
// Made in the main window under an id that takeControlId gave (gui/widgets.cpp).
std::optional<int> takeControlId(int id);
// (x, y, width, height) in the window's design, scaled as the window is; a control of
// natural size (an image view) keeps its width and height whatever the scale.
int placeControl(int id, std::unique_ptr<QWidget> widget, int x, int y, int width, int height,
                 bool naturalSize = false);
// A scrolling image view's picture, and a move of its bars as the user makes it
// (gui/scrollview.cpp); null and false for any other widget.
const QLabel* scrollingViewPicture(const QWidget* widget);
bool scrollView(QWidget* widget, ScrollPosition at);
// A control of natural size that sized itself: it keeps that size as the window scales.
void keepNaturalSize(int id, int width, int height);
// A scroll bar's breadth in device pixels (gui/scrollview.cpp).
int scrollBarExtent();

// What each part of the layer keeps from one call to the next, held by the runtime that
// main owns (gui::Runtime): made at its first use, gone with the runtime, in the reverse
// order of their making.
struct RuntimePart {
    virtual ~RuntimePart() = default;
};
std::unique_ptr<RuntimePart>& runtimeSlot(const std::type_info& part);
template <typename Part> Part& runtimePart()
{
    struct Held : RuntimePart {
        Part part;
    };
    std::unique_ptr<RuntimePart>& slot = runtimeSlot(typeid(Part));
    if (!slot)
        slot = std::make_unique<Held>();
    return static_cast<Held&>(*slot).part;
}

// The windows' part (gui/widgets.cpp), when a program links it: start() has it make the
// application for Mode::windows, shutdown() has it close the windows first.
struct WindowsPart {
    std::unique_ptr<QGuiApplication> (*makeApplication)(int& argc, char** argv) = nullptr;
    void (*closeWindows)() = nullptr;
    // Ends what runs an event loop of its own (an open menu, a modal dialog), so that the
    // main loop gets the next event: a signal must not wait for the user to close a menu.
    void (*endNestedLoops)() = nullptr;
};

} // namespace gui
