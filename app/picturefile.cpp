#include "app/picturefile.h"

#include "app/ids.h"
#include "app/language.h"
#include "app/status.h"

#include <utility>

namespace app {

namespace {

std::u16string reason(const PictureSaved& saved)
{
    const std::u16string folder = gui::pathForDisplay(files::directoryOf(saved.path));
    if (saved.noFolder)
        return say(u"kein beschreibbarer Ordner (weder beim Programm noch f\u00FCr Bilder)");
    if (saved.written)
        return {};
    switch (saved.written.failure().fault) {
    case base::Fault::noImage: return say(u"es gibt kein Bild");
    case base::Fault::noPermission: return say(u"keine Schreibrechte in %1", folder);
    case base::Fault::noSpace: return say(u"kein Platz mehr auf dem Datentr\u00E4ger (%1)", folder);
    case base::Fault::readOnlyFileSystem: return say(u"Datentr\u00E4ger nur lesbar (%1)", folder);
    case base::Fault::noFolder: return say(u"Ordner fehlt: %1", folder);
    default: break;
    }
    return say(u"Schreibfehler bei %1", gui::pathForDisplay(saved.path));
}

} // namespace

bool savesBesideProgram(const std::string& programFolder) { return files::folderWritable(programFolder); }

PictureSaved savePicture(int image, const std::string& programFolder, std::string_view fileName,
                         bool& picturesFolderCleaned)
{
    return savePicture(gui::encodedImage(image, gui::ImageFormat::png), programFolder, fileName, picturesFolderCleaned);
}

PictureSaved savePicture(const std::vector<std::uint8_t>& png, const std::string& programFolder,
                         std::string_view fileName, bool& picturesFolderCleaned)
{
    std::string folder = programFolder;
    if (!savesBesideProgram(folder)) {
        folder = files::picturesDirectory();
        // Start-up cleans the picture beside the program; this one is known only now, the first time.
        if (!folder.empty() && !std::exchange(picturesFolderCleaned, true))
            files::removeStaleTemporaryFiles(folder + std::string(fileName));
    }
    if (folder.empty())
        return {std::string(fileName), base::Failure{base::Fault::noPermission, std::string(fileName)}, true};
    PictureSaved saved{folder + std::string(fileName), {}};
    saved.written = png.empty() ? base::Failure{base::Fault::noImage, saved.path}
                                : files::writeWholeFile(saved.path, png, files::PathRule::replaceLink);
    return saved;
}

std::u16string saveReport(const PictureSaved& saved)
{
    if (saved.written)
        return say(u"Bild gespeichert: %1", gui::pathForDisplay(saved.path));
    return say(u"Bild nicht gespeichert: %1", reason(saved));
}

std::u16string noPictureReport(const base::Failure& why)
{
    const auto number = [](std::int64_t n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    // The detail is "WIDTH x HEIGHT", the window writes a times sign.
    std::u16string pixels(why.detail.begin(), why.detail.end());
    if (const auto by = pixels.find(u" x "); by != std::u16string::npos)
        pixels.replace(by, 3, u" \u00D7 ");
    const std::u16string size = pixels.empty() ? u"" : say(u"%1 Pixel", pixels);
    switch (why.fault) {
    case base::Fault::tooWide:
        return say(u"Bild nicht gemacht: %1",
                   say(u"die Zeile ist zu lang: %1",
                       size + u", " + say(u"h\u00F6chstens %1 Pixel breit", number(gui::maximumImageWidth))));
    case base::Fault::tooTall:
        return say(u"Bild nicht gemacht: %1",
                   say(u"zu viele Zeilen: %1",
                       size + u", " + say(u"h\u00F6chstens %1 Pixel hoch", number(gui::maximumImageHeight))));
    default: break;
    }
    return say(u"Bild nicht gemacht: %1", say(u"nicht genug Speicher"));
}

void showSaveReport(StatusLine& line, const PictureSaved& saved) { showStatus(line, saveReport(saved)); }

} // namespace app
