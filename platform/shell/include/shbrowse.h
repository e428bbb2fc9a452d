#pragma once

// SHBrowseForFolderW (included from shlobj.h): a "#32770" dialog with the title text, a list of
// the folders in the place shown ("[..]" first; double-click or Enter on an item opens it),
// a name field with BIF_EDITBOX, a status line with BIF_STATUSTEXT, and OK/Cancel. The choice
// is the selected folder of the list, or the place shown when none is selected.

#include "shlobj.h"

// Child control ids.
constexpr int IDC_BROWSE_LIST = 0x3741;
constexpr int IDC_BROWSE_TITLE = 0x3742;
constexpr int IDC_BROWSE_STATUS = 0x3743;
constexpr int IDC_BROWSE_EDIT = 0x3744;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x00000001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x00000002;
constexpr UINT BIF_STATUSTEXT = 0x00000004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x00000008;
constexpr UINT BIF_EDITBOX = 0x00000010;
constexpr UINT BIF_VALIDATE = 0x00000020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x00000040;
constexpr UINT BIF_USENEWUI = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x00000200;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x00004000;

// Callback messages.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_VALIDATEFAILEDW = 4;
// Messages to the dialog.
constexpr UINT BFFM_ENABLEOK = 0x0400 + 101;
constexpr UINT BFFM_SETSELECTIONW = 0x0400 + 103;
constexpr UINT BFFM_SETSTATUSTEXTW = 0x0400 + 104;
constexpr UINT BFFM_SETOKTEXT = 0x0400 + 105;
constexpr UINT BFFM_SETEXPANDED = 0x0400 + 106;

using BFFCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOW {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    WCHAR* pszDisplayName; // MAX_PATH characters: the chosen folder's name
    const WCHAR* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
using LPBROWSEINFOW = BROWSEINFOW*;

// The chosen folder's item id list (the caller frees it with ILFree/CoTaskMemFree), or null
// when cancelled. BFFM_SETSELECTIONW and BFFM_SETEXPANDED take a path (wParam TRUE) or an item
// id list.
LPITEMIDLIST SHBrowseForFolderW(LPBROWSEINFOW info);
