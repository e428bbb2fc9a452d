#pragma once

// The drop target of the programs' windows. It does not take drops itself: it hands each drag
// event to its window (messages below, sent) and to an optional notify object, then narrows
// the effect the window wrote by the modifier keys: Ctrl copies, Shift moves, both link.
// Without a modifier, when the window allows both copy and move, the drop folder's file system
// decides: move within one, copy across (copy when either is unknown). After a drop the source
// is told the effect the window performed; the window has already moved the files then, so a
// source never deletes what it gave.

#include "common/dragdrop/IDropTargetNotify.h"
#include "atlstr.h"
#include "ole2.h"
#include "shobjidl.h"

#include <string>
#include <vector>

namespace common {

// wParam: DropTargetEvent* (data object null for drag-over; none for drag-left).
constexpr UINT WM_DROPTARGET_DRAGENTER = WM_USER + 31;
constexpr UINT WM_DROPTARGET_DRAGOVER = WM_USER + 32;
constexpr UINT WM_DROPTARGET_DRAGLEAVE = WM_USER + 33;
constexpr UINT WM_DROPTARGET_DROP = WM_USER + 34;

struct DropTargetEvent {
    IDataObject* pDataObject;
    DWORD grfKeyState;
    POINTL pt; // screen coordinates
    DWORD* pdwEffect; // the receiver may narrow the effects
};

class CIDropTarget : public IDropTarget {
public:
    explicit CIDropTarget(HWND target);
    virtual ~CIDropTarget();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

    // 1, or 0 when the list cannot grow.
    int AddFormat(const FORMATETC& format);
    CIDropTarget* SetNotify(IDropTargetNotify* notify);
    CString GetDragFileName() const { return m_dragFileName; }
    // The folder a drop would go into now: the window sets it when it knows (at registration,
    // or while it handles enter and over); empty when unknown.
    void SetDropFolder(std::u16string folder) { m_dropFolder = std::move(folder); }

private:
    // Writes the effect for the key state and the effects the source allows.
    bool ChooseEffect(DWORD keyState, DWORD* effect) const;
    void ReadDragFileName(IDataObject* data);

    ULONG m_refs { 0 };
    bool m_allowed { false };
    IDropTargetHelper* m_helper { nullptr };
    IDropTargetNotify* m_notify { nullptr };
    std::vector<FORMATETC> m_formats;
    const FORMATETC* m_matched { nullptr };
    CString m_dragFileName;
    std::u16string m_dropFolder;
    HWND m_target;
};

} // namespace common
