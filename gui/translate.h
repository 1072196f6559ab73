#pragma once

#include <memory>
#include <string>
#include <string_view>

class QTranslator;

// The window's texts in other languages: Qt's translations, compiled by lrelease from
// app/translations/velomarin_CODE.ts and carried in the program as resources.
namespace gui {

// The context every text of the window has in the translations.
constexpr char translationContext[] = "velomarin";

// One language's translation, installed in the application while it is in use (Qt asks
// each installed translator in turn). Its owner chooses the language; there is one per
// window.
class Translation {
public:
    Translation();
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    // The texts are written in German: "de" gives them as written. False, with the
    // language as it was, when the program carries no translation for the code.
    bool use(std::string_view code);

private:
    std::unique_ptr<QTranslator> translator_;
};

// The German text (UTF-8) in the language of the translation in use; the German itself
// where that language has no translation for it.
std::u16string translate(std::string_view german);

} // namespace gui
