#pragma once

// The small popup over the tool window's zoom group: the zoom percentage with an arrow over the
// slider thumb, a field to type a percentage (posted to the target as 5025), and the ratio-lock
// check. It hides itself once the cursor has left it.

#include "Grafolo.h"
#include "SkinFont.h"
#include "atlwin.h"
#include "edit/CColorEdit.h"

#include <functional>
#include <string>

namespace common { class CZPRegData; }

namespace viewer {

// A typed percentage: wParam the percentage, lParam the balloon window.
constexpr UINT kMsgRatioTyped = 5025;
// The popup-menu command that locks the ratio at the current one.
constexpr int kCmdLockRatio = 32845;

// Runs one of the image view's popup-menu commands; installed by the viewer's menu set.
using PopupMenuCommandSink = std::function<void(int command)>;
void SetPopupMenuCommandSink(PopupMenuCommandSink sink);

class CImageRatioBalloon : public CWindowImpl<CImageRatioBalloon> {
public:
    DECLARE_WND_CLASS_EX(u"GlimmoraRatioBalloon", 0, COLOR_WINDOW)
    static constexpr UINT_PTR kWatchTimer = 100;
    static constexpr UINT kWatchMs = 100;

    BEGIN_MSG_MAP(CImageRatioBalloon)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(skin::WM_BALLOON_EDIT_KEY, OnEditKey)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColorEdit)
    END_MSG_MAP()

    CImageRatioBalloon();
    ~CImageRatioBalloon() override;

    HWND Create(HWND parent);
    void SetTarget(HWND target) { m_target = target; }
    void SetRatio(int position, int percent);
    // `rect` in screen coordinates; `slider` the slider's window rectangle.
    void Show(const RECT& rect, const RECT& slider, common::CZPRegData* settings);
    void Hide();

    const std::u16string& PercentText() const { return m_percentText; }
    int Position() const { return m_position; }
    RECT NumberField() const;
    RECT CheckRect() const { return m_checkRect; }
    bool IsEditShown() const { return m_edit.m_hWnd && m_edit.IsWindowVisible(); }
    HWND EditWindow() const { return m_edit.m_hWnd; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditKey(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorEdit(UINT, WPARAM, LPARAM, BOOL&);
    void Draw(HDC dc, const RECT& client);
    void HideEdit();

    skin::CSkinFont m_font;
    CGDIPImage m_box;
    CGDIPImage m_arrow;
    CGDIPImage m_line;
    CGDIPImage m_checkOn;
    CGDIPImage m_checkOff;
    CGDIPImage m_sizeLabel;
    RECT m_slider {}; // x from the balloon's left, y from its bottom
    int m_position { 0 };
    std::u16string m_percentText { u"0%" };
    std::u16string m_editText { u"0" };
    common::CZPRegData* m_settings { nullptr };
    HWND m_parent { nullptr };
    skin::CColorEdit m_edit;
    RECT m_checkRect {};
    HWND m_target { nullptr };
};

} // namespace viewer
