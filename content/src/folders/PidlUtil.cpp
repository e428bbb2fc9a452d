/*
 * Wraps the shell's item lists: copying, joining, comparing, parsing, naming and finding icons. It
 * also holds one desktop folder, desktop list and allocator for the whole process, counted by
 * users. The first InitDesktopGlobals or AcquireShellAllocator creates its part and the last
 * matching release frees it. DesktopShellFolder and DesktopPidl lend out those pointers, so they
 * may be used only between the two calls.
 */
#include "content/folders/PidlUtil.h"

#include "shell/ItemIdList.h"
#include "win32/ComPtr.h"
#include "winstring.h"

#include <cstring>
#include <mutex>

namespace content {

namespace {

// Set up by the content managers; the last one to go tears them down.
struct ShellGlobals {
    // Guards the counters and the set-up and teardown that depend on them; the two desktop getters
    // do not take it.
    std::mutex lock;
    int desktopUsers { 0 };
    IShellFolder* desktop { nullptr };
    LPITEMIDLIST desktopPidl { nullptr };
    int allocatorUsers { 0 };
    IMalloc* allocator { nullptr };
};

ShellGlobals& Globals()
{
    static ShellGlobals globals;
    return globals;
}

// The caller's folder when it gave one, else the desktop's, held for one call.
ComPtr<IShellFolder> FolderOrDesktop(IShellFolder* folder)
{
    // GetDesktopFolder hands over a reference, which Adopt takes on so that it is released when
    // the holder goes.
    return folder ? ComPtr<IShellFolder>(folder) : ComPtr<IShellFolder>::Adopt(GetDesktopFolder());
}

IMalloc* TaskAllocator()
{
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    return allocator;
}

} // namespace

UINT PidlGetSize(LPCITEMIDLIST list)
{
    return ILGetSize(list);
}
// The result points into the given list. It must not be freed and is valid only as long as that
// list is.
LPITEMIDLIST PidlFindLast(LPCITEMIDLIST list)
{
    return ILFindLastID(list);
}

// Shortens the list in place; the caller's other pointers into it see the change.
void PidlRemoveLast(LPITEMIDLIST list)
{
    ILRemoveLastID(list);
}

LPITEMIDLIST PidlClone(LPCITEMIDLIST list)
{
    return PidlCloneWith(TaskAllocator(), list);
}

// Returns null without an allocator, a list or memory. The size includes the terminator, so the
// copy is a complete list, to be freed with the same allocator.
LPITEMIDLIST PidlCloneWith(IMalloc* allocator, LPCITEMIDLIST list)
{
    if (!allocator || !list)
        return nullptr;
    const UINT size = PidlGetSize(list);
    auto* copy = static_cast<LPITEMIDLIST>(allocator->Alloc(size));
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

LPITEMIDLIST PidlAppend(IMalloc* allocator, LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    if (!allocator || !second)
        return nullptr;
    // The first list's two-byte terminator is dropped and the second's kept. Lists of 22 and 12
    // bytes give a head of 20 and 32 bytes in all. Without a first list the result is a plain copy
    // of the second.
    const UINT head = first ? PidlGetSize(first) - sizeof(USHORT) : 0;
    const UINT tail = PidlGetSize(second);
    auto* bytes = static_cast<BYTE*>(allocator->Alloc(head + tail));
    if (!bytes)
        return nullptr;
    if (head)
        std::memcpy(bytes, first, head);
    std::memcpy(bytes + head, second, tail);
    return reinterpret_cast<LPITEMIDLIST>(bytes);
}

void PidlFree(LPITEMIDLIST list)
{
    PidlFreeWith(TaskAllocator(), list);
}

void PidlFreeWith(IMalloc* allocator, LPITEMIDLIST list)
{
    if (allocator && list)
        allocator->Free(list);
}

// A missing list compares as different, even when both are missing. A failed comparison returns a
// nonzero code and so also counts as different.
BOOL PidlCompare(LPCITEMIDLIST first, LPCITEMIDLIST second, IShellFolder* folder)
{
    if (!first || !second)
        return FALSE;
    const ComPtr<IShellFolder> used = FolderOrDesktop(folder);
    return used && used->CompareIDs(0, first, second) == 0;
}

HRESULT PidlFromPath(LPCWSTR path, LPITEMIDLIST* list, IShellFolder* folder)
{
    if (!path || !list)
        return E_INVALIDARG;
    const ComPtr<IShellFolder> used = FolderOrDesktop(folder);
    if (!used)
        return E_FAIL;
    // Whole: a path cut at 260 characters would name another file or folder.
    std::u16string buffer(path);
    // ParseDisplayName takes a writable string, which is why the path is copied first. The caller
    // frees the resulting list.
    return used->ParseDisplayName(nullptr, nullptr, buffer.data(), nullptr, list, nullptr);
}

BOOL PidlParseInFolder(IShellFolder* folder, LPCWSTR name, LPITEMIDLIST* list)
{
    if (!folder || !name || !list)
        return FALSE;
    WCHAR buffer[MAX_PATH];
    wcsncpy_s(buffer, MAX_PATH, name, _TRUNCATE);
    return SUCCEEDED(folder->ParseDisplayName(nullptr, nullptr, buffer, nullptr, list, nullptr));
}

BOOL ParsePathFromDesktop(LPCWSTR path, LPITEMIDLIST* list)
{
    // Before the globals are set up the shared folder is null, and PidlFromPath then fetches a
    // desktop folder for this one call.
    return SUCCEEDED(PidlFromPath(path, list, DesktopShellFolder()));
}

BOOL PidlGetDisplayName(IShellFolder* folder, DWORD flags, LPCITEMIDLIST list, LPWSTR buffer, UINT capacity)
{
    if (!folder || !list || !buffer || capacity == 0)
        return FALSE;
    STRRET name {};
    if (FAILED(folder->GetDisplayNameOf(list, flags, &name)))
        return FALSE;
    // The name can be returned as an offset into the item, so the conversion needs the list as
    // well. It also frees a string the shell allocated for the name.
    return SUCCEEDED(StrRetToBufW(&name, list, buffer, capacity));
}

// The buffer must have room for MAX_PATH characters, since no capacity is passed in. The temporary
// folder holder lives until the call has returned.
BOOL PidlGetDisplayNameToBuffer(LPCITEMIDLIST list, DWORD flags, LPWSTR buffer, IShellFolder* folder)
{
    return PidlGetDisplayName(FolderOrDesktop(folder).Get(), flags, list, buffer, MAX_PATH);
}

IShellFolder* GetDesktopFolder()
{
    IShellFolder* desktop = nullptr;
    return SUCCEEDED(SHGetDesktopFolder(&desktop)) ? desktop : nullptr;
}

// On success the caller owns the folder and must release it. The output is set to null before
// anything can fail, except when there is no output pointer at all.
BOOL BindFolder(LPCITEMIDLIST absolute, IShellFolder** folder)
{
    if (!folder)
        return FALSE;
    *folder = nullptr;
    auto desktop = ComPtr<IShellFolder>::Adopt(GetDesktopFolder());
    if (!desktop || !absolute)
        return FALSE;
    // A first item of size zero means an empty list, which stands for the desktop itself. There is
    // nothing to bind to, so the desktop's own reference is passed on.
    if (absolute->mkid.cb == 0) {
        *folder = desktop.Detach();
        return TRUE;
    }
    CoInitialize(nullptr);
    const HRESULT hr = desktop->BindToObject(absolute, nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder));
    CoUninitialize();
    return hr == S_OK;
}

BOOL PidlHasAttributes(LPCITEMIDLIST folderList, LPCITEMIDLIST child, SFGAOF mask)
{
    ComPtr<IShellFolder> folder;
    if (!BindFolder(folderList, folder.Put()))
        return FALSE;
    SFGAOF attributes = mask;
    LPCITEMIDLIST items[] = { child };
    const bool ok = SUCCEEDED(folder->GetAttributesOf(1, items, &attributes));
    // One of the bits in the mask is enough; the result does not mean that the child has them all.
    return ok && (attributes & mask) != 0;
}

int GetItemIconIndex(LPCITEMIDLIST list, BOOL large, BOOL open)
{
    SHFILEINFOW info {};
    UINT flags = SHGFI_SYSICONINDEX | SHGFI_PIDL;
    if (open)
        flags |= SHGFI_OPENICON;
    if (!large)
        flags |= SHGFI_SMALLICON;
    // With SHGFI_PIDL the first argument is read as an item list and not as a path, hence the
    // cast. The structure starts zeroed, so the index stays 0 if the call fills in nothing.
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof info, flags);
    return info.iIcon;
}

