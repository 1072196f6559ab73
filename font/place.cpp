#include "font/place.h"
#include "font/fontdata.h"
#include "files/files.h"

#include <algorithm>

// Where the font file goes, apart from its installation: the typesetter finds the font
// and the inks beside it without the drawing library that installs it.
namespace font {

std::string glyphFontPath()
{
    const auto folder = files::privateCacheDirectory("velomarin");
    return folder ? *folder + glyphFontFileName : std::string();
}

std::string glyphFontPlace()
{
    const std::string folder = files::cacheDirectoryName("velomarin");
    return folder.empty() ? std::string("the cache folder (neither XDG_CACHE_HOME nor HOME names a folder)")
                          : folder + glyphFontFileName;
}

std::span<const std::uint8_t> glyphFontData() { return {glyphFontBytes, glyphFontLength}; }

std::optional<std::uint16_t> glyphAlone(char32_t character)
{
    const GlyphAlone* end = glyphsAlone + glyphsAloneCount;
    const GlyphAlone* found =
        std::lower_bound(glyphsAlone, end, character, [](const GlyphAlone& g, char32_t c) { return g.character < c; });
    if (found == end || found->character != character)
        return std::nullopt;
    return found->glyph;
}

} // namespace font
