/*
 * Gives the common dialogs their folder listing, path text, wildcard matching and owner-drawn list
 * rows. ListFolder goes through the shell's folder objects, while IsFolder and Exists ask the file
 * system with stat. The path functions work on text alone with "/" as separator, and ResolvePath
 * also takes backslashes. A row carries its kind as item data, from which DrawFileListItem chooses
 * the icon. The extended error is kept per thread, written by SetExtendedError and read back by
 * CommDlgExtendedError.
 */
#include "CommonDialogs.h"

#include "fileapi.h"
#include "shell/IconTheme.h"
#include "shell/ItemIdList.h"
#include "shlobj.h"
#include "win32/ComPtr.h"
#include "winutf.h"

#include <algorithm>
#include <cwctype>
#include <sys/stat.h>

namespace shell::detail {

namespace {

char16_t Lower(char16_t c)
{
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

// Walks name and pattern together and recurses at each "*". The whole name must be used up:
// "a?.png" matches "ab.png" but not "ab.png2".
bool Match(const char16_t* name, const char16_t* nameEnd, const char16_t* pat, const char16_t* patEnd)
{
    while (pat != patEnd) {
        if (*pat == u'*') {
            ++pat;
            // Tries the rest of the pattern at each position, the end of the name included, so a
            // "*" can also stand for nothing.
            for (const char16_t* n = name;; ++n) {
                if (Match(n, nameEnd, pat, patEnd))
                    return true;
                if (n == nameEnd)
                    return false;
            }
        }
        if (name == nameEnd)
            return false;
        if (*pat != u'?' && Lower(*pat) != Lower(*name))
            return false;
        ++pat;
        ++name;
    }
    return name == nameEnd;
}

} // namespace

// The output is cleared before anything can fail, so a false result leaves it empty.
bool ListFolder(const std::u16string& path, bool hidden, bool files, std::vector<FolderEntry>& out)
{
    out.clear();
    ItemIdListPtr list;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, list.Put(), 0, nullptr)) || !list)
        return false;
    ComPtr<IShellFolder> desktop;
    ComPtr<IShellFolder> folder;
    HRESULT hr = SHGetDesktopFolder(desktop.Put());
    // A list no longer than its two-byte terminator names the desktop itself, so there is no child
    // to bind to and the desktop folder is used directly.
    if (SUCCEEDED(hr))
        hr = ILGetSize(list.Get()) <= sizeof(USHORT)
            ? (folder = desktop, S_OK)
            : desktop->BindToObject(list.Get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder.Put()));
    if (FAILED(hr) || !folder)
        return false;
    ComPtr<IEnumIDList> items;
    SHCONTF flags = SHCONTF_FOLDERS | (files ? SHCONTF_NONFOLDERS : 0) | (hidden ? SHCONTF_INCLUDEHIDDEN : 0);
    if (FAILED(folder->EnumObjects(nullptr, flags, items.Put())) || !items)
        return false;
    std::vector<ItemIdListPtr> children;
    LPITEMIDLIST child = nullptr;
    ULONG fetched = 0;
    // Each fetched list goes straight into an owning pointer, so an early exit cannot leak it.
    while (items->Next(1, &child, &fetched) == S_OK && fetched == 1)
        children.emplace_back(child);
    std::sort(children.begin(), children.end(), [&](const ItemIdListPtr& a, const ItemIdListPtr& b) {
        // The order is a signed 16-bit number in the low word of the result: 0xFFFF reads as -1
        // and puts a before b. Without the cast it would count as 65535.
        return static_cast<short>(HRESULT_CODE(folder->CompareIDs(0, a.Get(), b.Get()))) < 0;
    });
    for (const ItemIdListPtr& c : children) {
        SFGAOF attributes = SFGAO_FOLDER;
        LPCITEMIDLIST one = c.Get();
        folder->GetAttributesOf(1, &one, &attributes);
        out.push_back({ shell::ItemIdName(c.Get()), (attributes & SFGAO_FOLDER) != 0 });
    }
    return true;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == u'/')
        return folder + name;
    return folder + u'/' + name;
}

std::u16string ParentPath(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'/');
    // Both "/a" and a name without a slash give "/", while "/a/b" gives "/a".
    if (slash == std::u16string::npos || slash == 0)
        return u"/";
    return path.substr(0, slash);
}

