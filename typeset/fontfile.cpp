#include "typeset/fontfile.h"

#include "files/files.h"
#include "font/place.h"

#include <algorithm>

namespace typeset {

bool placeGlyphFontFile(const std::string& path)
{
    if (path.empty())
        return false;
    files::removeStaleTemporaryFiles(files::directoryOf(path));
    const auto ours = font::glyphFontData();
    // Only a regular file is read: anything else there (a pipe, a link) is replaced.
    const auto holdsOurs = [&] {
        const auto bytes = files::readWholeFile(path, ours.size());
        return bytes && std::equal(bytes->begin(), bytes->end(), ours.begin(), ours.end());
    };
    if (holdsOurs())
        return true;
    // Whether this write failed or not, another run may have put the same bytes there
    // meanwhile: what is there decides.
    static_cast<void>(files::writeWholeFile(path, ours, files::PathRule::replaceLink));
    return holdsOurs();
}

} // namespace typeset
