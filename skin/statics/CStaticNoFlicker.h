#pragma once

// A text label painted through an off-screen bitmap, so frequent changes do not flicker.

#include "atlwin.h"

#include <string>

namespace skin {

class CStaticNoFlicker : public CWindowImpl<CStaticNoFlicker> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinStaticNoFlicker", u"STATIC")

    BEGIN_MSG_MAP(CStaticNoFlicker)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    ~CStaticNoFlicker() override;

    BOOL SubclassWindow(HWND hwnd);
    void SetText(const std::u16string& text);
    void SetFormat(UINT format) { m_format = format; }
    // A bold copy of the current font; a bold font made earlier is freed (the control's own
    // font belongs to its dialog).
    void SetBold();
    HFONT GetFont() const { return m_font; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

    std::u16string m_text;
    UINT m_format { DT_SINGLELINE | DT_VCENTER };
    HFONT m_font { nullptr };
    HFONT m_bold { nullptr }; // ours
    COLORREF m_background { 0 };
};

} // namespace skin
