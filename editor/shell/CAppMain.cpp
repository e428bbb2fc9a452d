/*
 * Runs the editor's main window: it draws its own frame and caption buttons, hosts the current
 * child window through m_switcher, and turns menu, key and inter-process messages into commands.
 * OnCreate builds everything in dependency order and OnDestroy takes it apart. Menu choices and
 * accelerator keys go through RunMainMenuCommand, which counts the click and then acts. Requests
 * from other programs are checked for their sender where they carry one to check, and those that
 * would replace work in progress first ask through MayLeaveCurrentWork. m_maximized and m_normal
 * hold the window's own maximized state, which the system does not know about.
 */
#include "CAppMain.h"
#include "suite/ProgramIcon.h"

#include "CMainAccelerator.h"
#include "account/CTallyoManager.h"
#include "account/CloudDriveLogin.h"
#include "EditorFrameRules.h"
#include "EditorInstance.h"
#include "MVC/Control/Facade/EditActionFacade.h"
#include "MVC/Control/Facade/EditControl.h"
#include "PaintHelpers.h"
#include "SkinPaint.h"
#include "StartParameters.h"
#include "CImageEditToolbar.h"
#include "UIInterfaceMgr.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "common/registry/CRegistry.h"
#include "common/system/ProcessUtil.h"
#include "common/windows/SuiteWindows.h"
#include "suite/db/EditorDb.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "menu/CSkinMenu.h"
#include "processthreadsapi.h"
#include "atlgdi.h"
#include "wingdi.h"
#include "winuserpaint.h"
#include "xamlui/ZipManager.h"
#include "winmem.h"
#include "winreg.h"
#include "workspace/CWorkspace.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace suite;

using namespace skin;

using namespace common;

namespace editor {
namespace {

constexpr LPCWSTR kPlacementKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Environ";
constexpr LPCWSTR kPlacementValue = u"SaveEditWindowPos";
constexpr LPCWSTR kCloseCaption = u"Glimmora 편집기 닫기";
constexpr LPCWSTR kCloseQuestion = u"편집 중인 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?";
constexpr LPCWSTR kLayoutCaption = u"레이아웃 만들기";
constexpr LPCWSTR kLayoutQuestion = u"작업 중인 레이아웃이 있습니다.\n작업 중인 레이아웃을 저장하시겠습니까?";
constexpr LPCWSTR kLogoutCaption = u"Velora 로그아웃";
constexpr LPCWSTR kLogoutQuestion = u"편집 중인 Stovia 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?";

constexpr COLORREF kEdgeColour = RGB(97, 97, 97);
constexpr int kButtonTop = 5;
constexpr POINT kMenuButtonAt { 6, 1 };
constexpr int kButtonMargin = 6;
constexpr int kLabelGap = 9;
constexpr int kLabelTop = 7;
constexpr int kLabelBottom = 27;
constexpr UINT kPlaceFlags = SWP_SHOWWINDOW | SWP_NOZORDER;

// The order left, middle, right is relied on by PaintCaptionStrip, which picks the images by
// index.
constexpr const char16_t* kCaptionImages[3] = {
    u"/Assets/Images/Main/Background/br_top_left.png",
    u"/Assets/Images/Main/Background/br_top_middle.png",
    u"/Assets/Images/Main/Background/br_top_right.png",
};

// `command` serves both as the control id and as the command the button sends; `tooltip` is the
// key of a string in the package, not the text shown.
struct CaptionButtonRow {
    UINT command;
    const char16_t* image;
    const char16_t* tooltip;
};
// In the order of CAppMain::m_buttons.
constexpr CaptionButtonRow kButtonRows[5] = {
    { kCommandMenu, u"/Assets/Images/Main/Background/btn_Top_BImenu_02.png", u"MAIN_TOOLTIP_BL" },
    { kCommandMinimize, u"/Assets/Images/Main/Button/btn_Top_min_01.png", u"MAIN_TOOLTIP_MINIMIZE" },
    { kCommandMaximize, u"/Assets/Images/Main/Button/btn_Top_big_01.png", u"MAIN_TOOLTIP_MAXIMIZE" },
    { kCommandRestore, u"/Assets/Images/Main/Button/btn_Top_small_01.png", u"MAIN_TOOLTIP_RESTORE" },
    { kCommandClose, u"/Assets/Images/Main/Button/btn_Top_close_01.png", u"MAIN_TOOLTIP_CLOSE" },
};

ATL::CImage* PackageImage(const char16_t* path)
{
    ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(path);
    return image && !image->IsNull() ? image : nullptr;
}

// A button without its image has no size and is not placed.
void PlaceButton(CImageButton& button, int x, int y)
{
    if (button.m_hWnd)
        button.SetWindowPos(nullptr, x, y, button.GetStateWidth(), button.GetImageHeight(), kPlaceFlags);
}

std::vector<std::u16string> SplitCommandLine(const std::u16string& line)
{
    std::vector<std::u16string> arguments;
    int count = 0;
    // The array and its strings come as one allocation, released by the single LocalFree below
    // once they have been copied. A line that cannot be split gives no arguments.
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    if (!argv)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.emplace_back(argv[i]);
    LocalFree(argv);
    return arguments;
}

} // namespace

// The later initialisers read m_options and not the parameter, which has been moved from by then.
// m_albumHost refers to m_switcher and m_album to the login and the host, so the members must be
// declared in an order that builds those first.
CAppMain::CAppMain(Options options)
    : m_options(std::move(options))
    , m_albumHost(m_switcher, m_options.askDifferentId)
    , m_album(m_albumLogin, m_albumHost,
          m_options.cloudDrive ? m_options.cloudDrive : std::function<online::ICloudDrive*()>(account::OpenedCloudDrive))
{
}

CAppMain::~CAppMain() = default;

HWND CAppMain::CreateMain(const std::u16string& title)
{
    RECT rect { 0, 0, kDefaultWidth, kDefaultHeight };
    return Create(nullptr, rect, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0);
}

// The window's questions go through here, so that a function in the options can answer them in
// place of a message box.
int CAppMain::Ask(const std::u16string& text, const std::u16string& caption, UINT style)
{
    if (m_options.ask)
        return m_options.ask(m_hWnd, text, caption, style);
    return MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), style);
}

