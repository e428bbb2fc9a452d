#pragma once

// The font drop-down of the text and signature panels: a borderless pop-up under the panel's
// font button holding a one-column list of the installed faces (Hangul names first), each row
// written in the package's face. A click on a row hides the pop-up and hands the face to the
// panel; Esc and the focus leaving the pop-up hide it too. A face chosen once stays selected on
// later showings.

#include "lists/font/FontListNotify.h"
#include "lists/framework/CThumbList.h"
#include "lists/rows/RowListParts.h"
#include "lists/rows/RowViews.h"

#include "atlwin.h"
#include "scroll/CSkinScrollWnd.h"

#include <memory>
#include <string>
#include <vector>

namespace editorlists {

class IFontListEvent {
public:
    virtual ~IFontListEvent() = default;
    virtual void OnListClicked(UINT, WPARAM, LPARAM, BOOL&) { }
};

// The rows: one full-width row per face, with a tooltip window of its own.
class CFontList : public CThumbList {
public:
    static constexpr int kTipWidth = 500;

    BEGIN_MSG_MAP(CFontList)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouseRelay)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroyList)
    MESSAGE_HANDLER(WM_SIZE, OnSizeList)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnClick)
    CHAIN_MSG_MAP(CThumbList)
    END_MSG_MAP()

    CFontList();

    void SetRowHeight(int height) { m_rowHeight = height; }
    int GetRowHeight() const { return m_rowHeight; }
    void SetEventListener(IFontListEvent* listener) { m_listener = listener; }
    void AddView(std::unique_ptr<CFontView> view);
    CFontView* RowAt(int index) const;
    HWND GetTooltip() const { return m_tip; }

    void Relayout() override;

private:
    LRESULT OnMouseRelay(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroyList(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSizeList(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClick(UINT, WPARAM, LPARAM, BOOL&);
    void RebuildTips();

    suitelists::CBaseLocalFolderView m_rows;
    HWND m_tip { nullptr };
    IFontListEvent* m_listener { nullptr };
    int m_rowHeight { kDefaultRowHeight };
};

class CFontListWnd : public CWindowImpl<CFontListWnd>, public IFontListEvent {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorFontList", CS_DROPSHADOW, COLOR_WINDOW)

    static constexpr int kWidth = 232;
    static constexpr int kHeight = 228;
    static constexpr int kRowHeight = kDefaultRowHeight;
    static constexpr COLORREF kBorder = RGB(0x77, 0x77, 0x77);
    static constexpr COLORREF kInside = RGB(0xF3, 0xF3, 0xF3);
    static constexpr UINT_PTR kFocusTimer = 1000;
    static constexpr UINT kFocusMs = 50;

    BEGIN_MSG_MAP(CFontListWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_CLOSE, OnQuiet)
    MESSAGE_HANDLER(WM_DESTROY, OnQuiet)
    END_MSG_MAP()

    ~CFontListWnd() override;

    // The pop-up, owned by `anchor` (the font button), not shown yet.
    HWND Create(HWND anchor, const std::u16string& currentFace, IFontListNotify* listener);
    void SetOwnerWindow(HWND owner) { m_ownerWindow = owner; }
    // Under the anchor (15 px to its left, 1 px below), on top, with the faces filled in.
    void Show();
    void Hide();
    bool IsShown() const { return m_shown != 0; }
    int GetSelectedIndex() const { return m_selected; }
    CFontList& GetList() { return m_list; }
    const std::vector<std::u16string>& GetFaces() const { return m_faces; }
    // The faces shown (the catalogue's order when not set before the first showing).
    void SetFaces(std::vector<std::u16string> faces) { m_faces = std::move(faces); }

    // IFontListEvent
    void OnListClicked(UINT, WPARAM, LPARAM, BOOL&) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnQuiet(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void Fill();
    bool FocusIsOurs() const;

    int m_shown { 0 };
    HWND m_anchor { nullptr };
    HWND m_ownerWindow { nullptr };
    CFontList m_list;
    skin::CSkinScrollWnd m_scroll;
    std::vector<HWND> m_own;
    IFontListNotify* m_listener { nullptr };
    std::vector<std::u16string> m_faces;
    int m_selected { -1 };
    std::u16string m_currentFace;
};

} // namespace editorlists
