#pragma once

#include "gui/gui.h"

#include <string>
#include <vector>

class QWidget;

// The compact keyboard of direct mode: one block of keys in a strip along the screen's
// edge, shown in the main window's place so that it covers nothing the writer writes in.
// Like the window in direct mode it never takes the keyboard focus; its keys send the
// clicks of the window's keys of the same ids.
namespace gui {

enum class DockEdge { bottom, top };

struct DockKey {
    int id; // sent as a click, as the window's key of this id sends it
    std::u16string caption;
    std::u16string name; // what a screen reader calls it and its tooltip; empty: the caption
};

struct DockLayout {
    std::vector<DockKey> keys;
    FontHandle font = nullptr; // the keys' captions, scaled down with the strip
    DockKey back; // brings the window back; wider than the others, at the end
    DockEdge edge = DockEdge::bottom;
};

// How the strip is shown: on X11 a dock window (_NET_WM_WINDOW_TYPE_DOCK) whose strut
// keeps the room it takes from maximised windows; under a wlroots compositor through
// direct mode's layer surface, anchored to the edge with an exclusive zone; elsewhere
// (the clipboard way: GNOME, weston) an ordinary window of that size, placed by the
// compositor, whose close box brings the window back.
enum class DockShown { none, x11Dock, layerSurface, window };

// Shows the strip (anew, when one is shown) and hides the main window; none, and the
// window left as it is, without a window or a screen.
DockShown showDock(const DockLayout& layout);
// The strip gone and the main window back as it was.
void hideDock();
DockShown dockShown();
// Internal to the layer (and its tests' view): the strip's window while one is made, its
// keys QPushButtons that carry their ids in dockKeyProperty.
QWidget* dockWindow();
constexpr char dockKeyProperty[] = "velomarinDockKey";

// Where the strip's keys stand: a grid across the screen's whole width, scaled down from
// the window's key size until it takes a third of the screen's height or less (never
// below minimumDockScale; the keys' captions would be unreadable), in logical pixels.
constexpr double minimumDockScale = 0.5;
struct DockCell {
    int x, y, width, height;
};
struct DockGrid {
    int columns = 0, rows = 0;
    double scale = 1;
    int width = 0, height = 0; // the strip's
    std::vector<DockCell> keys; // the keys' in order, then the back key's
};
DockGrid dockGrid(int screenWidth, int screenHeight, int keyCount);

} // namespace gui
