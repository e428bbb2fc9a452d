#pragma once

// The editor's main window (class "VeloraBrushwell"): a frameless window with its own caption
// strip and buttons, hosting the photo-edit window, and the end point of the messages the
// viewer and a second editor start send. Messages that carry commands are taken only from
// verified suite programs.

#include "AlbumDownload.h"
#include "CImageEditWnd.h"
#include "CMainWndSwitcher.h"
#include "PlugInWindows.h"
#include "EditorLogin.h"
#include "EditorMenus.h"
#include "common/windows/SuiteWindows.h"
#include "popup/CWndShadow.h"
#include "SkinFont.h"
#include "buttons/CImageButton.h"
#include "atlapp.h"
#include "atlwin.h"

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace editor {

class CEditActionFacade;
class CEditControl;

// Messages of the suite to the editor's main window.
constexpr UINT WM_EDITOR_ALBUM_DOWNLOAD = 2025;
constexpr UINT WM_EDITOR_LIST_CHANGED = 37768;
constexpr UINT WM_EDITOR_HAS_ITEMS = 37770;
constexpr UINT WM_EDITOR_LOGIN_REQUEST = 37771;
constexpr UINT WM_EDITOR_COLLAGE_HANDOVER = 37772;
constexpr UINT WM_EDITOR_EDIT_HANDOVER = 37773;
constexpr UINT WM_EDITOR_COPYDATA_DEFERRED = 37774;

// Caption buttons' commands.
constexpr UINT kCommandMinimize = 376;
constexpr UINT kCommandMaximize = 377;
constexpr UINT kCommandRestore = 378;
constexpr UINT kCommandClose = 354;
constexpr UINT kCommandMenu = 371;

constexpr size_t kCopyDataUnits = 4096;

class CAppMain : public CWindowImpl<CAppMain>, public CMessageFilter {
public:
    DECLARE_WND_CLASS_EX(u"VeloraBrushwell", CS_DBLCLKS, COLOR_WINDOW)

    // How the window asks the user (MessageBoxW's contract); message boxes when empty.
    using AskUser = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)>;

    struct Options {
        // The folder the suite's programs run from; this program's when empty.
        std::string suiteFolder;
        AskUser ask;
        bool openStart { false };
        bool layoutStart { false };
        // Photos named on the command line, opened in this order; the first is shown.
        std::vector<std::u16string> photos;
        // How the main menu is shown (the editor's popup menu when empty): the chosen command.
        std::function<UINT(std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT screen)> chooseMenu;
        // The click statistics (the account part's sender when empty).
        std::function<void(int kind, int index)> sendClick;
        // Opens a web page (the desktop's browser, ShellOpenFile, when empty).
        std::function<void(const std::u16string& address)> openPage;
        // The save-as dialog saving every modified cloud-drive photo before a sign-out (the
        // editor's dialog when empty).
        std::function<void()> saveCloudPhotos;
        // The save-as dialog in its save-all-modified mode, run when the user keeps the edits on
        // closing (the editor's dialog when empty).
        std::function<void()> saveAllModified;
        // The album pages' hand-over: the different-account question (the editor's dialog when
        // empty) and the cloud drive (the process's open drive when empty).
        std::function<bool(HWND owner)> askDifferentId;
        std::function<online::ICloudDrive*()> cloudDrive;
        // The frame's images (caption images, corner masks, buttons) by their package path; the
        // asset package's when empty.
        std::function<ATL::CImage*(const std::u16string& path)> frameImage;
    };

    BEGIN_MSG_MAP(CAppMain)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_NCCALCSIZE, OnNcCalcSize)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
    MESSAGE_HANDLER(WM_NCRBUTTONDOWN, OnNcRButtonDown)
    MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(WM_EDITOR_COPYDATA_DEFERRED, OnCopyDataDeferred)
    MESSAGE_HANDLER(WM_EDITOR_HAS_ITEMS, OnHasItems)
    MESSAGE_HANDLER(WM_EDITOR_COLLAGE_HANDOVER, OnCollageHandOver)
    MESSAGE_HANDLER(WM_EDITOR_EDIT_HANDOVER, OnEditHandOver)
    MESSAGE_HANDLER(WM_EDITOR_LIST_CHANGED, OnListChanged)
    MESSAGE_HANDLER(WM_EDITOR_LOGIN_REQUEST, OnLoginRequest)
    MESSAGE_HANDLER(common::WM_SUITE_LOGIN_CHANGED, OnLoginChanged)
    MESSAGE_HANDLER(WM_EDITOR_EVENT_NOTICE, OnEventNotice)
    MESSAGE_HANDLER(WM_EDITOR_ALBUM_DOWNLOAD, OnAlbumDownload)
    END_MSG_MAP()

    explicit CAppMain(Options options);
    ~CAppMain() override;

    // Creates the window at its default rectangle; null on failure.
    HWND CreateMain(const std::u16string& title);
    BOOL PreTranslateMessage(MSG* message) override;

    // The saved placement, clamped onto a monitor, applied (and shown with `show`).
    void RestorePlacement(int show);
    void SavePlacement();
    void ToggleMaximize();

    CImageEditWnd& EditWindow() { return m_edit; }
    IBasketWindow* Basket() const { return m_switcher.GetBasket(); }
    CMainWndSwitcher& Switcher() { return m_switcher; }
    CEditActionFacade& Facade() { return *m_facade; }
    CEditControl& Control() { return *m_control; }
    // Runs a menu or accelerator command; false when it is not available.
    bool RunCommand(UINT command);
    // The caption's menu button: the main menu under it, then its chosen command.
    void ShowMainMenu();
    // A command of the main menu (also of its keys) with its click statistics.
    void RunMainMenuCommand(UINT command);
    // The caption button's rectangle in client coordinates, by command; empty for none.
    RECT ButtonRect(UINT command) const;
    skin::CImageButton* CaptionButton(UINT command);
    // The signed-in user's id and " 님", drawn on the caption strip; empty while signed out.
    const std::u16string& UserLabel() const { return m_userLabel; }
    // Takes the label from the editor's login (after every sign-in or sign-out it may see).
    void RefreshUserLabel();
    // The number of command lines handed over by a second start.
    int ForwardedCommandLines() const { return m_forwarded; }

    const skin::CWndShadow& Shadow() const { return m_shadow; }
    // Makes the drop shadow once the window stands.
    static constexpr UINT_PTR kShadowTimer = 100;

    static constexpr int kDefaultWidth = 1000;
    static constexpr int kDefaultHeight = 781;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&);
    // A double click on the caption does not maximize: the frame maximizes onto the work area itself.
    LRESULT OnNcLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnNcRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSysCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnActivate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCopyData(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCopyDataDeferred(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnHasItems(UINT, WPARAM, LPARAM, BOOL&);
    // The viewer changed the shared edit set: the photo lists read it again.
    LRESULT OnListChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCollageHandOver(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditHandOver(UINT, WPARAM, LPARAM, BOOL&);
    // 2025: the album download of the current "DIZ://" start.
    LRESULT OnAlbumDownload(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLoginRequest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLoginChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEventNotice(UINT, WPARAM, LPARAM, BOOL&);

    void Layout();
    // The caption strip's images at the top of `area`, and the user label over them.
    void PaintCaptionStrip(HDC dc, const RECT& area);
    // The window's shape: the client rectangle less the corner masks (none while maximized).
    void UpdateWindowRegion(int width, int height);
    void CreateCaptionButtons();
    ATL::CImage* FrameImage(const char16_t* path) const;
    void ReleaseFrameParts();
    bool IsMaximized() const;
    // Fills the work area of the monitor nearest the window.
    void MoveOntoWorkArea();
    // The caption's system menu without sizing and moving; the chosen command, 0 for none.
    UINT ChooseSystemCommand(POINT screen);
    // Asks to save modified photos; false when the user cancelled.
    // closing: the photo question follows the collage question (a hand-over asks one of them).
    bool MayLeaveCurrentWork(bool closing);
    // Shows the newest photo of table editable that can be opened; false when there is none.
    bool OpenNewestEditable();
    // The help page in the desktop's browser.
    void OpenHelpPage();
    // The portal sign-in and sign-out of the main menu.
    void SignIn();
    void SignOut();
    int Ask(const std::u16string& text, const std::u16string& caption, UINT style);

    Options m_options;
    CImageEditWnd m_edit;
    // The content area: the photo basket or m_edit (declared after it: it destroys its window).
    CMainWndSwitcher m_switcher;
    std::unique_ptr<CEditActionFacade> m_facade;
    std::unique_ptr<CEditControl> m_control;
    std::u16string m_copyText;
    ULONG_PTR m_copyKind { 0 };
    bool m_copyTrusted { false };
    int m_forwarded { 0 };
    RECT m_normal {};
    bool m_maximized { false };
    // Menu, minimize, maximize, restore, close.
    skin::CImageButton m_buttons[5];
    ATL::CImage* m_captionImages[3] {};
    // Top-left, top-right, bottom-left, bottom-right.
    ATL::CImage* m_cornerImages[4] {};
    HRGN m_corners[4] {};
    skin::CSkinFont m_captionFont;
    std::u16string m_userLabel;
    // The client size the window region was made for.
    SIZE m_regionSize { -1, -1 };
    skin::CWndShadow m_shadow;
    CurrentEditorLogin m_albumLogin;
    EditorAlbumHost m_albumHost;
    account::CPhotoAlbumDownLoader m_album;
};

} // namespace editor
