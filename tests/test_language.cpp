#include "app/language.h"
#include "app/options.h"
#include "app/settings.h"
#include "program.h"
#include "words/textinput.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using Environment = std::map<std::string, std::string>;

struct LocaleCase {
    const char* name;
    Environment variables;
    std::string_view language;
};

class LanguageOfTheDesktop : public testing::TestWithParam<LocaleCase> { };

TEST_P(LanguageOfTheDesktop, isReadAsGettextReadsIt)
{
    const Environment& env = GetParam().variables;
    const auto variable = [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(app::languageFromEnvironment(variable), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageOfTheDesktop,
    testing::Values(
        LocaleCase{"nothingSet", {}, "de"}, LocaleCase{"langC", {{"LANG", "C"}}, "de"},
        LocaleCase{"langPosix", {{"LANG", "POSIX"}}, "de"}, LocaleCase{"cUtf8", {{"LANG", "C.UTF-8"}}, "de"},
        LocaleCase{"german", {{"LANG", "de_DE.UTF-8"}}, "de"},
        LocaleCase{"swissGerman", {{"LANG", "de_CH.UTF-8"}}, "de"},
        LocaleCase{"english", {{"LANG", "en_US.UTF-8"}}, "en"},
        LocaleCase{"englishWithModifier", {{"LANG", "en_GB.UTF-8@euro"}}, "en"},
        LocaleCase{"unknownLanguage", {{"LANG", "fr_FR.UTF-8"}}, "de"},
        LocaleCase{"tokiPona", {{"LANG", "tok"}}, "tok"},
        LocaleCase{"languageListFirst", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "tok"}}, "tok"},
        LocaleCase{"languageListSkipsUnknown", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:nl_NL:en_GB"}}, "en"},
        LocaleCase{"languageListIgnoredUnderC", {{"LANG", "C"}, {"LANGUAGE", "tok"}}, "de"},
        LocaleCase{"languageListIgnoredWithoutLocale", {{"LANGUAGE", "en"}}, "de"},
        LocaleCase{"lcAllBeforeLang", {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        LocaleCase{"lcMessagesBeforeLang", {{"LC_MESSAGES", "tok"}, {"LANG", "en_US.UTF-8"}}, "tok"},
        LocaleCase{"lcAllCBeatsMessages", {{"LC_ALL", "C"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "de"},
        LocaleCase{"emptyLcAllSkipped", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, "en"}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

struct Expected {
    std::u16string render;
    std::u16string saved; // the status line's words before the path
};

const std::map<std::string, Expected, std::less<>> expected = {
    {"de", {u"\u00DCbertrag Bild Clipboard", u"Bild gespeichert: "}},
    {"en", {u"Picture to clipboard", u"Picture saved: "}},
    {"tok", {u"sitelen lukin tawa poki", u"sitelen lukin li awen: "}},
};

void expectWindowIn(std::string_view language)
{
    const Expected& words = expected.find(language)->second;
    EXPECT_EQ(gui::inspect::controlText(app::renderKey), words.render);
    program::clickControl(3);
    program::clickControl(app::renderKey);
    EXPECT_EQ(gui::inspect::controlText(program::statusLineId()).substr(0, words.saved.size()), words.saved);
    EXPECT_EQ(gui::inspect::controlText(app::firstWordKeyId + 3), u"alasa") << "word keys keep their words";
    for (const auto& item : gui::inspect::menuItems(gui::optionsButton)) {
        if (!item.pick.command && item.pick.choice == app::languageChoice && item.pick.item < 3) {
            EXPECT_EQ(item.checked, app::languages[item.pick.item].code == language) << item.pick.item;
        }
    }
}

// The language the window starts in, under the locale ctest gives this test
// (VELOMARIN_TEST_LANGUAGE says which it should be); the same binary's other tests leave
// the locale alone.
TEST(Language, theWindowStartsInTheDesktopsLanguage)
{
    const char* language = std::getenv("VELOMARIN_TEST_LANGUAGE");
    if (!language)
        GTEST_SKIP() << "run by ctest under a locale of its own";
    program::start();
    EXPECT_EQ(program::shell().language().code(), language);
    expectWindowIn(language);
}

std::string settingsFile()
{
    std::ifstream in(app::settingsPath());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(Language, chosenFromTheMenuRelabelsTheWindowAndIsRemembered)
{
    program::start();
    const std::string_view before = program::shell().language().code();
    for (const int i : {1, 2, 0}) {
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::languageChoice, i));
        program::handleEvents();
        EXPECT_EQ(program::shell().language().code(), app::languages[i].code);
        expectWindowIn(app::languages[i].code);
        EXPECT_NE(settingsFile().find("\nlanguage=" + std::string(app::languages[i].code) + "\n"), std::string::npos);
    }
    for (const auto& key : app::actionKeys)
        EXPECT_EQ(app::toUtf8(gui::inspect::controlText(key.id)), key.caption) << "German again, exactly";
    program::shell().language().set(before);
}

// Started by ctest with a settings file (VELOMARIN_TEST_SETTINGS) in place.
TEST(StartSettings, areReadOrNotedOnTheStatusLine)
{
    const char* settings = std::getenv("VELOMARIN_TEST_SETTINGS");
    const char* expected = std::getenv("VELOMARIN_TEST_STATUS");
    if (!settings || !expected)
        GTEST_SKIP() << "run by ctest with a settings file of its own";
    program::start();
    const std::u16string status = gui::inspect::controlText(program::statusLineId());
    const std::string prefix = expected;
    EXPECT_EQ(status.substr(0, prefix.size()), std::u16string(prefix.begin(), prefix.end()));
    EXPECT_EQ(gui::inspect::controlText(app::renderKey).empty(), false) << "the window started all the same";
}

// After a switch of language every text of the window is in the new one at once: the
// status line's words said again, the delete key's tooltip speaking of the cursor.
TEST(Language, aSwitchSaysTheStatusLineAgainInTheNewLanguage)
{
    program::start();
    const std::string_view before = program::shell().language().code();
    ASSERT_TRUE(program::shell().language().set("de"));
    program::clickControl(3);
    program::clickControl(app::renderKey);
    const std::u16string german = gui::inspect::controlText(program::statusLineId());
    ASSERT_EQ(german.substr(0, expected.at("de").saved.size()), expected.at("de").saved);
    const std::u16string path = german.substr(expected.at("de").saved.size());
    const std::map<std::string_view, std::u16string> deleteTips = {
        {"de", u"Löscht das Zeichen vor dem Cursor oder die Auswahl (Rücktaste)"},
        {"en", u"Deletes the character before the cursor, or the selection (Backspace)"},
        {"tok", u"ni li weka e sitelen lon monsi pi linja lili, anu e ijo pi kule ante (Backspace)"},
    };
    const std::u16string size = gui::inspect::controlAccessibleName(app::previewId).substr(16); // "W × H Pixel"
    const std::map<std::string_view, std::pair<std::u16string, std::u16string>> previewAndHelp = {
        {"de", {u"Bild der Zeile, " + size, u"So schreiben Sie\n"}},
        {"en", {u"Picture of the line, " + size.substr(0, size.size() - 5) + u"pixels", u"How to write\n"}},
        {"tok", {u"sitelen lukin pi linja, " + size.substr(0, size.size() - 6), u"nasin sitelen\n"}},
    };
    program::shell().carryOut({app::intents::ShowHelp{}});
    program::handleEvents();
    for (const int i : {1, 2, 0}) {
        const std::string_view code = app::languages[i].code;
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::languageChoice, i));
        program::handleEvents();
        EXPECT_EQ(gui::inspect::controlText(program::statusLineId()), expected.find(code)->second.saved + path)
            << "the picture's status line in " << code;
        EXPECT_EQ(gui::inspect::controlTooltip(app::deleteKey), deleteTips.at(code));
        EXPECT_EQ(gui::inspect::controlAccessibleName(app::previewId), previewAndHelp.at(code).first);
        const std::u16string help = gui::inspect::controlText(program::helpId());
        EXPECT_EQ(help.substr(0, previewAndHelp.at(code).second.size()), previewAndHelp.at(code).second)
            << "the help left open";
    }
    program::shell().carryOut({app::intents::ShowHelp{}});
    program::handleEvents();
    program::shell().language().set(before);
}

// The typesetter's --help names the window's picture key as the window calls it, in German
// and in English.
TEST(Language, theTypesettersHelpNamesThePictureKeyInGermanAndEnglish)
{
    program::start();
    TempDir dir;
    const std::string help = dir / "help.txt";
    ASSERT_EQ(std::system((std::string(TYPESETTER) + " --help > " + help).c_str()), 0);
    std::ifstream in(help);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string_view before = program::shell().language().code();
    const auto render = std::find_if(app::actionKeys.begin(), app::actionKeys.end(),
                                     [](const app::ActionKey& key) { return key.id == app::renderKey; });
    ASSERT_NE(render, app::actionKeys.end());
    for (const std::string_view code : {"de", "en"}) {
        ASSERT_TRUE(program::shell().language().set(code));
        const std::string caption = app::toUtf8(app::say(render->caption));
        EXPECT_NE(text.find("\"" + caption + "\""), std::string::npos) << caption << " in:\n" << text;
    }
    program::shell().language().set(before);
}

TEST(Language, aTextMissingFromATranslationStaysGerman)
{
    program::start();
    const std::string_view before = program::shell().language().code();
    ASSERT_TRUE(program::shell().language().set("en"));
    EXPECT_EQ(app::say("Bild gespeichert: %1", u"/x.png"), u"Picture saved: /x.png");
    EXPECT_EQ(app::say("Ein Satz, den keine Übersetzung kennt: %1", u"/x"),
              u"Ein Satz, den keine \u00DCbersetzung kennt: /x");
    EXPECT_FALSE(program::shell().language().set("xx")) << "no such translation";
    EXPECT_EQ(program::shell().language().code(), "en");
    program::shell().language().set(before);
}

} // namespace
