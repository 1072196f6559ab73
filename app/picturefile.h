#pragma once

#include "app/state.h"
#include "gui/gui.h"
#include "typeset/typeset.h"

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

// Where the render key's picture file goes, and the status line's words about it.
namespace app {

struct PictureSaved {
    std::string path; // the file written, or the one that could not be
    base::Result<void> written;
    bool noFolder = false; // neither the program's folder nor a pictures folder could take it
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
