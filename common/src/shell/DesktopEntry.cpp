/*
 * Provides the text and file helpers for desktop integration on Linux: quoting Exec arguments,
 * finding XDG directories, reading and replacing whole files, and editing the default applications
 * list. The list is kept as plain lines, so an edit changes the affected entry and carries
 * comments and other sections through to Text(). Lookups and edits share Section() for the range
 * to search and KeyOf() for the name on a line.
 */
#include "common/shell/DesktopEntry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace common {

namespace {

constexpr std::string_view kDefaultsSection = "[Default Applications]";

} // namespace

std::string QuoteExecArgument(const std::string& argument)
{
    // Two layers of escaping are applied in order: first the quoting of the argument, then the
    // general string escaping, which doubles each backslash from the first. So a$b becomes
    // "a\\$b", and a single backslash in the argument ends up as four.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        escaped += c;
        if (c == '\\')
            escaped += '\\';
    }
    return escaped;
}

} // namespace common

namespace desktop {
using namespace common;

std::string XdgDir(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    // A relative or empty value is ignored in favour of the directory below HOME.
    if (value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/" + fallbackBelowHome;
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    std::error_code error;
    // An error here is not checked by itself: without the directory, opening the temporary file
    // fails and the write below returns false.
    fs::create_directories(fs::path(path).parent_path(), error);
    const std::string temporary = path + ".kelvo-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())))
            return false;
    }
    // The text goes to a neighbouring file first, and the inner scope has closed it by now.
    // Renaming then replaces the target in one step, so readers do not meet a half-written file.
    fs::rename(temporary, path, error);
    return !error;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened yields an empty text, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

MimeAppsList::MimeAppsList(const std::string& text)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        m_lines.push_back(line);
}

std::string MimeAppsList::Get(const std::string& type) const
{
    const auto [begin, end] = Section();
    for (size_t i = begin; i < end; ++i) {
        if (KeyOf(m_lines[i]) == type)
            return Trim(std::string_view(m_lines[i]).substr(m_lines[i].find('=') + 1));
    }
    return {};
}

void MimeAppsList::Set(const std::string& type, const std::string& value)
{
    auto [begin, end] = Section();
    // An empty range has two meanings: the section is missing, or its header is there with no
    // entries. The line before the range tells them apart, and begin is tested first so that an
    // empty list is not indexed at -1.
    if (begin == end && (begin == 0 || Trim(m_lines[begin - 1]) != kDefaultsSection)) {
        if (value.empty())
            return;
        if (!m_lines.empty() && !Trim(m_lines.back()).empty())
            m_lines.push_back({});
        m_lines.push_back(std::string(kDefaultsSection));
        begin = end = m_lines.size();
    }
    for (size_t i = begin; i < end; ++i) {
        if (KeyOf(m_lines[i]) != type)
            continue;
        if (value.empty())
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        else
            m_lines[i] = type + "=" + value;
        return;
    }
    // Inserting at end puts the new entry after the last non-blank line of the section, ahead of
    // the blank lines that separate it from the next header.
    if (!value.empty())
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(end), type + "=" + value);
}

std::string MimeAppsList::Text() const
{
    std::string text;
    for (const std::string& line : m_lines)
        text += line + "\n";
    return text;
}

std::string MimeAppsList::KeyOf(const std::string& line)
{
    const auto equals = line.find('=');
    return equals == std::string::npos ? std::string() : Trim(std::string_view(line).substr(0, equals));
}

std::pair<size_t, size_t> MimeAppsList::Section() const
{
    size_t i = 0;
    while (i < m_lines.size() && Trim(m_lines[i]) != kDefaultsSection)
        ++i;
    if (i == m_lines.size())
        return { m_lines.size(), m_lines.size() };
    const size_t begin = i + 1;
    size_t end = begin;
    // The range stops at the next line starting with "[", and end advances on non-blank lines
    // alone. For the header, "a=b", a blank line and "[X]", the result is { 1, 2 }.
    for (size_t j = begin; j < m_lines.size() && Trim(m_lines[j]).rfind('[', 0) != 0; ++j) {
        if (!Trim(m_lines[j]).empty())
            end = j + 1;
    }
    return { begin, end };
}

} // namespace desktop
