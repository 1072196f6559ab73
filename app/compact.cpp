/*
 * Builds the compact strip's layout from the settings and shows, refreshes or hides the strip
 * through the dock. The two choice tables tie it together: a stored name is looked up in them, the
 * options menu lists their rows, and a picked row becomes an intent carrying its name, which is
 * saved before the strip is laid out again. Whether the strip is on is asked of the dock each
 * time, not kept here. Showing it needs direct mode on first.
 */
#include "app/compact.h"

#include "app/direct.h"
#include "app/ids.h"
#include "app/language.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/status.h"
#include "gui/dock.h"
#include "gui/gui.h"
#include "text/utf16.h"
#include "words/keytable.h"

#include <iterator>
#include <string>

namespace app {

// Row order matters in both tables: the first row is the default, and compactLayout tests for the
// second by its address.
const CompactChoice compactKeyChoices[2] = {{"glyphs", german("Glyphen")}, {"words", german("Wörter")}};
const CompactChoice compactEdgeChoices[2] = {{"bottom", german("unten")}, {"top", german("oben")}};

namespace {

constexpr GermanText backCaption = german("ganzes Fenster");
constexpr GermanText backTooltip = german("Das ganze Fenster wieder statt der Leiste");
constexpr GermanText noStrip = german("Die kompakte Leiste lässt sich hier nicht zeigen.");

// The chosen one of the table by the setting's name; the first for anything else.
const CompactChoice& chosen(const CompactChoice (&choices)[2], const Settings& settings, std::string_view key)
{
    const std::optional<std::string> name = settings.text(key);
    for (const CompactChoice& choice : choices)
        if (name && choice.name == *name)
            return choice;
    return choices[0];
}

std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

gui::DockLayout compactLayout(const Settings& settings)
{
    // Addresses are compared, so chosen must return a reference into the table, not a copy. A
    // stored "words" gives row 1 and true; an unset or unknown name gives row 0, the glyphs.
    const bool words = &chosen(compactKeyChoices, settings, compactKeysSetting) == &compactKeyChoices[1];
    gui::DockLayout layout;
    // The ids are those markKeys uses for the same keys.
    for (int i = 0; i < glyphKeyCount; ++i) {
        const GlyphKey& key = glyphKeys[i];
        const std::u16string word = latin(key.fullWord.empty() ? key.caption : key.fullWord);
        if (words)
            layout.keys.push_back({firstWordKeyId + i, latin(key.caption), word});
        else
            layout.keys.push_back({firstGlyphKeyId + i, text::fromCodePoint(key.codePoint), word});
    }
    layout.font = gui::fontHandle(words ? wordsFont : glyphsSmallFont);
    layout.back = {gui::stripBackKey, say(backCaption), say(backTooltip)};
    layout.edge = &chosen(compactEdgeChoices, settings, compactEdgeSetting) == &compactEdgeChoices[1]
                      ? gui::DockEdge::top
                      : gui::DockEdge::bottom;
    return layout;
}

} // namespace

bool compactOn() { return gui::dockShown() != gui::DockShown::none; }

void showCompact(StatusLine& status, SettingsSession& settings)
{
    if (!directModeOn())
        setDirectMode(status, true); // for the strip's while: not remembered
    // Asked again because direct mode may not have come on; then the dock isn't tried and the
    // notice shows at once.
    if (!directModeOn() || gui::showDock(compactLayout(settings.settings)) == gui::DockShown::none)
        showNotice(status, say(noStrip));
}

// Direct mode stays as it is; run ends it separately.
void leaveCompact() { gui::hideDock(); }

void refreshCompact(const Settings& settings)
{
    // Without this test, a choice in the menu would open a strip that isn't showing.
    if (compactOn())
        gui::showDock(compactLayout(settings));
}

void addCompactChoices(gui::OptionsMenu& menu, const Settings& settings)
{
    const auto add = [&](MenuChoice at, GermanText heading, const CompactChoice(&choices)[2], std::string_view key) {
        gui::OptionsMenu::Choice& choice = menu.choices[at];
        choice.heading = say(heading);
        const CompactChoice& chosenOne = chosen(choices, settings, key);
        // Items go in by table order, so a pick's item number is the row index
        // intentOfCompactChoice reads.
        for (std::size_t i = 0; i < std::size(choices); ++i) {
            choice.items.push_back(say(choices[i].caption));
            if (&choices[i] == &chosenOne)
                choice.chosen = i;
        }
    };
    add(compactKeysChoice, german("Kompakte Leiste: Tasten"), compactKeyChoices, compactKeysSetting);
    add(compactEdgeChoice, german("Kompakte Leiste: Rand"), compactEdgeChoices, compactEdgeSetting);
}

std::optional<Intent> intentOfCompactChoice(const gui::OptionPick& pick)
{
    if (pick.command)
        return std::nullopt;
    // The bound is checked before indexing: with two rows, item 1 is read and item 2 gives no
    // intent.
    if (pick.choice == compactKeysChoice && pick.item < std::size(compactKeyChoices))
        return intents::ChooseCompactKeys{compactKeyChoices[pick.item].name};
    if (pick.choice == compactEdgeChoice && pick.item < std::size(compactEdgeChoices))
        return intents::ChooseCompactEdge{compactEdgeChoices[pick.item].name};
    return std::nullopt;
}

} // namespace app
