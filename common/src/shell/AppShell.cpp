/*
 * Wraps a few shell and system calls: finding a free file name, opening paths, named mutexes and a
 * folder picker. The unique-name path runs in a loop: while the candidate exists, the dot before
 * its extension is located and the counter in front of it is raised or added. Failures are
 * reported through the return value.
 */
#include "common/shell/AppShell.h"

#include "common/text/StringUtil.h"

#include "atldlgs.h"

#include "processthreadsapi.h"
#include "shell/ItemIdList.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "synchapi.h"
#include "winstring.h"

namespace common {

namespace {

constexpr size_t kCounterWindow = 4;
constexpr long kLastCounter = 99;
constexpr char16_t kFirstCopy[] = u" (1)";
constexpr intptr_t kShellSuccessAbove = 32;

// The last "." of the file name, ignoring trailing dots; the end of the text when there is none.
size_t ExtensionDot(const std::u16string& path)
{
    size_t nameStart = path.find_last_of(u"\\/");
    nameStart = nameStart == std::u16string::npos ? 0 : nameStart + 1;
    size_t last = path.find_last_not_of(u'.');
    if (last == std::u16string::npos || last < nameStart)
        return path.size();
    // Searching back from the last character that is not a dot skips trailing dots: "a.txt." gives
    // index 1, while "name." has no earlier dot and gives the end of the text.
    size_t dot = path.rfind(u'.', last);
    if (dot == std::u16string::npos || dot < nameStart)
        return path.size();
    return dot;
}

// Counts "(n)" just before the dot up, or inserts " (1)" when there is none to count.
void NextName(std::u16string& path, size_t dot)
{
    // Four characters are just enough for "(99)", so a longer counter such as "(100)" has its
    // parenthesis outside the window and gets a fresh " (1)".
    size_t windowStart = dot >= kCounterWindow ? dot - kCounterWindow : 0;
    size_t open = path.find(u'(', windowStart);
    size_t close = open < dot ? path.find(u')', open) : std::u16string::npos;
    if (open >= dot || close == std::u16string::npos || close >= dot || close == open + 1) {
        path.insert(dot, kFirstCopy);
        return;
    }
    std::u16string digits = path.substr(open + 1, close - open - 1);
    char16_t* end = nullptr;
    long n = wcstol(digits.c_str(), &end, 10);
    // The whole text between the parentheses must be a number. "a (1).txt" becomes "a (2).txt",
    // but "a (99).txt" would pass the limit and becomes "a (99) (1).txt".
    if (end != digits.c_str() + digits.size() || n + 1 > kLastCounter) {
        path.insert(dot, kFirstCopy);
        return;
    }
    path.replace(open + 1, digits.size(), win32::FormatW(u"%ld", n + 1));
}

} // namespace

void MakeUniqueFileName(std::u16string& path)
{
    // The dot is located anew on each pass, because the insertion or a longer number moves it.
    while (!path.empty() && PathFileExistsW(path.c_str()))
        NextName(path, ExtensionDot(path));
}

BOOL MakeUniqueFileName(LPWSTR path, DWORD capacity)
{
    if (!path || capacity == 0)
        return FALSE;
    std::u16string text(path, wcsnlen(path, capacity));
    MakeUniqueFileName(text);
    // Capacity counts the terminator, and the caller's buffer is left as it was when the result
    // does not fit: "a (1).txt" needs 10 characters.
    if (text.size() + 1 > capacity)
        return FALSE;
    wcscpy_s(path, capacity, text.c_str());
    return TRUE;
}

BOOL IsSameDriveLetter(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b || !*a || !*b)
        return FALSE;
    return towlower(a[0]) == towlower(b[0]);
}

BOOL OpenInExplorer(LPCWSTR path, BOOL select)
{
    if (!path || !*path)
        return FALSE;
    std::u16string target = path;
    if (select) {
        // The file manager shows the item selected in its folder, or opens that folder.
        ItemIdListPtr item(ILCreateFromPathW(path));
        return item && SUCCEEDED(SHOpenFolderAndSelectItems(item.Get(), 0, nullptr, 0));
    }
    auto result
        = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success as a value above 32 disguised as a handle; lower values are
    // error codes.
    return result > kShellSuccessAbove;
}

BOOL CreateNamedMutex(LPCWSTR name, HANDLE& mutex)
{
    HANDLE handle = CreateMutexW(nullptr, FALSE, name);
    if (!handle)
        return FALSE;
    // The last error must be read straight after CreateMutexW, before another call replaces it.
    // TRUE means the mutex already existed; FALSE covers both a new mutex, whose handle is still
    // handed over, and a failure, which leaves the argument untouched.
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    mutex = handle;
    return existed;
}

BOOL TryOpenMutex(LPCWSTR name, HANDLE& mutex)
{
    HANDLE handle = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    if (!handle)
        return FALSE;
    mutex = handle;
    return TRUE;
}

std::u16string BrowseForFolder(HWND owner, LPCWSTR initialFolder)
{
    if (!owner)
        owner = GetActiveWindow();
    CFolderDialog dialog(owner, nullptr, BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE);
    if (initialFolder && *initialFolder)
        dialog.SetInitialFolder(initialFolder, true);
    if (dialog.DoModal(owner) != IDOK)
        return {};
    return dialog.GetFolderPath();
}

} // namespace common
