/*
 * Runs the viewer's top-level window, which draws its own caption and buttons and shows the
 * current view window below them. The client area covers the whole window, and maximising is done
 * by moving the frame to the work area, so style bit, m_maximised, m_saved and m_normalRect have
 * to change together. A new size passes through OnNcCalcSize to OnWindowPosChanged, Layout and a
 * paint, which also reshapes the window. OnCreate sets up pictures, buttons, event hooks and the
 * message loop entry, and OnDestroy undoes what must not outlive the window. Keys reach the frame
 * through PreTranslateMessage before their target window sees them.
 */
#include "core/frame/CMainFrame.h"

#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/control/CommandPath.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IViewerMenus.h"
#include "core/frame/MainFrameRules.h"
#include "SkinPaint.h"
#include "core/frame/ProgramIcon.h"
#include "core/app/EnvironKey.h"
#include "core/app/UiTextTable.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/app/ViewerStartup.h"
#include "common/files/AppFolders.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CZPContentObserver.h"
#include "fileapi.h"
#include "menu/CSkinMenu.h"
#include "shlobj.h"
#include "winreg.h"
#include "winstring.h"
#include "winusermenu.h"
#include "xamlui/ZipManager.h"

#include "atlgdi.h"
#include "atlimage.h"

#include <algorithm>

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

namespace {

constexpr char16_t kPlacementValue[] = u"SaveWindowPos";
// The size of a WINDOWPLACEMENT: three 4-byte fields, two points of 8 bytes and a rectangle of 16,
// so 12 + 16 + 16 = 44. RestorePlacement refuses a stored value of another size.
constexpr DWORD kPlacementBytes = 44;
constexpr int kRegShowThumbNailChanged = 58;
constexpr int kRegSettingsSaved = 47;
constexpr int kCaptionTextTop = 7;
constexpr int kCaptionTextBottom = 27;
constexpr int kMenuButtonGap = 15;
constexpr int kButtonTop = 5;
constexpr int kButtonInset = 6;
constexpr POINT kMenuButtonAt { 6, 1 };
// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE even when the size stays the same, and
// OnNcCalcSize is where the client area and the overhang are worked out.
constexpr UINT kPositionFlags = SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER;

// Left, middle, right: PaintFrame picks them by index and stretches the middle one.
constexpr const char16_t* kCaptionPictures[3] = {
    u"/Assets/Images/Main/Background/br_top_left.png",
    u"/Assets/Images/Main/Background/br_top_middle.png",
    u"/Assets/Images/Main/Background/br_top_right.png",
};

// The id doubles as the control id of the button and comes back in WM_COMMAND. Row i describes
// m_buttons[i], and the main menu has to stay in row 0, because PaintFrame measures m_buttons[0]
// to find where the caption text starts.
struct ButtonRow {
    MainFrameButton id;
    const char16_t* picture;
    const char16_t* tooltip;
};
// In the order of the button array.
constexpr ButtonRow kButtonRows[5] = {
    { kButtonMainMenu, u"/Assets/Images/Main/Background/btn_Top_BImenu_01.png", u"MAIN_TOOLTIP_BL" },
    { kButtonMinimise, u"/Assets/Images/Main/Button/btn_Top_min_01.png", u"MAIN_TOOLTIP_MINIMIZE" },
    { kButtonMaximise, u"/Assets/Images/Main/Button/btn_Top_big_01.png", u"MAIN_TOOLTIP_MAXIMIZE" },
    { kButtonRestore, u"/Assets/Images/Main/Button/btn_Top_small_01.png", u"MAIN_TOOLTIP_RESTORE" },
    { kButtonClose, u"/Assets/Images/Main/Button/btn_Top_close_01.png", u"MAIN_TOOLTIP_CLOSE" },
};

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

void FillBackground(HDC dc, const RECT& area)
{
    HBRUSH brush = CreateSolidBrush(CMainFrame::kBackground);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// The param carries the address of the caller's vector. A monitor whose data cannot be read is
// left out, and TRUE keeps the enumeration going.
BOOL CALLBACK CollectWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM param)
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<RECT>*>(param)->push_back(info.rcWork);
    return TRUE;
}

// The folder shown when the viewer last ended, when it is still there: a folder inside an
// archive by its path text, any other by its item id list, or by the path text when the list
// names no path (longer than a list's path).
std::u16string LastFolder(const CZPRegData& settings)
{
    std::u16string folder;
    const bool archive = settings.GetLastPathType() == 1;
    const auto* list = reinterpret_cast<LPCITEMIDLIST>(settings.GetLastDirID());
    // The whole path: a folder deeper than MAX_PATH is still the one left.
    if (!archive && list)
        if (const std::string native = shell::PathOfIdList(list); !native.empty())
            folder = win32::WidePath(native);
    const auto* text = reinterpret_cast<const char16_t*>(settings.GetLastDir());
    if (folder.empty() && text) {
        // The stored text may fill its buffer without a terminator, so the scan stops at the
        // buffer's length in characters.
        size_t length = 0;
        while (length < CZPRegData::kLastDirBytes / sizeof(char16_t) && text[length])
            ++length;
        folder.assign(text, length);
    }
    // A folder inside an archive is no directory; the folder request falls back to what exists.
    if (folder.empty() || archive)
        return folder;
    // A folder that has been deleted, or a path that is now a file, gives an empty text, and
    // OpenStartContent then goes on to the pictures folder.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? folder : std::u16string();
}

// Another suite program's main window is still open besides `self`.
bool OtherSuiteWindowOpen(HWND self)
{
    // The callback cannot capture anything, so the pair takes our own window in and brings the
    // result out.
    std::pair<HWND, bool> search { self, false };
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* found = reinterpret_cast<std::pair<HWND, bool>*>(param);
            if (window != found->first && IsSuiteMainWindow(window))
                found->second = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// The last suite program to go ends the shared login.
void EndSharedLoginIfLast(HWND self)
{
    ILoginManager& login = GetLoginManager();
    // This is called from OnDestroy, when our own window still exists; without leaving it out, the
    // frame could find itself and keep the login alive.
    const bool others = OtherSuiteWindowOpen(self);
    if (login.IsSignedIn() && !others)
        login.Logout(0);
}

} // namespace

CMainFrame::CMainFrame(CViewerView& view)
    : m_view(view)
{
    // The system's placement calls need the length filled in. The view is held by reference and
    // must outlive the frame.
    m_saved.length = sizeof m_saved;
    m_view.SetViewChangeListener(this);
}

CMainFrame::~CMainFrame()
{
    // The listener is taken off before the window goes, so that no view change reaches a frame
    // that is being torn down.
    m_view.SetViewChangeListener(nullptr);
    if (m_hWnd)
        DestroyWindow();
}

