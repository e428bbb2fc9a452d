// The folder browser: the folders of one place in a list; the choice is the selected folder,
// or the place itself while nothing is selected.

#include "CommonDialogs.h"
#include "shell/ItemIdList.h"

#include "winutf.h"

namespace {

using namespace shell::detail;

// Lives on the stack of SHBrowseForFolderW for as long as the modal dialog runs; the window
// reaches it through DWLP_USER.
struct FolderDialog {
    LPBROWSEINFOW info;
    std::u16string root; // the list never goes above it
    std::u16string place; // whose folders the list shows
    // Full path of the current choice, and the result once the dialog closes with IDOK.
    std::u16string chosen;
    bool editBox;
};

// Null until OnInitDialog has stored the pointer, so messages that arrive earlier find no state.
FolderDialog* Of(HWND dialog)
{
    return reinterpret_cast<FolderDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// "/a/b" gives "b"; the root keeps its slash, as cutting there would leave an empty name.
std::u16string NameOf(const std::u16string& path)
{
    if (path == u"/")
        return path;
    size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The character after the prefix must be a slash, so "/home/ab" is not within "/home/a". The root
// "/" is handled first because its own slash already ends the prefix.
bool Within(const std::u16string& path, const std::u16string& root)
{
    if (root == u"/" || path == root)
        return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == u'/';
}

void Callback(HWND dialog, FolderDialog& d, UINT message, LPARAM lParam)
{
    if (d.info->lpfn)
        d.info->lpfn(dialog, message, lParam, d.info->lParam);
}

// The edit box is rewritten even when the choice is the same, which replaces typed text; the
// caller's callback hears only of real changes.
void SetChosen(HWND dialog, FolderDialog& d, const std::u16string& path)
{
    bool changed = path != d.chosen;
    d.chosen = path;
    if (d.editBox)
        SetDlgItemTextW(dialog, IDC_BROWSE_EDIT, NameOf(path).c_str());
    if (!changed)
        return;
    ItemIdListPtr list(ILCreateFromPathW(path.c_str()));
    Callback(dialog, d, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list.Get()));
}

// Shows the folders of `place`, selecting `select` among them when given.
void ShowPlace(HWND dialog, FolderDialog& d, const std::u16string& place, const std::u16string& select)
{
    // Set before the rows are added, because DrawItem draws them relative to d.place.
    d.place = place;
    HWND list = GetDlgItem(dialog, IDC_BROWSE_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // Leaving out ".." at the root is what keeps the user from climbing above it.
    if (place != d.root) {
        LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u".."));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), kParentItem);
    }
    std::vector<FolderEntry> entries;
    ListFolder(place, false, (d.info->ulFlags & BIF_BROWSEINCLUDEFILES) != 0, entries);
    LRESULT selected = -1;
    for (const FolderEntry& e : entries) {
        LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        // Item data 0 marks a file; OnListPick opens only rows whose data is not 0.
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), e.folder ? kFolderItem : 0);
        if (!select.empty() && e.name == select)
            selected = at;
    }
    // An index of -1 clears the selection.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // When `select` is empty or not in the list, the place itself becomes the choice.
    SetChosen(dialog, d, selected >= 0 ? JoinPath(place, select) : place);
}

