#pragma once

// The page list of a multi-page TIFF inside the page strip: one small cell per page, single
// selection, no names. A click on a page or a page key tells the owner window which page
// to show; Page Up/Left and Page Down/Right step the viewer's photo instead.

#include "thumbs/lists/CThumbList.h"

namespace viewer {

class CTifThumbList : public CThumbList {
public:
    // Sent to the owner: wParam the chosen page index.
    static constexpr UINT kPageChosenMessage = 7125;
    static constexpr UINT kPageKeyMessage = 4025;
    static constexpr COLORREF kStripBackground = RGB(52, 55, 65);
    static constexpr int kCellWidth = 74;
    static constexpr int kCellHeight = 103;

    CTifThumbList();

    void SetOwnerWnd(HWND owner) { m_owner = owner; }
    // The pages, a dark line along the right edge and, while the pages fit without scrolling,
    // the picture of a disabled scroll bar there.
    void DrawList(HDC dc, const RECT& client) override;
    HWND GetOwnerWnd() const { return m_owner; }

    BEGIN_MSG_MAP(CTifThumbList)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnPagePress)
    MESSAGE_HANDLER(kPageKeyMessage, OnPageKey)
    CHAIN_MSG_MAP(CThumbList)
    END_MSG_MAP()

private:
    LRESULT OnPagePress(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPageKey(UINT, WPARAM wParam, LPARAM lParam, BOOL&);

    static constexpr COLORREF kEdgeColour = RGB(58, 61, 71);
    void DrawDisabledScrollBar(HDC dc, const RECT& client);

    HWND m_owner { nullptr };
};

} // namespace viewer
