#include "font/install.h"

#include "app/ids.h"
#include "font/fontdata.h"
#include "gui/gui.h"

namespace font {

std::string glyphFontPath()
{
    const std::string folder = gui::privateCacheDirectory("velomarin");
    return folder.empty() ? std::string() : folder + glyphFontFileName;
}

std::string glyphFontPlace()
{
    const std::string folder = gui::cacheDirectoryName("velomarin");
    return folder.empty() ? std::string("the cache folder (neither XDG_CACHE_HOME nor HOME names a folder)")
                          : folder + glyphFontFileName;
}

std::span<const std::uint8_t> glyphFontData() { return {glyphFontBytes, glyphFontLength}; }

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