int GetFolderIconIndex()
{
    SHFILEINFOW info {};
    SHGetFileInfoW(u"", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES);
    return info.iIcon;
}

// Returns -1 when the special folder cannot be located, which keeps that case apart from index 0.
int GetSpecialFolderIconIndex(int csidl)
{
    ItemIdListPtr list;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, list.Put())) || !list)
        return -1;
    SHFILEINFOW info {};
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list.Get()), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_PIDL);
    return info.iIcon;
}

int GetMyDocumentsIconIndex()
{
    return GetSpecialFolderIconIndex(CSIDL_PERSONAL);
}
int GetMyPicturesIconIndex()
{
    return GetSpecialFolderIconIndex(CSIDL_MYPICTURES);
}

BOOL InitDesktopGlobals()
{
    ShellGlobals& g = Globals();
    std::lock_guard lock(g.lock);
    // The user is counted even if the set-up fails, so each call needs its FreeDesktopGlobals
    // whatever it returned.
    if (g.desktopUsers++ == 0) {
        g.desktop = GetDesktopFolder();
        SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &g.desktopPidl);
    }
    return g.desktop && g.desktopPidl;
}

void FreeDesktopGlobals()
{
    ShellGlobals& g = Globals();
    std::lock_guard lock(g.lock);
    // With two users the first call lowers the count to 1 and leaves, and the second frees. A
    // surplus call finds 0 and does nothing, so the count cannot go negative.
    if (g.desktopUsers == 0 || --g.desktopUsers > 0)
        return;
    PidlFree(g.desktopPidl);
    g.desktopPidl = nullptr;
    if (g.desktop)
        g.desktop->Release();
    g.desktop = nullptr;
}

BOOL AcquireShellAllocator()
{
    ShellGlobals& g = Globals();
    std::lock_guard lock(g.lock);
    // Counted separately from the desktop globals, so either part can be set up or released
    // without the other.
    if (g.allocatorUsers++ == 0)
        SHGetMalloc(&g.allocator);
    return g.allocator != nullptr;
}

void ReleaseShellAllocator()
{
    ShellGlobals& g = Globals();
    std::lock_guard lock(g.lock);
    if (g.allocatorUsers == 0 || --g.allocatorUsers > 0)
        return;
    if (g.allocator)
        g.allocator->Release();
    g.allocator = nullptr;
}

// Lends the pointer without adding a reference, so callers must not release it. It is null before
// the first set-up and after the last release.
IShellFolder* DesktopShellFolder()
{
    return Globals().desktop;
}

LPCITEMIDLIST DesktopPidl()
{
    return Globals().desktopPidl;
}

} // namespace content
