/*
 * Keeps the user's desktop files in step with the image types the viewer opens. Apply writes the
 * launcher file, then edits mimeapps.list, saving the old default of a type in the registry before
 * taking it. Those saved values also tell a later Apply which types were taken before and may have
 * to be given back. The file manager's action is a separate file, switched by the settings store
 * once InstallDesktopIntegration has run.
 */
#include "core/formats/DesktopAssociations.h"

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

namespace viewer {

using namespace common;

namespace fs = std::filesystem;

namespace {

using desktop::MimeAppsList;
using desktop::ReadWhole;
using desktop::Trim;
using desktop::WriteWhole;
using desktop::XdgDir;
using MimeAppsFile = MimeAppsList;
constexpr char kActionFileName[] = "kelvoviewer.desktop";

// Defaults are lists split by semicolons: "a.desktop;b.desktop;" gives "a.desktop". Without a
// semicolon the whole text is the entry.
std::string FirstEntry(const std::string& value)
{
    return Trim(std::string_view(value).substr(0, value.find(';')));
}

std::string DesktopFileText(const std::set<std::string>& mimeTypes)
{
    std::string types;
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
    // The whole path is quoted as one argument, so a space in the program folder does not split
    // the command.
    return QuoteExecArgument(win32::ToUtf8(GetAppFolder()) + "/KelvoViewer");
}

std::string DesktopAssociations::DefaultFor(const std::string& mimeType)
{
    return FirstEntry(MimeAppsFile(ReadWhole(MimeAppsPath())).Get(mimeType));
}

bool DesktopAssociations::Apply(const std::set<std::string>& mimeTypes)
{
    // The launcher comes first because mimeapps.list refers to it by name; if it cannot be
    // written, the defaults stay untouched.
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
            // The names are collected before the loop below deletes values from this same key,
            // which would shift the indexes. The length is set again on each turn because the call
            // overwrites it.
            for (DWORD i = 0;; ++i) {
                WCHAR name[256] {};
                DWORD length = 256;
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
            // Saving again here would replace the user's earlier default with our own entry.
            if (ours)
                continue;
            // The whole list is saved, even an empty one, so that the type is found again later.
            // "other.desktop;" is kept and the file gets "kelvoviewer.desktop;other.desktop;".
            registry.WriteString(kSavedDefaultsKey, name.c_str(), win32::FromUtf8(current).c_str());
            file.Set(type, current.empty() ? own + ";" : own + ";" + current);
            continue;
        }
        std::u16string saved;
        const bool hasSaved = registry.ReadString(kSavedDefaultsKey, name.c_str(), saved);
        // If another program now comes first, its entry stays. The saved default is dropped in
        // both cases, so the type no longer counts as taken.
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
        fs::remove(path, error);
        // Removing a file that does not exist sets no error, so turning the action off twice still
        // succeeds.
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
    CZPRegData::SetShellContextMirror([](int on) { SetFileManagerAction(on); });
}

} // namespace viewer