HWND CMainFrame::CreateFrame(LPCWSTR title)
{
    RECT rect { 0, 0, 1000, 729 };
    // Remembered so that SetTitle can tell whether the window text really changes; a null title
    // counts as empty.
    m_windowTitle = title ? title : u"";
    return Create(nullptr, rect, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0);
}

CImageButton& CMainFrame::Button(MainFrameButton id)
{
    // Looks the button up by id, so callers need not know the array order. An unknown id gives the
    // first button.
    for (size_t i = 0; i < std::size(kButtonRows); ++i) {
        if (kButtonRows[i].id == id)
            return m_buttons[i];
    }
    return m_buttons[0];
}

CZPRegData* CMainFrame::Settings() const
{
    // Null while the view has no model, so callers have to test the result.
    CViewerModel* model = m_view.GetViewerModel();
    return model ? &model->GetSettings() : nullptr;
}

CViewerWndBase* CMainFrame::CurrentChild() const
{
    // The current window counts only while its handle is alive and it is a child of this frame. A
    // window that lives outside the frame is therefore neither laid out nor given focus from here.
    if (!m_current || !m_current->m_hWnd || !::IsWindow(m_current->m_hWnd) || !IsChild(m_current->m_hWnd))
        return nullptr;
    return m_current;
}

void CMainFrame::LoadFramePictures()
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    // A picture may be missing: the drawing code tests each one for null and leaves out its part.
    for (size_t i = 0; i < std::size(kCaptionPictures); ++i)
        m_caption[i] = package->GetCImage(kCaptionPictures[i]);
    for (size_t i = 0; i < std::size(skin::kFrameCornerMasks); ++i)
        m_cornerPictures[i] = package->GetCImage(skin::kFrameCornerMasks[i]);
}

void CMainFrame::MakeCornerRegions()
{
    // The regions are made once from the corner pictures and belong to the frame.
    // UpdateWindowRegion works on copies, and ReleaseCornerRegions deletes these.
    for (size_t i = 0; i < std::size(m_corners); ++i)
        m_corners[i] = skin::MaskRegion(m_cornerPictures[i]);
}

void CMainFrame::ReleaseCornerRegions()
{
    for (HRGN& corner : m_corners) {
        if (corner)
            DeleteObject(corner);
        // Cleared so that a second release does nothing and UpdateWindowRegion skips the corner.
        corner = nullptr;
    }
}

void CMainFrame::JoinMessageLoop()
{
    // Without a message loop nothing is registered and PreTranslateMessage is not called. m_inLoop
    // records the registration, so LeaveMessageLoop removes it once.
    if (CMessageLoop* loop = GetViewerModule().GetMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
        m_inLoop = true;
    }
}

void CMainFrame::LeaveMessageLoop()
{
    if (!m_inLoop)
        return;
    if (CMessageLoop* loop = GetViewerModule().GetMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
    m_inLoop = false;
}

LRESULT CMainFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Made first because the login messages are passed on to this object; until it exists they are
    // answered with 0. The callback puts the user's name into the caption.
    m_login = std::make_unique<LoginShareHandlers>(m_hWnd, [this](const std::u16string& id) { SetUserText(id); });
    m_captionFont.Acquire(8, FW_NORMAL, 0);
    // Command-line paths were resolved against the folder the program was started in; the
    // frame works from the program's folder from here on.
    SetCurrentDirectoryW(GetAppFolder().c_str());
    // The pictures have to be loaded before MakeCornerRegions, which builds its regions from them.
    LoadFramePictures();
    SetProgramIcon();
    CreateButtons();
    SendStartCommand();
    MakeCornerRegions();
    CenterWindow();
    HookEvents();
    JoinMessageLoop();
    // The menu hook skins popup menus only while the window in front is attached, and the
    // frame is the viewer's window in front.
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    // The other suite programs are asked for their login only when there is none here yet.
    if (!GetLoginManager().IsSignedIn())
        ProgramBroadcaster::GetInstance().RequestLoginFromOthers(m_hWnd, 0);
    // The shadow window is made a little later, in OnTimer, and not while the frame is still being
    // created.
    SetTimer(kShadowTimer, 100);
    return 0;
}

void CMainFrame::CreateButtons()
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    const UiTextTable* texts = UiTextTable::GetInstance();
    for (size_t i = 0; i < std::size(kButtonRows); ++i) {
        const ButtonRow& row = kButtonRows[i];
        CImageButton& button = m_buttons[i];
        // The buttons start empty at the corner. Their size comes from the picture just below,
        // their place from Layout.
        RECT place { 0, 0, 0, 0 };
        button.Create(m_hWnd, place, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
            static_cast<UINT>(row.id));
        if (ATL::CImage* strip = package->GetCImage(row.picture)) {
            button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
            button.SetWindowPos(nullptr, 0, 0, button.GetStateWidth(), button.GetImageHeight(),
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const std::u16string tip = texts->GetText(row.tooltip);
        button.SetToolTipText(tip.empty() ? nullptr : tip.c_str());
    }
}

void CMainFrame::SendStartCommand()
{
    // OpenStartContent works out the same start command from the same arguments, so the view
    // chosen here and the folder opened there agree.
    const StartCommand start = StartCommandFor(GetViewerArguments(), GetStartFolder());
    IZPControlBase* control = m_view.GetControl();
    if (start.command == kImageView)
        ControlBaseBroadcast(control, kImageView, start.path);
    else
        ControlBaseBroadcast(control, kListView);
}

void CMainFrame::HookEvents()
{
    // The handler captures this frame, so it must be unhooked before the frame goes; the cookie is
    // kept for that.
    if (CZPRegData* settings = Settings())
        m_settingsCookie = settings->OnRegDataChanged.Hook([this](int code) {
            if (code == kRegShowThumbNailChanged) {
                ControlBaseBroadcast(m_view.GetControl(), kChangeShowThumb);
            } else if (code == kRegSettingsSaved) {
                CZPRegData* now = Settings();
                CViewerModel* model = m_view.GetViewerModel();
                // The cache is told only when the rotation setting differs from its earlier value,
                // so saving other settings leaves it alone.
                if (now && model && now->GetAutoRotate() != now->GetPreviousAutoRotate())
                    model->GetCacheManager().SetAutoRotate(now->GetAutoRotate());
            }
        });
    CViewerModel* model = m_view.GetViewerModel();
    if (!model)
        return;
    // The handlers below keep this plain pointer, so UnhookEvents has to run while the model and
    // its cache still exist.
    CZPCacheManager* cache = &model->GetCacheManager();
    CZPContentObserver& observer = CZPContentObserver::Instance();
    m_contentCookies[0] = observer.HookContentRemoved([cache](const FolderRef& folder, const ContentRef& content) {
        cache->OnContentRemoved(folder.Get(), content.Get());
    });
    m_contentCookies[1]
        = observer.HookContentRenamed([cache](const FolderRef& folder, const ContentRef& content, LPCWSTR old) {
              cache->OnContentRenamed(folder.Get(), content.Get(), old);
          });
    m_contentCookies[2] = observer.HookContentModified([cache](const FolderRef& folder, const ContentRef& content) {
        cache->OnContentModified(folder.Get(), content.Get());
    });
}

void CMainFrame::UnhookEvents()
{
    // A cookie of 0 means that nothing is hooked. Resetting each one makes a second call do
    // nothing.
    if (m_settingsCookie) {
        if (CZPRegData* settings = Settings())
            settings->OnRegDataChanged.Unhook(m_settingsCookie);
        m_settingsCookie = 0;
    }
    for (int& cookie : m_contentCookies) {
        if (cookie)
            CZPContentObserver::Instance().Unhook(cookie);
        cookie = 0;
    }
}

LRESULT CMainFrame::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    if (id == kShadowTimer) {
        // A window timer repeats until it is killed, and the shadow is needed once.
        KillTimer(kShadowTimer);
        if (!m_shadow.IsCreated())
            m_shadow.Create(m_hWnd);
    }
    return 0;
}

