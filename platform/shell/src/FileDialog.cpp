// The open and save file dialogs: a folder line, a list of folders and files, the name field,
// the type list and the two buttons; an Explorer-style hook lives in a child dialog.

#include "CommonDialogs.h"

#include "winutf.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace shell::detail;

// The window property under which a hook's child dialog keeps its OPENFILENAMEW pointer, for
// HookTrampoline to find on later messages.
constexpr LPCWSTR kHookProperty = u"CommonDialogHook";
// OPENFILENAMEW's nFilterIndex of the filter's first type (0 is the custom filter, not kept).
constexpr DWORD kFirstFilterIndex = 1;

// State of one running dialog. It lives on RunFileDialog's stack and the window holds a bare
// pointer to it, which works because the modal call returns before the record goes away.
struct FileDialog {
    LPOPENFILENAMEW ofn;
    bool save;
    bool multi;
    std::u16string folder;
    std::vector<std::pair<std::u16string, std::u16string>> filters; // name, patterns
    size_t filterIndex { 0 }; // the type list's row, from 0; nFilterIndex counts from 1
    // While this is set it overrides the chosen type; picking a type clears it.
    std::u16string typedPattern; // a pattern typed into the name field
    HWND hook { nullptr }; // the Explorer-style hook's child dialog
    // Set when the result cannot be written, and passed to SetExtendedError once the dialog has
    // closed.
    DWORD error { 0 };
};

// Gives null until WM_INITDIALOG has stored the pointer, so callers must be ready for messages
// that come earlier.
FileDialog* Of(HWND dialog)
{
    return reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// An old-style hook is called directly with the dialog's own messages. With OFN_EXPLORER the hook
// instead gets a child dialog and hears of events through Notify.
bool OldStyleHook(const FileDialog& d)
{
    return (d.ofn->Flags & OFN_ENABLEHOOK) && !(d.ofn->Flags & OFN_EXPLORER) && d.ofn->lpfnHook;
}

// Sends a CDN_ event to the hook's child dialog. Without one the answer is 0, which OnOk takes as
// consent.
LRESULT Notify(HWND dialog, FileDialog& d, UINT code, LPWSTR file = nullptr)
{
    if (!d.hook)
        return 0;
    OFNOTIFYW n {};
    n.hdr.hwndFrom = dialog;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = d.ofn;
    n.pszFile = file;
    return SendMessageW(d.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

INT_PTR HookTrampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The creation parameter arrives just with this message, so it is stored before the hook is
    // called. Messages sent earlier find no property and are left to default handling.
    if (message == WM_INITDIALOG)
        SetPropW(hwnd, kHookProperty, reinterpret_cast<HANDLE>(lParam));
    auto* ofn = reinterpret_cast<LPOPENFILENAMEW>(GetPropW(hwnd, kHookProperty));
    // The pointer has already been read above, so the hook still receives this last message after
    // the property is gone.
    if (message == WM_NCDESTROY)
        RemovePropW(hwnd, kHookProperty);
    if (!ofn || !ofn->lpfnHook)
        return FALSE;
    return static_cast<INT_PTR>(ofn->lpfnHook(hwnd, message, wParam, lParam));
}

// Splits the filter's name and pattern pairs, each string ending in a null and the list in an
// empty string. "Images\0*.png;*.jpg\0\0" gives one pair, "Images" and "*.png;*.jpg". A null
// filter gives no pairs.
std::vector<std::pair<std::u16string, std::u16string>> ParseFilters(LPCWSTR filter)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    if (!filter)
        return out;
    const char16_t* p = filter;
    while (*p) {
        std::u16string name = p;
        p += name.size() + 1;
        if (!*p)
            break; // a name without patterns ends the list
        std::u16string patterns = p;
        p += patterns.size() + 1;
        out.emplace_back(name, patterns);
    }
    return out;
}

std::u16string CurrentPatterns(const FileDialog& d)
{
    if (!d.typedPattern.empty())
        return d.typedPattern;
    // With no filters at all the index 0 is out of range, and every file is shown.
    if (d.filterIndex < d.filters.size())
        return d.filters[d.filterIndex].second;
    return u"*";
}

// Rebuilds the list from d.folder and the current patterns, so both must be up to date before the
// call. Each row's kind is stored as item data, which later decides whether the row is opened or
// chosen.
void FillList(HWND dialog, FileDialog& d)
{
    HWND list = GetDlgItem(dialog, lst1);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SetDlgItemTextW(dialog, stc1, d.folder.c_str());
    if (d.folder != u"/") {
        LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u".."));
        // The data goes to the index the list returned for the new row, not to an assumed
        // position.
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), kParentItem);
    }
    std::vector<FolderEntry> entries;
    // The result can be ignored: on failure entries is empty, and the list shows no more than the
    // ".." row.
    ListFolder(d.folder, (d.ofn->Flags & OFN_FORCESHOWHIDDEN) != 0, true, entries);
    const std::u16string patterns = CurrentPatterns(d);
    for (const FolderEntry& e : entries) {
        // Folders skip the pattern test, or a filter such as "*.png" would hide the way to other
        // folders.
        if (!e.folder && !MatchesPatterns(e.name, patterns))
            continue;
        LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), e.folder ? kFolderItem : kFileItem);
    }
}