std::u16string ItemText(HWND list, LRESULT index)
{
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so the buffer has one more
    // unit, cut off again below.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The BFFM messages pass a path string when wParam is nonzero and an id list otherwise. A null
// argument gives an empty path, which Reachable turns down.
std::u16string PathArgument(WPARAM isPath, LPARAM lParam)
{
    if (!lParam)
        return {};
    if (isPath)
        return ResolvePath(u"/", reinterpret_cast<LPCWSTR>(lParam));
    return win32::FromUtf8(shell::PathOfIdList(reinterpret_cast<LPCITEMIDLIST>(lParam)));
}

// A typed name that is no folder: the caller's validator decides whether the dialog closes,
// or without one the user is told.
void RejectTyped(HWND dialog, FolderDialog& d, const std::u16string& typed)
{
    if (!(d.info->ulFlags & BIF_VALIDATE)) {
        MessageBoxW(dialog, (typed + u"\n폴더를 찾을 수 없습니다.").c_str(), WindowText(dialog).c_str(),
            MB_OK | MB_ICONWARNING);
        return;
    }
    // Called directly because Callback drops the return value needed here: 0 closes the dialog as
    // cancelled, anything else keeps it open.
    if (d.info->lpfn
        && d.info->lpfn(dialog, BFFM_VALIDATEFAILEDW, reinterpret_cast<LPARAM>(typed.c_str()), d.info->lParam) == 0)
        EndDialog(dialog, IDCANCEL);
}

// A name typed in the edit box wins over the selection when it names a folder.
void OnOk(HWND dialog, FolderDialog& d)
{
    std::u16string typed = d.editBox ? WindowText(GetDlgItem(dialog, IDC_BROWSE_EDIT)) : std::u16string();
    // SetChosen writes the name of the choice into the edit box, so equal text means nothing new
    // was typed and the selection stands.
    if (!typed.empty() && typed != NameOf(d.chosen)) {
        std::u16string full = ResolvePath(d.place, typed);
        if (!IsFolder(full)) {
            RejectTyped(dialog, d, typed);
            return;
        }
        // Assigned without SetChosen, so the callback gets no BFFM_SELCHANGED for a typed folder.
        d.chosen = full;
    }
    EndDialog(dialog, IDOK);
}

void OnInitDialog(HWND dialog, FolderDialog& d)
{
    // Has to come first: the calls below can send messages back to FolderDialogProc, which ignores
    // them while Of returns null.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&d));
    // chosen is still empty, so this reports the root through BFFM_SELCHANGED before the callback
    // sees BFFM_INITIALIZED.
    ShowPlace(dialog, d, d.root, {});
    SetFocus(GetDlgItem(dialog, IDC_BROWSE_LIST));
    // Sent last, so a callback that answers with BFFM_SETSELECTIONW finds the list filled and its
    // choice is not overwritten.
    Callback(dialog, d, BFFM_INITIALIZED, 0);
}

INT_PTR DrawItem(const FolderDialog& d, WPARAM id, LPARAM item)
{
    if (id != IDC_BROWSE_LIST)
        return FALSE;
    DrawFileListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(item), d.place);
    return TRUE;
}

// Gate for paths sent by the caller: an empty path, a path that is no folder or one outside the
// root leaves the dialog as it is.
bool Reachable(const FolderDialog& d, const std::u16string& path)
{
    return !path.empty() && IsFolder(path) && Within(path, d.root);
}

// Shows the folder's parent with the folder selected (the root has no parent to show).
void SelectPath(HWND dialog, FolderDialog& d, const std::u16string& path)
{
    if (!Reachable(d, path))
        return;
    // For "/home/a/docs" the list shows "/home/a" with "docs" selected; the root is shown itself,
    // with no row selected.
    if (path == d.root)
        ShowPlace(dialog, d, path, {});
    else
        ShowPlace(dialog, d, ParentPath(path), NameOf(path));
}

// Unlike SelectPath, this shows the folder's own contents, and the folder becomes the choice with
// no row selected.
void ExpandPath(HWND dialog, FolderDialog& d, const std::u16string& path)
{
    if (Reachable(d, path))
        ShowPlace(dialog, d, path, {});
}

// A click picks the row; a double click on a folder or ".." opens it.
void OnListPick(HWND dialog, FolderDialog& d, WORD code)
{
    HWND list = GetDlgItem(dialog, IDC_BROWSE_LIST);
    LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // No row is selected, so the choice goes back to the place being shown.
    if (at < 0) {
        SetChosen(dialog, d, d.place);
        return;
    }
    LPARAM kind = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    // Going to the parent stays within the root, since ShowPlace adds the ".." row only below it.
    std::u16string target = kind == kParentItem ? ParentPath(d.place) : JoinPath(d.place, ItemText(list, at));
    // A double click on a file has kind 0 and falls through to choosing it, like a single click.
    if (code == LBN_DBLCLK && kind != 0)
        ShowPlace(dialog, d, target, {});
    else if (kind == kParentItem)
        SetChosen(dialog, d, d.place);
    else
        SetChosen(dialog, d, target);
}

void OnCommand(HWND dialog, FolderDialog& d, int id, WORD code)
{
    if (id == IDOK)
        OnOk(dialog, d);
    else if (id == IDCANCEL)
        EndDialog(dialog, IDCANCEL);
    else if (id == IDC_BROWSE_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK))
        OnListPick(dialog, d, code);
}