LRESULT CMainFrame::OnClose(UINT, WPARAM, LPARAM, BOOL&)
{
    // The close always closes: the menus' own close step is theirs to add, never a veto.
    DestroyWindow();
    // DestroyWindow has already run OnDestroy by now, so the placement is stored before the loop
    // is told to end.
    PostQuitMessage(0);
    return 0;
}

LRESULT CMainFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    KillTimer(kShadowTimer);
    CSkinMenu_DetachWindow(m_hWnd);
    m_captionFont.Release();
    // The window handle is still valid during WM_DESTROY, and SavePlacement needs it to ask for
    // the window's position.
    SavePlacement();
    ReleaseCornerRegions();
    UnhookEvents();
    EndSharedLoginIfLast(m_hWnd);
    LeaveMessageLoop();
    return 0;
}

void CMainFrame::PaintFrame(HDC dc, const RECT& area)
{
    const int L = area.left, T = area.top, W = Width(area);
    ATL::CImage* left = m_caption[0];
    ATL::CImage* middle = m_caption[1];
    ATL::CImage* right = m_caption[2];
    // The side pictures keep their own width and the middle one fills the rest. In a frame 1000
    // wide with sides of 200 and 150, the middle is drawn from 200 and is 650 wide. If the sides
    // leave no room, it is skipped.
    const int leftWidth = left ? left->GetWidth() : 0;
    const int rightWidth = right ? right->GetWidth() : 0;
    if (left)
        left->Draw(dc, L, T, leftWidth, kCaptionHeight);
    if (right)
        right->Draw(dc, L + W - rightWidth, T, rightWidth, kCaptionHeight);
    if (middle && W > leftWidth + rightWidth)
        middle->Draw(dc, L + leftWidth, T, W - leftWidth - rightWidth, kCaptionHeight);

    // x marks where free caption space begins and moves right past whatever is drawn. With a menu
    // button 40 wide x is 55, and a user name 60 wide moves it to 55 - 10 + 60 = 105. In a frame
    // 1000 wide starting at 0, the file name then gets 110 to 890.
    int x = L;
    if (m_buttons[0].m_hWnd)
        x += m_buttons[0].GetStateWidth() + kMenuButtonGap;
    HGDIOBJ oldFont = m_captionFont.Get() ? SelectObject(dc, m_captionFont.Get()) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    if (!m_userText.empty()) {
        RECT text { x - 6, T + kCaptionTextTop, L + W - x + 6, T + kCaptionTextBottom };
        DrawTextW(dc, m_userText.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
        SIZE extent {};
        GetTextExtentPoint32W(dc, m_userText.c_str(), static_cast<int>(m_userText.size()), &extent);
        x = x - 10 + extent.cx;
    }
    if (!m_captionFile.empty()) {
        // Symmetric about the middle of the caption, so a centred name stays centred.
        RECT text { x + 5, T + kCaptionTextTop, L + W - x - 5, T + kCaptionTextBottom };
        SIZE extent {};
        GetTextExtentPoint32W(dc, m_captionFile.c_str(), static_cast<int>(m_captionFile.size()), &extent);
        // A name too wide for the space is aligned left, so its beginning shows and the ellipsis
        // replaces the end.
        const UINT align = extent.cx <= Width(text) ? DT_CENTER : DT_LEFT;
        DrawTextW(dc, m_captionFile.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | align);
    }
    // The font must not stay selected in the device context, since it belongs to the frame and is
    // released in OnDestroy.
    if (oldFont)
        SelectObject(dc, oldFont);
}

void CMainFrame::UpdateWindowRegion(int width, int height)
{
    // Paints come through here again and again. Without this test each one would set the region
    // anew, which asks for a redraw and so for the next paint.
    if (width == m_paintedSize.cx && height == m_paintedSize.cy)
        return;
    HRGN region = m_maximised ? CreateRectRgn(-m_overhangX, -m_overhangY, width - m_overhangX, height - m_overhangY)
                              : CreateRectRgn(0, 0, width, height);
    if (!m_maximised) {
        // Top left, top right, bottom left, bottom right, in the order of m_corners. At a width of
        // 1000, a right-hand picture 8 wide puts its corner at 992.
        const POINT at[4] = {
            { 0, 0 },
            { width - (m_cornerPictures[1] ? m_cornerPictures[1]->GetWidth() : 0), 0 },
            { 0, height - (m_cornerPictures[2] ? m_cornerPictures[2]->GetHeight() : 0) },
            { width - (m_cornerPictures[3] ? m_cornerPictures[3]->GetWidth() : 0),
                height - (m_cornerPictures[3] ? m_cornerPictures[3]->GetHeight() : 0) },
        };
        for (size_t i = 0; i < std::size(m_corners); ++i) {
            if (!m_corners[i])
                continue;
            // Moving a region changes it in place, so a copy is moved and the stored corner stays
            // at the origin. CombineRgn needs an existing region as its target, hence the empty
            // one.
            HRGN corner = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(corner, m_corners[i], nullptr, RGN_COPY);
            OffsetRgn(corner, at[i].x, at[i].y);
            CombineRgn(region, region, corner, RGN_DIFF);
            DeleteObject(corner);
        }
    }
    // The window takes the region over.
    SetWindowRgn(m_hWnd, region, TRUE);
    m_paintedSize = { width, height };
}

LRESULT CMainFrame::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_syncPaint) {
        // The flag is cleared before the redraw request, so one WM_SYNCPAINT leads to one full
        // repaint. The request stands before BeginPaint so that the whole frame falls into this
        // paint.
        m_syncPaint = false;
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
    }
    PAINTSTRUCT ps {};
    PaintThroughCanvas(BeginPaint(&ps));
    EndPaint(&ps);
    // Once the placement has been restored, the buttons are redrawn after each frame paint,
    // because they have just been given a new copy of the caption behind them.
    if (m_placementRestored)
        InvalidateVisibleButtons();
    return 0;
}