void Navigate(HWND dialog, FileDialog& d, const std::u16string& folder, bool notify = true)
{
    // The folder must change first because FillList reads it, and the hook is told last, when the
    // list already shows the new content.
    d.folder = folder;
    FillList(dialog, d);
    if (notify)
        Notify(dialog, d, CDN_FOLDERCHANGE);
}

std::u16string ItemName(HWND list, int index)
{
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // A negative length is the list's error answer, as for an index that does not exist.
    if (length < 0)
        return {};
    // LB_GETTEXT also writes a terminator, so the buffer is one unit longer than the text.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

LPARAM ItemKind(HWND list, int index)
{
    return SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

// The folder an item of the list names.
std::u16string FolderOfItem(const FileDialog& d, HWND list, int index)
{
    // The parent row's text is "..", so it is recognised by its kind and the path is cut instead
    // of joined.
    if (ItemKind(list, index) == kParentItem)
        return ParentPath(d.folder);
    return JoinPath(d.folder, ItemName(list, index));
}

// Returns row numbers, folders included. Extended-selection and single-selection lists answer
// different messages, so d.multi must agree with the style the list was created with.
std::vector<int> SelectedItems(const FileDialog& d, HWND list)
{
    std::vector<int> out;
    if (d.multi) {
        LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
        if (count > 0) {
            out.resize(static_cast<size_t>(count));
            SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(out.data()));
        }
    } else {
        LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (at >= 0)
            out.push_back(static_cast<int>(at));
    }
    return out;
}

void OnSelChange(HWND dialog, FileDialog& d)
{
    HWND list = GetDlgItem(dialog, lst1);
    std::vector<std::u16string> files;
    for (int i : SelectedItems(d, list))
        if (ItemKind(list, i) == kFileItem)
            files.push_back(ItemName(list, i));
    // If no file is selected, as when a folder is clicked, the name field keeps its text.
    if (files.size() == 1) {
        SetDlgItemTextW(dialog, edt1, files[0].c_str());
    } else if (files.size() > 1) {
        std::u16string text;
        // Two files give "a.jpg" "b.jpg" with the quotes, the form SplitNames takes apart again.
        for (auto& f : files)
            text += (text.empty() ? u"\"" : u" \"") + f + u"\"";
        SetDlgItemTextW(dialog, edt1, text.c_str());
    }
    Notify(dialog, d, CDN_SELCHANGE);
}

// "a.jpg" or "\"a.jpg\" \"b.jpg\"".
std::vector<std::u16string> SplitNames(const std::u16string& text, bool multi)
{
    std::vector<std::u16string> out;
    // Text without quotes is one name even when several are allowed, so "my photo.jpg" is not
    // split at its space.
    if (!multi || text.find(u'"') == std::u16string::npos) {
        out.push_back(text);
        return out;
    }
    size_t at = 0;
    // For "a.jpg" "b.jpg" in quotes, the first pass finds quotes at 0 and 6 and goes on from 7;
    // the second finds 8 and 14. A missing closing quote takes the rest of the text as the name.
    while ((at = text.find(u'"', at)) != std::u16string::npos) {
        size_t end = text.find(u'"', at + 1);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string name = text.substr(at + 1, end - at - 1);
        if (!name.empty())
            out.push_back(name);
        at = end + 1;
        if (at >= text.size())
            break;
    }
    return out;
}

std::u16string Trimmed(std::u16string text)
{
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.pop_back();
    size_t first = text.find_first_not_of(u" \t");
    return first == std::u16string::npos ? std::u16string() : text.substr(first);
}

bool HasExtension(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'/');
    size_t dot = path.find_last_of(u'.');
    // The dot must come after the last slash and have something behind it: "/a.b/c" and "/a/c."
    // have no extension, while "/a/.rc" counts as having one.
    return dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) && dot + 1 < path.size();
}

