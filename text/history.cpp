#include "text/history.h"

#include <utility>

namespace text {

void History::apply(GlyphText& line, std::size_t offset, const GlyphText& out, const GlyphText& in)
{
    line.replace(offset, out.size(), in);
}

void History::change(GlyphText& line, Selection& selection, std::size_t from, std::size_t to, GlyphText with)
{
    to = std::min(to, line.size());
    from = std::min(from, to);
    if (from == to && with.empty())
        return;
    Step step{from, line.substr(from, to - from), std::move(with)};
    apply(line, step.offset, step.removed, step.inserted);
    const std::size_t after = from + step.inserted.size();
    selection = {after, after};
    done_.push_back(std::move(step));
    undone_.clear();
}

// A step taken from one stack, done or undone on the line, and kept on the other.
bool History::replay(std::vector<Step>& from, std::vector<Step>& to, GlyphText& line, Selection& selection,
                     bool backwards)
{
    if (from.empty())
        return false;
    Step step = std::move(from.back());
    from.pop_back();
    // The cursor after what came back, nothing selected: a text given back selected would
    // be all that the next copy or picture took.
    const GlyphText& back = backwards ? step.removed : step.inserted;
    apply(line, step.offset, backwards ? step.inserted : step.removed, back);
    const std::size_t after = step.offset + back.size();
    selection = {after, after};
    to.push_back(std::move(step));
    return true;
}

bool History::undo(GlyphText& line, Selection& selection) { return replay(done_, undone_, line, selection, true); }

bool History::redo(GlyphText& line, Selection& selection) { return replay(undone_, done_, line, selection, false); }

} // namespace text
