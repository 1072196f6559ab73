#pragma once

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
    switchDirectMode,
    // The pending word.
    extendWord,   // text: the letter typed
    eraseLetter,  // its last letter
    dropWord,     // all of it
    commitWord,   // its character into the line, or marked unknown
    completeWord, // text: the only word it can still become
    // Text from outside: an input method, paste or a key that types a character.
    insertText, // text: the pending word is committed first
    paste,      // the clipboard's text, as insertText
    compose,    // text: what an input method composes, shown after the pending word
    // The options menu.
    chooseLanguage, // text: the language's code
};

struct Intent {
    Act act;
    std::u16string text = {};
    char32_t codePoint = 0;
};

} // namespace app
