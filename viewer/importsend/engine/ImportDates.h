#pragma once

// The names of the date folders of an import.

#include <ctime>
#include <optional>
#include <string>

namespace viewer {

namespace importsend {

// The local date of `now` as "YYYY-MM-DD" (the TZ setting applies).
std::u16string TodayText(std::time_t now);

// The folder name of an EXIF date "YYYY:MM:DD hh:mm:ss": "YYYY-MM-DD". Only that form with a
// real calendar date is taken (the time part may be missing); anything else, whatever a camera
// or a crafted file put there, has no folder name, so the photo goes into today's folder and
// never into a folder named by the file.
std::optional<std::u16string> ExifDateToFolderName(const std::u16string& text);

} // namespace importsend

} // namespace viewer
