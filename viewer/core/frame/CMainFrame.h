#pragma once

// The viewer's one top-level window. It has no system frame: it draws its own caption strip
// with five skinned buttons, answers hit tests itself so that its edges size it and its
// caption and bottom strip drag it, and implements maximise and the thumbnail layout by
// placing itself on the monitor. The viewer window in front fills it below the caption.

#include "core/view/IMainFrame.h"
#include "core/view/IViewChangeEvent.h"
#include "core/login/LoginSharing.h"
#include "SkinFont.h"
#include "atlapp.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "popup/CWndShadow.h"

#include <array>
#include <memory>
#include <string>

namespace viewer {

class CViewerView;

} // namespace viewer

namespace common { class CZPRegData; }
namespace ATL {
class CImage;
}

namespace viewer {

// Messages the frame takes besides the login messages.
constexpr UINT WM_FRAME_LIST_VIEW = 7826;
constexpr UINT WM_FRAME_IGNORED = 4025;
constexpr UINT WM_FRAME_EVENT_NOTICE = 2026;

// Control ids of the caption buttons.
enum MainFrameButton : int {
    kButtonMainMenu = 371,
    kButtonMinimise = 376,
    kButtonMaximise = 377,
    kButtonRestore = 378,
    kButtonClose = 354,
};

class CMainFrame : public CWindowImpl<CMainFrame, CWindow, CFrameWinTraits>,
                   public IMainFrame,
                   public IViewChangeEvent,
                   public CMessageFilter,
                   public CIdleHandler {
public:
    DECLARE_WND_CLASS_EX(u"VeloraGlimmora", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr COLORREF kBackground = RGB(30, 32, 38);
    static constexpr int kMinTrackHeight = 540;
    static constexpr UINT_PTR kShadowTimer = 100;
    static constexpr int kCloseCommand = 32959;

    explicit CMainFrame(CViewerView& view);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // IMainFrame
    HWND CreateFrame(LPCWSTR title) override;
    HWND GetHwnd() const override { return m_hWnd; }
    void SetCurrentWindow(CViewerWndBase* window) override;
    void SetTitle(LPCWSTR fileName, const int* hide) override;
    void Layout() override;
    void SetThumbMaximize(int on) override;
    void EnterThumbMaximizeLayout() override;
    void LeaveThumbMaximizeLayout() override;
    void PostAutoLogin() override;
    void ApplySettingsAndOpenStartContent() override;
    void RestorePlacement() override;
    void OpenImportedFolder(const std::u16string& path) override;

    void SetUserText(const std::u16string& text);
    void SavePlacement();
    void ToggleMaximize(bool save);
    void Maximize();
    void RelayoutAndRepaint();
    void OpenStartContent();

    // IViewChangeEvent
    void OnViewChanged(int previousType, int newType) override;
    // The thread's message loop: keys with a meaning for the whole viewer, and closes of inner
    // windows offered to the window in front. Everything else is left alone (FALSE).
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnIdle() override { return FALSE; }

    const std::u16string& CaptionText() const { return m_captionFile; }
    const std::u16string& UserText() const { return m_userText; }
    const std::u16string& WindowTitle() const { return m_windowTitle; }
    bool IsMaximised() const { return m_maximised; }
    skin::CImageButton& Button(MainFrameButton id);

    BEGIN_MSG_MAP(CMainFrame)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZING, OnSizing)
    MESSAGE_HANDLER(WM_EXITSIZEMOVE, OnSizing)
    MESSAGE_HANDLER(WM_GETTEXT, OnGetText)
    MESSAGE_HANDLER(WM_NCPAINT, OnNcPaint)
    MESSAGE_HANDLER(WM_NCUAHDRAWCAPTION, OnNcPaint)
    MESSAGE_HANDLER(WM_NCUAHDRAWFRAME, OnNcPaint)
    MESSAGE_HANDLER(WM_SYNCPAINT, OnSyncPaint)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_NCCALCSIZE, OnNcCalcSize)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    MESSAGE_HANDLER(WM_NCACTIVATE, OnNcActivate)
    MESSAGE_HANDLER(WM_NCLBUTTONDOWN, OnEaten)
    MESSAGE_HANDLER(WM_NCLBUTTONDBLCLK, OnEaten)
    MESSAGE_HANDLER(WM_NCRBUTTONDOWN, OnNcRButtonDown)
    MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
    MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    MESSAGE_HANDLER(WM_UNINITMENUPOPUP, OnEaten)
    MESSAGE_HANDLER(WM_FRAME_LIST_VIEW, OnListViewRequest)
    MESSAGE_HANDLER(WM_FRAME_IGNORED, OnEaten)
    MESSAGE_HANDLER(WM_VIEWER_REFRESH, OnRefresh)
    MESSAGE_HANDLER(WM_LOGIN_STATE, OnLoginState)
    MESSAGE_HANDLER(WM_LOGOUT_REQUEST, OnLogoutRequest)
    MESSAGE_HANDLER(WM_LOGIN_SHARE_REQUEST, OnLoginShareRequest)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(WM_SHARED_LOGIN_APPLIED, OnSharedLoginApplied)
    MESSAGE_HANDLER(WM_AUTO_LOGIN, OnAutoLogin)
    MESSAGE_HANDLER(WM_FRAME_EVENT_NOTICE, OnEventNotice)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSizing(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetText(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSyncPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnActivate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcActivate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEaten(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnNcRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSysCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnListViewRequest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRefresh(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLoginState(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLogoutRequest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLoginShareRequest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCopyData(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSharedLoginApplied(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnAutoLogin(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEventNotice(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);

    common::CZPRegData* Settings() const;
    // The window in front when it is one of the frame's children.
    CViewerWndBase* CurrentChild() const;
    // The menus' keys: true when a table of the window in front consumed the key.
    bool TranslateMenuKey(const MSG& message);
    // Backspace and Escape for the browsing panes' current tree.
    bool TranslateViewerKey(const MSG& message);
    // F10 opens the main menu; Shift+F10 and the menu key the menu of what has the focus.
    bool TranslateMenuOpenKey(const MSG& message);
    // Tab and Shift+Tab in the browser: the keyboard goes round the folder tree, the list and
    // the address bar.
    bool TranslateTabKey(const MSG& message);
    void OnMenuButton();
    void SetProgramIcon();
    void LoadFramePictures();
    void MakeCornerRegions();
    void ReleaseCornerRegions();
    void JoinMessageLoop();
    void LeaveMessageLoop();
    void PaintThroughCanvas(HDC dc);
    RECT CanvasRect(HDC dc, const RECT& client) const;
    void InvalidateVisibleButtons();
    bool InCaptionStrip(POINT screen);
    UINT TrackSystemMenu(POINT screen);
    void RunSystemCommand(UINT command);
    bool OnCaptionButton(int id);
    void CountMainMenuClick(int id);
    void PaintFrame(HDC dc, const RECT& area);
    void PaintNonClient();
    void SendStartCommand();
    void HookEvents();
    void UnhookEvents();
    void CreateButtons();
    void UpdateWindowRegion(int width, int height);
    RECT MonitorRect(bool workArea) const;
    void MoveTo(const RECT& rect);

    CViewerView& m_view;
    CViewerWndBase* m_current { nullptr };
    std::u16string m_captionFile;
    std::u16string m_userText;
    std::u16string m_windowTitle;
    WINDOWPLACEMENT m_saved {};
    bool m_placementRestored { false };
    bool m_startContentDone { false };
    bool m_maximised { false };
    bool m_syncPaint { false };
    int m_overhangX { 0 };
    int m_overhangY { 0 };
    skin::CSkinFont m_captionFont;
    ATL::CImage* m_caption[3] {};
    ATL::CImage* m_cornerPictures[4] {};
    HRGN m_corners[4] {};
    SIZE m_paintedSize {};
    std::array<skin::CImageButton, 5> m_buttons;
    bool m_maximisedBeforeThumbLayout { false };
    RECT m_normalRect {};
    bool m_thumbLayoutLeft { false };
    skin::CWndShadow m_shadow;
    std::unique_ptr<LoginShareHandlers> m_login;
    int m_settingsCookie { 0 };
    int m_contentCookies[3] {};
    bool m_inLoop { false };
};

} // namespace viewer