LRESULT CAppMain::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    GetEditorLogin().Attach(m_hWnd);
    RefreshUserLabel();
    m_captionFont.Acquire(8, FW_NORMAL, 0);
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(suite::kProgramIcon));
    for (size_t i = 0; i < std::size(kCaptionImages); ++i)
        m_captionImages[i] = FrameImage(kCaptionImages[i]);
    // The corner masks are turned into regions once and kept; UpdateWindowRegion cuts moved copies
    // of them out of the window for each new size.
    for (size_t i = 0; i < std::size(skin::kFrameCornerMasks); ++i) {
        m_cornerImages[i] = FrameImage(skin::kFrameCornerMasks[i]);
        m_corners[i] = skin::MaskRegion(m_cornerImages[i]);
    }
    CreateCaptionButtons();
    // The hook skins menus only while an attached window is in front: this one is the editor's.
    CSkinMenu_AttachWindow(m_hWnd);
    SaveServices services;
    services.ask = [this](HWND, const std::u16string& text, const std::u16string& caption, UINT style) {
        return Ask(text, caption, style);
    };
    // The facade comes before the control, which holds a reference to it.
    m_facade = std::make_unique<CEditActionFacade>(&m_edit, m_hWnd, std::move(services));
    EditControlServices commands;
    commands.ask = [this](HWND, const std::u16string& text, const std::u16string& caption, UINT style) {
        return Ask(text, caption, style);
    };
    // Lets the control have the open side panel's pending change applied before a command that
    // needs it.
    commands.commitPanel = [this] {
        if (CEditToolWnd* side = m_edit.SideBar())
            side->CommitCurrentPanel();
    };
    m_control = std::make_unique<CEditControl>(*m_facade, &m_edit, m_hWnd, m_options.suiteFolder, std::move(commands));
    m_control->Init();
    // A sender never learns the result: the broadcast answers 1.
    UIInterfaceMgr::SetEditCommandHandler(
        [this](int id, int argument) { return int(ControlBaseBroadcast(m_control.get(), id, argument)); });
    m_switcher.SetMainWnd(m_hWnd);
    m_switcher.SetEditWindow(&m_edit);
    m_switcher.SetBasketFactory(UIInterfaceMgr::GetBasketWindowFactory());
    m_switcher.Register();
    // The photo-edit window is made in any case: the lists and panels reach it (hidden or not)
    // through UIInterfaceMgr.
    m_switcher.ShowWindowById(CMainWndSwitcher::kEditId);
    // The photos are opened from the last to the first: of three, the third goes first, and the
    // first of the list is opened last.
    for (auto photo = m_options.photos.rbegin(); photo != m_options.photos.rend(); ++photo)
        m_switcher.OpenInEditWindow(*photo);
    // Start choices in order of precedence: a layout start, with the given photos or an empty one;
    // the newest editable photo; the basket. The last two apply only when no photos were given.
    if (m_options.layoutStart) {
        if (m_options.photos.empty())
            m_switcher.StartLayout();
        else
            m_edit.OpenCollage(m_options.photos);
    } else if (m_options.photos.empty() && m_options.openStart) {
        OpenNewestEditable();
    } else if (m_options.photos.empty() && UIInterfaceMgr::GetBasketWindowFactory()) {
        // Started without photos to edit, the basket is the first screen.
        m_switcher.ShowWindowById(CMainWndSwitcher::kBasketId);
    }
    Layout();
    // The drop shadow comes once the window has been placed and shown.
    SetTimer(kShadowTimer, 100);
    return 0;
}

LRESULT CAppMain::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != kShadowTimer) {
        handled = FALSE;
        return 0;
    }
    // A window timer repeats until it is killed, and the shadow is wanted once.
    KillTimer(kShadowTimer);
    if (!m_shadow.IsCreated())
        m_shadow.Create(m_hWnd);
    Layout();
    return 0;
}

