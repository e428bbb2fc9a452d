#pragma once

#include "shlobj.h"

#include "oleidl.h"

// The shell's drag images. CLSID_DragDropHelper makes one object with both interfaces; it
// draws nothing on Linux (drags show the cursor only) and answers every call with S_OK.
struct SHDRAGIMAGE {
    SIZE sizeDragImage;
    POINT ptOffset;
    HBITMAP hbmpDragImage;
    COLORREF crColorKey;
};
using LPSHDRAGIMAGE = SHDRAGIMAGE*;

class IDragSourceHelper : public IUnknown {
public:
    virtual HRESULT InitializeFromBitmap(LPSHDRAGIMAGE image, IDataObject* data) = 0;
    virtual HRESULT InitializeFromWindow(HWND hwnd, POINT* pt, IDataObject* data) = 0;
};

class IDropTargetHelper : public IUnknown {
public:
    virtual HRESULT DragEnter(HWND target, IDataObject* data, POINT* pt, DWORD effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINT* pt, DWORD effect) = 0;
    virtual HRESULT Drop(IDataObject* data, POINT* pt, DWORD effect) = 0;
    virtual HRESULT Show(BOOL show) = 0;
};

inline constexpr CLSID CLSID_DragDropHelper { 0x4657278A, 0x411B, 0x11D2,
    { 0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0 } };
inline constexpr IID IID_IDropTargetHelper { 0x4657278B, 0x411B, 0x11D2,
    { 0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0 } };
inline constexpr IID IID_IDragSourceHelper { 0xDE5BF786, 0x477A, 0x11D2,
    { 0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0 } };
