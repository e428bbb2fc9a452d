#pragma once

// OLE drag and drop between our windows, and files dropped from other programs.
//
// DoDragDrop runs its own loop on the calling thread: it holds the mouse capture, finds the
// registered target under the pointer (the window itself or its nearest registered
// ancestor) and calls the target and the source as Windows does. Targets may belong to any
// window of the process; they are called on the dragging thread. Files dropped from other
// programs arrive as IDropTarget::Drop with a data object offering CF_HDROP, on the thread of
// the registered window.

#include "objbase.h"
#include "objidl.h"
#include "oleidl.h"

constexpr HRESULT DRAGDROP_S_DROP = static_cast<HRESULT>(0x00040100);
constexpr HRESULT DRAGDROP_S_CANCEL = static_cast<HRESULT>(0x00040101);
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = static_cast<HRESULT>(0x00040102);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

// Counted per thread; RegisterDragDrop and DoDragDrop need it.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

// The registration keeps a reference to the target until RevokeDragDrop (or until the
// window is found destroyed).
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
// DRAGDROP_S_DROP with the effect of the drop, DRAGDROP_S_CANCEL with DROPEFFECT_NONE.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);

// Frees what the medium holds, or hands it to pUnkForRelease.
void ReleaseStgMedium(STGMEDIUM* medium);
// A copy of a global block (any format), a bitmap (CF_BITMAP, CF_DIB as HBITMAP); null for
// what cannot be copied.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);
// An enumerator over a copy of `formats` (their target-device pointers are copied as they are).
HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC formats[], IEnumFORMATETC** enumerator);