std::u16string NameOf(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

int Box(HWND dialog, const std::u16string& text, UINT type)
{
    // The message box takes over the dialog's own title.
    return MessageBoxW(dialog, text.c_str(), WindowText(dialog).c_str(), type);
}

// Writes the result into the caller's record; false when it does not fit.
bool WriteResult(FileDialog& d, const std::u16string& folder, const std::vector<std::u16string>& names)
{
    LPOPENFILENAMEW ofn = d.ofn;
    std::u16string out;
    WORD fileOffset = 0, extensionOffset = 0;
    // For "/pics" and "a.jpg" the text is "/pics/a.jpg": the name starts at 11 - 5 = 6 and the
    // extension at 6 + 1 + 1 = 8. Without a dot the extension offset points at the terminator.
    if (names.size() == 1) {
        out = JoinPath(folder, names[0]);
        fileOffset = static_cast<WORD>(out.size() - names[0].size());
        size_t dot = names[0].find_last_of(u'.');
        extensionOffset = static_cast<WORD>(dot == std::u16string::npos ? out.size() : fileOffset + dot + 1);
        out += u'\0';
    } else {
        // Several names follow the folder, each ended by a null: "/pics\0a.jpg\0b.jpg\0". The
        // first name's offset is then 6, just past the folder's null.
        out = folder;
        out += u'\0';
        fileOffset = static_cast<WORD>(out.size());
        for (auto& n : names) {
            out += n;
            out += u'\0';
        }
    }
    // One more null closes the list. It is added for a single name too, so a caller that walks the
    // list finds its end.
    if (d.multi)
        out += u'\0';
    // The size already counts the terminators, so it compares directly with nMaxFile. When it does
    // not fit, the first unit of the buffer receives the needed size, capped at 0xFFFF, in place
    // of a name.
    if (out.size() > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 1)
            ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(out.size(), 0xFFFF));
        d.error = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::copy(out.begin(), out.end(), ofn->lpstrFile);
    ofn->nFileOffset = fileOffset;
    ofn->nFileExtension = extensionOffset;
    // The list's row 0 is reported as type 1.
    ofn->nFilterIndex = static_cast<DWORD>(d.filterIndex + kFirstFilterIndex);
    // Cleared first, so a flag left in the record from an earlier call is not reported again.
    ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && names.size() == 1) {
        size_t dot = names[0].find_last_of(u'.');
        std::u16string ext = dot == std::u16string::npos ? std::u16string() : names[0].substr(dot + 1);
        std::u16string def = ofn->lpstrDefExt;
        // Folds just A to Z, so "JPG" equals "jpg". The extension is compared without its dot, as
        // it was cut after the dot above.
        auto lower = [](std::u16string s) {
            for (auto& c : s)
                c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
            return s;
        };
        if (lower(ext) != lower(def))
            ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    }
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // Room is kept for the terminator: with nMaxFileTitle 6, "photo.jpg" becomes "photo".
        std::u16string title = names[0].substr(0, ofn->nMaxFileTitle - 1);
        std::copy(title.begin(), title.end(), ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[title.size()] = u'\0';
    }
    return true;
}

