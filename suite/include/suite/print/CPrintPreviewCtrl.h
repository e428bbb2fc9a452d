#pragma once

// The print dialog's page preview: a white sheet with the current page drawn into it.

#include "atlwin.h"

namespace suite {

class CPrintObject;

class CPrintPreviewCtrl : public CWindowImpl<CPrintPreviewCtrl> {
public:
    DECLARE_WND_CLASS_EX(nullptr, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CPrintPreviewCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

    void SetPrintObject(CPrintObject* object) { m_object = object; }

    // The rectangle the page is drawn into: the client less 8 px left and right, 10 px top and bottom.
    static RECT PageArea(const RECT& client);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    CPrintObject* m_object { nullptr };
};

} // namespace suite
