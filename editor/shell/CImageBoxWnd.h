#pragma once

// The image box: the narrow column at the left of the photo-edit window that lists the photos
// being edited (or offered to a collage) as thumbnails. The two thumbnail lists belong to the
// photo lists of the editor; until they are in, the column shows its background only and has
// no list to offer.

#include "atlwin.h"
#include "wingdi.h"

namespace editor {

class CImageBoxWnd : public CWindowImpl<CImageBoxWnd> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorImageBox", 0, COLOR_WINDOW)

    static constexpr COLORREF kBackground = RGB(237, 237, 237);
    static constexpr COLORREF kEdge = RGB(42, 42, 42);

    BEGIN_MSG_MAP(CImageBoxWnd)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    // Clicks go through to the photo-edit window.
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
};

} // namespace editor
