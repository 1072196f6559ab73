#pragma once

#include "gui/gui.h"

#include <cstdint>
#include <string>
#include <vector>

// Internal to the layer: the helpers behind writeImageFile and shutdown.
namespace gui {

// Writes the bytes beside the path and renames them over it only when all were written.
bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, PathRule rule);
void closeAllOutputFiles();
// Unlinks the temporary files of output files still open, and nothing else: safe at exit().
void removeTemporaryFiles();

} // namespace gui