// Handles the OK button, Enter and a double-clicked file. Input that names a folder or a pattern
// moves the list and keeps the dialog open. Otherwise the names are checked first, the hook is
// asked next, and the caller's record is written last, so a refusal leaves the record's result
// fields untouched.
void OnOk(HWND dialog, FileDialog& d)
{
    HWND list = GetDlgItem(dialog, lst1);
    std::u16string text = Trimmed(WindowText(GetDlgItem(dialog, edt1)));
    if (text.empty()) {
        std::vector<int> selected = SelectedItems(d, list);
        // With no name typed, OK opens the one selected folder; in other cases it does nothing.
        if (selected.size() == 1 && ItemKind(list, selected[0]) != kFileItem)
            Navigate(dialog, d, FolderOfItem(d, list, selected[0]));
        return;
    }
    std::vector<std::u16string> names = SplitNames(text, d.multi);
    if (names.size() == 1) {
        const std::u16string& name = names[0];
        std::u16string full = ResolvePath(d.folder, name);
        if (name.find_first_of(u"*?") != std::u16string::npos) {
            d.typedPattern = NameOf(full);
            std::u16string where = ParentPath(full);
            if (IsFolder(where))
                Navigate(dialog, d, where);
            SetDlgItemTextW(dialog, edt1, u"");
            return;
        }
        if (IsFolder(full)) {
            Navigate(dialog, d, full);
            SetDlgItemTextW(dialog, edt1, u"");
            return;
        }
    }
    const DWORD flags = d.ofn->Flags;
    const std::u16string defExt = d.ofn->lpstrDefExt ? d.ofn->lpstrDefExt : u"";
    std::vector<std::u16string> paths;
    for (const std::u16string& name : names) {
        std::u16string full = ResolvePath(d.folder, name);
        // With the default extension "txt", saving "report" gives "report.txt". When opening, an
        // existing file named "report" is taken as typed.
        if (!defExt.empty() && !HasExtension(full) && (d.save || !Exists(full)))
            full += u"." + defExt;
        // Saving needs the folder to exist whatever the flags say, since the file is to be created
        // in it.
        if (((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) || d.save) && !IsFolder(ParentPath(full))) {
            Box(dialog, NameOf(full) + u"\n경로가 없습니다.\n경로가 올바른지 확인하십시오.", MB_OK | MB_ICONWARNING);
            return;
        }
        if (!d.save && (flags & OFN_FILEMUSTEXIST) && !Exists(full)) {
            Box(dialog, NameOf(full) + u"\n파일을 찾을 수 없습니다.\n파일 이름을 확인한 다음 다시 시도하십시오.",
                MB_OK | MB_ICONWARNING);
            return;
        }
        if (d.save && IsFolder(full)) {
            Box(dialog, NameOf(full) + u"\n폴더 이름입니다. 파일 이름을 입력하십시오.", MB_OK | MB_ICONWARNING);
            return;
        }
        paths.push_back(full);
    }
    if (paths.size() > 1) {
        // The result holds one folder followed by bare names, so files from different folders
        // could not be expressed.
        const std::u16string parent = ParentPath(paths[0]);
        for (auto& p : paths)
            if (ParentPath(p) != parent) {
                Box(dialog, u"여러 파일은 한 폴더에서만 고를 수 있습니다.", MB_OK | MB_ICONWARNING);
                return;
            }
    }
    // Saving does not allow several names, so the first path is the only one to ask about.
    if (d.save && (flags & OFN_OVERWRITEPROMPT) && Exists(paths[0])) {
        if (Box(dialog, NameOf(paths[0]) + u"이(가) 이미 있습니다.\n바꾸시겠습니까?", MB_YESNO | MB_ICONWARNING)
            != IDYES)
            return;
    }
    // The notification takes a writable pointer, so the hook gets a copy; the result is still
    // built from paths.
    std::u16string first = paths[0];
    if (Notify(dialog, d, CDN_FILEOK, first.data()) != 0)
        return; // the hook refused the name
    // An old-style hook is asked through a registered message instead, and a nonzero answer keeps
    // the dialog open.
    if (OldStyleHook(d)) {
        static const UINT fileOk = RegisterWindowMessageW(u"commdlg_FileNameOK");
        if (d.ofn->lpfnHook(dialog, fileOk, 0, reinterpret_cast<LPARAM>(d.ofn)) != 0)
            return;
    }
    std::vector<std::u16string> leaf;
    for (auto& p : paths)
        leaf.push_back(NameOf(p));
    // A result that does not fit closes the dialog as cancelled; d.error tells the caller why.
    if (!WriteResult(d, ParentPath(paths[0]), leaf)) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    EndDialog(dialog, IDOK);
}

