#pragma once

// A colour button in a little window of its own: the skinned colour button hooks its parent
// window, and one parent takes one such hook, so a panel with several colour buttons gives each
// its own host. The host passes the button's notifications on to the panel.

#include "atlwin.h"
#include "color/CColorButton.h"

namespace editor::panels {

class ColourButtonHost : public CWindowImpl<ColourButtonHost> {
public:
    DECLARE_WND_CLASS_EX(u"Panel_ColourButtonHost", 0, COLOR_WINDOW)

    BEGIN_MSG_MAP(ColourButtonHost)
    MESSAGE_HANDLER(WM_NOTIFY, OnForward)
    MESSAGE_HANDLER(WM_COMMAND, OnForward)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    ~ColourButtonHost() override;

    // The host at `rect` in `panel`, the button filling it with the control id `id`.
    HWND Create(HWND panel, RECT rect, int id, COLORREF colour, const char16_t* noColourText, COLORREF background);
    skin::CColorButton& Button() { return m_button; }
    HWND ButtonWindow() const { return m_buttonWindow; }

private:
    LRESULT OnForward(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    skin::CColorButton m_button;
    HWND m_buttonWindow { nullptr };
};

} // namespace editor::panels