// Draws the frame off screen, hands the buttons the caption under them and reshapes the window.
void CMainFrame::PaintThroughCanvas(HDC dc)
{
    RECT client {};
    GetClientRect(&client);
    // What is drawn on the canvas reaches the real device context when the canvas is destroyed at
    // the end of this method.
    WTL::CMemoryDC canvas(dc, CanvasRect(dc, client));
    SetBkMode(canvas, TRANSPARENT);
    FillBackground(canvas, client);
    PaintFrame(canvas, client);
    // The buttons draw over a copy of the caption under them.
    for (CImageButton& button : m_buttons) {
        if (button.m_hWnd && button.IsWindowVisible())
            button.CreateBackgroundDC(canvas);
    }
    UpdateWindowRegion(Width(client), Height(client));
}

// The part of the client a paint can change: what the DC shows (children clip it away) and the
// buttons, which copy the caption under them. A full-client canvas would be cleared and copied
// for every paint although the current window covers all but the caption.
RECT CMainFrame::CanvasRect(HDC dc, const RECT& client) const
{
    RECT area {};
    // If the clip box cannot be read, the whole client area is used, which costs time but leaves
    // nothing unpainted.
    if (GetClipBox(dc, &area) == ERROR)
        return client;
    for (const CImageButton& button : m_buttons) {
        if (!button.m_hWnd || !button.IsWindowVisible())
            continue;
        // The button's rectangle comes in screen coordinates and has to be turned into the frame's
        // own before it can be joined with the clip box.
        RECT place {};
        button.GetWindowRect(&place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        UnionRect(&area, &area, &place);
    }
    RECT canvas {};
    IntersectRect(&canvas, &area, &client);
    // An empty canvas still needs a bitmap to draw on.
    if (IsRectEmpty(&canvas))
        canvas = { client.left, client.top, client.left + 1, client.top + 1 };
    return canvas;
}

void CMainFrame::InvalidateVisibleButtons()
{
    for (CImageButton& button : m_buttons) {
        if (button.m_hWnd && button.IsWindowVisible())
            button.Invalidate(FALSE);
    }
}

LRESULT CMainFrame::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT client {};
    GetClientRect(&client);
    {
        // The inner scope ends the canvas, and so copies it to the device context, before the
        // handler returns.
        WTL::CMemoryDC canvas(dc, CanvasRect(dc, client));
        FillBackground(canvas, client);
        PaintFrame(canvas, client);
    }
    return 0;
}

LRESULT CMainFrame::OnSizing(UINT message, WPARAM, LPARAM, BOOL& handled)
{
    // The image view is told that sizing starts or ends (it draws fast meanwhile).
    if (CViewerWndBase* current = CurrentChild(); current && current->GetType() == kWndImageView) {
        // WM_SIZING starts the fast drawing; whatever other message is routed to this handler ends
        // it.
        if (message == WM_SIZING)
            current->BeginSizing();
        else
            current->EndSizing();
    }
    // The message is left unhandled so that the default sizing still takes place.
    handled = FALSE;
    return 0;
}

LRESULT CMainFrame::OnGetText(UINT, WPARAM, LPARAM, BOOL&)
{
    // The caption is the frame's own drawing: asking for the text repaints it and gets none.
    PaintNonClient();
    return 0;
}

void CMainFrame::PaintNonClient()
{
    RECT window {};
    GetWindowRect(&window);
    RECT client {};
    GetClientRect(&client);
    // The client area is the whole window, so only a maximised frame's overhang is
    // non-client: it is painted in the background colour.
    if (Width(client) >= Width(window) && Height(client) >= Height(window))
        return;
    HDC dc = ::GetWindowDC(m_hWnd);
    // A window device context has its origin at the window's corner, so the rectangle is moved to
    // 0, 0. The client area is then cut out: with an overhang of 8 and a client 1000 wide, 8 to
    // 1008 is spared and just the edges are filled.
    OffsetRect(&window, -window.left, -window.top);
    ExcludeClipRect(dc, m_overhangX, m_overhangY, m_overhangX + Width(client), m_overhangY + Height(client));
    FillBackground(dc, window);
    ::ReleaseDC(m_hWnd, dc);
}

LRESULT CMainFrame::OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // A minimised window is left to the system's own painting.
    if (IsIconic())
        return DefWindowProc(message, wParam, lParam);
    PaintNonClient();
    return 1;
}

LRESULT CMainFrame::OnSyncPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The next OnPaint sees this flag and invalidates the whole frame, not just the damaged part.
    m_syncPaint = true;
    DefWindowProc(message, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // Signed: a monitor left of or above the primary one has negative coordinates.
    POINT point { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
    ScreenToClient(&point);
    RECT client {};
    GetClientRect(&client);
    const int hit = FrameHitTest(point, client, m_maximised);
    // HTNOWHERE means that the frame's own rules have no answer for this point, so the system
    // decides.
    return hit != HTNOWHERE ? hit : DefWindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (!wParam) {
        DefWindowProc(message, wParam, lParam);
        return 0;
    }
    // Read from the style each time the frame is calculated, so m_maximised follows the style bit.
    // Code that changes the state must therefore set the bit before it moves the window. For a
    // frame that is not maximised the rectangle is left as it came, which makes the client area
    // cover the whole window and removes the system's caption and borders.
    m_maximised = (GetStyle() & WS_MAXIMIZE) != 0;
    if (m_maximised) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        // The whole monitor is used only when the thumbnail layout was entered from a maximised
        // frame and has not been left; in the other cases the work area is the target.
        const RECT target = MonitorRect(!(m_maximisedBeforeThumbLayout && !m_thumbLayoutLeft));
        // How far the proposed window reaches beyond the target: a window at -8 with a target
        // starting at 0 gives 8. PaintNonClient uses this to find the client area within the
        // window.
        m_overhangX = target.left - params->rgrc[0].left;
        m_overhangY = target.top - params->rgrc[0].top;
        params->rgrc[0] = target;
    }
    return 0;
}

// The WM_SYNCPAINT sent here runs OnSyncPaint, so each change of activation leads to a full redraw
// of the frame.
LRESULT CMainFrame::OnActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    ::SendMessageW(m_hWnd, WM_SYNCPAINT, 0, 0);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnNcActivate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The default handling is not called, as it would draw the system's caption over ours.
    // Returning 1 lets the change of activation go ahead.
    PaintNonClient();
    return 1;
}

LRESULT CMainFrame::OnNcRButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The point is in screen coordinates and signed, like the one in OnNcHitTest; InCaptionStrip
    // converts its own copy.
    POINT point { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
    if (wParam == HTCAPTION && InCaptionStrip(point))
        RunSystemCommand(TrackSystemMenu(point));
    return 0;
}

