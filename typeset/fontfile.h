#pragma once

#include <string>

namespace typeset {

// Makes the file at the path hold exactly the glyph font's bytes, as the platform's
// installation leaves it (typeset/install.h), for drawing that reads the font from memory:
// the ink file lives beside it, and other programs find the font there. False when it
// can't be made so.
bool placeGlyphFontFile(const std::string& path);

} // namespace typeset