// Copies the text if it fits with its terminator, and returns the size needed in either case:
// "/pics" answers 6. A caller can ask with no buffer first and then allocate.
LRESULT CopyOut(const std::u16string& text, WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    if (out && size > text.size()) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = u'\0';
    }
    return static_cast<LRESULT>(text.size() + 1);
}

void CreateHook(HWND dialog, FileDialog& d)
{
    // The child has no controls and no size of its own. It exists so that the hook has a window to
    // receive messages in, with the caller's record as its creation parameter.
    user::DialogTemplateBuilder b(DS_CONTROL | WS_CHILD | WS_VISIBLE | DS_3DLOOK | WS_CLIPSIBLINGS, 0, 0, 0, 0);
    std::vector<WORD> words = b.Build();
    d.hook = CreateDialogIndirectParamW(d.ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), dialog,
        HookTrampoline, reinterpret_cast<LPARAM>(d.ofn));
}

// A name typed or passed in with a folder part opens that folder (unless the caller named one).
void ShowGivenName(HWND dialog, FileDialog& d)
{
    if (!d.ofn->lpstrFile || !*d.ofn->lpstrFile)
        return;
    std::u16string given = d.ofn->lpstrFile;
    std::u16string full = ResolvePath(d.folder, given);
    // Runs before the list is first filled, so the changed folder is the one shown. The field then
    // gets just the name: "/pics/a.jpg" shows "a.jpg".
    if (given.find_first_of(u"/\\") != std::u16string::npos && !d.ofn->lpstrInitialDir && IsFolder(ParentPath(full)))
        d.folder = ParentPath(full);
    SetDlgItemTextW(dialog, edt1, NameOf(full).c_str());
}

INT_PTR OnInitDialog(HWND dialog, FileDialog& d, LPARAM lParam)
{
    // Stored first, because the steps below send messages that come back to FileDialogProc and
    // look the state up there.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    HWND combo = GetDlgItem(dialog, cmb1);
    for (auto& f : d.filters)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
    SendMessageW(combo, CB_SETCURSEL, d.filterIndex, 0);
    ShowGivenName(dialog, d);
    // Fills the list directly and not through Navigate, so the hook hears no folder change before
    // CDN_INITDONE.
    FillList(dialog, d);
    // The child must exist before CDN_INITDONE is sent, or Notify would have nobody to tell.
    if ((d.ofn->Flags & OFN_ENABLEHOOK) && (d.ofn->Flags & OFN_EXPLORER) && d.ofn->lpfnHook)
        CreateHook(dialog, d);
    if (OldStyleHook(d))
        d.ofn->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(d.ofn));
    Notify(dialog, d, CDN_INITDONE);
    SetFocus(GetDlgItem(dialog, edt1));
    SendDlgItemMessageW(dialog, edt1, EM_SETSEL, 0, -1);
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its own first
    // choice.
    return FALSE;
}

