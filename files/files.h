#pragma once

#include "gui/gui.h"

#include <cstdint>
#include <string>
#include <vector>

// Internal to the layer: the file helpers behind addPrivateFont, writeImageFile and
// shutdown. Every read and write of the program goes through files.cpp.
namespace gui {

// The bytes of the regular file at the path, read through a descriptor opened without
// following links or waiting, so that they are those of the file at this very path;
// empty when there is no such file, it can't be read or it holds more than `maximum`
// bytes (then *tooLarge is set).
std::vector<std::uint8_t> readRegularFile(const std::string& path, std::size_t maximum, bool* tooLarge = nullptr);
void closeAllOutputFiles();
// How many copies of the program with this name run for the user before this one: the
// lowest slot no live copy holds, which this one then holds until it ends. 0 when the
// slots can't be had.
int claimCopySlot(std::string_view program);
// Unlinks the temporary files of output files still open, and nothing else: safe at exit().
void removeTemporaryFiles();

} // namespace gui
