#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

// What a click or a key asks of the window, carried out by the shell: one small type for
// each thing asked, so that every handler (std::visit) must say what it does with each.
namespace app {

enum class Motion { left, right, home, end, up, down, wordLeft, wordRight };
enum class Pointer { press, drag, doubleClick };

namespace intents {

// The keys' commands.
struct InsertCharacter {
    char32_t codePoint; // a glyph or word key's
};
struct AppendTwoSpaces { };
struct BreakLine { }; // a new line begins at the cursor (Shift+Return)
struct DeleteLast { };
struct ClearLine { };
struct CopyText { };
struct Render { };

// The cursor, the selection and the history.
struct Move {
    Motion motion;
    bool extend = false; // Shift held: the selection follows the cursor
};
// A click, drag or double-click in the display, at an offset in the line.
struct Point {
    Pointer pointer;
    std::size_t offset;
    bool extend = false;
};
struct SelectAll { };
struct DeleteNext { }; // the character after the cursor, or the selection
struct Undo { };
struct Redo { };
struct ShowHelp { };
struct SwitchDirectMode { };
// The compact strip in the window's place, or the window back (the strip's own key).
struct SwitchCompact {
    bool on;
};
struct ChooseCompactKeys {
    std::string_view name; // one of compactKeyChoices' names
};
struct ChooseCompactEdge {
    std::string_view name; // one of compactEdgeChoices' names
};

// The pending word.
struct ExtendWord {
    char letter; // as typed
};
struct EraseLetter { }; // its last letter
struct DropWord { }; // all of it
struct CommitWord { }; // its character into the line, when a key has it
struct EndWord { }; // as CommitWord, or its Latin letters when no key has it
// The only word it can still become, or the beginning all its words share.
struct CompleteWord {
    std::string letters;
};
struct NextCompletion { }; // the next of the words the letters fit, Tab after Tab

// Text from outside: an input method, paste or a key that types a character.
struct InsertText {
    std::u16string text; // the pending word goes in first, as Space puts it
};
struct Paste { }; // the clipboard's text, as InsertText
struct Compose {
    std::u16string text; // what an input method shows after the pending word
};

// The options menu: each choice carries the value it sets, taken from its table.
struct ChooseLanguage {
    std::string_view code;
};
struct ChoosePictureSize {
    int em; // one of pictureSizes
};
struct ChoosePictureLook {
    std::string_view name; // one of pictureLooks' names
};
struct ChoosePictureWidth {
    int pixels; // one of pictureWidths: 0 for none
};
struct ChoosePictureAlign {
    std::string_view name; // one of pictureAligns' names
};
struct ChooseKeepEveryPicture {
    bool keep;
};
struct FocusKeys { }; // the keyboard's focus to the keys (as F6)
// A choice of scanning's: one of its settings (app/keymode.h) and the value chosen.
struct ChooseScanning {
    std::string_view setting;
    std::string_view value;
};
struct Quit { }; // the window closes, as its close box closes it (Ctrl+Q)

} // namespace intents

using Intent =
    std::variant<intents::InsertCharacter, intents::AppendTwoSpaces, intents::DeleteLast, intents::ClearLine,
                 intents::CopyText, intents::Render, intents::Move, intents::Point, intents::SelectAll,
                 intents::DeleteNext, intents::Undo, intents::Redo, intents::ShowHelp, intents::SwitchDirectMode,
                 intents::ExtendWord, intents::EraseLetter, intents::DropWord, intents::CommitWord, intents::EndWord,
                 intents::CompleteWord, intents::NextCompletion, intents::InsertText, intents::Paste, intents::Compose,
                 intents::ChooseLanguage, intents::ChoosePictureSize, intents::ChoosePictureLook, intents::FocusKeys,
                 intents::ChooseScanning, intents::Quit, intents::SwitchCompact, intents::ChooseCompactKeys,
                 intents::ChooseCompactEdge, intents::BreakLine, intents::ChoosePictureWidth,
                 intents::ChoosePictureAlign, intents::ChooseKeepEveryPicture>;

// For std::visit with one lambda a case.
template <typename... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};

} // namespace app
