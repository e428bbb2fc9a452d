// File information from the shared MIME database: type names and icon names. The "system
// image list" is a table of icon-theme names; an index is a position in it.

#include "ShellPlaces.h"
#include "fileapi.h"
#include "shlobj.h"
#include "winutf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace {

// Fixed rows first; icons of further types are appended as they are met.
constexpr const char* kBuiltinIcons[] = {
    "text-x-generic",
    "application-x-executable",
    "text-x-generic",
    "folder",
    "folder-open",
    "drive-harddisk",
    "drive-removable-media",
    "user-home",
    "user-desktop",
};
// These constants are positions in kBuiltinIcons (3 is "folder", 4 is "folder-open", 7 is
// "user-home"), so the table and the constants must change together.
constexpr int kFileIcon = 0;
constexpr int kFolderIcon = 3;
constexpr int kOpenFolderIcon = 4;
constexpr int kDriveIcon = 5;
constexpr int kRemovableIcon = 6;
constexpr int kHomeIcon = 7;

// One rule from globs2. Unless caseSensitive is set the pattern is stored in lower case, so it has
// to be matched against a lower-cased name.
struct Glob {
    int weight;
    std::string type;
    std::string pattern;
    bool caseSensitive;
};

// Shared by the whole process; lock guards the other fields. The tables are filled at the first
// lookup, while imageList starts with the fixed rows and only grows.
struct MimeState {
    std::mutex lock;
    // Empty until SetMimeDirectory names a directory or the first load picks the default one.
    std::string directory;
    bool loaded { false };
    std::vector<Glob> globs;
    std::vector<std::pair<std::string, std::string>> icons; // type → icon name
    std::vector<std::string> imageList { std::begin(kBuiltinIcons), std::end(kBuiltinIcons) };
};

MimeState& State()
{
    static MimeState state;
    return state;
}

// Takes the first XDG_DATA_DIRS entry that holds mime/globs2, so earlier entries win. Empty
// entries are skipped: "/opt/share::/usr/share" tests two directories.
std::string DefaultMimeDirectory()
{
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    std::string dir;
    while (std::getline(list, dir, ':')) {
        struct stat st { };
        if (!dir.empty() && ::stat((dir + "/mime/globs2").c_str(), &st) == 0)
            return dir + "/mime";
    }
    return "/usr/share/mime";
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The caller must hold state.lock, since the tables are filled without locking here.
void LoadLocked(MimeState& state)
{
    if (state.loaded)
        return;
    // Set before reading, so a missing database leaves empty tables and is not tried again until
    // SetMimeDirectory clears the flag.
    state.loaded = true;
    if (state.directory.empty())
        state.directory = DefaultMimeDirectory();
    std::ifstream globs(state.directory + "/globs2");
    std::string line;
    while (std::getline(globs, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        // Fields are weight, type, pattern and optional flags: "50:text/x-csrc:*.c:cs" gives
        // weight 50 and a case-sensitive "*.c". A line with fewer than three fields is dropped.
        std::stringstream fields(line);
        std::string weight, type, pattern, flags;
        if (!std::getline(fields, weight, ':') || !std::getline(fields, type, ':')
            || !std::getline(fields, pattern, ':'))
            continue;
        // This read may fail without harm: flags then stays empty and the pattern ignores case.
        std::getline(fields, flags);
        const bool cs = flags.find("cs") != std::string::npos;
        state.globs.push_back({ std::atoi(weight.c_str()), type, cs ? pattern : Lower(pattern), cs });
    }
    // "/icons" has to come first: IconNameOfType returns the first match, so a type's own icon
    // wins over its generic one.
    for (const char* file : { "/icons", "/generic-icons" }) {
        std::ifstream icons(state.directory + file);
        while (std::getline(icons, line)) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                state.icons.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        }
    }
}

// Needs state.lock held. A type without an entry falls back to its media class, so "image/png"
// becomes "image-x-generic".
std::string IconNameOfType(MimeState& state, const std::string& type)
{
    for (const auto& [name, icon] : state.icons) {
        if (name == type)
            return icon;
    }
    const size_t slash = type.find('/');
    return slash == std::string::npos ? "text-x-generic" : type.substr(0, slash) + "-x-generic";
}

// Needs state.lock held. New names go to the end, so indexes already handed out keep their
// meaning. A name listed twice yields its first position: "text-x-generic" is 0, not 2.
int IndexOfIcon(MimeState& state, const std::string& icon)
{
    const auto found = std::find(state.imageList.begin(), state.imageList.end(), icon);
    if (found != state.imageList.end())
        return static_cast<int>(found - state.imageList.begin());
    state.imageList.push_back(icon);
    return static_cast<int>(state.imageList.size() - 1);
}

// Decodes in a single pass, so text produced by one entity is not decoded again: "&amp;lt;"
// becomes "&lt;", not "<". Other references, such as numeric ones, are copied unchanged.
std::string XmlText(const std::string& text)
{
    static constexpr std::pair<const char*, char> kEntities[] = {
        { "&amp;", '&' },
        { "&lt;", '<' },
        { "&gt;", '>' },
        { "&quot;", '"' },
        { "&apos;", '\'' },
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.compare(i, std::strlen(entity), entity) == 0) {
                out += c;
                // One less than the entity's length, because the loop's own ++i takes the last
                // step: "&lt;" adds 3 here and 1 there.
                i += std::strlen(entity) - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i];
    }
    return out;
}

