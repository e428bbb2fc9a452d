/*
 * Builds the desktop files that put the commands into file managers' context menus, and writes or
 * removes them under the user's data folder. ContextMenuFiles composes paths and texts in memory
 * from the entry tables, the image formats and the archive extensions; InstallContextMenu walks
 * that list and touches the disk. The same commands appear twice, as file-manager actions and as
 * KDE service menus, and both call the program with a verb that OffsetOfVerb must know.
 */
#include "shellext/MenuFiles.h"

#include "shellext/ContextMenuRules.h"

#include "common/shell/DesktopEntry.h"
#include "content/folders/CSupportFileFormat.h"
#include "winutf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace common;

using namespace content;

namespace fs = std::filesystem;

namespace shellext {
namespace {

constexpr char kActionsFolder[] = "file-manager/actions/";
constexpr char kServiceMenusFolder[] = "kio/servicemenus/";
constexpr char kPrefix[] = "orbixshellext-";

struct Entry {
    const char* verb;
    const char* name; // the menu text
    // Selects the tooltip and marks where the separator goes; the command line carries the verb
    // instead.
    int offset;
    bool archives; // also offered for archives
};
// Top to bottom as the menu shows them. The owner-drawn preview has no counterpart in these
// menus; its command (open in the viewer) is an entry of its own.
constexpr Entry kEntries[] = {
    { "view", "Velora Glimmora로 보기", kOffsetPreview, true },
    { "edit", "Glimmora 편집기로 보기", kOffsetEdit, false },
};
constexpr char kWallpaperMenu[] = "Glimmora 바탕화면";
constexpr Entry kWallpaperEntries[] = {
    { "center", "가운데", kOffsetCenter, false },
    { "stretch", "늘리기", kOffsetStretch, false },
    { "tile", "바둑판", kOffsetTile, false },
    { "clear", "지우기", kOffsetClear, false },
};

// A relative or empty XDG_DATA_HOME is ignored, as the base directory specification asks, and the
// folder below HOME is used.
std::string DataHome()
{
    const char* value = std::getenv("XDG_DATA_HOME");
    if (value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

std::vector<std::string> ImageExtensions(const CSupportFileFormat& table)
{
    std::vector<std::string> result;
    for (const auto& [extension, value] : table.Formats())
        result.push_back(win32::ToUtf8(extension));
    return result;
}

std::vector<std::string> ArchiveExtensions()
{
    std::vector<std::string> result;
    for (std::u16string_view e : kArchiveExtensions)
        result.push_back(win32::ToUtf8(e));
    return result;
}

// Each pattern ends with its own semicolon, so jpg and png become "*.jpg;*.png;".
std::string Basenames(const std::vector<std::string>& extensions)
{
    std::string list;
    for (const auto& e : extensions)
        list += "*." + e + ";";
    return list;
}

// The program path is quoted because it may hold spaces or special characters. The field code %f
// stands for a single file and has to stay outside quotes.
std::string Exec(const std::string& program, const char* verb)
{
    return QuoteExecArgument(program) + " " + verb + " %f";
}

std::string ActionFile(const std::string& program, const Entry& e, const std::string& basenames)
{
    std::string text = "[Desktop Entry]\nType=Action\nName=" + std::string(e.name) + "\n";
    // Image mode is used for the view entry too, though it also serves archives; the viewer text
    // is the same in both modes. The edit entry has no help text and so gets no Tooltip line.
    if (auto help = HelpText(MenuMode::Image, e.offset))
        text += "Tooltip=" + win32::ToUtf8(*help) + "\n";
    // Matchcase=false lets "*.jpg" match a.JPG as well. The key SelectionCount has the value ">0",
    // meaning one file or more.
    text += "Profiles=main;\n\n[X-Action-Profile main]\nBasenames=" + basenames
        + "\nMatchcase=false\nSelectionCount=>0\nExec=" + Exec(program, e.verb) + "\n";
    return text;
}

// The verbs listed under Actions must equal the names of the Desktop Action groups, so both loops
// take them from the same entries. A null submenu leaves the entries at the top level; count must
// not exceed the array behind entries.
std::string ServiceMenu(
    const std::string& program, const Entry* entries, size_t count, const char* submenu, const std::string& mimes)
{
    std::string actions;
    for (size_t i = 0; i < count; ++i)
        actions += std::string(entries[i].verb) + ";";
    std::string text = "[Desktop Entry]\nType=Service\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=" + mimes
        + "\nActions=" + actions + "\n";
    if (submenu)
        text += "X-KDE-Submenu=" + std::string(submenu) + "\n";
    for (size_t i = 0; i < count; ++i)
        text += "\n[Desktop Action " + std::string(entries[i].verb) + "]\nName=" + entries[i].name
            + "\nExec=" + Exec(program, entries[i].verb) + "\n";
    return text;
}

// Writes the text beside the target and then renames it over the old file, so a reader finds
// either the old or the new content and not a half-written one. The temporary file sits in the
// same folder because a rename cannot cross file systems.
bool WriteWhole(const fs::path& path, const std::string& text, bool executable)
{
    std::error_code error;
    // An error here is not tested at once: without the folder, opening the temporary file fails
    // below and the function returns false.
    fs::create_directories(path.parent_path(), error);
    const fs::path temporary = path.string() + ".new";
    {
        // The inner scope closes the stream before the file is given its mode and renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush())
            return false;
    }
    // The bits are added to the mode the file already has, before the rename, so that it carries
    // them when it appears under its final name.
    if (executable)
        fs::permissions(temporary, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
            fs::perm_options::add, error);
    fs::rename(temporary, path, error);
    return !error;
}

} // namespace

// Returns ten files with paths relative to the data folder: six actions, the wallpaper menu and
// three service menus. The paths depend on neither the program nor the format table, so an
// uninstall finds the files of an earlier install even after either has changed.
std::vector<MenuFile> ContextMenuFiles(const std::string& program, const CSupportFileFormat& table)
{
    const std::vector<std::string> images = ImageExtensions(table);
    std::vector<std::string> both = images;
    for (auto& a : ArchiveExtensions())
        both.push_back(a);
    std::vector<MenuFile> files;
    for (const Entry& e : kEntries)
        files.push_back({ std::string(kActionsFolder) + kPrefix + e.verb + ".desktop",
            ActionFile(program, e, Basenames(e.archives ? both : images)) });
    std::string items;
    for (const Entry& e : kWallpaperEntries) {
        if (e.offset == kOffsetClear)
            items += "SEPARATOR;";
        // ItemsList refers to actions by file name without ".desktop", so this name must match the
        // path built next.
        items += std::string(kPrefix) + e.verb + ";";
        files.push_back({ std::string(kActionsFolder) + kPrefix + e.verb + ".desktop",
            ActionFile(program, e, Basenames(images)) });
    }
    files.push_back({ std::string(kActionsFolder) + kPrefix + "wallpaper.desktop",
        "[Desktop Entry]\nType=Menu\nName=" + std::string(kWallpaperMenu) + "\nItemsList=" + items + "\n" });

    const std::string imageMimes = "image/*;";
    const std::string archiveMimes = "application/zip;application/x-tar;application/gzip;application/x-compressed-tar;"
                                     "application/x-7z-compressed;application/vnd.rar;application/x-rar;"
                                     "application/java-archive;application/x-lha;application/vnd.ms-cab-compressed;"
                                     "application/x-cd-image;application/x-bzip;application/x-bzip2;"
                                     "application/x-xz;application/x-compress;application/x-lzma;";
    // View and edit get separate files because their MIME types differ. The pointers rely on the
    // order of kEntries: element 0 is view, element 1 is edit.
    files.push_back({ std::string(kServiceMenusFolder) + "orbixshellext.desktop",
        ServiceMenu(program, kEntries, 1, nullptr, imageMimes + archiveMimes), true });
    files.push_back({ std::string(kServiceMenusFolder) + "orbixshellext-edit.desktop",
        ServiceMenu(program, kEntries + 1, 1, nullptr, imageMimes), true });
    files.push_back({ std::string(kServiceMenusFolder) + "orbixshellext-wallpaper.desktop",
        ServiceMenu(program, kWallpaperEntries, std::size(kWallpaperEntries), kWallpaperMenu, imageMimes), true });
    return files;
}

bool InstallContextMenu(const std::string& program, const CSupportFileFormat& table, bool on)
{
    const fs::path root = DataHome();
    bool ok = true;
    for (const MenuFile& f : ContextMenuFiles(program, table)) {
        const fs::path path = root / f.path;
        if (on) {
            // The write stands left of && so that it still runs after an earlier failure; the
            // other way round, the first failure would skip the remaining files.
            ok = WriteWhole(path, f.text, f.executable) && ok;
        } else {
            std::error_code error;
            // Removing a file that does not exist sets no error, so a repeated uninstall succeeds.
            fs::remove(path, error);
            ok = !error && ok;
        }
    }
    return ok;
}

} // namespace shellext
