#pragma once

// A small popup above a slider (its anchor) that shows the slider's value: a box image with a
// tail pointing at the value, over the pixels of the anchor's own window that lie under it.

#include "SkinFont.h"
#include "SkinPaint.h"
#include "atlwin.h"
#include "edit/CColorEdit.h"
#include "gdiplus.h"

#include <string>

namespace skin {

// Posted to the anchor by an edit balloon: wParam = the typed value, lParam = the balloon.
constexpr UINT WM_BALLOON_VALUE = WM_USER + 1001;

class CBalloonCtrl
    : public CWindowImpl<CBalloonCtrl, CWindow, CWinTraits<WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>> {
public:
    DECLARE_WND_CLASS_EX(u"SkinBalloon", 0, COLOR_WINDOW)

    static constexpr UINT_PTR kAutoHideTimer = 1000;
    static constexpr UINT kAutoHideMs = 10;

    BEGIN_MSG_MAP(CBalloonCtrl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnZero)
    MESSAGE_HANDLER(WM_DESTROY, OnZero)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnZero)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnZero)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    MESSAGE_HANDLER(WM_GETFONT, OnGetFont)
    END_MSG_MAP()

    CBalloonCtrl() = default;
    ~CBalloonCtrl() override;

    void CreateBalloon(HWND anchor);
    void CreateBalloonFont(HWND anchor) { CreateBalloon(anchor); }
    void SetImages(Gdiplus::Image* box, Gdiplus::Image* tail);
    void SetBoxSize(int width, int height);
    void SetBalloonSize(int width, int height) { SetBoxSize(width, height); }
    void SetBkColor(COLORREF colour) { m_background = colour; }
    void SetVerticalOffset(int adjustment) { m_adjust = adjustment; }
    void Show(bool show, bool autoHide);
    virtual void SetPosition(int position);
    virtual void SetValue(int value) { m_value = value; }
    virtual void DrawContent(HDC) { }
    virtual bool KeepShown();

    int GetValue() const { return m_value; }
    bool IsShown() const { return m_shown != 0; }
    HWND Anchor() const { return m_anchor; }
    // Where the tail's left edge goes, in balloon client coordinates.
    int GetTailX() const;

    int m_lift { 0 };
    int m_tailMode { 0 }; // 0: the balloon slides with the value; 1: it stays, the tail moves
    int m_adjust { 0 }; // added to the top edge and the height; owners set -1

protected:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnZero(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFont(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetFont(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(m_font); }

    void CaptureBackground();
    void DrawImages(HDC dc, const RECT& client) const;

    int m_height { 0 };
    int m_width { 0 };
    Gdiplus::Image* m_box { nullptr };
    Gdiplus::Image* m_tail { nullptr };
    int m_position { 0 };
    int m_value { 0 };
    int m_shown { 0 };
    HWND m_anchor { nullptr };
    CBackgroundCopy m_backgroundCopy;
    COLORREF m_background { RGB(255, 255, 255) };
    HFONT m_font { nullptr };
};

// A balloon with a label: the value, or half the value with one decimal.
class CTextBalloonCtrl : public CBalloonCtrl {
public:
    void SetFormat(int format) { m_format = format; }
    void SetTextLocked(bool locked) { m_locked = locked; }
    void FormatValue(int value);
    void SetValue(int value) override;
    void DrawContent(HDC dc) override;
    const std::u16string& Label() const { return m_label; }

private:
    std::u16string m_label { u"0" };
    int m_format { 0 };
    bool m_locked { false };
};

// A balloon with a four-character numeric edit; Enter posts the number to the anchor.
class CEditBalloonCtrl : public CBalloonCtrl {
public:
    BEGIN_MSG_MAP(CEditBalloonCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_BALLOON_EDIT_KEY, OnEditKey)
    CHAIN_MSG_MAP(CBalloonCtrl)
    CHAIN_MSG_MAP_MEMBER(m_edit)
    END_MSG_MAP()

    ~CEditBalloonCtrl() override;

    void SetValue(int value) override;
    bool KeepShown() override;
    void Commit();
    CColorEdit& Edit() { return m_edit; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditKey(UINT, WPARAM, LPARAM, BOOL&);

    CColorEdit m_edit;
    CSkinFont m_editFont;
};

} // namespace skin