bool CMainFrame::InCaptionStrip(POINT screen)
{
    ScreenToClient(&screen);
    RECT strip {};
    GetClientRect(&strip);
    strip.bottom = kCaptionHeight;
    return PtInRect(&strip, screen);
}

// The system menu with sizing and moving greyed; answers the command chosen, 0 for none.
UINT CMainFrame::TrackSystemMenu(POINT screen)
{
    ::GetSystemMenu(m_hWnd, TRUE);
    // The call before with TRUE has thrown away earlier changes to the menu, so this copy starts
    // from the system's default.
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!menu)
        return 0;
    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, SC_MOVE, MF_BYCOMMAND | MF_GRAYED);
    // Taken from m_maximised, because the frame does its own maximising.
    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | (m_maximised ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | (m_maximised ? MF_ENABLED : MF_GRAYED));
    // TPM_RETURNCMD gives back the chosen command and posts no WM_SYSCOMMAND, so the caller has to
    // carry it out with RunSystemCommand.
    return static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr));
}

void CMainFrame::RunSystemCommand(UINT command)
{
    // Maximise goes straight to ToggleMaximize, since OnSysCommand swallows SC_MAXIMIZE.
    if (command == SC_MINIMIZE)
        ShowWindow(SW_MINIMIZE);
    else if (command == SC_MAXIMIZE || command == SC_RESTORE)
        ToggleMaximize(true);
    else if (command == SC_CLOSE)
        ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

LRESULT CMainFrame::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The system uses the low four bits of the command for itself: 0xF012 has to be read as
    // 0xF010, which is SC_MOVE.
    const UINT command = static_cast<UINT>(wParam & 0xFFF0);
    if (command == SC_MAXIMIZE)
        return 0;
    // A frame that counts as maximised, for example one coming back from the taskbar, is put on
    // the work area again and not on its normal rectangle.
    if (command == SC_RESTORE && m_maximised) {
        Maximize();
        return 0;
    }
    DefWindowProc(message, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const CViewerWndBase* current = m_current;
    // The narrowest width depends on the view shown; the common minimum applies while there is
    // none.
    info->ptMinTrackSize.x = current ? m_current->GetMinTrackWidth() : CViewerWndBase::kMinTrackWidth;
    info->ptMinTrackSize.y = kMinTrackHeight;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    if (CViewerWndBase* current = CurrentChild())
        ::SetFocus(current->m_hWnd);
    return 0;
}

LRESULT CMainFrame::OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // A pure move needs no new layout. The message stays unhandled below, because the default
    // handling derives WM_SIZE and WM_MOVE from it.
    if (pos && !(pos->flags & SWP_NOSIZE)) {
        Layout();
        Invalidate(TRUE);
        UpdateWindow();
    }
    handled = FALSE;
    return 0;
}

LRESULT CMainFrame::OnListViewRequest(UINT, WPARAM, LPARAM, BOOL&)
{
    ControlBaseBroadcast(m_view.GetControl(), kListView);
    return 0;
}

LRESULT CMainFrame::OnRefresh(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    if (lParam != 0)
        return 0;
    CViewerWndBase* browser = m_view.GetViewerWnd(kWndBrowser, 1);
    IBrowserWnd* list = browser ? browser->AsBrowser() : nullptr;
    if (IBaseList* current = list ? list->GetListObject() : nullptr)
        current->Refresh(1, 1);
    if (list)
        list->RefreshBasket();
    return 0;
}

LRESULT CMainFrame::OnLoginState(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The login handlers exist from OnCreate on. A message that arrives before that is answered
    // with 0, here and in the handlers that follow.
    return m_login ? m_login->OnLoginStateBroadcast(wParam) : 0;
}

LRESULT CMainFrame::OnLogoutRequest(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    return m_login ? m_login->OnLogoutAnswer(wParam) : 0;
}

LRESULT CMainFrame::OnLoginShareRequest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return m_login ? m_login->OnLoginShareRequest(lParam) : 0;
}

LRESULT CMainFrame::OnCopyData(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    return m_login ? m_login->OnCopyData(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam)) : 0;
}

LRESULT CMainFrame::OnSharedLoginApplied(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    return m_login ? m_login->OnSharedLoginApplied(wParam) : 0;
}

LRESULT CMainFrame::OnAutoLogin(UINT, WPARAM, LPARAM, BOOL&)
{
    if (CZPRegData* settings = Settings(); settings && m_login)
        m_login->OnAutoLogin(*settings);
    return 0;
}

LRESULT CMainFrame::OnEventNotice(UINT, WPARAM, LPARAM, BOOL&)
{
    if (CZPRegData* settings = Settings(); settings && m_login)
        m_login->OnEventNotice(*settings);
    return 0;
}

LRESULT CMainFrame::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    // A high word of 0 means a button click or a menu choice; an accelerator sends 1 and so does
    // not reach the caption buttons.
    if (HIWORD(wParam) == 0 && OnCaptionButton(id))
        return 0;
    // Menu and accelerator commands go to the menus; without them they are not handled here.
    IViewerMenus* menus = GetViewerMenus();
    // Ids from 32774 to 33000 belong to the menus. A command outside that range, or one the menus
    // refuse, is passed on as unhandled and is not counted.
    if (id < 32774 || id > 33000 || !menus || !menus->DispatchMenuCommand(id)) {
        handled = FALSE;
        return 0;
    }
    CountMainMenuClick(id);
    return 0;
}

// The caption's buttons; false for any other command.
bool CMainFrame::OnCaptionButton(int id)
{
    switch (id) {
    case kButtonMainMenu: OnMenuButton(); return true;
    case kButtonMinimise: ShowWindow(SW_MINIMIZE); return true;
    // Layout shows one of these two buttons at a time, so a single toggle serves both.
    case kButtonMaximise:
    case kButtonRestore: ToggleMaximize(true); return true;
    // Closing goes through the message, so the button takes the same way out as other closes, by
    // OnClose.
    case kButtonClose: ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0); return true;
    default: return false;
    }
}

// The main menu's click statistics (window kind 0).
void CMainFrame::CountMainMenuClick(int id)
{
    // Pairs of menu id and statistics entry: 32967 is counted as entry 2. An id that is not listed
    // is not counted.
    static constexpr std::pair<int, int> kClicks[]
        = { { 32775, 0 }, { 32780, 1 }, { 32967, 2 }, { 32781, 3 }, { 32816, 4 }, { 32813, 5 } };
    for (const auto& [menuId, entry] : kClicks) {
        if (menuId == id)
            SendClickCode(0, entry);
    }
}

void CMainFrame::SetProgramIcon()
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
}

void CMainFrame::OnMenuButton()
{
    IViewerMenus* menus = GetViewerMenus();
    if (!menus)
        return;
    // Under the button's bottom-left corner.
    RECT button {};
    ::GetWindowRect(Button(kButtonMainMenu).m_hWnd, &button);
    menus->PopupMainMenu(m_hWnd, button.left, button.bottom);
}

