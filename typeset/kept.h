#pragma once

#include "typeset/inkcache.h"
#include "typeset/measure.h"

// Between measuring by drawing and measuring from the ink file: the one way an ink goes
// into the file and comes out, and the line box both find.
namespace typeset {

GlyphInk fromCached(const CachedInk& ink);
CachedInk toCached(const GlyphInk& box);
// The line box from the line's inks: their highest and lowest rows, or half the
// reference height either way when none has ink.
void setLineBox(LineMeasure& m, std::int64_t referenceHeight);

} // namespace typeset
