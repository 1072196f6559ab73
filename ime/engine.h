#pragma once

#include "app/settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The input method's composing state, shared by the IBus engine and the fcitx5 addon:
// keys in, what to commit and what to show out. It types by the window's rules (its key
// table and its reader): letters wait in the preedit until Space or Enter puts in their
// glyph, or their letters when no key has the word; the words the letters can still
// become are offered as candidates. The frameworks turn their key events into `Key`s and
// show `preedit()` and the candidate page; nothing here knows either of them.
namespace ime {

// What `.` types, and whether `, ! ? :` are kept: the window's reading by default.
enum class FullStop { twoSpaces, dot };
enum class Marks { dropped, kept };
struct Punctuation {
    FullStop fullStop = FullStop::twoSpaces;
    Marks marks = Marks::dropped;
    bool operator==(const Punctuation&) const = default;
};

// The settings file's keys for them, and their values.
constexpr std::string_view fullStopSetting = "ime.full-stop"; // "spaces" or "dot"
constexpr std::string_view marksSetting = "ime.marks"; // "dropped" or "kept"
// A value that is neither leaves the default.
Punctuation punctuationOf(const app::Settings& settings);
// From the window's settings file; the defaults when it is missing or not readable.
Punctuation loadPunctuation();

enum class KeyKind {
    character, // a printable character: `character` says which
    space,
    enter,
    backspace,
    escape,
    tab,
    up,
    down,
    pageUp,
    pageDown,
    rightShift, // tapped alone, it switches between sitelen pona and Latin typing
    modifier, // any other modifier key alone
    other, // the arrows left and right, Home, End, Delete, function keys, ...
};

struct Key {
    KeyKind kind = KeyKind::other;
    char32_t character = 0;
    bool shift = false;
    bool command = false; // Control, Alt or Super held: a shortcut, never typing
    bool release = false;
};

struct Reply {
    bool handled = false; // false: the key goes on to the program as it is, after `commit`
    std::u16string commit; // put into the program first
};

struct Candidate {
    std::u16string glyph;
    std::string_view word; // as typed in full
};

constexpr std::size_t candidatesPerPage = 9; // chosen by the number keys 1 to 9

class Engine {
public:
    explicit Engine(Punctuation punctuation = {});

    Reply press(const Key& key);
    // The focus left, or the program asked for a reset: the word goes in as Space would
    // put it; what to commit (empty for none).
    std::u16string flush();
    // Everything composed dropped, without committing it.
    void reset();
    // Text from the window's keys (its direct mode): the word being composed goes in
    // first, as Space would put it. What to commit.
    std::u16string typeText(std::u16string_view text);
    std::u16string typeText(std::string_view utf8);

    bool latin() const { return latin_; }
    bool composing() const { return !letters_.empty(); }
    const std::string& letters() const { return letters_; }
    // What Space or Enter would put in now: the highlighted candidate's glyph, the
    // glyph of the word typed, or the letters while they make no word.
    std::u16string preedit() const;
    // Every word the letters can still become, in key order.
    const std::vector<Candidate>& candidates() const { return candidates_; }
    // The page shown: its first candidate's index.
    std::size_t pageStart() const { return page_ * candidatesPerPage; }
    std::size_t pageSize() const;
    // Moved to with the arrows; none until then.
    std::optional<std::size_t> highlighted() const { return highlighted_; }

    void setPunctuation(Punctuation punctuation) { punctuation_ = punctuation; }
    Punctuation punctuation() const { return punctuation_; }

private:
    Reply typeCharacter(const Key& key);
    void completeOrStep();
    Reply endWordThen(std::u16string after, bool handled);
    // The word's text as it goes in, the composing state emptied.
    std::u16string takeWord();
    void setLetters(std::string letters);
    void highlight(std::optional<std::size_t> index);
    Reply commitText(std::u16string text, bool handled);

    Punctuation punctuation_;
    bool latin_ = false;
    bool rightShiftAlone_ = false; // pressed, and no other key since
    std::string letters_;
    std::vector<Candidate> candidates_;
    std::size_t page_ = 0;
    std::optional<std::size_t> highlighted_;
    char16_t lastCommitted_ = 0; // the last unit this engine put in, 0 when unknown
};

} // namespace ime
