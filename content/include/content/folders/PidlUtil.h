/*
 * Measures, copies, joins, compares and frees item id lists, and converts between them and paths
 * or display names. A list is a run of length-prefixed ids closed by a zero length, so its size
 * and last id are found by walking it.
 */
#pragma once

// Item id lists and the shell objects the content model shares across the process.

#include "shlobj.h"

namespace content {

UINT PidlGetSize(LPCITEMIDLIST list);
LPITEMIDLIST PidlFindLast(LPCITEMIDLIST list);
void PidlRemoveLast(LPITEMIDLIST list);
LPITEMIDLIST PidlClone(LPCITEMIDLIST list);
// Memory from an IMalloc has to go back to the same allocator, so a list made with one belongs
// with PidlFreeWith and that allocator.
LPITEMIDLIST PidlCloneWith(IMalloc* allocator, LPCITEMIDLIST list);
LPITEMIDLIST PidlAppend(IMalloc* allocator, LPCITEMIDLIST first, LPCITEMIDLIST second);
void PidlFree(LPITEMIDLIST list);
void PidlFreeWith(IMalloc* allocator, LPITEMIDLIST list);
BOOL PidlCompare(LPCITEMIDLIST first, LPCITEMIDLIST second, IShellFolder* folder = nullptr);
HRESULT PidlFromPath(LPCWSTR path, LPITEMIDLIST* list, IShellFolder* folder = nullptr);
BOOL PidlParseInFolder(IShellFolder* folder, LPCWSTR name, LPITEMIDLIST* list);
BOOL ParsePathFromDesktop(LPCWSTR path, LPITEMIDLIST* list);
BOOL PidlGetDisplayName(IShellFolder* folder, DWORD flags, LPCITEMIDLIST list, LPWSTR buffer, UINT capacity);
// Takes no capacity, unlike PidlGetDisplayName, so the caller must bring a buffer large enough for
// the name.
BOOL PidlGetDisplayNameToBuffer(LPCITEMIDLIST list, DWORD flags, LPWSTR buffer, IShellFolder* folder = nullptr);
IShellFolder* GetDesktopFolder();
BOOL BindFolder(LPCITEMIDLIST absolute, IShellFolder** folder);
BOOL PidlHasAttributes(LPCITEMIDLIST folderList, LPCITEMIDLIST child, SFGAOF mask);
int GetItemIconIndex(LPCITEMIDLIST list, BOOL large, BOOL open);
int GetFolderIconIndex();
int GetSpecialFolderIconIndex(int csidl);
int GetMyDocumentsIconIndex();
int GetMyPicturesIconIndex();

BOOL InitDesktopGlobals();
void FreeDesktopGlobals();
BOOL AcquireShellAllocator();
void ReleaseShellAllocator();
IShellFolder* DesktopShellFolder();
LPCITEMIDLIST DesktopPidl();

} // namespace content