void CMainFrame::SetCurrentWindow(CViewerWndBase* window)
{
    // Stored before the tests, because Layout and CurrentChild read it. With a full-screen view on
    // the back record, the frame keeps its layout as it is.
    m_current = window;
    if (m_view.PeekBackType() == kWndFullScreen || !window)
        return;
    // A browser that comes up after another view still has to get its first folder.
    // OpenStartContent does its work once, so later switches to the browser cost nothing.
    if (window->GetType() == kWndBrowser && m_view.PeekBackType() != kWndNone)
        OpenStartContent();
    if (window->GetType() == kWndBrowser || window->GetType() == kWndImageView)
        Layout();
}

void CMainFrame::SetTitle(LPCWSTR fileName, const int* hide)
{
    const std::u16string name = fileName ? fileName : u"";
    const FrameTitle title = MakeFrameTitle(name, hide && *hide, UiTextTable::GetInstance()->GetText(u"DLG_TITLE"));
    m_captionFile = title.caption;
    // The window text is set only when it differs, while the drawn caption is refreshed on each
    // call. The redraw happens at once and leaves the child windows out.
    if (title.window != m_windowTitle) {
        m_windowTitle = title.window;
        SetWindowTextW(m_hWnd, m_windowTitle.c_str());
    }
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INVALIDATE);
}

void CMainFrame::SetUserText(const std::u16string& text)
{
    // The suffix is added only to a real name. An empty text stays empty, and PaintFrame then
    // draws no user name.
    m_userText = text.empty() ? text : text + u" 님";
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INVALIDATE);
}

void CMainFrame::Layout()
{
    if (!m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    const int w = Width(client), h = Height(client);
    CZPRegData* settings = Settings();
    // In the thumbnail layout the current window takes the whole client area and the caption
    // buttons are hidden, until LeaveThumbMaximizeLayout sets its flag.
    const bool thumbMaximise = settings && settings->GetThumbListMaximize() == 1 && !m_thumbLayoutLeft;
    CViewerWndBase* current = CurrentChild();
    if (!thumbMaximise) {
        const UINT show = SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
        CImageButton& menu = Button(kButtonMainMenu);
        menu.SetWindowPos(nullptr, kMenuButtonAt.x, kMenuButtonAt.y, menu.GetStateWidth(), menu.GetImageHeight(), show);
        // x walks from the right edge to the left. With a width of 1000 and buttons 30 wide, close
        // goes to 964, maximise or restore to 934 and minimise to 904.
        int x = w - kButtonInset;
        CImageButton& close = Button(kButtonClose);
        close.SetWindowPos(
            nullptr, x - close.GetStateWidth(), kButtonTop, close.GetStateWidth(), close.GetImageHeight(), show);
        x -= close.GetStateWidth();
        CImageButton& shown = Button(m_maximised ? kButtonRestore : kButtonMaximise);
        CImageButton& hidden = Button(m_maximised ? kButtonMaximise : kButtonRestore);
        shown.SetWindowPos(
            nullptr, x - shown.GetStateWidth(), kButtonTop, shown.GetStateWidth(), shown.GetImageHeight(), show);
        x -= shown.GetStateWidth();
        hidden.ShowWindow(SW_HIDE);
        CImageButton& minimise = Button(kButtonMinimise);
        minimise.SetWindowPos(nullptr, x - minimise.GetStateWidth(), kButtonTop, minimise.GetStateWidth(),
            minimise.GetImageHeight(), show);
        // The height is kept from going below 0 when the frame is lower than its caption.
        if (current)
            current->SetWindowPos(nullptr, 0, kCaptionHeight, w, std::max(h - kCaptionHeight, 0),
                SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER);
        return;
    }
    for (CImageButton& button : m_buttons)
        button.ShowWindow(SW_HIDE);
    if (current)
        current->SetWindowPos(nullptr, 0, 0, w, h, SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER);
}

void CMainFrame::RelayoutAndRepaint()
{
    Layout();
    Invalidate(TRUE);
    UpdateWindow();
}

RECT CMainFrame::MonitorRect(bool workArea) const
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    // The monitor nearest to the frame is meant, which need not be the primary one. If the query
    // fails, the rectangle is all zeros.
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    return workArea ? info.rcWork : info.rcMonitor;
}

void CMainFrame::MoveTo(const RECT& rect)
{
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, Width(rect), Height(rect), kPositionFlags);
}

void CMainFrame::ToggleMaximize(bool save)
{
    // The style bit decides which way to go, not m_maximised.
    if (GetStyle() & WS_MAXIMIZE) {
        m_maximised = false;
        m_saved.showCmd = SW_SHOWNORMAL;
        // The bit is cleared before the window is placed, because placing it runs OnNcCalcSize,
        // which would otherwise set m_maximised again.
        ModifyStyle(WS_MAXIMIZE, 0);
        m_saved.length = sizeof m_saved;
        ::SetWindowPlacement(m_hWnd, &m_saved);
        Layout();
        return;
    }
    m_maximised = true;
    // Without save the placement stored earlier stays the one to return to.
    if (save) {
        m_saved.length = sizeof m_saved;
        ::GetWindowPlacement(m_hWnd, &m_saved);
    }
    // Has to be read before Maximize moves the window; the thumbnail layout returns to this
    // rectangle.
    GetWindowRect(&m_normalRect);
    Maximize();
}

void CMainFrame::Maximize()
{
    // The bit comes first because MoveTo triggers OnNcCalcSize, which reads it. Layout is called
    // afterwards as well, since a move that does not change the size brings no layout of its own.
    ModifyStyle(0, WS_MAXIMIZE);
    m_maximised = true;
    MoveTo(MonitorRect(true));
    Layout();
}

void CMainFrame::SetThumbMaximize(int on)
{
    if (on) {
        if (m_maximised) {
            const RECT monitor = MonitorRect(false);
            const RECT work = MonitorRect(true);
            // With a taskbar the two differ, say 1080 against 1040 high, and the toggle first
            // brings the frame back to its normal state. If they are equal, the frame stays
            // maximised.
            if (!EqualRect(&monitor, &work))
                ToggleMaximize(false);
            m_maximisedBeforeThumbLayout = true;
        } else {
            // The place to come back to when the thumbnail layout ends.
            GetWindowRect(&m_normalRect);
            m_maximisedBeforeThumbLayout = false;
        }
        MoveTo(MonitorRect(false));
        return;
    }
    if (m_maximisedBeforeThumbLayout) {
        m_maximised = true;
        // Cleared before Maximize, since OnNcCalcSize may choose the whole monitor while this flag
        // is set, and the taskbar would then stay covered.
        m_maximisedBeforeThumbLayout = false;
        Maximize();
    } else {
        MoveTo(m_normalRect);
    }
}

