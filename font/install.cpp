#include "font/install.h"

#include "app/ids.h"
#include "font/fontdata.h"
#include "gui/gui.h"

namespace font {

bool installGlyphFont() { return installGlyphFontAt(glyphFontPath()); }

bool installGlyphFontAt(const std::string& path)
{
    if (path.empty())
        return false;
    gui::removeStaleTemporaryFiles(gui::directoryOf(path));
    // Only a file of exactly our bytes is registered: one damaged to the right length
    // would otherwise be used for good. Anything else there is replaced.
    if (!gui::addPrivateFont(path, glyphFontData())) {
        if (const int file = gui::createOutputFile(gui::freshId, path)) {
            gui::writeBytes(file, glyphFontBytes, static_cast<std::int64_t>(glyphFontLength));
            gui::closeOutputFile(file);
        }
        if (!gui::addPrivateFont(path, glyphFontData()))
            return false;
    }
    gui::makeFont(app::glyphsLargeFont, glyphFontFace, largePoints, gui::fontProofQuality);
    gui::makeFont(app::glyphsSmallFont, glyphFontFace, smallPoints, gui::fontProofQuality);
    return true;
}

} // namespace font