bool CAppMain::OpenNewestEditable()
{
    EditorDb db;
    if (!db.Open())
        return false;
    const std::vector<StoredPath> paths = db.GetEditablePaths();
    // The paths are already in a vector of their own, so the database is closed before a photo is
    // opened.
    db.Close();
    // Takes the first entry whose file is there and editable, so it relies on the query giving the
    // newest first. The result is that of this one attempt; a failed opening does not move on to
    // the next entry.
    for (const StoredPath& stored : paths) {
        if (!stored.missing && IsEditableFile(stored.path))
            return m_switcher.OpenInEditWindow(stored.path);
    }
    return false;
}

// Asks about unsaved work and returns whether the caller may go on. A modified layout is asked
// about first; when the editor is closing, the edited photos are asked about as well, so two
// questions can follow each other. With `closing` false, an answered layout question settles the
// matter.
bool CAppMain::MayLeaveCurrentWork(bool closing)
{
    constexpr UINT kStyle = MB_ICONQUESTION | MB_YESNOCANCEL;
    IEditToolWnd* tools = UIInterfaceMgr::GetEditToolWnd();
    ILayout* layout = UIInterfaceMgr::GetLayout();
    if (m_switcher.GetCurrentId() == CMainWndSwitcher::kEditId && tools
        && tools->GetToolMode() == IEditToolWnd::kCollageMode && layout && layout->IsLayoutModified()) {
        const int answer = Ask(kLayoutQuestion, kLayoutCaption, kStyle);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES)
            layout->ApplyLayout();
        // Reached for both yes and no: after either answer the marks no longer stand for an open
        // collage. Cancel has returned above and keeps them.
        CImageEditToolbar::ClearCollageMarks();
        if (!closing)
            return true;
    }
    // The open photos count too: an undo after a save leaves edits the edit set does not mark.
    editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
    if (!sync->AnyModified() && !m_edit.IsModified())
        return true;
    // Only yes and no let the caller go on. Cancel, or any other result, keeps the work open.
    switch (Ask(kCloseQuestion, kCloseCaption, kStyle)) {
    case IDNO: return true;
    case IDYES:
        // The save-as dialog lists every edited photo, the shown one with the others.
        if (m_options.saveAllModified) {
            m_options.saveAllModified();
        } else {
            CEditActionFacade::RunSaveAsDialog(&m_edit, true, false);
        }
        return true;
    default: return false;
    }
}

// The message is answered here in every case, so the default handling never destroys the window on
// its own and a cancelled question leaves it open.
LRESULT CAppMain::OnClose(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!MayLeaveCurrentWork(true))
        return 0;
    // Hidden first, so that the parts are not seen disappearing one by one.
    ShowWindow(SW_HIDE);
    DestroyWindow();
    return 0;
}

LRESULT CAppMain::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    GetEditorLogin().Detach();
    CSkinMenu_DetachWindow(m_hWnd);
    // The handler holds this window and uses m_control, so it has to go before either does.
    UIInterfaceMgr::SetEditCommandHandler({});
    m_switcher.Unregister();
    m_switcher.DestroyWindows();
    // The window handle is still valid during this message, which reading the placement needs.
    SavePlacement();
    ReleaseFrameParts();
    PostQuitMessage(0);
    return 0;
}

void CAppMain::CreateCaptionButtons()
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    for (size_t i = 0; i < std::size(kButtonRows); ++i) {
        const CaptionButtonRow& row = kButtonRows[i];
        CImageButton& button = m_buttons[i];
        RECT none {};
        button.Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, row.command);
        // A button that could not be made is left out; layout and painting test each handle for
        // the same reason.
        if (!button.m_hWnd)
            continue;
        button.SetCommandId(int(row.command));
        if (ATL::CImage* strip = FrameImage(row.image))
            button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
        const std::u16string tip = package->GetString(row.tooltip);
        if (!tip.empty())
            button.SetToolTip(tip.c_str(), 0, 0, 0, 0);
    }
}

ATL::CImage* CAppMain::FrameImage(const char16_t* path) const
{
    ATL::CImage* image = m_options.frameImage ? m_options.frameImage(path) : PackageImage(path);
    return image && !image->IsNull() ? image : nullptr;
}

void CAppMain::ReleaseFrameParts()
{
    m_captionFont.Release();
    for (HRGN& corner : m_corners) {
        if (corner)
            DeleteObject(corner);
        // Cleared after deletion, so that calling this again does nothing.
        corner = nullptr;
    }
}


void CAppMain::RefreshUserLabel()
{
    const std::u16string id = GetEditorLogin().UserId();
    m_userLabel = id.empty() ? std::u16string() : id + u" 님";
    // Only the caption strip is repainted. Before the window exists there is only the text to set.
    if (m_hWnd) {
        RECT strip {};
        GetClientRect(&strip);
        strip.bottom = kCaptionHeight;
        InvalidateRect(&strip, FALSE);
    }
}