INT_PTR FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list asks for its row height while it is made, before WM_INITDIALOG.
    if (message == WM_MEASUREITEM && wParam == IDC_BROWSE_LIST) {
        MeasureFileListItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    // WM_INITDIALOG carries the pointer given to DialogBoxIndirectParamW; later messages read it
    // back from the window.
    FolderDialog* d = message == WM_INITDIALOG ? reinterpret_cast<FolderDialog*>(lParam) : Of(dialog);
    if (!d)
        return FALSE;
    switch (message) {
    // FALSE tells the dialog manager to leave the focus where OnInitDialog put it.
    case WM_INITDIALOG: OnInitDialog(dialog, *d); return FALSE;
    case WM_ENTERIDLE: RelayIdle(dialog, wParam, lParam); return TRUE;
    case WM_DRAWITEM: return DrawItem(*d, wParam, lParam);
    case BFFM_SETSELECTIONW: SelectPath(dialog, *d, PathArgument(wParam, lParam)); return TRUE;
    case BFFM_SETEXPANDED: ExpandPath(dialog, *d, PathArgument(wParam, lParam)); return TRUE;
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(dialog, IDOK), lParam != 0); return TRUE;
    case BFFM_SETSTATUSTEXTW:
        SetDlgItemTextW(dialog, IDC_BROWSE_STATUS, reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case BFFM_SETOKTEXT: SetDlgItemTextW(dialog, IDOK, reinterpret_cast<LPCWSTR>(lParam)); return TRUE;
    case WM_COMMAND: OnCommand(dialog, *d, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

} // namespace

// Returns null when info is null or the dialog does not end with IDOK; otherwise the caller owns
// the returned id list.
LPITEMIDLIST SHBrowseForFolderW(LPBROWSEINFOW info)
{
    if (!info)
        return nullptr;
    FolderDialog d;
    d.info = info;
    d.editBox = (info->ulFlags & BIF_EDITBOX) != 0;
    d.root = info->pidlRoot ? win32::FromUtf8(shell::PathOfIdList(info->pidlRoot)) : u"/";
    // An id list without a path, or one that names no folder, widens the root to the whole file
    // system.
    if (d.root.empty() || !IsFolder(d.root))
        d.root = u"/";

    const bool status = (info->ulFlags & BIF_STATUSTEXT) != 0;
    user::DialogTemplateBuilder b(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CENTER, 0, 0, 230, 220, u"폴더 찾아보기");
    SetDialogFont(b);
    b.Item(u"Static", info->lpszTitle ? info->lpszTitle : u"", IDC_BROWSE_TITLE,
        WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 7, 7, 216, 18);
    // The status line fills the gap between title and list, so the layout is the same without it.
    if (status)
        b.Item(u"Static", u"", IDC_BROWSE_STATUS, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 7, 27, 216, 9);
    // The shorter list makes room for the edit row: 38 + 128 ends at 166, above the row at 172,
    // while 38 + 150 ends at 188, above the buttons at 196.
    b.Item(u"ListBox", u"", IDC_BROWSE_LIST,
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT
            | kFileListStyle,
        7, 38, 216, d.editBox ? 128 : 150);
    if (d.editBox) {
        b.Item(u"Static", u"폴더(&F):", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 174, 40, 9);
        b.Item(u"Edit", u"", IDC_BROWSE_EDIT, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 172,
            173, 12);
    }
    b.Item(u"Button", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 119, 196, 50, 14);
    b.Item(u"Button", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 173, 196, 50, 14);
    // Must stay alive during the dialog call, which reads the template straight from this storage.
    std::vector<WORD> words = b.Build();
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), info->hwndOwner,
        FolderDialogProc, reinterpret_cast<LPARAM>(&d));
    if (result != IDOK)
        return nullptr;
    LPITEMIDLIST list = ILCreateFromPathW(d.chosen.c_str());
    if (list && info->pszDisplayName) {
        // Cut to MAX_PATH - 1 units so that the terminator still fits in the caller's buffer.
        std::u16string name = NameOf(d.chosen).substr(0, MAX_PATH - 1);
        std::copy(name.begin(), name.end(), info->pszDisplayName);
        info->pszDisplayName[name.size()] = u'\0';
    }
    return list;
}