void CMainFrame::EnterThumbMaximizeLayout()
{
    if (m_maximised)
        ModifyStyle(WS_MAXIMIZE, 0);
    MoveTo(MonitorRect(false));
    m_thumbLayoutLeft = false;
}

void CMainFrame::LeaveThumbMaximizeLayout()
{
    // Set before the window moves, so that OnNcCalcSize aims for the work area again and Layout
    // brings back the caption and its buttons.
    m_thumbLayoutLeft = true;
    if (m_maximisedBeforeThumbLayout)
        Maximize();
    else
        MoveTo(m_normalRect);
}

// Posted and not sent, so the login starts from the message loop after the current work has
// finished.
void CMainFrame::PostAutoLogin()
{
    ::PostMessageW(m_hWnd, WM_AUTO_LOGIN, 0, 0);
}

void CMainFrame::ApplySettingsAndOpenStartContent()
{
    if (CZPRegData* settings = Settings())
        ::SetWindowPos(m_hWnd, settings->GetAlwaysOnTop() == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    OpenStartContent();
}

void CMainFrame::OpenStartContent()
{
    // The folder is chosen in a fixed order: the path from the command line, then the folder shown
    // last, then the user's pictures.
    if (m_startContentDone)
        return;
    CViewerWndBase* browserWnd = m_view.GetViewerWnd(kWndBrowser, 0);
    // Left without marking the work as done, so a later call can try again once the browser window
    // exists.
    if (!browserWnd)
        return;
    // Marked before the requests, so a call that comes back here while they run ends at once.
    m_startContentDone = true;
    if (!Settings() || !m_view.GetViewerModel())
        return;
    if (IBrowserWnd* browser = browserWnd->AsBrowser()) {
        const StartCommand start = StartCommandFor(GetViewerArguments(), GetStartFolder());
        if (!start.path.empty()) {
            browser->RequestFolder(start.path, start.command == kListView ? 0 : 1, -1);
        } else if (const std::u16string last = LastFolder(*Settings()); !last.empty()) {
            browser->RequestFolder(last, 1, -1);
        } else {
            // A first run: the user's pictures.
            WCHAR pictures[MAX_PATH] {};
            if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, pictures)))
                browser->RequestFolder(pictures, 1, 0);
        }
    }
    PostAutoLogin();
}

void CMainFrame::OpenImportedFolder(const std::u16string& path)
{
    CViewerWndBase* browserWnd = m_view.GetViewerWnd(kWndBrowser, 0);
    if (IBrowserWnd* browser = browserWnd ? browserWnd->AsBrowser() : nullptr)
        browser->RequestFolder(path, 1, -1);
}

void CMainFrame::RestorePlacement()
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    HKEY key = nullptr;
    bool read = false;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD size = kPlacementBytes;
        DWORD type = 0;
        // The value is accepted only as binary data of exactly 44 bytes; a shorter one would leave
        // part of the structure unfilled.
        read = RegQueryValueExW(key, kPlacementValue, nullptr, &type, reinterpret_cast<BYTE*>(&placement), &size)
                == ERROR_SUCCESS
            && type == REG_BINARY && size == kPlacementBytes;
        RegCloseKey(key);
    }
    if (!read) {
        // A refused value may already have written into the structure, so it is emptied before the
        // window's present placement is read.
        placement = {};
        placement.length = sizeof placement;
        ::GetWindowPlacement(m_hWnd, &placement);
    }
    placement.length = sizeof placement;
    std::vector<RECT> workAreas;
    EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&workAreas));
    const SIZE screen { GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN) };
    // The stored rectangle may belong to a monitor that is gone, so it is matched against the
    // virtual screen and the work areas of the monitors present now.
    placement.rcNormalPosition = RestoredFrameRect(placement.rcNormalPosition, screen, workAreas);
    // A frame restored minimised would leave the user nothing to click.
    if (placement.showCmd != SW_SHOWMAXIMIZED)
        placement.showCmd = SW_SHOWNORMAL;
    // ToggleMaximize returns to this placement, so it has to be known before the frame is
    // maximised below.
    m_saved = placement;
    m_normalRect = placement.rcNormalPosition;
    m_placementRestored = true;
    const bool maximised = placement.showCmd == SW_SHOWMAXIMIZED;
    // Once a pixel wider, then exact: the second call is a real size change.
    WINDOWPLACEMENT wider = placement;
    wider.showCmd = SW_SHOWNORMAL;
    wider.rcNormalPosition.right += 1;
    ::SetWindowPlacement(m_hWnd, &wider);
    wider.rcNormalPosition.right -= 1;
    ::SetWindowPlacement(m_hWnd, &wider);
    if (maximised) {
        // Stored as normal, or leaving the maximised state would ask the system to maximise again.
        m_saved.showCmd = SW_SHOWNORMAL;
        Maximize();
    }
}

void CMainFrame::SavePlacement()
{
    if (!m_hWnd)
        return;
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    // If the placement cannot be read, the one saved earlier stays in the registry.
    if (!::GetWindowPlacement(m_hWnd, &placement))
        return;
    if (m_maximised) {
        // Our own maximise is a move to the work area: the normal place is the one before it.
        placement.showCmd = SW_SHOWMAXIMIZED;
        placement.rcNormalPosition = m_saved.rcNormalPosition;
    } else if (placement.showCmd == SW_MINIMIZE || placement.showCmd == SW_SHOWMINIMIZED) {
        // A frame closed while minimised is stored as a normal one, so it opens visibly next time.
        placement.showCmd = SW_SHOWNORMAL;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kPlacementValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&placement), kPlacementBytes);
    RegCloseKey(key);
    if (CZPRegData* settings = Settings())
        settings->Save(0);
}

void CMainFrame::OnViewChanged(int, int newType)
{
    // Other kinds of window have no menu set of their own here, so the last selection stays.
    if (IViewerMenus* menus = GetViewerMenus(); menus && (newType == kWndBrowser || newType == kWndImageView))
        menus->SelectForWindowType(newType);
}

bool CMainFrame::TranslateMenuKey(const MSG& message)
{
    IViewerMenus* menus = GetViewerMenus();
    // Only keys for the frame's own windows: a dialog or a menu keeps its keys.
    if (!menus || !message.hwnd || (message.hwnd != m_hWnd && !::IsChild(m_hWnd, message.hwnd)))
        return false;
    CViewerWndBase* browserWnd = m_view.GetViewerWnd(kWndBrowser, 0);
    IBrowserWnd* browser = browserWnd ? browserWnd->AsBrowser() : nullptr;
    // Shortcuts need a browser window that is not busy, even while the image view is in front.
    if (!browser || browser->IsBusy())
        return false;
    // A label being edited keeps its keys (copy, paste, delete, select all).
    WCHAR name[33] {};
    ::GetClassNameW(message.hwnd, name, 33);
    if (lstrcmpiW(name, u"Edit") == 0 || lstrcmpiW(name, u"ATL:EDIT") == 0)
        return false;
    return menus->TranslateKey(message.hwnd, message.message, message.wParam, message.lParam);
}