bool CAppMain::IsMaximized() const
{
    // The window's own flag, because it maximizes by moving onto the work area and the system goes
    // on treating it as a normal window.
    return m_maximized;
}

// Gives null for an unknown command, for 0, and for a button without a window, so callers need a
// single test.
CImageButton* CAppMain::CaptionButton(UINT command)
{
    for (size_t i = 0; i < std::size(kButtonRows); ++i)
        if (kButtonRows[i].command == command && command)
            return m_buttons[i].m_hWnd ? &m_buttons[i] : nullptr;
    return nullptr;
}

RECT CAppMain::ButtonRect(UINT command) const
{
    CImageButton* button = const_cast<CAppMain*>(this)->CaptionButton(command);
    if (!button)
        return {};
    // Taken in screen coordinates and mapped to the client area as two points, the rectangle's
    // opposite corners. A missing button gives an empty rectangle.
    RECT r {};
    ::GetWindowRect(button->m_hWnd, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void CAppMain::Layout()
{
    RECT area {};
    GetClientRect(&area);
    CImageButton& menu = m_buttons[0];
    CImageButton& minimize = m_buttons[1];
    CImageButton& maximize = m_buttons[2];
    CImageButton& restore = m_buttons[3];
    CImageButton& close = m_buttons[4];
    PlaceButton(menu, kMenuButtonAt.x, kMenuButtonAt.y);
    // The buttons are placed from the right edge inwards. With a client width of 1000 and buttons
    // 30 wide, close starts at 964, maximize or restore at 934 and minimize at 904; one that does
    // not exist takes no room.
    int x = area.right - kButtonMargin;
    if (close.m_hWnd) {
        x -= close.GetStateWidth();
        PlaceButton(close, x, kButtonTop);
    }
    // Maximize and restore share one place, and the window's state decides which is visible.
    CImageButton& shown = IsMaximized() ? restore : maximize;
    CImageButton& hidden = IsMaximized() ? maximize : restore;
    if (hidden.m_hWnd)
        hidden.ShowWindow(SW_HIDE);
    if (shown.m_hWnd) {
        x -= shown.GetStateWidth();
        PlaceButton(shown, x, kButtonTop);
    }
    if (minimize.m_hWnd) {
        x -= minimize.GetStateWidth();
        PlaceButton(minimize, x, kButtonTop);
    }
    // One pixel of frame line on each side, the caption strip above.
    m_switcher.MoveCurrentWindow(
        { 1, kCaptionHeight, std::max<LONG>(1, area.right - 1), std::max<LONG>(kCaptionHeight, area.bottom) });
    Invalidate(FALSE);
}

LRESULT CAppMain::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    return 0;
}

void CAppMain::PaintCaptionStrip(HDC dc, const RECT& area)
{
    const int left = area.left, top = area.top, width = area.right - area.left;
    ATL::CImage* leftImage = m_captionImages[0];
    ATL::CImage* middleImage = m_captionImages[1];
    ATL::CImage* rightImage = m_captionImages[2];
    const int leftWidth = leftImage ? leftImage->GetWidth() : 0;
    const int rightWidth = rightImage ? rightImage->GetWidth() : 0;
    if (leftImage)
        leftImage->Draw(dc, left, top, leftWidth, kCaptionHeight);
    // The middle image is stretched over what the two ends leave, and is left out when they
    // already fill the width.
    if (middleImage && width > leftWidth + rightWidth)
        middleImage->Draw(dc, left + leftWidth, top, width - leftWidth - rightWidth, kCaptionHeight);
    if (rightImage)
        rightImage->Draw(dc, left + width - rightWidth, top, rightWidth, kCaptionHeight);
    // The buttons draw over a copy of the strip under them.
    for (CImageButton& button : m_buttons)
        if (button.m_hWnd && button.IsWindowVisible())
            button.CreateBackgroundDC(dc);
    if (m_userLabel.empty())
        return;
    const int menuWidth = m_buttons[0].m_hWnd ? m_buttons[0].GetStateWidth() : 0;
    RECT text { left + menuWidth + kLabelGap, top + kLabelTop, left + width - menuWidth - kLabelGap, top + kLabelBottom };
    HGDIOBJ oldFont = m_captionFont.Get() ? SelectObject(dc, m_captionFont.Get()) : nullptr;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    RECT measured = text;
    // This pass only measures. The right edge is then limited to the space available, so a long
    // name is cut off and does not run under the buttons beyond it.
    DrawTextW(dc, m_userLabel.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    measured.right = std::min(measured.right, text.right);
    DrawTextW(dc, m_userLabel.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont)
        SelectObject(dc, oldFont);
}

void CAppMain::UpdateWindowRegion(int width, int height)
{
    // OnPaint calls this at its end, and setting a region with redraw brings another paint.
    // Leaving when the size is the same ends that circle.
    if (width == m_regionSize.cx && height == m_regionSize.cy)
        return;
    HRGN region = CreateRectRgn(0, 0, width, height);
    if (!region)
        return;
    // A maximized window keeps its full rectangle; otherwise the corner shapes are taken away.
    if (!IsMaximized()) {
        const auto imageWidth = [](const ATL::CImage* image) { return image ? image->GetWidth() : 0; };
        const auto imageHeight = [](const ATL::CImage* image) { return image ? image->GetHeight() : 0; };
        const POINT at[4] = {
            { 0, 0 },
            { width - imageWidth(m_cornerImages[1]), 0 },
            { 0, height - imageHeight(m_cornerImages[2]) },
            { width - imageWidth(m_cornerImages[3]), height - imageHeight(m_cornerImages[3]) },
        };
        for (size_t i = 0; i < std::size(m_corners); ++i) {
            if (!m_corners[i])
                continue;
            // A copy is moved, because the stored region has to stay at the origin for the next
            // size. For a width of 800 and a mask 6 wide, the top right copy is moved by 794.
            HRGN corner = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(corner, m_corners[i], nullptr, RGN_COPY);
            OffsetRgn(corner, at[i].x, at[i].y);
            CombineRgn(region, region, corner, RGN_DIFF);
            DeleteObject(corner);
        }
    }
    // The window takes the region over.
    SetWindowRgn(m_hWnd, region, TRUE);
    m_regionSize = { width, height };
}

LRESULT CAppMain::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    // Off screen: what was asked for and the buttons, which copy the strip under them.
    RECT area = paint.rcPaint;
    for (UINT command : { kCommandMenu, kCommandMinimize, kCommandMaximize, kCommandRestore, kCommandClose }) {
        const RECT button = ButtonRect(command);
        UnionRect(&area, &area, &button);
    }
    IntersectRect(&area, &area, &client);
    if (!IsRectEmpty(&area)) {
        // The memory canvas copies itself to the window when this block ends, which has to happen
        // before EndPaint.
        WTL::CMemoryDC canvas(dc, area);
        FillSolid(canvas, client, RGB(255, 255, 255));
        PaintCaptionStrip(canvas, client);
        FillSolid(canvas, { 0, 0, 1, client.bottom }, kEdgeColour);
        FillSolid(canvas, { client.right - 1, 0, client.right, client.bottom }, kEdgeColour);
    }
    EndPaint(&paint);
    // They draw over a copy of the strip just painted.
    for (CImageButton& button : m_buttons)
        if (button.m_hWnd)
            button.Invalidate(FALSE);
    UpdateWindowRegion(client.right, client.bottom);
    return 0;
}

LRESULT CAppMain::OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The halves are read as signed numbers, since screen coordinates are negative on a monitor
    // left of or above the main one: 0xFFF6 is −10, not 65526.
    POINT point { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
    ScreenToClient(&point);
    RECT client {};
    GetClientRect(&client);
    const int hit = EditorFrameHitTest(point, client.right, client.bottom, IsMaximized());
    // A point outside the frame's own zones gets the system's answer.
    return hit != HTNOWHERE ? hit : DefWindowProc(message, wParam, lParam);
}

LRESULT CAppMain::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize = { kMinTrackWidth, kMinTrackHeight };
    return 0;
}