// A double-clicked folder opens; a double-clicked file is chosen.
void OnListDoubleClick(HWND dialog, FileDialog& d)
{
    HWND list = GetDlgItem(dialog, lst1);
    // The caret row is the one clicked last, in single and extended selection alike.
    LRESULT at = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
    if (at < 0)
        return;
    if (ItemKind(list, static_cast<int>(at)) != kFileItem) {
        Navigate(dialog, d, FolderOfItem(d, list, static_cast<int>(at)));
    } else {
        // Replaces what was in the name field, so the file goes through the same checks as a typed
        // name.
        SetDlgItemTextW(dialog, edt1, ItemName(list, static_cast<int>(at)).c_str());
        OnOk(dialog, d);
    }
}

void OnFilterChange(HWND dialog, FileDialog& d)
{
    LRESULT at = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
    if (at < 0)
        return;
    d.filterIndex = static_cast<size_t>(at);
    // Cleared before the refill, or the typed pattern would go on hiding the type just picked.
    d.typedPattern.clear();
    FillList(dialog, d);
    Notify(dialog, d, CDN_TYPECHANGE);
}

INT_PTR OnCommand(HWND dialog, FileDialog& d, int id, WORD code)
{
    if (id == IDOK)
        OnOk(dialog, d);
    else if (id == IDCANCEL)
        EndDialog(dialog, IDCANCEL);
    else if (id == lst1 && code == LBN_SELCHANGE)
        OnSelChange(dialog, d);
    else if (id == lst1 && code == LBN_DBLCLK)
        OnListDoubleClick(dialog, d);
    else if (id == cmb1 && code == CBN_SELCHANGE)
        OnFilterChange(dialog, d);
    return TRUE;
}

// The CDM_ queries answer through the dialog's message result.
INT_PTR Answer(HWND dialog, const std::u16string& text, WPARAM wParam, LPARAM lParam)
{
    // A dialog procedure's return value just says the message was handled; the sender's answer has
    // to be left in DWLP_MSGRESULT.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, CopyOut(text, wParam, lParam));
    return TRUE;
}

// An old-style hook sees every message first; true when it handled it.
bool OldHookHandled(HWND dialog, FileDialog& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!OldStyleHook(d))
        return false;
    // Held back from the hook here, because lParam is the internal FileDialog. OnInitDialog calls
    // the hook later with the caller's record, once the controls are filled.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return false;
    }
    return d.ofn->lpfnHook(dialog, message, wParam, lParam) != 0;
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list asks for its row height while it is made, before WM_INITDIALOG.
    if (message == WM_MEASUREITEM && wParam == lst1) {
        MeasureFileListItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    // WM_INITDIALOG carries the state itself, as the window does not hold it yet. Other early
    // messages find null and get default handling.
    FileDialog* d = message == WM_INITDIALOG ? reinterpret_cast<FileDialog*>(lParam) : Of(dialog);
    if (!d)
        return FALSE;
    if (OldHookHandled(dialog, *d, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog, *d, lParam);
    case WM_ENTERIDLE: RelayIdle(dialog, wParam, lParam); return TRUE;
    case WM_DRAWITEM:
        if (wParam != lst1)
            return FALSE;
        DrawFileListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), d->folder);
        return TRUE;
    case WM_COMMAND: return OnCommand(dialog, *d, LOWORD(wParam), HIWORD(wParam));
    case CDM_GETFOLDERPATH: return Answer(dialog, d->folder, wParam, lParam);
    case CDM_GETFILEPATH:
        // Resolves whatever the name field holds at that moment, so the path need not exist.
        return Answer(dialog, ResolvePath(d->folder, Trimmed(WindowText(GetDlgItem(dialog, edt1)))), wParam, lParam);
    case CDM_GETSPEC: return Answer(dialog, WindowText(GetDlgItem(dialog, edt1)), wParam, lParam);
    default: return FALSE;
    }
}

