#pragma once

#include "gui/translate.h"

#include <functional>
#include <string>
#include <string_view>

// The language of the window's texts. They are written in German, as the program's own
// words, and shown through say(), which gives them in the language of the window. Word
// keys keep their Toki Pona captions in every language.
namespace app {

struct Language {
    std::string_view code; // as in locale names and in velomarin_CODE.ts
    std::u16string_view name; // in the language itself, for the language menu
};

// German first: the default. A new language is a row here and its .ts file.
inline constexpr Language languages[] = {
    {"de", u"Deutsch"},
    {"en", u"English"},
    {"tok", u"toki pona"},
};
inline constexpr std::string_view defaultLanguage = "de";

// A German text of the window, UTF-8 with its characters written out: lupdate reads
// neither u"" literals nor \u escapes.
using GermanText = std::string_view;
// Marks a German text in a table as one to translate where it is shown; the text itself.
constexpr GermanText german(GermanText text) { return text; }

// The German text in the language of the window; the German where a translation lacks it.
std::u16string say(GermanText germanText);
// The same with %1 in it replaced by the value.
std::u16string say(GermanText germanText, std::u16string_view value);

// The language the desktop asks for, read as gettext reads it: the locale is the first
// of LC_ALL, LC_MESSAGES and LANG that is set; under C or POSIX (or none) German, else
// the first language of LANGUAGE's list, then the locale's, that the program has.
// German when none is.
std::string_view languageFromEnvironment(const std::function<const char*(const char*)>& variable);

// Known languages by code; nothing for any other.
const Language* findLanguage(std::string_view code);

class Settings;
constexpr std::string_view languageSetting = "language";

// The window's language, which say() speaks while this lives: the shell owns one.
class WindowLanguage {
public:
    // From now on; false, with it unchanged, for one the program lacks.
    bool set(std::string_view code);
    std::string_view code() const { return code_; }
    // At start-up: the language the settings remember when the program has it, else the
    // desktop's.
    void start(const Settings& settings);

private:
    std::string_view code_ = defaultLanguage;
    gui::Translation translation_;
};

} // namespace app