LRESULT CAppMain::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const UINT command = LOWORD(wParam);
    switch (command) {
    case kCommandMinimize: ShowWindow(SW_MINIMIZE); return 0;
    case kCommandMaximize:
    case kCommandRestore: ToggleMaximize(); return 0;
    case kCommandClose: SendMessage(WM_CLOSE); return 0;
    case kCommandMenu: ShowMainMenu(); return 0;
    default:
        // Commands in the menu's range take the path that counts the click; the others run
        // directly.
        if (command >= kFirstMenuCommand && command <= kLastMenuCommand)
            RunMainMenuCommand(command);
        else
            RunCommand(command);
        return 0;
    }
}

LRESULT CAppMain::OnNcRButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT screen { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    POINT client = screen;
    ScreenToClient(&client);
    // The own caption is the only place with this menu; right clicks elsewhere on the frame are
    // swallowed.
    if (wParam != HTCAPTION || client.y >= kCaptionHeight)
        return 0;
    switch (ChooseSystemCommand(screen)) {
    case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
    case SC_MAXIMIZE:
    case SC_RESTORE: ToggleMaximize(); break;
    case SC_CLOSE: SendMessage(WM_CLOSE); break;
    default: break;
    }
    return 0;
}

UINT CAppMain::ChooseSystemCommand(POINT screen)
{
    ::GetSystemMenu(m_hWnd, TRUE);
    // The call above, with TRUE, threw away the window's changed copy of the menu; this one
    // fetches a fresh copy, so no greying is left from last time.
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!menu)
        return 0;
    // Size and move are greyed at all times, and of maximize and restore the one that matches the
    // present state.
    const std::set<UINT> greyed { SC_SIZE, SC_MOVE, m_maximized ? UINT(SC_MAXIMIZE) : UINT(SC_RESTORE) };
    if (m_options.chooseMenu) {
        std::vector<std::u16string> texts;
        std::vector<UINT> ids;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char16_t text[128] {};
            GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
            texts.emplace_back(text);
            ids.push_back(GetMenuItemID(menu, i));
        }
        // Built in a second pass because each item points into a string in `texts`. Adding more
        // strings could move the earlier ones and leave such pointers dangling.
        std::vector<MenuItem> items;
        for (size_t i = 0; i < ids.size(); ++i)
            items.push_back({ ids[i] == UINT(-1) ? 0 : ids[i], texts[i].c_str() });
        return m_options.chooseMenu(items, greyed, screen);
    }
    for (UINT id : { SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_RESTORE })
        EnableMenuItem(menu, id, MF_BYCOMMAND | (greyed.count(id) ? MF_GRAYED : MF_ENABLED));
    // The chosen id is returned and no message is sent for it; 0 means that the menu was closed
    // without a choice.
    return UINT(TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr));
}

