#pragma once

// Writing freedesktop desktop entries (launchers, file-manager actions, service menus).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// One argument of an Exec line: in double quotes with ", `, $ and \ escaped, then every
// backslash doubled as the format's string type asks.
std::string QuoteExecArgument(const std::string& argument);

} // namespace common

namespace desktop {

// $variable when it holds an absolute path, else $HOME/fallbackBelowHome.
std::string XdgDir(const char* variable, const char* fallbackBelowHome);
// Writes the whole text through a temporary file renamed over `path` (folders made first).
bool WriteWhole(const std::string& path, const std::string& text);
// Empty when the file cannot be read.
std::string ReadWhole(const std::string& path);
std::string Trim(std::string_view text);

// mimeapps.list as lines, so that what we do not touch is written back as it was.
class MimeAppsList {
public:
    explicit MimeAppsList(const std::string& text);
    // The "[Default Applications]" entry of a type ("" when none).
    std::string Get(const std::string& type) const;
    // An empty value removes the line.
    void Set(const std::string& type, const std::string& value);
    std::string Text() const;

private:
    static std::string KeyOf(const std::string& line);
    // [first line, end) of the defaults section's entries, ending before trailing blank lines;
    // an empty range at the end when there is none.
    std::pair<size_t, size_t> Section() const;

    std::vector<std::string> m_lines;
};

} // namespace desktop
