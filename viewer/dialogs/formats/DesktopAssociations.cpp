/*
 * Makes the program the default for chosen image types on a freedesktop system and hands the types
 * back again. Apply writes the launcher file first, then edits mimeapps.list in memory as a
 * MimeAppsFile and writes it back once. The default each type had before is kept in the registry
 * under kSavedDefaultsKey, which serves both as the value to restore and as the record of the
 * types taken. Separately, a file-manager action is written or removed when the settings object
 * calls back.
 */
#include "dialogs/formats/DesktopAssociations.h"

#include "common/files/AppFolders.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "common/shell/DesktopEntry.h"

#include "winreg.h"
#include "winutf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultsSection = "[Default Applications]";
constexpr char kActionFileName[] = "kelvoviewer.desktop";

std::string XdgDir(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    // The XDG rules accept absolute paths only, so an unset, empty or relative value falls through
    // to the folder below HOME.
    if (value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/" + fallbackBelowHome;
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    std::error_code error;
    // The error is not tested here, since an unusable folder makes the write below fail.
    fs::create_directories(fs::path(path).parent_path(), error);
    // The text goes to a neighbouring file that then replaces the target by a rename, so a reader
    // finds either the old content or the new, not a half-written file.
    const std::string temporary = path + ".kelvo-new";
    {
        // The inner block closes the stream, and so flushes it, before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())))
            return false;
    }
    fs::rename(temporary, path, error);
    return !error;
}

std::string ReadWhole(const std::string& path)
{
    // A file that does not exist reads as empty text, which becomes a MimeAppsFile without lines;
    // Set then creates the section.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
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

// mimeapps.list as lines, so that what we do not touch is written back as it was.
class MimeAppsFile {
public:
    explicit MimeAppsFile(const std::string& text)
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            m_lines.push_back(line);
    }

    // The first line with this key decides. An empty result stands for both a missing line and an
    // empty value.
    std::string Get(const std::string& type) const
    {
        const auto [begin, end] = Section();
        for (size_t i = begin; i < end; ++i) {
            if (KeyOf(m_lines[i]) == type)
                return Trim(std::string_view(m_lines[i]).substr(m_lines[i].find('=') + 1));
        }
        return {};
    }

    // An empty value removes the line.
    void Set(const std::string& type, const std::string& value)
    {
        auto [begin, end] = Section();
        if (begin == end && (begin == 0 || Trim(m_lines[begin - 1]) != kDefaultsSection)) {
            if (value.empty())
                return;
            // Sets the new section off from earlier content with one blank line, unless the file
            // already ends in one.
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
        // Inserting at the end of the range puts the entry directly after the last one, ahead of
        // the blank lines that separate the next section.
        if (!value.empty())
            m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(end), type + "=" + value);
    }

    std::string Text() const
    {
        std::string text;
        for (const std::string& line : m_lines)
            text += line + "\n";
        return text;
    }

private:
    static std::string KeyOf(const std::string& line)
    {
        const auto equals = line.find('=');
        return equals == std::string::npos ? std::string() : Trim(std::string_view(line).substr(0, equals));
    }

    // [first line, end) of the defaults section's entries, ending before trailing blank lines;
    // an empty range at the end when there is none.
    std::pair<size_t, size_t> Section() const
    {
        size_t i = 0;
        while (i < m_lines.size() && Trim(m_lines[i]) != kDefaultsSection)
            ++i;
        if (i == m_lines.size())
            return { m_lines.size(), m_lines.size() };
        const size_t begin = i + 1;
        size_t end = begin;
        // With the header at index 0, an entry at 1, a blank line at 2 and "[Added Associations]"
        // at 3, the scan stops at 3 and the range is 1 to 2.
        for (size_t j = begin; j < m_lines.size() && Trim(m_lines[j]).rfind('[', 0) != 0; ++j) {
            if (!Trim(m_lines[j]).empty())
                end = j + 1;
        }
        return { begin, end };
    }

    std::vector<std::string> m_lines;
};

std::string FirstEntry(const std::string& value)
{
    // Only the first program of the list is the default: "a.desktop;b.desktop;" gives "a.desktop".
    // Without a semicolon the whole value is taken.
    return Trim(std::string_view(value).substr(0, value.find(';')));
}

std::string DesktopFileText(const std::set<std::string>& mimeTypes)
{
    std::string types;
    // Each type is closed by a semicolon, the last one too, as desktop-entry lists are written;
    // the set keeps their order stable between runs.
    for (const std::string& type : mimeTypes)
        types += type + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=KelvoViewer\n"
           "Name[ko]=Glimmora 뷰어\n"
           "Exec="
        + DesktopAssociations::ExecLine()
        + " %f\n"
          "Terminal=false\n"
          "Categories=Graphics;Viewer;\n"
          "MimeType="
        + types + "\n";
}

} // namespace