// The low four bits of wParam are used by the system, so they are masked off before comparing.
LRESULT CAppMain::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The system's maximize would not know the work area nor the restore button.
    if ((wParam & 0xFFF0) == SC_MAXIMIZE)
        return 0;
    // A maximized window comes back maximized, also from the task bar after a minimize.
    if ((wParam & 0xFFF0) == SC_RESTORE && m_maximized) {
        if (IsIconic())
            ShowWindow(SW_RESTORE);
        // Placed anew because the work area may have changed while the window was minimized.
        // m_normal is not touched, so a later restore still finds the old place.
        MoveOntoWorkArea();
        return 0;
    }
    return DefWindowProc(message, wParam, lParam);
}

void CAppMain::ShowMainMenu()
{
    const RECT button = ButtonRect(kCommandMenu);
    // The menu opens below its button, at the lower left corner, turned into screen coordinates.
    POINT corner { button.left, button.bottom };
    ClientToScreen(&corner);
    MainMenuState state;
    state.editWindowCurrent = m_switcher.GetCurrentId() == CMainWndSwitcher::kEditId;
    state.collageMode = m_edit.GetToolMode() != IEditToolWnd::kEditMode;
    // Behind the basket, what acts on one photo needs exactly one marked.
    if (IBaseThumbList* list = state.editWindowCurrent ? nullptr : UIInterfaceMgr::GetBaseThumbList())
        state.markedPhotos = list->GetSelectedCount();
    // Without the editor's login the editor is signed out.
    const std::vector<MenuItem> items = MainMenuItems(GetEditorLogin().IsLoggedIn());
    const std::set<UINT> greyed = MainMenuGreyed(state);
    const UINT chosen = m_options.chooseMenu ? m_options.chooseMenu(items, greyed, corner)
                                             : ShowEditorMenu(m_hWnd, items, greyed, corner, TPM_RIGHTBUTTON);
    if (chosen)
        RunMainMenuCommand(chosen);
}

void CAppMain::RunMainMenuCommand(UINT command)
{
    const MainMenuAction action = MainMenuActionOf(command);
    // A negative index means that the command has no click to count, so it is only run.
    if (action.clickIndex < 0) {
        RunCommand(command);
        return;
    }
    if (m_options.sendClick)
        m_options.sendClick(22, action.clickIndex);
    else
        account::CTallyoManager::GetInstance().Send(22, action.clickIndex);
    // The commands this window handles itself end here; what remains is sent on as an edit
    // command, if the table gives one.
    switch (command) {
    case kMenuSave:
    case kMenuSaveAs: RunCommand(command); return;
    // Posted, so that this call and the menu code around it have finished before closing begins.
    case kMenuExit: PostMessage(WM_CLOSE); return;
    case kMenuLogin: SignIn(); return;
    case kMenuLogout: SignOut(); return;
    case kMenuHelp: OpenHelpPage(); return;
    default: break;
    }
    if (action.editCommand)
        UIInterfaceMgr::SendEditCommand(action.editCommand);
}

void CAppMain::OpenHelpPage()
{
    const std::u16string address = HelpPageAddress();
    if (m_options.openPage)
        m_options.openPage(address);
    else
        ShellOpenFile(address.c_str());
}

void CAppMain::SignIn()
{
    if (GetEditorLogin().CanLogin())
        GetEditorLogin().Login(m_hWnd);
    // Refreshed whatever the outcome, so the label follows the login's state and not the attempt.
    RefreshUserLabel();
}

void CAppMain::SignOut()
{
    IEditorLogin& login = GetEditorLogin();
    if (!login.CanLogin())
        return;
    // Edited photos of the cloud drive can no longer be saved there once signed out.
    if (editorlists::CThumbListSyncMgr::GetInstance()->HasModifiedCloudPhotos()) {
        // The question comes before the logout because saving needs the login. No goes on without
        // saving; cancel leaves the user signed in.
        switch (Ask(kLogoutQuestion, kLogoutCaption, MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES:
            if (m_options.saveCloudPhotos) {
                m_options.saveCloudPhotos();
            } else {
                CEditActionFacade::RunSaveAsDialog(&m_edit, true, true);
            }
            break;
        case IDNO: break;
        default: return;
        }
    }
    login.Logout();
    RefreshUserLabel();
}

LRESULT CAppMain::OnLoginRequest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    GetEditorLogin().OnLoginRequest(lParam);
    return 0;
}

