#pragma once

// Reads the Wayland clipboard's text on the window's own Wayland connection, without
// waiting: a data device of its own keeps track of the selection's offer, and the text
// comes through a non-blocking pipe watched by the event loop.
namespace gui {

enum class WaylandRead {
    started, // the text (or the silence) arrives as an event
    busy, // a read is under way
    unavailable, // not on Wayland, or the connection lacks a data device manager
};

// Makes the data device, on Wayland, before the selection is first told; once is enough.
void watchWaylandClipboard();
WaylandRead startWaylandClipboardRead();
void endWaylandClipboardRead();

} // namespace gui