BOOL CMainFrame::PreTranslateMessage(MSG* message)
{
    if (!m_hWnd || !message)
        return FALSE;
    // A close meant for another window is offered to the current view; one for the frame itself
    // takes the usual way to OnClose.
    if (message->message == WM_CLOSE && message->hwnd != m_hWnd) {
        CViewerWndBase* current = CurrentChild();
        return current ? current->TranslateInput(message) : FALSE;
    }
    // The order decides who gets a key: menu shortcuts, then the keys that open menus, then Tab,
    // then Backspace and Escape. A key that is taken is not offered further and does not reach its
    // window. WM_SYSKEYDOWN is included because F10 and Alt combinations arrive that way.
    if ((message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) && TranslateMenuKey(*message))
        return TRUE;
    if ((message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) && TranslateMenuOpenKey(*message))
        return TRUE;
    if (message->message == WM_KEYDOWN && TranslateTabKey(*message))
        return TRUE;
    return message->message == WM_KEYDOWN && TranslateViewerKey(*message);
}

namespace {

bool IsEditWindow(HWND window)
{
    WCHAR name[33] {};
    ::GetClassNameW(window, name, 33);
    return lstrcmpiW(name, u"Edit") == 0 || lstrcmpiW(name, u"ATL:EDIT") == 0;
}

bool IsWithin(HWND window, HWND container)
{
    // A null on either side gives false, so a pane that does not exist matches no window.
    return container && window && (window == container || ::IsChild(container, window));
}

} // namespace

bool CMainFrame::TranslateMenuOpenKey(const MSG& message)
{
    const int key = static_cast<int>(message.wParam);
    // A key that is held down has the top bit set, which makes the value negative.
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    const bool f10 = message.message == WM_SYSKEYDOWN && key == VK_F10;
    if ((!f10 && key != VK_APPS) || !IsWithin(message.hwnd, m_hWnd))
        return false;
    // F10 alone opens the main menu. Shift+F10 and the menu key go on to the context menu of the
    // current view.
    if (f10 && !shift) {
        OnMenuButton();
        return true;
    }
    // The tree and edit fields open their own menus.
    IBrowsePanes* panes = GetBrowsePanes();
    if ((panes && IsWithin(message.hwnd, panes->GetCurrentTreeWindow())) || IsEditWindow(message.hwnd))
        return false;
    CViewerWndBase* current = CurrentChild();
    // When the view opens no menu, the key counts as not taken and goes on to its window.
    return current && current->PopupContextMenu();
}

bool CMainFrame::TranslateTabKey(const MSG& message)
{
    if (message.wParam != VK_TAB || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0
        || !IsWithin(message.hwnd, m_hWnd) || m_view.GetCurrentWndType() != kWndBrowser)
        return false;
    IBrowsePanes* panes = GetBrowsePanes();
    CViewerWndBase* browserWnd = m_view.GetViewerWnd(kWndBrowser, 0);
    IBrowserWnd* browser = browserWnd ? browserWnd->AsBrowser() : nullptr;
    if (!panes || !browser || browser->IsBusy())
        return false;
    IBaseList* list = browser->GetListObject();
    const HWND address = panes->GetAddressBarWindow();
    // Tab moves in this order: tree, list, address bar. An entry may be null and is then passed
    // over below. The address bar has to stay at index 2, since the edit test below makes its
    // exception for that place.
    const HWND ring[] = { panes->GetCurrentTreeWindow(), list ? list->GetHwnd() : nullptr, address };
    constexpr int kCount = 3;
    int at = -1;
    for (int i = 0; i < kCount; ++i)
        if (IsWithin(message.hwnd, ring[i]))
            at = i;
    // A name being edited in the tree or the list keeps its Tab.
    if (IsEditWindow(message.hwnd) && at != 2)
        return false;
    // From elsewhere (the bookmarks, a button) Tab starts at the tree.
    const int step = ::GetKeyState(VK_SHIFT) < 0 ? kCount - 1 : 1;
    // Going back is a step of 2 in a ring of 3. From the list at 1, Shift+Tab tries (1 + 2) % 3 =
    // 0, the tree; if that is hidden, (1 + 4) % 3 = 2, the address bar. The third try is the
    // starting pane itself. From outside the ring the tries are 0, 1, 2.
    for (int tries = 0; tries < kCount; ++tries) {
        const int next = at < 0 ? tries : (at + step * (tries + 1)) % kCount;
        const HWND target = ring[next];
        if (!target || !::IsWindowVisible(target) || !::IsWindowEnabled(target))
            continue;
        if (target == address)
            panes->EditAddress();
        else
            ::SetFocus(target);
        return true;
    }
    return false;
}

// Comes last among the key handlers. Backspace can be taken from its window, and then only when
// the answer of the tree says so; Escape acts but is passed on.
bool CMainFrame::TranslateViewerKey(const MSG& message)
{
    // The whole-viewer keys act on the current folder tree of the browsing panes; without the
    // panes, while the browser is busy, the tree edits a name, or for the bookmark list and
    // labels being edited, no key is taken.
    const bool backspace = message.wParam == VK_BACK;
    if ((!backspace && message.wParam != VK_ESCAPE) || !message.hwnd
        || (message.hwnd != m_hWnd && !::IsChild(m_hWnd, message.hwnd)))
        return false;
    IBrowsePanes* panes = GetBrowsePanes();
    CViewerWndBase* browserWnd = m_view.GetViewerWnd(kWndBrowser, 0);
    IBrowserWnd* browser = browserWnd ? browserWnd->AsBrowser() : nullptr;
    if (!panes || !browser || browser->IsBusy() || !panes->TakesViewerKey(message.hwnd))
        return false;
    WCHAR name[33] {};
    ::GetClassNameW(message.hwnd, name, 33);
    if (lstrcmpiW(name, u"Edit") == 0 || lstrcmpiW(name, u"ATL:EDIT") == 0)
        return false;
    if (!backspace) {
        // Escape drops what waits on the clipboard; the window still gets the key.
        ControlBaseBroadcast(m_view.GetControl(), kFlushClipboard);
        panes->ClearCurrentTreeCutMark();
        return false;
    }
    // Up a folder: the list does it on its own; from the other panes, the tree goes up.
    if (m_view.GetCurrentWndType() != kWndBrowser)
        return false;
    IBaseList* list = browser->GetListObject();
    HWND listWindow = list ? list->GetHwnd() : nullptr;
    // False leaves the key to the list's own handling; taking it here as well would keep the list
    // from ever seeing it.
    if (listWindow && (message.hwnd == listWindow || ::IsChild(listWindow, message.hwnd)))
        return false;
    return panes->CurrentTreeToParent();
}

} // namespace viewer