std::string DesktopAssociations::DesktopFilePath()
{
    return XdgDir("XDG_DATA_HOME", ".local/share") + "/applications/" + kDesktopFileName;
}

std::string DesktopAssociations::MimeAppsPath()
{
    return XdgDir("XDG_CONFIG_HOME", ".config") + "/mimeapps.list";
}

std::string DesktopAssociations::ContextActionPath()
{
    return XdgDir("XDG_DATA_HOME", ".local/share") + "/file-manager/actions/" + kActionFileName;
}

std::string DesktopAssociations::ExecLine()
{
    // The path is quoted because a space in the folder name would otherwise split the command in
    // the Exec line.
    return QuoteExecArgument(win32::ToUtf8(GetAppFolder()) + "/KelvoViewer");
}

std::string DesktopAssociations::DefaultFor(const std::string& mimeType)
{
    return FirstEntry(MimeAppsFile(ReadWhole(MimeAppsPath())).Get(mimeType));
}

// The set is the complete wish, not an addition: types taken earlier and now absent from it are
// given back.
bool DesktopAssociations::Apply(const std::set<std::string>& mimeTypes)
{
    if (!WriteWhole(DesktopFilePath(), DesktopFileText(mimeTypes)))
        return false;

    CRegistry registry(HKEY_CURRENT_USER);
    MimeAppsFile file(ReadWhole(MimeAppsPath()));
    const std::string own = kDesktopFileName;
    std::set<std::string> known = mimeTypes;
    // The types we hold a saved default for are the ones we took before.
    DWORD valueCount = 0;
    if (registry.GetKeyCounts(kSavedDefaultsKey, nullptr, &valueCount)) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kSavedDefaultsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            for (DWORD i = 0;; ++i) {
                WCHAR name[256] {};
                // Reset on every pass, because the call replaces the buffer size with the length
                // of the name it found.
                DWORD length = 256;
                // The end of the values and any other failure both end the loop.
                if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                    break;
                known.insert(win32::ToUtf8(name));
            }
            RegCloseKey(key);
        }
    }
    for (const std::string& type : known) {
        const std::u16string name = win32::FromUtf8(type);
        const std::string current = file.Get(type);
        const bool ours = FirstEntry(current) == own;
        if (mimeTypes.count(type)) {
            // An entry that is already ours must not be saved again, or our own name would replace
            // the earlier default to be restored.
            if (ours)
                continue;
            registry.WriteString(kSavedDefaultsKey, name.c_str(), win32::FromUtf8(current).c_str());
            // The former programs stay behind ours as further choices: "a.desktop;" becomes our
            // name, a semicolon and "a.desktop;".
            file.Set(type, current.empty() ? own + ";" : own + ";" + current);
            continue;
        }
        std::u16string saved;
        const bool hasSaved = registry.ReadString(kSavedDefaultsKey, name.c_str(), saved);
        // If another program has become the default since, its entry is left alone and only the
        // saved value is dropped. An empty saved value means there was no default before, and Set
        // then removes the line.
        if (ours)
            file.Set(type, hasSaved ? win32::ToUtf8(saved) : std::string());
        registry.Delete(kSavedDefaultsKey, name.c_str());
    }
    return WriteWhole(MimeAppsPath(), file.Text());
}

bool SetFileManagerAction(int on)
{
    const std::string path = DesktopAssociations::ContextActionPath();
    if (!on) {
        std::error_code error;
        // Removing a file that is not there is no error, so switching off twice succeeds both
        // times.
        fs::remove(path, error);
        return !error;
    }
    const std::string text = "[Desktop Entry]\n"
                             "Type=Action\n"
                             "Name=Open with KelvoViewer\n"
                             "Name[ko]=Glimmora 뷰어로 보기\n"
                             "Profiles=images;\n"
                             "\n"
                             "[X-Action-Profile images]\n"
                             "MimeTypes=image/*;\n"
                             "Exec="
        + DesktopAssociations::ExecLine() + " %f\n";
    return WriteWhole(path, text);
}

void InstallDesktopIntegration()
{
    // The callback drops the result, so a failed write is not reported to the settings object.
    CZPRegData::SetShellContextMirror([](int on) { SetFileManagerAction(on); });
}
