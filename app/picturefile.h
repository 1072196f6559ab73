#pragma once

#include "app/state.h"
#include "gui/gui.h"
#include "typeset/typeset.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

// Where the render key's picture file goes, and the status line's words about it.
namespace app {

// A picture kept besides: the file written, or the name last tried.
struct KeptCopy {
    std::string path;
    base::Result<void> written;
};

struct PictureSaved {
    std::string path; // the file written, or the one that could not be
    base::Result<void> written;
    bool noFolder = false; // neither the program's folder nor a pictures folder could take it
    std::optional<KeptCopy> copy; // when every picture is kept
};

// Beside the program when its folder is writable, as people and scripts expect to find
// it there; else in the user's pictures folder, so that an installed program loses no
// picture. The pictures folder's stale temporary files are removed the first time it is
// needed, which `picturesFolderCleaned` remembers.
PictureSaved savePicture(int image, const std::string& programFolder, std::string_view fileName,
                         bool& picturesFolderCleaned);
// The same for the picture's PNG bytes.
PictureSaved savePicture(const std::vector<std::uint8_t>& png, const std::string& programFolder,
                         std::string_view fileName, bool& picturesFolderCleaned);

// The picture also as a file of its own in the folder, named by the local time it was
// made ("vavazoduv-2027-01-04-194512.png"), with "-2", "-3", ... after that where the
// name is taken: a file already there is never replaced.
KeptCopy keepCopy(const std::vector<std::uint8_t>& png, const std::string& folder, std::string_view fileName,
                  std::time_t made);

// Whether savePicture puts it beside the program, rather than in the pictures folder.
bool savesBesideProgram(const std::string& programFolder);

// One short German line for the window: where the picture is, or why it is nowhere.
std::u16string saveReport(const PictureSaved& saved);

// The same for a picture that could not be made at all: why.
std::u16string noPictureReport(const base::Failure& why);

// Puts the line in the window, between the action keys and the text display, where it
// covers neither a key nor the preview.
void showSaveReport(StatusLine& line, const PictureSaved& saved);

} // namespace app
