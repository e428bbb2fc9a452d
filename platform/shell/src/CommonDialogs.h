#pragma once

// Pieces the common dialogs share: folder listing through the shell namespace, path text,
// name patterns, and the idle relay that lets an owner drive nested message boxes.

#include "commdlg.h"

#include <string>
#include <vector>

namespace shell::detail {

// What a row of the dialogs' file lists stands for (its item data).
constexpr LPARAM kFileItem = 0;
constexpr LPARAM kFolderItem = 1;
constexpr LPARAM kParentItem = 2; // ".."

// The file lists are owner-drawn: each row an icon of the icon theme, then its name.
constexpr DWORD kFileListStyle = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
void MeasureFileListItem(MEASUREITEMSTRUCT& measure);
// Draws one row of a file list showing `folder`; files get the icon of their type.
void DrawFileListItem(const DRAWITEMSTRUCT& draw, const std::u16string& folder);

struct FolderEntry {
    std::u16string name;
    bool folder;
};

// Folders first, then files, names without case, as the shell folder orders them. False when
// the folder cannot be opened.
bool ListFolder(const std::u16string& path, bool hidden, bool files, std::vector<FolderEntry>& out);

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
// The folder above (the root stays the root).
std::u16string ParentPath(const std::u16string& path);
// An absolute path with "." and ".." resolved by text; relative names start at `base`.
std::u16string ResolvePath(const std::u16string& base, const std::u16string& name);
bool IsFolder(const std::u16string& path);
bool Exists(const std::u16string& path);
// Patterns separated by ";" ("*.jpg;*.png"), "*" and "?" wildcards, without case.
bool MatchesPatterns(const std::u16string& name, const std::u16string& patterns);
// The dialog font every common dialog uses.
void SetDialogFont(user::DialogTemplateBuilder& builder);
// WM_ENTERIDLE a dialog gets while its own message box runs, passed on to the dialog's owner.
void RelayIdle(HWND dialog, WPARAM wParam, LPARAM lParam);
std::u16string WindowText(HWND hwnd);
// What CommDlgExtendedError reports on this thread.
void SetExtendedError(DWORD error);

} // namespace shell::detail
