#pragma once

// The two tabs of the print dialog: a strip of labels on top of a framed page. Tells its parent
// of a change with WM_NOTIFY TCN_SELCHANGE, as a tab control does.

#include "atlwin.h"

#include <string>
#include <vector>

namespace suite {

constexpr UINT TCN_SELCHANGE_PRINT = 0U - 551U; // TCN_SELCHANGE

class CPrintTabStrip : public CWindowImpl<CPrintTabStrip> {
public:
    DECLARE_WND_CLASS_EX(u"GlimmoraPrintTabs", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)

    BEGIN_MSG_MAP(CPrintTabStrip)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

    static constexpr int kTabHeight = 22;

    void AddTab(std::u16string text);
    int GetCurSel() const { return m_current; }
    void SetCurSel(int index);
    RECT TabRect(int index) const;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    std::vector<std::u16string> m_tabs;
    int m_current { 0 };
};

} // namespace suite
