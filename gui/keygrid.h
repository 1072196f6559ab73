#pragma once

#include "gui/scaling.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The keyboard's keys as one grid: named panels of keys, each in reading order, which
// screen readers get as panels; the arrows move the focus over them, Enter or Space press
// the focused key at once and Escape or F6 give the focus back to typing; and scanning,
// for writers with one or two switches. The keys are the program's buttons (addButton,
// showOptionsMenu): the grid takes them into its panels and owns how the focus and a switch
// reach them. A pick, by the keyboard or a switch, is the key's own click (clickEvent).
namespace gui {

struct GridKey {
    int id; // a button's control id
    Place place; // in the window's design
    std::u16string word; // what scanning says of it in its row
    int block = 0; // its block in the panel, the keys of one block one after the other
};
struct KeyPanel {
    std::u16string name; // what screen readers call it
    std::vector<GridKey> keys; // in reading order
    bool scanned = true; // false: scanning passes it by (keys that repeat another panel's)
};
using KeyGridLayout = std::vector<KeyPanel>;

enum class GridMove { left, right, up, down, blockStart, blockEnd, nextBlock, previousBlock };

// Where the focus goes from key `from`: left and right keep to the row, across panels; up
// and down go to the next row above or below and its key nearest in x; Home and End to the
// block's first and last key, Page Down and Page Up to the next block's key at the same
// index (or its last), round. `from` itself where it can go no further; the grid's first
// key from a key not in it.
int movedKey(const KeyGridLayout& grid, int from, GridMove move);

// The keyboard's rows as scanning steps through them: the keys of the scanned panels at
// one height, left to right, top to bottom.
std::vector<std::vector<int>> gridRows(const KeyGridLayout& grid);

// The controls named by the layout into their panels, in its order for screen readers
// and the focus chain. Again after a key was made anew (a control of the same id): it
// joins its panel. Keys the window lacks are left out.
void arrangeKeyGrid(const KeyGridLayout& grid);
// The focus to the key of the grid that had it last (at first its first key); false
// without a grid.
bool focusKeyGrid();
// Whether a key of the grid has the keyboard's focus.
bool keyGridFocused();
// After a key with the focus was made anew (the options menu's button, rebuilt after a
// choice): the focus back on it.
void keepKeyGridFocus();

// The keys the pending word can still become, marked in amber; their accessible
// description says so (`note`, the code point after it). `count` is spoken once, when
// the candidates change and a screen reader listens.
void markCandidateKeys(std::span<const int> ids, std::u16string_view note, std::u16string_view count);
// The description a key reads on demand (its code point), kept under the candidate note.
void describeKey(int id, std::u16string_view description);

// --- Scanning --------------------------------------------------------------------------
// The highlight goes over the keyboard's rows, then over the keys of the row picked; a
// pick there presses the key and the highlight is back on its row. After a row's last
// key it is back on the row as well. The highlight is the focus ring, drawn round every
// key of a row, and is spoken: a row as its words, a key as the focus.
struct ScanSwitch {
    enum Kind {
        spaceOrEnter, // one switch: either picks; two: Space steps, Enter picks
        key, // a key of its own (code: the platform's key code) picks; two: Space steps
        mouse, // one switch: any button picks; two: the right one steps, the left picks
    } kind = spaceOrEnter;
    int code = 0;
};
struct Scanning {
    bool twoSwitches = false; // no pace: one switch steps, the other picks
    int paceMilliseconds = 1000; // one switch: a step this often
    ScanSwitch pick;
    // What a row is said as: %1 its number, %2 its keys' names.
    std::u16string rowSaid = u"%1: %2";
};
constexpr int slowestPace = 10000;
constexpr int fastestPace = 250;
// The next key pressed in the window (but Escape, which gives up) becomes scanning's own
// switch: it is taken, and scanSwitchEvent brings its code for ScanSwitch::key.
void learnScanSwitch();
// What F7 starts: the grid takes F6 and F7 as they come, before any key after them, and
// the program hears them as well (keyEvent) to say so.
void prepareScanning(const Scanning& scanning);
// Starts (or starts again) with the first row highlighted; false without a grid.
bool startScanning(const Scanning& scanning);
void stopScanning();
bool scanningOn();
// One step, as the pace's timer or the stepping switch makes it.
void stepScanning();

// Inside the layer: the dynamic properties of a key highlighted by scanning, of the window
// while it scans, and of a panel of the grid, which the focus ring and the accessible
// factory read; the grid's object name, and its property that leaves the steps to the
// tests (no timer).
constexpr char scannedProperty[] = "velomarinScanned";
constexpr char scanningProperty[] = "velomarinScanning";
constexpr char panelProperty[] = "velomarinPanel";
constexpr char keyGridName[] = "velomarinKeyGrid";
constexpr char scanDrivenProperty[] = "velomarinScanDriven";

} // namespace gui
