/*
 * Drives the running program through clicks on its controls and checks what each command leaves in
 * the glyph line, on the clipboard, in the preview and on the status line. The fixture starts the
 * program and clears the line before each test, so expected lines can be written as if typed from
 * nothing. Short key sequences run from a table that checks only the line, while the clipboard,
 * preview and status line have tests of their own. Within a test the line and clipboard carry over
 * from click to click, so the order of clicks and table rows matters there.
 */
#include "program.h"
#include "app/app.h"
#include "words/textinput.h"

#include <algorithm>

namespace {

using text::GlyphText;

class Commands : public testing::Test {
protected:
    // The tables count on the empty line this leaves: "spaceOnEmpty" expects two spaces and
    // nothing before them.
    void SetUp() override
    {
        program::start();
        program::clearLine();
    }
};

// A key press: a glyph key by its id, or an action key.
struct SequenceCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<int> keys;
    GlyphText line;
};

// Takes the fixture as well as the parameter, so every row of the table starts from SetUp's empty
// line.
class CommandSequences : public Commands, public testing::WithParamInterface<SequenceCase> { };

// The arguments are low surrogates: U+F1900 is DB86 DD00 in UTF-16, and U+F1902 is DB86 DD02. Keys
// 0 and 2 type these two.
const GlyphText a = text::glyphChar(0xDD00), ala = text::glyphChar(0xDD02);

TEST_P(CommandSequences, giveTheLine)
{
    // A key that can't be clicked ends the test here, before a shorter line could be mistaken for
    // a wrong command.
    for (const int key : GetParam().keys)
        ASSERT_TRUE(program::clickControl(key)) << key;
    EXPECT_EQ(program::state().line, GetParam().line);
    // The state and the text on screen are compared separately, since a command could change one
    // and not refresh the other.
    EXPECT_EQ(gui::inspect::controlText(app::textDisplayId), GetParam().line);
}

// Delete takes one character, not one key press: the two-space key needs two deletes, while a
// glyph goes in one although it is two UTF-16 units. So 2, 0, delete leaves ala, and glyph 0, two
// spaces, delete, delete leaves a.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandSequences,
    testing::Values(
        SequenceCase{"spaceOnEmpty", {app::twoSpacesKey}, u"  "},
        SequenceCase{"spaceThenDelete", {app::twoSpacesKey, app::deleteKey}, u" "},
        SequenceCase{"glyphThenDelete", {2, 0, app::deleteKey}, ala},
        SequenceCase{"deleteOnEmpty", {app::deleteKey}, u""},
        SequenceCase{"deleteTwiceAfterGlyphAndSpace", {0, app::twoSpacesKey, app::deleteKey, app::deleteKey}, a},
        SequenceCase{"clear", {0, app::twoSpacesKey, 192, app::clearKey}, u""},
        SequenceCase{"clearTwice", {0, app::clearKey, app::clearKey}, u""},
        SequenceCase{"copyChangesNothing", {0, app::twoSpacesKey, app::copyTextKey}, a + u"  "}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// Looks for the exact format name; whether the data under it is empty is another question.
bool offers(const std::string& format)
{
    const auto formats = gui::inspect::clipboardFormats();
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

TEST_F(Commands, copyPutsExactlyTheLineOnTheClipboard)
{
    // Copying an empty line still offers text, of no length, rather than leaving the clipboard
    // without a format.
    program::clickControl(app::copyTextKey);
    EXPECT_TRUE(offers("text/plain"));
    EXPECT_TRUE(gui::inspect::clipboardData("text/plain").empty());

    program::clickControl(0);
    program::clickControl(app::twoSpacesKey);
    // A word key must put in the same code point as a glyph key would, so this one gives U+F1902.
    program::clickControl(app::firstWordKeyId + 2);
    program::clickControl(app::copyTextKey);
    const std::vector<std::uint8_t> utf8 = gui::inspect::clipboardData("text/plain");
    const std::string expected = "\xF3\xB1\xA4\x80  \xF3\xB1\xA4\x82"; // U+F1900, two spaces, U+F1902
    EXPECT_EQ(std::string(utf8.begin(), utf8.end()), expected);
}

TEST_F(Commands, whichCommandsEmptyTheClipboard)
{
    struct Case {
        int key;
        bool empties;
    };
    for (const Case c : {Case{0, false}, Case{app::firstWordKeyId, false}, Case{app::twoSpacesKey, false},
                         Case{app::deleteKey, true}, Case{app::clearKey, true}}) {
        // Put there anew for each key, or a key after one that empties the clipboard would seem to
        // empty it too.
        gui::putClipboardText(u"left by another program");
        program::clickControl(c.key);
        EXPECT_EQ(!offers("text/plain"), c.empties) << "key " << c.key;
    }
}

// A second change within one command is what Wayland compositors lose the first (or
// both) of, so each command that touches the clipboard changes it once.
TEST_F(Commands, eachCommandChangesTheClipboardAtMostOnce)
{
    struct Case {
        int key;
        int changes;
        const char* offered; // after the key; null for nothing
    };
    // Gives the line a glyph before the table starts. The rows then build on one line, so the
    // picture, copy, delete and clear keys, which come last, all have something to work on.
    program::clickControl(5);
    for (const Case c :
         {Case{0, 0, "text/plain"}, Case{app::firstWordKeyId, 0, "text/plain"},
          Case{app::twoSpacesKey, 0, "text/plain"}, Case{app::renderKey, 1, "image/png"},
          Case{app::copyTextKey, 1, "text/plain"}, Case{app::deleteKey, 1, nullptr}, Case{app::clearKey, 1, nullptr}}) {
        gui::putClipboardText(u"left by another program");
        // Counted after the test's own text is put there, so that only the key's changes are in
        // the difference.
        const int before = gui::inspect::clipboardChanges();
        program::clickControl(c.key);
        EXPECT_EQ(gui::inspect::clipboardChanges() - before, c.changes) << "key " << c.key;
        if (c.offered)
            EXPECT_TRUE(offers(c.offered)) << "key " << c.key;
        else
            EXPECT_TRUE(gui::inspect::clipboardFormats().empty()) << "key " << c.key;
    }
}

TEST_F(Commands, clearShowsAWhitePreviewBeforeAndAfterARendering)
{
    // The first round clears with no picture made in this test, the second after one.
    for (const bool rendered : {false, true}) {
        if (rendered) {
            program::clickControl(3);
            program::clickControl(app::renderKey);
            // Wider than the cleared preview's 20 pixels, so the size checked below must come from
            // the clear key.
            ASSERT_GT(gui::inspect::viewedImageSize(app::previewId)->width, 26);
        }
        program::clickControl(app::clearKey);
        const auto place = gui::inspect::controlGeometry(app::previewId);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->x, 30);
        EXPECT_EQ(place->y, 650);
        EXPECT_EQ(place->width, 20);
        EXPECT_EQ(place->height, 60);
        const auto shown = gui::inspect::viewedImageSize(app::previewId);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->width, 20);
        EXPECT_EQ(shown->height, 60);
        // Asserted before the pixels are read, since the loop below relies on 60 rows of 20
        // pixels.
        ASSERT_EQ(gui::imageWidth(app::pictureSlot), 20);
        ASSERT_EQ(gui::imageHeight(app::pictureSlot), 60);
        for (int y = 0; y < 60; ++y) {
            const std::uint8_t* row = gui::imageRow(app::pictureSlot, y);
            // This 60 counts bytes, 3 for each of the 20 pixels, and has nothing to do with the
            // height.
            EXPECT_TRUE(std::all_of(row, row + 60, [](std::uint8_t v) { return v == 255; })) << "row " << y;
        }
    }
}

