#pragma once

// The context menu as the common Linux file managers read it:
// - file-manager actions ($XDG_DATA_HOME/file-manager/actions, the format the viewer's own
//   "open with" action uses; read by Nautilus through its actions extension, Caja and others):
//   one action per command and a menu "Glimmora 바탕화면" holding the wallpaper commands;
// - a KDE service menu ($XDG_DATA_HOME/kio/servicemenus, a .desktop file with actions),
//   the wallpaper commands in a submenu of the same name.
// Every entry runs this program with a command word and the first selected file.

#include <string>
#include <vector>

namespace content { class CSupportFileFormat; }

namespace shellext {

struct MenuFile {
    std::string path; // below $XDG_DATA_HOME
    std::string text;
    bool executable { false }; // KDE runs service menus only when they are executable
};

// The files for the program at `program` (an absolute path), the image extensions of the
// format table and the archive extensions.
std::vector<MenuFile> ContextMenuFiles(const std::string& program, const content::CSupportFileFormat& table);

// Writes (on) or removes (off) the files under $XDG_DATA_HOME; false when one could not be.
bool InstallContextMenu(const std::string& program, const content::CSupportFileFormat& table, bool on);

} // namespace shellext
