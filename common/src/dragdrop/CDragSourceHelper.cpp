/*
 * Wraps the shell's drag-image helper so that a drag source can show a picture under the cursor.
 * The constructor creates the COM object and the destructor releases it. The initialisers pass
 * their request on to it, or return S_FALSE when it could not be created, so a drag can go on
 * without an image.
 */
#include "common/dragdrop/CDragSourceHelper.h"

#include "wingdi.h"

namespace common {

CDragSourceHelper::CDragSourceHelper()
{
    void* helper = nullptr;
    if (SUCCEEDED(
            CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper, &helper)))
        m_helper = static_cast<IDragSourceHelper*>(helper);
}

CDragSourceHelper::~CDragSourceHelper()
{
    if (m_helper)
        m_helper->Release();
}

HRESULT CDragSourceHelper::InitializeFromBitmap(HBITMAP bitmap, POINT offset, IDataObject* data, COLORREF colorKey)
{
    if (!m_helper)
        return S_FALSE;
    BITMAP info {};
    GetObjectW(bitmap, sizeof info, &info);
    SHDRAGIMAGE image { { info.bmWidth, info.bmHeight }, offset, bitmap, colorKey };
    return m_helper->InitializeFromBitmap(&image, data);
}

HRESULT CDragSourceHelper::InitializeFromBitmapOffset(
    HBITMAP bitmap, POINT cursor, POINT origin, IDataObject* data, COLORREF colorKey)
{
    // The offset is the cursor's place inside the bitmap: cursor (110, 60) with origin (100, 50)
    // gives (10, 10).
    return InitializeFromBitmap(bitmap, POINT { cursor.x - origin.x, cursor.y - origin.y }, data, colorKey);
}

HRESULT CDragSourceHelper::InitializeFromWindow(HWND hwnd, POINT& pt, IDataObject* data)
{
    if (!m_helper)
        return S_FALSE;
    return m_helper->InitializeFromWindow(hwnd, &pt, data);
}

} // namespace common