LRESULT CAppMain::OnLoginChanged(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    GetEditorLogin().OnLoginChanged(wParam);
    RefreshUserLabel();
    return 0;
}

LRESULT CAppMain::OnEventNotice(UINT, WPARAM, LPARAM, BOOL&)
{
    GetEditorLogin().OnEventNotice();
    return 0;
}

bool CAppMain::RunCommand(UINT command)
{
    switch (command) {
    case kCommandSave:
    case kCommandSaveAs:
        // A change still open in the side panel is applied first, so that the saved picture
        // contains it.
        if (CEditToolWnd* side = m_edit.SideBar())
            side->CommitCurrentPanel();
        // True only when something was really saved; a cancelled or failed save gives false.
        return (command == kCommandSave ? m_facade->Save() : m_facade->SaveAs()) == SaveResult::Saved;
    case kCommandHelp: OpenHelpPage(); return true;
    default: {
        // The menu's other commands (Ctrl+P prints).
        const int edit = MainMenuActionOf(command).editCommand;
        if (!edit)
            return false;
        UIInterfaceMgr::SendEditCommand(edit);
        return true;
    }
    }
}

// The edit window is offered a key before the accelerators, so its meaning wins where both know
// the key. TRUE tells the message loop that the key is used up and must not be dispatched.
BOOL CAppMain::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN) {
        // The modifiers as they were when this key came, not as they are now: a quick Ctrl+Z
        // whose Ctrl is already up when the Z is read is still an undo.
        const KeyState state { GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0 };
        if (m_edit.m_hWnd && m_edit.OnEditKeyDown(UINT(message->wParam), state.control, state.shift))
            return TRUE;
        // The keys choose the main menu's commands, click statistics included.
        if (const UINT command = MainAcceleratorCommand(message->message, message->wParam, state)) {
            RunMainMenuCommand(command);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CAppMain::OnCopyData(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // A login handed over by a suite program goes to the editor's login, which checks the sender.
    if (GetEditorLogin().OnCopyData(wParam, data)) {
        RefreshUserLabel();
        return 1;
    }
    // Otherwise only a second editor start's command line is taken, and only from a suite program.
    const HWND sender = reinterpret_cast<HWND>(wParam);
    if (!data || data->dwData != kForwardedCommandLineKind || !data->lpData
        || !IsSuiteProgramWindow(sender, m_options.suiteFolder))
        return 0;
    const auto* text = static_cast<const char16_t*>(data->lpData);
    // cbData counts bytes, so 11 bytes give 5 whole characters. The length is also capped, and the
    // text ends at its first NUL or at that limit, so it need not be terminated.
    const size_t units = std::min<size_t>(data->cbData / sizeof(char16_t), kCopyDataUnits - 1);
    // Copied because the sender's data is valid only while this message is being handled.
    m_copyText.assign(text, std::find(text, text + units, u'\0'));
    m_copyKind = data->dwData;
    // The work is posted, so the sender gets its answer without waiting for the parsing. There is
    // one slot: a second line that arrives before the posted message replaces the first.
    PostMessage(WM_EDITOR_COPYDATA_DEFERRED, wParam, 0);
    return 0;
}

LRESULT CAppMain::OnCopyDataDeferred(UINT, WPARAM, LPARAM, BOOL&)
{
    // With two lines in quick succession, the first posted message takes the newer text and clears
    // the kind, and the second finds nothing left to do.
    if (m_copyKind != kForwardedCommandLineKind)
        return 0;
    m_copyKind = 0;
    ++m_forwarded;
    // A line that selects nothing leaves the earlier parameter current: its album request is
    // not run again for it.
    if (ParameterFactory::GetInstance().Parse(SplitCommandLine(m_copyText)))
        PostMessage(WM_EDITOR_ALBUM_DOWNLOAD, 0, 0);
    return 0;
}

LRESULT CAppMain::OnAlbumDownload(UINT, WPARAM, LPARAM, BOOL&)
{
    const std::optional<account::AlbumRequest> request = CurrentAlbumRequest();
    // The pointer leads to a local value and is valid only during this call. Null tells Start that
    // there is no request.
    m_album.Start(m_hWnd, request ? &*request : nullptr);
    return 0;
}

LRESULT CAppMain::OnListChanged(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // Only a zero lParam asks for the lists to be read again from the database.
    if (lParam == 0)
        editorlists::CThumbListSyncMgr::GetInstance()->SyncWithDb(1);
    return 0;
}

LRESULT CAppMain::OnHasItems(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const HWND asker = reinterpret_cast<HWND>(lParam);
    // The answer, 1 for an edit set with photos and 0 for an empty one, goes only to a window that
    // passes the suite check.
    if (IsVerifiedSuiteWindow(asker, false, m_options.suiteFolder))
        ::PostMessageW(
            asker, WM_EDITOR_HAS_ITEMS, editorlists::CThumbListSyncMgr::GetInstance()->GetEntries().empty() ? 0 : 1, 0);
    return 0;
}

// The viewer put the photos into table editable first.
LRESULT CAppMain::OnCollageHandOver(UINT, WPARAM, LPARAM, BOOL&)
{
    // When the user cancels, nothing is touched: the edit window is not brought forward and the
    // edit set is not read again.
    if (!MayLeaveCurrentWork(false))
        return 0;
    m_switcher.ShowWindowById(CMainWndSwitcher::kEditId);
    editorlists::CThumbListSyncMgr::GetInstance()->SyncWithDb(1);
    return 0;
}

LRESULT CAppMain::OnEditHandOver(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!MayLeaveCurrentWork(false))
        return 0;
    m_switcher.ShowWindowById(CMainWndSwitcher::kEditId);
    // A collage left open would keep the canvas, so the window goes back to photo editing before
    // the photo is opened.
    if (IEditToolWnd* tools = UIInterfaceMgr::GetEditToolWnd(); tools && tools->GetToolMode() != IEditToolWnd::kEditMode)
        tools->SetCollageMode(0);
    // The handed-over photo is the newest of the table. (The photo strip's one mark follows the
    // shown photo, so it cannot tell which photos were handed over.)
    OpenNewestEditable();
    return 0;
}

void CAppMain::SavePlacement()
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof(WINDOWPLACEMENT);
    if (!GetWindowPlacement(&placement))
        return;
    // The system reports the work area as the normal place here, because the window was merely
    // moved there. The remembered rectangle is stored instead, so that a restore after the next
    // start has a smaller size to return to.
    if (m_maximized)
        placement.rcNormalPosition = m_normal;
    // A minimized window is stored by its underlying state, so the editor does not start
    // minimized.
    placement.showCmd = m_maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    CRegistry(HKEY_CURRENT_USER)
        .WriteBinary(kPlacementKey, kPlacementValue, reinterpret_cast<const BYTE*>(&placement), sizeof placement);
}

