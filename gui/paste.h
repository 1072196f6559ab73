#pragma once

// Internal to the layer: the windows part's end stops a paste under way.
namespace gui {

void endClipboardReads();

} // namespace gui
