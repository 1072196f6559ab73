#pragma once

#include "typeset/measure.h"
#include "typeset/typeset.h"

#include <cstdint>
#include <vector>

// Lines broken into rows for a picture of a greatest width, as chats want it.
namespace typeset {

// Each line broken between its units into rows whose picture, margins included, is no
// wider than `width` pixels: a row takes units while the next one's ink still fits, the
// blanks at a break (spaces) are dropped, and a unit wider than the width alone stands
// on its own row. A unit is never split: a cartouche, a joined pair, a long glyph and a
// Latin word each go whole. The rows are measured lines of their own, set as lines are.
std::vector<LineMeasure> wrapLines(const std::vector<LineMeasure>& lines, std::int64_t width, const Setting& setting);

} // namespace typeset
