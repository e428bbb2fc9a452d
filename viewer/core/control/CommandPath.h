#pragma once

// Turning the text a command or the command line carries into a photo path.

#include <string>

namespace viewer {

// The path in a command text: the part between the first pair of quotation marks when it has
// one; else, for a text with a blank, the part before the first blank when that names an
// existing file; else the whole text. A relative path is taken from `baseFolder` (the folder
// the program was started in), not from wherever the process stands now.
std::u16string PathFromCommandText(const std::u16string& text, const std::u16string& baseFolder);

// The folder the program was started in, remembered once at start.
void SetStartFolder(const std::u16string& folder);
const std::u16string& GetStartFolder();

} // namespace viewer
