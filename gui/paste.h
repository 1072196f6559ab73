#pragma once

// Internal to the layer: the windows part's start follows the clipboard where a paste
// needs that beforehand (Wayland tells a client of the clipboard only as it changes),
// its end stops a paste under way.
namespace gui {

void watchClipboard();
void endClipboardReads();

} // namespace gui
