#include "typeset/typeset.h"
#include "typeset/wrap.h"

#include "gui/gui.h"
#include "text/units.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace typeset {

base::Result<SetText> setLines(const std::vector<text::GlyphText>& lines, const Setting& setting,
                               const typeset::GlyphFont& font, InkCache& inks)
{
    if (auto refused = unitBeyondBound(lines))
        return *refused;
    // Each line is measured alone: the font's layout shapes no unit across a line's end.
    SetText set;
    for (const text::GlyphText& line : lines) {
        set.measures.push_back(measureGlyphs(line, font, inks, setting.em));
        // Measuring fails only when its scratch image can't be had.
        if (set.measures.back().size() != text::typesetUnits(line).size())
            return base::Failure{base::Fault::noMemory, {}};
    }
    if (setting.width > 0)
        set.measures = wrapLines(set.measures, setting.width, setting);
    set.layout = layOut(set.measures, setting);
    return set;
}

} // namespace typeset