TEST_F(Commands, clickingThePreviewChangesNothing)
{
    program::clickControl(4);
    program::clickControl(app::renderKey);
    const GlyphText before = program::state().line;
    program::clickControl(app::previewId);
    EXPECT_EQ(program::state().line, before);
}

TEST_F(Commands, theStatusLineNamesThePictureFileAndCoversNothing)
{
    // The test program's folder is writable: the picture goes beside it.
    const std::string beside = files::directoryOf(files::programPath()) + app::pictureFileName;
    program::clickControl(5);
    program::clickControl(app::renderKey);
    EXPECT_EQ(gui::inspect::controlText(program::statusLineId()), u"Bild gespeichert: " + gui::pathForDisplay(beside));
    EXPECT_GT(files::fileLength(beside).value(), 0);

    // Clear of every other control, the preview at the widest the window shows it.
    const auto line = gui::inspect::controlGeometry(program::statusLineId());
    ASSERT_TRUE(line);
    // Edges that only touch don't count: a control from x 0 to 30 and one starting at 30 give 30 <
    // 30, which is false.
    const auto overlaps = [](const gui::inspect::Geometry& a, const gui::inspect::Geometry& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (const int id : gui::inspect::controlIds()) {
        if (id == program::statusLineId())
            continue;
        auto other = *gui::inspect::controlGeometry(id);
        // Stretches the preview's right edge to 1350 whatever its present width; at x 30 that
        // makes it 1320 wide.
        if (id == app::previewId)
            other.width = 1350 - other.x;
        EXPECT_FALSE(overlaps(*line, other)) << "the status line covers control " << id;
    }
    const auto client = gui::inspect::windowClientSize();
    EXPECT_LE(line->x + line->width, client->width);
}

// A picture that can't be made says why on the status line, instead of leaving there
// where the one before it was saved.
TEST_F(Commands, aFailedPictureSaysWhyOnTheStatusLine)
{
    program::clickControl(5);
    program::clickControl(app::renderKey);
    // rfind from position 0 can match only at the start, so this asks for a prefix. It makes sure
    // a saved message is there for the failure to replace.
    ASSERT_EQ(gui::inspect::controlText(program::statusLineId()).rfind(u"Bild gespeichert: ", 0), 0u);
    // Wider than an image can be: ink at both ends of full-width spaces.
    const GlyphText ink = program::glyph(5);
    // One intent inserts the whole line, as millions of clicks would take far too long.
    program::shell().carryOut({app::intents::InsertText{ink + GlyphText(3'600'000, u'\u3000') + ink}});
    program::clickControl(app::renderKey);
    const std::u16string said = gui::inspect::controlText(program::statusLineId());
    EXPECT_EQ(said.rfind(u"Bild nicht gemacht: ", 0), 0u) << app::toUtf8(said);
    EXPECT_NE(said.find(u"89478484"), std::u16string::npos) << app::toUtf8(said);
    // The earlier picture's preview must go too, or it would pass for a picture of the new line.
    EXPECT_FALSE(gui::controlExists(app::previewId));
    // Drops the millions of characters at once instead of leaving them to the next SetUp.
    program::clearLine();
}

} // namespace
