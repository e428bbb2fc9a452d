/*
 * Superclasses STATIC and replaces its painting; a colour or width set here shows at the next
 * WM_PAINT, as the setters do not invalidate.
 */
#pragma once

// A horizontal separator line across a static control.

#include "atlwin.h"

namespace skin {

class CLineStatic : public CWindowImpl<CLineStatic> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinLineStatic", u"STATIC")

    BEGIN_MSG_MAP(CLineStatic)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    void SetColor(COLORREF colour) { m_colour = colour; }
    void SetWidth(int width) { m_width = width; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    COLORREF m_colour { RGB(166, 166, 166) };
    int m_width { 1 };
};

} // namespace skin