std::u16string ResolvePath(const std::u16string& base, const std::u16string& name)
{
    std::u16string text = name;
    std::replace(text.begin(), text.end(), u'\\', u'/');
    if (text.empty() || text.front() != u'/')
        text = JoinPath(base, text);
    // With base "/home/me", the name "..\pics/./x.png" becomes "/home/me/../pics/./x.png"; ".."
    // drops "me" and "." is skipped, leaving "/home/pics/x.png". A ".." at the root has nothing to
    // drop.
    std::vector<std::u16string> parts;
    size_t start = 0;
    // When no slash is left, start becomes the size plus one, which ends the loop.
    while (start <= text.size()) {
        size_t slash = text.find(u'/', start);
        if (slash == std::u16string::npos)
            slash = text.size();
        std::u16string part = text.substr(start, slash - start);
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::u16string out;
    for (auto& p : parts)
        out += u'/' + p;
    return out.empty() ? u"/" : out;
}

bool IsFolder(const std::u16string& path)
{
    struct stat st { };
    return stat(win32::NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::u16string& path)
{
    struct stat st { };
    return stat(win32::NativePath(path).c_str(), &st) == 0;
}

bool MatchesPatterns(const std::u16string& name, const std::u16string& patterns)
{
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t semi = patterns.find(u';', start);
        if (semi == std::u16string::npos)
            semi = patterns.size();
        std::u16string pat = patterns.substr(start, semi - start);
        while (!pat.empty() && pat.front() == u' ')
            pat.erase(0, 1);
        // "*.*" takes names without a dot too, which Match alone would refuse. An empty pattern
        // matches nothing.
        if (pat == u"*.*"
            || (!pat.empty() && Match(name.data(), name.data() + name.size(), pat.data(), pat.data() + pat.size())))
            return true;
        start = semi + 1;
    }
    return false;
}

void SetDialogFont(user::DialogTemplateBuilder& builder)
{
    builder.Font(9, u"맑은 고딕");
}

void RelayIdle(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && IsWindow(owner))
        SendMessageW(owner, WM_ENTERIDLE, wParam, lParam);
}

std::u16string WindowText(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    // The extra unit holds the terminator, and the resize below cuts the text to what was really
    // copied.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

// Kept per thread, so a dialog on one thread does not overwrite the error another thread is about
// to read.
thread_local DWORD t_extendedError = 0;

void SetExtendedError(DWORD error)
{
    t_extendedError = error;
}

namespace {

constexpr int kListIcon = 16;
constexpr int kListRow = kListIcon + 4;

std::string IconOfRow(LPARAM kind, const std::u16string& path)
{
    if (kind != kFileItem)
        return "folder";
    // Asks by name and attributes alone, so the file need not exist for its type's icon to be
    // found.
    SHFILEINFOW info {};
    if (!SHGetFileInfoW(
            path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES))
        return "text-x-generic";
    return shell::IconNameOfIndex(info.iIcon);
}

} // namespace

void MeasureFileListItem(MEASUREITEMSTRUCT& measure)
{
    measure.itemHeight = kListRow;
}

void DrawFileListItem(const DRAWITEMSTRUCT& draw, const std::u16string& folder)
{
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    RECT r = draw.rcItem;
    FillRect(draw.hDC, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An item number of -1 stands for an empty list that still has to show focus; it gets just the
    // background and the focus rectangle.
    if (draw.itemID != static_cast<UINT>(-1)) {
        const LRESULT length = std::max<LRESULT>(SendMessageW(draw.hwndItem, LB_GETTEXTLEN, draw.itemID, 0), 0);
        std::u16string text(static_cast<size_t>(length) + 1, u'\0');
        if (length > 0)
            SendMessageW(draw.hwndItem, LB_GETTEXT, draw.itemID, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        const LPARAM kind = static_cast<LPARAM>(draw.itemData);
        // In a row of 20 pixels the icon starts (20 - 16) / 2 = 2 pixels down.
        const int top = r.top + (r.bottom - r.top - kListIcon) / 2;
        DrawThemedIcon(draw.hDC, IconOfRow(kind, JoinPath(folder, text)), r.left + 2, top, kListIcon);
        // The text starts 22 pixels in: a margin of 2, the icon's 16 and a gap of 4.
        RECT label { r.left + kListIcon + 6, r.top, r.right - 2, r.bottom };
        const int oldMode = SetBkMode(draw.hDC, TRANSPARENT);
        const COLORREF oldColour
            = SetTextColor(draw.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // Without DT_NOPREFIX an "&" in a file name would be drawn as an underline.
        DrawTextW(draw.hDC, text.c_str(), static_cast<int>(text.size()), &label,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetTextColor(draw.hDC, oldColour);
        SetBkMode(draw.hDC, oldMode);
    }
    if (draw.itemState & ODS_FOCUS)
        DrawFocusRect(draw.hDC, &r);
}

} // namespace shell::detail

DWORD CommDlgExtendedError()
{
    return shell::detail::t_extendedError;
}
