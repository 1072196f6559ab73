#include "app/picturefile.h"

#include "app/ids.h"
#include "app/language.h"
#include "app/status.h"
#include "text/units.h"

#include <utility>

namespace app {

namespace {

std::u16string reason(const PictureSaved& saved)
{
    const std::u16string folder = gui::pathForDisplay(files::directoryOf(saved.path));
    if (saved.noFolder)
        return say("kein beschreibbarer Ordner (weder beim Programm noch für Bilder)");
    if (saved.written)
        return {};
    switch (saved.written.failure().fault) {
    case base::Fault::noImage: return say("es gibt kein Bild");
    case base::Fault::noPermission: return say("keine Schreibrechte in %1", folder);
    case base::Fault::noSpace: return say("kein Platz mehr auf dem Datenträger (%1)", folder);
    case base::Fault::readOnlyFileSystem: return say("Datenträger nur lesbar (%1)", folder);
    case base::Fault::noFolder: return say("Ordner fehlt: %1", folder);
    default: break;
    }
    return say("Schreibfehler bei %1", gui::pathForDisplay(saved.path));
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
        folder = files::picturesDirectory().valueOr({});
        // Start-up cleans the picture beside the program; this one is known only now, the first time.
        if (!folder.empty() && !std::exchange(picturesFolderCleaned, true))
            files::removeStaleTemporaryFiles(folder + std::string(fileName));
    }
    if (folder.empty())
        return {std::string(fileName), base::Failure{base::Fault::noPermission, std::string(fileName)}, true, {}};
    PictureSaved saved{folder + std::string(fileName), {}, false, {}};
    saved.written = png.empty() ? base::Failure{base::Fault::noImage, saved.path}
                                : files::writeWholeFile(saved.path, png, files::PathRule::replaceLink);
    return saved;
}

KeptCopy keepCopy(const std::vector<std::uint8_t>& png, const std::string& folder, std::string_view fileName,
                  std::time_t made)
{
    // Enough for a burst of pictures within one second; past that the folder is not ours.
    constexpr int mostTries = 100;
    std::tm local{};
    ::localtime_r(&made, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y-%m-%d-%H%M%S", &local);
    const std::string_view name = fileName.substr(0, fileName.rfind('.'));
    const std::string_view extension = fileName.substr(name.size());
    KeptCopy copy;
    for (int n = 1; n <= mostTries; ++n) {
        copy.path =
            folder + std::string(name) + stamp + (n > 1 ? "-" + std::to_string(n) : "") + std::string(extension);
        copy.written = files::writeWholeFile(copy.path, png, files::PathRule::newFile);
        if (copy.written || copy.written.failure().fault != base::Fault::alreadyThere)
            break;
    }
    return copy;
}

std::u16string saveReport(const PictureSaved& saved)
{
    if (saved.written && saved.copy && saved.copy->written) {
        const std::string name = saved.copy->path.substr(files::directoryOf(saved.copy->path).size());
        // One say() after another, never one inside another's arguments: lupdate would miss it.
        const std::u16string kept = say("auch behalten als %1", std::u16string(name.begin(), name.end()));
        return say("Bild gespeichert: %1", gui::pathForDisplay(saved.path) + u", " + kept);
    }
    if (saved.written && saved.copy) {
        const std::u16string why = reason({saved.copy->path, saved.copy->written, false, {}});
        const std::u16string notKept = say("keine Kopie mit Datum behalten: %1", why);
        return say("Bild gespeichert: %1", gui::pathForDisplay(saved.path) + u"; " + notKept);
    }
    if (saved.written)
        return say("Bild gespeichert: %1", gui::pathForDisplay(saved.path));
    return say("Bild nicht gespeichert: %1", reason(saved));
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
    const std::u16string size = pixels.empty() ? u"" : say("%1 Pixel", pixels);
    // One say() after another, never one inside another's arguments: lupdate would miss it.
    std::u16string reason;
    switch (why.fault) {
    case base::Fault::tooWide: {
        const std::u16string most = say("höchstens %1 Pixel breit", number(gui::maximumImageWidth));
        reason = say("die Zeile ist zu lang: %1", size + u", " + most);
        break;
    }
    case base::Fault::tooTall: {
        const std::u16string most = say("höchstens %1 Pixel hoch", number(gui::maximumImageHeight));
        reason = say("zu viele Zeilen: %1", size + u", " + most);
        break;
    }
    case base::Fault::badText: {
        reason = say("ein Name, eine Kartusche oder verbundene Zeichen zu lang: höchstens %1 Zeichen",
                     number(text::longestUnit));
        break;
    }
    default: reason = say("nicht genug Speicher"); break;
    }
    return say("Bild nicht gemacht: %1", reason);
}

void showSaveReport(StatusLine& line, const PictureSaved& saved)
{
    showStatus(line, [saved] { return saveReport(saved); });
}

} // namespace app