// Picks the caller's initial folder if it exists and the process's current folder otherwise, with
// the root as the last resort.
std::u16string StartFolder(LPOPENFILENAMEW ofn)
{
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        std::u16string dir = ResolvePath(u"/", ofn->lpstrInitialDir);
        std::u16string given = ofn->lpstrInitialDir;
        if (given.front() != u'/' && given.front() != u'\\') {
            std::error_code ec;
            // A relative initial folder counts from the current folder: "pics" under "/home/me"
            // gives "/home/me/pics". The error code form of current_path reports failure without
            // throwing.
            dir = ResolvePath(win32::FromUtf8(std::filesystem::current_path(ec).string()), given);
        }
        if (IsFolder(dir))
            return dir;
    }
    std::error_code ec;
    std::u16string cwd = win32::FromUtf8(std::filesystem::current_path(ec).string());
    return cwd.empty() ? u"/" : cwd;
}

// Checks the record, builds the template in memory and runs it modally. The extended error is
// cleared first, so an earlier failure is not reported for this call.
BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save)
{
    SetExtendedError(0);
    if (!ofn || ofn->lStructSize == 0) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    d.multi = !save && (ofn->Flags & OFN_ALLOWMULTISELECT);
    d.filters = ParseFilters(ofn->lpstrFilter);
    // Type 2 selects row 1. Zero or a number past the last filter keeps row 0.
    if (ofn->nFilterIndex >= kFirstFilterIndex && ofn->nFilterIndex <= d.filters.size())
        d.filterIndex = ofn->nFilterIndex - kFirstFilterIndex;
    d.folder = StartFolder(ofn);

    LPCWSTR title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? u"다른 이름으로 저장" : u"열기");
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    user::DialogTemplateBuilder b(style, 0, 0, 280, 182, title);
    SetDialogFont(b);
    b.Item(u"Static", save ? u"저장 위치:" : u"찾는 위치:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 8, 50, 9);
    b.Item(u"Static", u"", stc1, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 60, 8, 213, 9);
    // LBS_EXTENDEDSEL follows d.multi, on which SelectedItems relies. The owner-draw styles make
    // the list send the measure and draw messages FileDialogProc answers.
    b.Item(u"ListBox", u"", lst1,
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | kFileListStyle
            | (d.multi ? LBS_EXTENDEDSEL : 0),
        7, 20, 266, 118);
    b.Item(u"Static", u"파일 이름(&N):", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 146, 60, 9);
    b.Item(u"Edit", u"", edt1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 144, 150, 12);
    b.Item(u"Static", u"파일 형식(&T):", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 163, 60, 9);
    b.Item(
        u"ComboBox", u"", cmb1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 70, 161, 150, 100);
    b.Item(u"Button", save ? u"저장(&S)" : u"열기(&O)", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
        226, 143, 47, 14);
    b.Item(u"Button", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 226, 160, 47, 14);
    std::vector<WORD> words = b.Build();
    INT_PTR result = DialogBoxIndirectParamW(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
        ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&d));
    // -1 means the dialog could not be run at all, unlike IDCANCEL, which is the user's choice or
    // a result that did not fit.
    if (result == -1) {
        SetExtendedError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // A plain cancel leaves 0 here, which lets the caller tell it from a buffer that was too
    // small.
    SetExtendedError(d.error);
    return result == IDOK ? TRUE : FALSE;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return RunFileDialog(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return RunFileDialog(ofn, true);
}
