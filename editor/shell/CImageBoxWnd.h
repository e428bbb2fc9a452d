#pragma once

// The image box: the narrow column at the left of the photo-edit window that lists the photos
// being edited (or offered to a collage) as thumbnails. The two lists come from the photo lists
// (UIInterfaceMgr's image-box list factory); without it the column shows its background only.

#include "PlugInWindows.h"
#include "atlwin.h"
#include "wingdi.h"

#include <memory>

namespace editor {

class CImageBoxWnd : public CWindowImpl<CImageBoxWnd> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorImageBox", 0, COLOR_WINDOW)

    static constexpr COLORREF kBackground = RGB(237, 237, 237);
    static constexpr COLORREF kEdge = RGB(42, 42, 42);

    BEGIN_MSG_MAP(CImageBoxWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    END_MSG_MAP()

    // Shows the collage list (non-zero) or the list of the photos being edited.
    void ShowList(int layout);
    int GetShownList() const { return m_shown; }
    IImageBoxList* GetEditToolList() { return m_lists[IImageBoxList::kEditToolList].get(); }
    IImageBoxList* GetLayoutList() { return m_lists[IImageBoxList::kLayoutList].get(); }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    // Clicks beside the lists go through to the photo-edit window.
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    void PlaceShownList();

    std::unique_ptr<IImageBoxList> m_lists[2];
    int m_shown { IImageBoxList::kEditToolList };
};

} // namespace editor
