#pragma once

#include <cstddef>
#include <string>

// What a click or a key asks of the window, carried out by the shell.
namespace app {

enum class Act {
    // The keys' commands.
    insertCharacter, // codePoint: a glyph or word key
    appendTwoSpaces,
    deleteLast,
    clearLine,
    copyText,
    render,
    // The cursor, the selection and the history.
    move, // motion, extend: the cursor, Shift held to select
    point, // offset, pointer: a click, drag or double-click in the display
    selectAll,
    deleteNext, // the character after the cursor, or the selection
    undo,
    redo,
    showHelp,
    switchDirectMode,
    // The pending word.
    extendWord, // text: the letter typed
    eraseLetter, // its last letter
    dropWord, // all of it
    commitWord, // its character into the line, when a key has it
    endWord, // as commitWord, or its Latin letters when no key has it
    completeWord, // text: the only word it can still become, or the beginning all its words share
    nextCompletion, // the next of the words the letters fit, Tab after Tab
    // Text from outside: an input method, paste or a key that types a character.
    insertText, // text: the pending word goes in first, as Space puts it
    paste, // the clipboard's text, as insertText
    compose, // text: what an input method composes, shown after the pending word
    // The options menu.
    chooseLanguage, // text: the language's code
    choosePictureSize, // codePoint: its place in pictureSizes
    choosePictureLook, // codePoint: its place in pictureLooks
    focusKeys, // the keyboard's focus to the keys (as F6)
};

enum class Motion { left, right, home, end, wordLeft, wordRight };
enum class Pointer { press, drag, doubleClick };

struct Intent {
    Act act;
    std::u16string text = {};
    char32_t codePoint = 0;
    Motion motion = Motion::left;
    bool extend = false; // a move or press with Shift: the selection follows the cursor
    std::size_t offset = 0;
    Pointer pointer = Pointer::press;
};

} // namespace app
