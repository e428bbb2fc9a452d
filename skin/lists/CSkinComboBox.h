/*
 * Splits the work in three: items that know their height and draw themselves, a popup that stacks
 * and scrolls them, and a combo that holds both the popup and its scroll host. The popup reaches
 * the host through its pointer to the combo and reports clicks to the combo by message. Items are
 * kept as plain pointers, so they must live as long as the popup can still paint them.
 */
#pragma once

// A child window drawn from a strip that opens and closes a drop-down list of owner-supplied
// items; the list scrolls through a skin scroll host.

#include "Grafolo.h"
#include "atlimage.h"
#include "atlwin.h"
#include "scroll/CSkinScrollWnd.h"

#include <vector>

namespace skin {

// Sent by the list to its combo when the mouse button is released over it. The combo's handler
// ignores both parameters.
constexpr UINT WM_SKINCOMBO_PANEL_CLICK = WM_USER + 6100;

// Set m_height before the item is added: the list adds it to its total once, in AddItem, but reads
// it afresh when painting, so a later change would leave the scroll range behind the drawn rows.
class CSkinComboItem {
public:
    virtual ~CSkinComboItem() = default;
    // The y given is the item's top in the list's client area, already moved by the scroll offset,
    // so it is negative for rows scrolled off the top.
    virtual void Draw(HDC, int /*y*/) { }
    int m_height { 40 };
};

class CSimpleStringItem : public CSkinComboItem {
public:
    void SetColor(COLORREF colour) { m_colour = colour; }
    void SetFont(HFONT font) { m_font = font; }
    void Draw(HDC dc, int y) override;

private:
    COLORREF m_colour { RGB(255, 255, 255) };
    HFONT m_font { nullptr }; // not owned
};

class CSkinComboBox;

class CSkinComboPanel : public CWindowImpl<CSkinComboPanel> {
public:
    DECLARE_WND_CLASS_EX(u"SkinComboPanel", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kLineStep = 20;

    BEGIN_MSG_MAP(CSkinComboPanel)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    END_MSG_MAP()

    void Create(CSkinComboBox* combo);
    // The items stay the caller's.
    void AddItem(CSkinComboItem* item);
    // Takes effect at once on an existing window; before that the value is just kept for the first
    // opening.
    void SetMaxHeight(int height);
    void ShowDropDown(bool show);
    void UpdateSize();
    void UpdateScroll();
    void Refresh();
    bool IsShown() const { return m_shown != 0; }
    int Offset() const { return m_offset; }

private:
    // The window on screen: the scroll host once it wraps the list, else the list itself.
    HWND Outer() const;

    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);

    std::vector<CSkinComboItem*> m_items;
    // In pixels. The list is as tall as its items up to this limit and scrolls beyond it.
    int m_maxHeight { 5000 };
    // Running sum of the heights passed to AddItem; nothing takes from it, as items cannot be
    // removed.
    int m_totalHeight { 0 };
    // Pixels scrolled off the top, kept by UpdateScroll between 0 and the total minus the client
    // height.
    int m_offset { 0 };
    int m_shown { 0 };
    // Null until Create, which must come before the list is shown or clicked.
    CSkinComboBox* m_combo { nullptr };
};

class CSkinComboBox : public CWindowImpl<CSkinComboBox> {
public:
    DECLARE_WND_CLASS_EX(u"SkinComboBox", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CSkinComboBox)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnZero)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnZero)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_SKINCOMBO_PANEL_CLICK, OnPanelClick)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CSkinComboBox();
    ~CSkinComboBox() override;

    void SetImage(CImage* image, const GUID& format, int frames);
    void SetBkColor(COLORREF colour);
    void AddItem(CSkinComboItem* item) { m_panel.AddItem(item); }
    void SetDropHeight(int height) { m_panel.SetMaxHeight(height); }
    CSkinComboPanel& Panel() { return m_panel; }
    CSkinScrollWnd& ScrollHost() { return m_scroll; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    // Answers a message without the default handling.
    LRESULT OnZero(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPanelClick(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void DestroyPanel();

    int m_state { 0 };
    CGDIPImageList m_face;
    COLORREF m_background { 0 };
    HBRUSH m_brush { nullptr };
    // Declared before m_scroll and therefore destroyed after it, so the list object outlives the
    // host that wraps its window.
    CSkinComboPanel m_panel;
    CSkinScrollWnd m_scroll;
};

} // namespace skin
