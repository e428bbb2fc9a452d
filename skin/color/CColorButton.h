#pragma once

// A push button turned into a colour drop-down: it shows the colour beside a small arrow and a
// click opens a popup grid of 40 named colours with optional "Automatic" and "More Colors..."
// rows. Every step is told to the parent by WM_NOTIFY.

#include "atlwin.h"
#include "color/ColorPickerModel.h"
#include "gdiplus.h"

#include <string>

namespace skin {

constexpr UINT CLRBN_SELCHANGE = 0x8000;
constexpr UINT CLRBN_DROPDOWN = 0x8001;
constexpr UINT CLRBN_CLOSEUP = 0x8002;
constexpr UINT CLRBN_SELENDOK = 0x8003;
constexpr UINT CLRBN_SELENDCANCEL = 0x8004;
// Posted to the button with a wParam of 0xFFFF or less: opens the popup.
constexpr UINT WM_COLORBUTTON_OPEN = 8465;

struct ColorButtonNotify {
    NMHDR hdr;
    BOOL colourValid;
    COLORREF colour;
};

class CColorButton : public CWindowImpl<CColorButton> {
public:
    BEGIN_MSG_MAP(CColorButton)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    MESSAGE_HANDLER(WM_COLORBUTTON_OPEN, OnOpen)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    ALT_MSG_MAP(2)
    MESSAGE_HANDLER(WM_DRAWITEM, OnParentDrawItem)
    MESSAGE_HANDLER(WM_COMMAND, OnParentCommand)
    END_MSG_MAP()

    CColorButton();
    ~CColorButton() override;

    BOOL SubclassButton(HWND button);
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }
    void SetDefaultText(LPCWSTR text);
    void SetCaptionText(LPCWSTR text) { SetDefaultText(text); }
    void SetCustomText(LPCWSTR text);
    void SetFillColor(COLORREF colour) { m_fill = colour; }
    void SetBackgroundColor(COLORREF colour) { m_fill = colour; }
    void SetSkinImage(Gdiplus::Image* image, int mode);
    // The viewer's build: hovering a cell changes the colour at once.
    void SetTrackSelection(bool track) { m_track = track; }

    // Runs the popup and its own loop; true when it ended with a pick.
    bool RunPicker();
    bool IsPopupOpen() const { return m_popupOpen != 0; }
    HWND PickerWindow() const { return m_picker; }
    // The tooltip naming the colour cells while the popup is open.
    HWND PickerTips() const { return m_tips; }
    const ColorPickerLayout& Layout() const { return m_layout; }
    int HotCell() const { return m_hot; }
    int StartCell() const { return m_start; }
    // The button of a window, from the process-wide map (null when none).
    static CColorButton* FromButton(HWND button);

    // For the popup's window procedure.
    void PaintPicker(HDC dc);

private:
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnReflectedCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOpen(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnParentDrawItem(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnParentCommand(UINT, WPARAM, LPARAM, BOOL&);

    void Click();
    void Notify(UINT code, bool valid = true);
    void DrawButton(const DRAWITEMSTRUCT* item);
    void DrawCell(HDC dc, int index);
    void MakeHot(int index);
    void OnPickerKey(WPARAM key, bool& done, bool& picked);
    void AddCellTips();
    RECT CellRect(int index) const;
    void Forget();

    COLORREF m_colour { kColorAutomatic };
    COLORREF m_customCellColour { RGB(244, 244, 244) };
    std::u16string m_defaultText { u"Automatic" };
    std::u16string m_customText { u"More Colors..." };
    int m_popupOpen { 0 };
    int m_mouseOver { 0 };
    bool m_track { false };
    HWND m_picker { nullptr };
    HWND m_tips { nullptr };
    HFONT m_popupFont { nullptr };
    COLORREF m_pickerColour { kColorAutomatic };
    ColorPickerLayout m_layout;
    int m_hot { kCellNone };
    int m_start { kCellNone };
    COLORREF m_fill { RGB(255, 255, 255) };
    Gdiplus::Image* m_skin { nullptr };
    int m_skinMode { 0 };
    CContainedWindowT<CWindow> m_parent { nullptr, this, 2 };
    HWND m_subclassed { nullptr };
};

} // namespace skin
