/*
 * Picks the window's language and gives its German texts in it. At start-up the code in the
 * settings is tried first, then the environment's; both pass through WindowLanguage::set, which
 * accepts a code only when the languages table has it and its translation can be used.
 */
#include "app/language.h"

#include "app/settings.h"

#include <cstdlib>

namespace app {

namespace {

// "en_GB.UTF-8@euro" -> "en".
std::string_view languageOfLocale(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@")); }

} // namespace

std::u16string say(GermanText germanText) { return gui::translate(germanText); }

std::u16string say(GermanText germanText, std::u16string_view value)
{
    std::u16string text = gui::translate(germanText);
    // Just the first %1 is replaced; a text without one comes back unchanged.
    if (const std::size_t at = text.find(u"%1"); at != std::u16string::npos)
        text.replace(at, 2, value);
    return text;
}

const Language* findLanguage(std::string_view code)
{
    for (const Language& language : languages)
        if (language.code == code)
            return &language;
    return nullptr;
}

std::string_view languageFromEnvironment(const std::function<const char*(const char*)>& variable)
{
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to an empty string counts as unset, so the next name is tried.
        if (const char* value = variable(name); value && *value) {
            locale = value;
            break;
        }
    }
    const std::string_view base = languageOfLocale(locale);
    if (base.empty() || base == "C" || base == "POSIX")
        return defaultLanguage;
    // With LANG=de_DE.UTF-8 and LANGUAGE=fr:en_GB, fr is not in the table, en_GB is cut to en, and
    // the result is en.
    std::string_view list = variable("LANGUAGE") ? variable("LANGUAGE") : "";
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(':'), list.size());
        if (const Language* found = findLanguage(languageOfLocale(list.substr(0, end))))
            return found->code;
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    if (const Language* found = findLanguage(base))
        return found->code;
    return defaultLanguage;
}

bool WindowLanguage::set(std::string_view code)
{
    const Language* language = findLanguage(code);
    if (!language || !translation_.use(language->code))
        return false;
    // Keeps the table's view, not the caller's: in start the caller's string ends with the if
    // statement.
    code_ = language->code;
    return true;
}

void WindowLanguage::start(const Settings& settings)
{
    if (const std::optional<std::string> chosen = settings.text(languageSetting); chosen && set(*chosen))
        return;
    set(languageFromEnvironment([](const char* name) { return std::getenv(name); }));
}

} // namespace app
