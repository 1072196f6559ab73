#pragma once

#include "text/glyphtext.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Editing the line in place, at a cursor, with every change kept for undo and redo. The
// history holds the changes, not copies of the line: a step costs the units it removed
// and inserted, whatever the line's length.
namespace text {

// The cursor and the end of the selection it drags, in code units of the line; no
// selection when they meet.
struct Selection {
    std::size_t anchor = 0;
    std::size_t cursor = 0;

    std::size_t begin() const { return std::min(anchor, cursor); }
    std::size_t end() const { return std::max(anchor, cursor); }
    bool empty() const { return anchor == cursor; }
    bool operator==(const Selection&) const = default;
};

class History {
public:
    // Replaces units [from, to) of the line by `with` and puts the cursor after it, as one
    // step that undo takes back whole. A step that changes nothing is not kept.
    void change(GlyphText& line, Selection& selection, std::size_t from, std::size_t to, GlyphText with);
    // Each puts the cursor after the text it gives back, with nothing selected. False
    // when there is nothing to take back or to do again.
    bool undo(GlyphText& line, Selection& selection);
    bool redo(GlyphText& line, Selection& selection);

    std::size_t undoSteps() const { return done_.size(); }
    std::size_t redoSteps() const { return undone_.size(); }

private:
    struct Step {
        std::size_t offset;
        GlyphText removed;
        GlyphText inserted;
    };
    static void apply(GlyphText& line, std::size_t offset, const GlyphText& out, const GlyphText& in);
    static bool replay(std::vector<Step>& from, std::vector<Step>& to, GlyphText& line, Selection& selection,
                       bool backwards);

    std::vector<Step> done_;
    std::vector<Step> undone_;
};

} // namespace text
