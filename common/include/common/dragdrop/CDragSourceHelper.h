#pragma once

// Gives the shell's drag-image helper a picture for a drag; works without it.

#include "ole2.h"
#include "shobjidl.h"

namespace common {

class CDragSourceHelper {
public:
    CDragSourceHelper();
    virtual ~CDragSourceHelper();
    CDragSourceHelper(const CDragSourceHelper&) = delete;
    CDragSourceHelper& operator=(const CDragSourceHelper&) = delete;

    // S_FALSE when there is no helper.
    HRESULT InitializeFromBitmap(HBITMAP bitmap, POINT offset, IDataObject* data, COLORREF colorKey);
    HRESULT InitializeFromBitmapOffset(
        HBITMAP bitmap, POINT cursor, POINT origin, IDataObject* data, COLORREF colorKey);
    HRESULT InitializeFromWindow(HWND hwnd, POINT& pt, IDataObject* data);

private:
    IDragSourceHelper* m_helper { nullptr };
};

} // namespace common