// The first variable that is set and not empty decides, cut down to the bare language:
// "ko_KR.UTF-8" gives "ko" and "de:en" gives "de".
std::string UserLanguage()
{
    for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string language = value;
            return language.substr(0, language.find_first_of("_.:@"));
        }
    }
    return {};
}

// Fallback type name built from the extension: "notes.txt" gives "TXT file", while "README" and
// "archive." have no extension and give "File".
std::u16string ExtensionFileType(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return u"File";
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return win32::FromUtf8(extension + " file");
}

// capacity counts the terminator and must be at least 1, or capacity - 1 would wrap around. Longer
// text is cut to fit.
void CopyText(WCHAR* target, size_t capacity, const std::u16string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(target, text.data(), length * sizeof(char16_t));
    target[length] = 0;
}

} // namespace

namespace shell {

// Reads nothing itself; the next lookup reloads from the new directory, and an empty path brings
// back the default search. imageList is kept so that indexes already given to callers still
// resolve.
void SetMimeDirectory(std::string path)
{
    MimeState& state = State();
    std::lock_guard lock(state.lock);
    state.directory = std::move(path);
    state.loaded = false;
    state.globs.clear();
    state.icons.clear();
}

// Locks the state itself, so the caller must not hold the lock. Returns an empty string when no
// pattern matches.
std::string MimeTypeOfName(const std::string& name)
{
    MimeState& state = State();
    std::lock_guard lock(state.lock);
    LoadLocked(state);
    const std::string lower = Lower(name);
    const Glob* best = nullptr;
    for (const auto& glob : state.globs) {
        const std::string& subject = glob.caseSensitive ? name : lower;
        if (fnmatch(glob.pattern.c_str(), subject.c_str(), 0) != 0)
            continue;
        // Weight decides first, then pattern length: at equal weight "*.tar.gz" beats "*.gz" for
        // "a.tar.gz". On a full tie the earlier rule stays.
        if (!best || glob.weight > best->weight
            || (glob.weight == best->weight && glob.pattern.size() > best->pattern.size()))
            best = &glob;
    }
    return best ? best->type : std::string();
}

std::u16string MimeTypeDescription(const std::string& mimeType)
{
    std::string directory;
    {
        MimeState& state = State();
        std::lock_guard lock(state.lock);
        LoadLocked(state);
        // Copied so that the XML file can be read after the lock is released.
        directory = state.directory;
    }
    // The type becomes part of a file path, so one containing ".." gets an empty description.
    if (mimeType.empty() || mimeType.find("..") != std::string::npos)
        return {};
    std::ifstream in(directory + "/" + mimeType + ".xml");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string xml = buffer.str();
    const std::string language = UserLanguage();
    std::string plain;
    // A comment in the user's language returns at once; the first one without attributes is kept
    // as the fallback. A missing file reads as empty text and gives an empty description.
    for (size_t at = xml.find("<comment"); at != std::string::npos; at = xml.find("<comment", at + 1)) {
        const size_t close = xml.find('>', at);
        const size_t end = xml.find("</comment>", close);
        if (close == std::string::npos || end == std::string::npos)
            break;
        // The tag is taken without its '>', so an element without attributes is exactly
        // "<comment".
        const std::string tag = xml.substr(at, close - at);
        const std::string text = XmlText(xml.substr(close + 1, end - close - 1));
        if (tag == "<comment" && plain.empty())
            plain = text;
        else if (!language.empty() && tag.find("xml:lang=\"" + language + "\"") != std::string::npos)
            return win32::FromUtf8(text);
    }
    return win32::FromUtf8(plain);
}

// Returns an empty string for an index outside the table.
std::string IconNameOfIndex(int index)
{
    MimeState& state = State();
    std::lock_guard lock(state.lock);
    if (index < 0 || static_cast<size_t>(index) >= state.imageList.size())
        return {};
    return state.imageList[static_cast<size_t>(index)];
}

} // namespace shell

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags)
{
    if (!path || (info && infoSize < sizeof(SHFILEINFOW)))
        return 0;
    std::string native;
    bool folder = false;
    bool drive = false;
    bool removable = false;
    bool home = false;
    if (flags & SHGFI_PIDL) {
        const auto* list = reinterpret_cast<LPCITEMIDLIST>(path);
        // An id list whose first item has size 0 is empty and stands for the desktop folder.
        if (list->mkid.cb == 0) {
            native = shell::UserFolder("DESKTOP", "Desktop");
            folder = true;
        } else {
            native = shell::PathOfIdList(list);
            if (native.empty())
                return 0;
        }
    } else {
        native = win32::NativePath(path);
    }
    // Here the attributes alone decide between file and folder; the path is not looked up and need
    // not exist. The place flags stay false, so a folder gets a plain folder icon.
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        folder = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } else if (!folder) {
        struct stat st { };
        if (::stat(native.c_str(), &st) != 0)
            return 0;
        folder = S_ISDIR(st.st_mode);
        for (const auto& place : shell::DesktopPlaces()) {
            if (place.path == native) {
                home = place.path == shell::HomeFolder();
                removable = place.removable;
                drive = place.path == "/" || place.path.rfind("/mnt/", 0) == 0;
            }
        }
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // string.
    const std::string name = native.substr(native.find_last_of('/') + 1);

    MimeState& state = State();
    std::string type = folder ? "inode/directory" : std::string();
    int icon = kFileIcon;
    {
        // The lock is dropped again before MimeTypeOfName, which takes the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard lock(state.lock);
        LoadLocked(state);
    }
    if (!folder)
        type = shell::MimeTypeOfName(name);
    {
        std::lock_guard lock(state.lock);
        if (folder) {
            // Several flags can hold for one place; home wins over removable, and removable over
            // drive.
            if (home)
                icon = kHomeIcon;
            else if (removable)
                icon = kRemovableIcon;
            else if (drive)
                icon = kDriveIcon;
            else
                icon = (flags & SHGFI_OPENICON) ? kOpenFolderIcon : kFolderIcon;
        } else if (!type.empty())
            icon = IndexOfIcon(state, IconNameOfType(state, type));
    }
    if (!info)
        return (flags & SHGFI_SYSICONINDEX) ? 1 : 0;
    // Fields that were not asked for stay zero, except iIcon, which is filled whatever the flags.
    std::memset(info, 0, sizeof *info);
    info->iIcon = icon;
    // The root has nothing after its last slash, so its path serves as its name.
    if (flags & SHGFI_DISPLAYNAME)
        CopyText(info->szDisplayName, MAX_PATH, win32::WidePath(native == "/" ? native : name));
    if (flags & SHGFI_TYPENAME) {
        // Without a description from the database the name falls back to "Folder" or to the
        // extension, such as "TXT file".
        std::u16string typeName = type.empty() ? std::u16string() : shell::MimeTypeDescription(type);
        if (typeName.empty())
            typeName = folder ? u"Folder" : ExtensionFileType(name);
        CopyText(info->szTypeName, 80, typeName);
    }
    if (flags & SHGFI_ATTRIBUTES)
        info->dwAttributes = SFGAO_FILESYSTEM | (folder ? SFGAO_FOLDER : 0);
    return 1;
}