void CAppMain::RestorePlacement(int show)
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof(WINDOWPLACEMENT);
    // The value counts only if it was read and carries the expected structure size; otherwise the
    // default rectangle is used.
    const bool saved = CRegistry(HKEY_CURRENT_USER)
                           .ReadBinary(kPlacementKey, kPlacementValue, reinterpret_cast<BYTE*>(&placement), sizeof placement)
        && placement.length == sizeof(WINDOWPLACEMENT);
    RECT normal { 0, 0, kDefaultWidth, kDefaultHeight };
    if (saved)
        normal = placement.rcNormalPosition;
    // A placement saved on a monitor that is gone (or a damaged value) lands on one that is there.
    MONITORINFO monitor {};
    monitor.cbSize = sizeof(MONITORINFO);
    GetMonitorInfoW(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &monitor);
    normal = ClampToWorkArea(normal, monitor.rcWork);
    // The normal rectangle is applied before any maximizing, because ToggleMaximize records the
    // window's place at that moment as the one to return to.
    SetWindowPos(nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(show);
    if (saved && placement.showCmd == SW_SHOWMAXIMIZED)
        ToggleMaximize();
    // When the photo-edit window is the first screen, its side bar makes its page and its image
    // box its list's window now.
    if (CEditToolWnd* side = m_edit.SideBar())
        side->ShowCurrentPage();
    if (m_edit.m_hWnd)
        m_edit.ImageBox().ShowCurrentList();
}

void CAppMain::ToggleMaximize()
{
    if (m_maximized) {
        // The flag changes before the move in both directions: the move brings a size message, and
        // Layout then reads the flag to choose between the maximize and restore buttons.
        m_maximized = false;
        SetWindowPos(nullptr, m_normal.left, m_normal.top, m_normal.right - m_normal.left,
            m_normal.bottom - m_normal.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    } else {
        // Recorded before the window moves; afterwards the old place could not be found again.
        GetWindowRect(&m_normal);
        m_maximized = true;
        MoveOntoWorkArea();
    }
    Invalidate(FALSE);
}

void CAppMain::MoveOntoWorkArea()
{
    MONITORINFO monitor {};
    monitor.cbSize = sizeof(MONITORINFO);
    // Uses the monitor the window is mostly on, and its work area, so the task bar stays
    // uncovered.
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
        SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

LRESULT CAppMain::OnActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Activated from the task bar while minimized: the window comes back.
    if (LOWORD(wParam) == WA_ACTIVE && IsIconic())
        ShowWindow(SW_RESTORE);
    // Left unhandled, so that the default activation, with its keyboard focus, still takes place.
    handled = FALSE;
    return 0;
}

} // namespace editor
