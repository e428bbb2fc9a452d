/*
 * Shows the basket's photos as thumbnails in a small pane and takes new ones by drag and drop. On
 * creation a loader thread reads the store once, decodes each photo and queues it under
 * m_decodedLock; a posted message then has the window's thread turn the queue into shown photos.
 * Later changes go through Refresh, which compares the store's list with the shown one. Drops are
 * written to the store first and reach the pane by that same Refresh. m_photos has no lock, so it
 * belongs to the window's thread alone.
 */
#include "browse/basket/CBasketWnd.h"
#include "browse/panes/PaneHelpers.h"
#include "core/input/ViewerInputHandlers.h"

#include "browse/panes/DropRecord.h"
#include "atlimage.h"

#include "core/control/PhotoRecordStore.h"
#include "SkinPaint.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "common/windows/SuiteWindows.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/ContentId.h"
#include "gdiplus.h"
#include "shlobj.h"
#include "wingdi.h"
#include "winstring.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

namespace {

constexpr COLORREF kBack = RGB(234, 233, 233);
constexpr COLORREF kDropBorder = RGB(15, 136, 233);
constexpr COLORREF kCountColour = RGB(62, 146, 55);
constexpr COLORREF kHoverBack = RGB(68, 149, 230);
constexpr COLORREF kLineDark = RGB(162, 162, 162);
constexpr COLORREF kLineLight = RGB(237, 236, 236);
constexpr COLORREF kEmptyCell = RGB(210, 209, 209);
constexpr int kIconSize = 16;
constexpr char16_t kPhotoPicture[] = u"/Assets/Images/Main/Tree/btn_left_photo_01.png";
constexpr char16_t kMorePicture[] = u"/Assets/Images/Main/Tree/img_right_dot_01.png";
// Four states side by side while the pane is hovered; one idle picture otherwise.
constexpr char16_t kAddPicture[] = u"/Assets/Images/Main/Tree/btn_left_new_01.png";
constexpr char16_t kAddIdlePicture[] = u"/Assets/Images/Main/Tree/btn_left_new_02.png";
constexpr int kAddRightGap = 5;
constexpr int kAddTop = 7;
// Click statistics of the basket: the add button, or anywhere else in the pane.
constexpr int kClickAddButton = 16;
constexpr int kClickPane = 15;
// Steps from one cell's corner to the next: cells of 40 by 30 leave gaps of 8 across and 5 down.
constexpr int kCellStepX = 48;
constexpr int kCellStepY = 35;

// Measures in the font now selected into the device context, so the font must be chosen before the
// call. With DT_CALCRECT on a single line the width comes from the text, and the 1000 does not
// limit it.
SIZE Measure(HDC dc, const std::u16string& text)
{
    RECT r { 0, 0, 1000, 0 };
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return { r.right - r.left, r.bottom - r.top };
}

// Null when there is no package manager, so callers that use the picture directly must test it.
Gdiplus::Image* PackageImage(const char16_t* entry)
{
    XamlUi::ZipManager* zip = XamlUi::ZipManager::GetInstance();
    return zip ? zip->GetImage(entry) : nullptr;
}

} // namespace

CBasketWnd::~CBasketWnd()
{
    StopLoader();
}

bool CBasketWnd::IsSupportedImage(const std::u16string& path)
{
    return GetSupportFileFormat().IsSupportedImage(path.c_str()) != FALSE;
}

// Uses no member of the window, which lets the loader thread and Refresh both call it. A null
// result does not drop the photo: it is still listed, and painted as an empty cell.
BitmapPtr CBasketWnd::DecodeThumbnail(const std::u16string& path)
{
    BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
    int embedded = 1;
    if (!bitmap->LoadFileAsThumbnail(path.c_str(), &embedded, 0, kThumbBox, kThumbBox, RGB(255, 255, 255), 0, 0, 0))
        return nullptr;
    return bitmap;
}

// Runs on the loader thread, one pass over the list as it stood at the start. It hands over paths
// and bitmaps only; the folder and content objects are made later in OnPhotosLoaded, on the
// window's thread.
void CBasketWnd::LoaderPass(std::stop_token stop, std::shared_ptr<IBasketStore> store)
{
    const HWND window = m_hWnd;
    for (const std::u16string& path : store->GetEditablePaths()) {
        // Checked between photos, so a stop request waits for the decode in progress but starts no
        // other.
        if (stop.stop_requested())
            return;
        if (!IsSupportedImage(path))
            continue;
        // Decoded before the lock is taken, so the window's thread never waits for a whole decode
        // to get at the queue. The message is posted after the push, once per photo, so thumbnails
        // appear one at a time.
        Decoded decoded { path, DecodeThumbnail(path) };
        {
            std::lock_guard lock(m_decodedLock);
            m_decoded.push_back(std::move(decoded));
        }
        ::PostMessageW(window, kMsgPhotosLoaded, 0, 0);
    }
}

// The joinable test lets both OnDestroy and the destructor call this; the second call finds
// nothing to join. Waiting on the window's thread cannot deadlock on the loader's notice, because
// that is posted and not sent.
void CBasketWnd::StopLoader()
{
    if (m_loader.joinable()) {
        m_loader.request_stop();
        m_loader.join();
    }
}

LRESULT CBasketWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font.Acquire(8, FW_NORMAL, 0);
    m_bold.Acquire(8, FW_BOLD, 0);
    m_addButton.SetImage(PackageImage(kAddPicture));
    m_addButton.SetWindow(m_hWnd);
    m_addButton.SetCommandId(0);
    // The thread holds its own shared pointer, so the store outlives a SetBasketStore call made
    // during the pass. Without a store no thread starts and the pane stays empty until a Refresh
    // finds one.
    if (std::shared_ptr<IBasketStore> store = ShareBasketStore())
        m_loader = std::jthread([this, store](std::stop_token stop) { LoaderPass(stop, store); });
    // Without a drop target the pane still works; it only takes no drops.
    m_dropTarget.Register(m_hWnd);
    return 0;
}

LRESULT CBasketWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // First of all, so that no more decoded photos are posted to a window that is going away.
    StopLoader();
    m_dropTarget.Revoke();
    m_font.Release();
    m_bold.Release();
    // Leaves the message unhandled, so the default processing of WM_DESTROY still follows.
    handled = FALSE;
    return 0;
}

// Fills `photo` only as far as it gets: on false it may hold a folder but no content, and the
// caller must throw it away. Painting uses photo.content without a test, so nothing but a
// successful result may enter m_photos.
bool CBasketWnd::MakePhoto(const std::u16string& path, const BitmapPtr& thumbnail, Photo& photo)
{
    if (!m_manager || !IsSupportedImage(path))
        return false;
    LPITEMIDLIST list = ILCreateFromPathW(path.c_str());
    if (!list)
        return false;
    const std::u16string folderPath = ParentFolder(path);
    // The content below is given a bare pointer to this folder, so the photo holds the folder as
    // well. Photo declares the folder before the content, and members are destroyed in reverse, so
    // the content is let go first.
    photo.folder = ContentManager::FolderHolder::Adopt(m_manager->CreateFolderForPath(folderPath.c_str()));
    if (!photo.folder) {
        ILFree(list);
        return false;
    }
    int32_t id = NextContentId();
    const std::u16string name = LastComponent(path);
    auto* content
        = new CZPSearchPhotoContent(id, ILFindLastID(list), photo.folder.Get(), folderPath.c_str(), name.c_str());
    // The item list is ours to free on each way out once ILCreateFromPathW has succeeded; the
    // early return above does the same.
    ILFree(list);
    photo.content = CZPFolder::Holder::Adopt(content);
    photo.path = path;
    if (thumbnail) {
        int32_t small = 0, ignored = 0, state = 0;
        content->SetThumbnail(thumbnail, small, ignored, state);
    }
    return true;
}

LRESULT CBasketWnd::OnPhotosLoaded(UINT, WPARAM, LPARAM, BOOL&)
{
    // Swapping the queue out keeps the lock short. One call may take several photos, and the
    // messages posted for the others then find the queue empty, which does no harm.
    std::deque<Decoded> taken;
    {
        std::lock_guard lock(m_decodedLock);
        taken.swap(m_decoded);
    }
    for (Decoded& decoded : taken) {
        // A refresh during the first pass may have shown the photo already.
        const auto shown = [&](const Photo& p) { return p.path == decoded.path; };
        if (std::any_of(m_photos.begin(), m_photos.end(), shown))
            continue;
        Photo photo;
        if (MakePhoto(decoded.path, decoded.thumbnail, photo))
            m_photos.push_back(std::move(photo));
    }
    Invalidate();
    return 0;
}

std::vector<std::u16string> CBasketWnd::ShownPaths() const
{
    std::vector<std::u16string> paths;
    for (const Photo& photo : m_photos)
        paths.push_back(photo.path);
    return paths;
}

// Reads the store and decodes on the calling thread, so many new photos hold up the window.
// Without a store the list counts as empty and all shown photos go.
void CBasketWnd::Refresh()
{
    IBasketStore* store = GetBasketStore();
    const std::vector<std::u16string> listed = store ? store->GetEditablePaths() : std::vector<std::u16string>();
    const BasketRefreshPlan plan = PlanBasketRefresh(ShownPaths(), listed);
    // Positions were taken before any removal and rise through the plan, so erasing runs
    // backwards: for 0 and 2, erasing 0 first would shift the photo at 2 to 1.
    for (auto it = plan.removed.rbegin(); it != plan.removed.rend(); ++it)
        m_photos.erase(m_photos.begin() + static_cast<long>(*it));
    std::vector<Photo> added;
    for (const std::u16string& path : plan.added) {
        Photo photo;
        if (MakePhoto(path, DecodeThumbnail(path), photo))
            added.push_back(std::move(photo));
    }
    // Inserted as one block at the front, which keeps the list's order, newest first. Inserting
    // them singly at the front would reverse them.
    m_photos.insert(m_photos.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    if (m_hWnd)
        Invalidate();
}

// Changes the store and not m_photos, so the caller refreshes the pane afterwards. Unsupported
// files are passed over silently, while supported ones that cannot be edited each bring up a
// notice. Without a store nothing is added and the result is 0.
int CBasketWnd::AddDroppedFiles(const std::vector<std::u16string>& paths)
{
    IBasketStore* store = GetBasketStore();
    int added = 0;
    for (const std::u16string& path : paths) {
        if (!IsSupportedImage(path))
            continue;
        if (!IsEditablePhotoPath(path)) {
            const std::u16string text = u"TIFF, PSD 파일은 편집할 수 없습니다.\r\n다른 사진을 선택해주세요.";
            if (m_notice)
                m_notice(text, u"사진 추가하기");
            else
                MessageBoxW(m_hWnd, text.c_str(), u"사진 추가하기", MB_OK);
            continue;
        }
        if (store && store->AddEditable(path))
            ++added;
    }
    // Sent once for the whole drop, and not at all if each path was refused or already there.
    if (added)
        BroadcastToSuiteWindows(0, SuiteTargetBoth, m_ownFrame, 0);
    return added;
}

LRESULT CBasketWnd::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // Windows drops a leave request once WM_MOUSELEAVE has been sent, so it is asked for again on
    // each move; otherwise the hover look would stay on after a later visit.
    TRACKMOUSEEVENT track { sizeof(track), TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    m_hovered = true;
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    m_addButton.Track(point);
    m_mouse = point;
    Invalidate();
    return 0;
}

// The size comes from the button's picture. A picture 20 wide in a client area 200 wide sits from
// 175 to 195.
void CBasketWnd::PlaceAddButton(const RECT& client)
{
    const int width = m_addButton.GetWidth();
    const int height = m_addButton.GetHeight();
    const int left = client.right - width - kAddRightGap;
    const int top = client.top + kAddTop;
    m_addButton.SetRect({ left, top, left + width, top + height });
}

LRESULT CBasketWnd::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_hovered = false;
    Invalidate();
    return 0;
}

LRESULT CBasketWnd::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // Placed from the client area now, so a click right after a resize hits where it is drawn.
    RECT client {};
    GetClientRect(&client);
    PlaceAddButton(client);
    const bool onButton = m_addButton.HitTest(point);
    m_addButton.Click(point);
    SendClickCode(0, onButton ? kClickAddButton : kClickPane);
    // Anywhere in the pane hands the basket to the editor.
    if (m_control)
        ControlBaseBroadcast(m_control, kOpenEditor, 1, 1);
    Invalidate();
    return 0;
}

// The message carries a DropRecord pointer in wParam, and the answer goes back through its effect
// field. One supported photo among the files is enough to accept the drag; AddDroppedFiles sorts
// out the rest.
LRESULT CBasketWnd::OnDragEnter(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    const std::vector<std::u16string> paths = DroppedPaths(record ? record->data : nullptr);
    m_dropHighlight = std::any_of(paths.begin(), paths.end(), IsSupportedImage);
    if (record && record->effect)
        *record->effect = m_dropHighlight ? 1 : 0;
    Invalidate();
    return 0;
}

// Repeats the answer worked out on entry instead of reading the paths again for each move, so it
// depends on OnDragEnter having run first.
LRESULT CBasketWnd::OnDragOver(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    if (record && record->effect)
        *record->effect = m_dropHighlight ? 1 : 0;
    return 0;
}

LRESULT CBasketWnd::OnDragLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_dropHighlight = false;
    Invalidate();
    return 0;
}

LRESULT CBasketWnd::OnDrop(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    // Cleared before the files are added, because a message box there lets the pane repaint while
    // the drop is still being handled.
    m_dropHighlight = false;
    AddDroppedFiles(DroppedPaths(record ? record->data : nullptr));
    // Needed here because the broadcast to the suite's windows leaves out this viewer's own frame.
    Refresh();
    Invalidate();
    return 0;
}

LRESULT CBasketWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    const RECT client = paint.client();
    RECT fill = client;
    // The border is made by filling the whole area and then painting the background 2 pixels
    // further in.
    if (m_dropHighlight) {
        FillSolid(dc, client, kDropBorder);
        InflateRect(&fill, -2, -2);
    }
    FillSolid(dc, fill, kBack);
    SetBkMode(dc, TRANSPARENT);
    const int top = client.top;
    if (!m_dropHighlight) {
        FillSolid(dc, { client.left, top, client.right, top + 1 }, kLineDark);
        FillSolid(dc, { client.left, top + 1, client.right, top + 2 }, kLineLight);
    }
    if (m_hovered)
        FillSolid(dc, { client.left, top + 6, client.right, top + 32 }, kHoverBack);
    // The photo icon at its own size; a small framed picture stands in without the package.
    const int iconX = client.left + 11;
    if (ATL::CImage* icon = PanePicture(kPhotoPicture)) {
        icon->Draw(dc, iconX, top + 10);
    } else {
        FillSolid(dc, { iconX, top + 10, iconX + kIconSize, top + 10 + kIconSize - 2 }, RGB(96, 150, 210));
        FillSolid(dc, { iconX + 2, top + 12, iconX + kIconSize - 2, top + 10 + kIconSize - 4 }, RGB(220, 236, 250));
    }

    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    const std::u16string title = PaneText(u"BAKETWND_TITLE", u"편집 바구니");
    const SIZE titleSize = Measure(dc, title);
    RECT titleRect { iconX + kIconSize + 4, top + 11, iconX + kIconSize + 4 + titleSize.cx, top + 11 + titleSize.cy };
    SetTextColor(dc, m_hovered ? RGB(255, 255, 255) : RGB(0, 0, 0));
    DrawTextW(dc, title.c_str(), -1, &titleRect, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    const int count = GetCount();
    PlaceAddButton(client);
    if (m_hovered) {
        m_addButton.Draw(dc);
    } else if (Gdiplus::Image* idle = PackageImage(kAddIdlePicture)) {
        const int width = static_cast<int>(idle->GetWidth());
        const int height = static_cast<int>(idle->GetHeight());
        Gdiplus::Graphics graphics(dc);
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        graphics.DrawImage(idle, client.right - width - kAddRightGap, top + kAddTop, width, height);
    }
    // The bold font is selected before the number is measured, so its rectangle fits the wider
    // digits, and the normal font comes back afterwards for the remaining text.
    if (count > 0) {
        if (m_bold.Get())
            SelectObject(dc, m_bold.Get());
        const std::u16string number = std::u16string(u"") + [&] {
            std::u16string text;
            for (char c : std::to_string(count))
                text += static_cast<char16_t>(c);
            return text;
        }();
        const SIZE numberSize = Measure(dc, number);
        RECT numberRect { titleRect.right + 4, titleRect.top, titleRect.right + 4 + numberSize.cx,
            titleRect.top + numberSize.cy };
        SetTextColor(dc, m_hovered ? RGB(255, 255, 255) : kCountColour);
        DrawTextW(dc, number.c_str(), -1, &numberRect, DT_NOPREFIX | DT_SINGLELINE);
        if (m_font.Get())
            SelectObject(dc, m_font.Get());
    } else if (!m_dropHighlight) {
        const std::u16string lines[3] = {
            PaneText(u"BAKETWND_NOIMG_TEXT1", u"편집할 사진을 모아 두는 곳입니다."),
            PaneText(u"BAKETWND_NOIMG_TEXT2", u"사진을 이곳에 끌어다 놓거나"),
            PaneText(u"BAKETWND_NOIMG_TEXT3", u"목록에서 바구니에 담아 보세요."),
        };
        SetTextColor(dc, RGB(0, 0, 0));
        int bottom = client.bottom - 20;
        for (int i = 2; i >= 0; --i) {
            const SIZE size = Measure(dc, lines[i]);
            const int x = (client.right - client.left) / 2 - size.cx / 2;
            RECT r { x, bottom - size.cy, x + size.cx, bottom };
            DrawTextW(dc, lines[i].c_str(), -1, &r, DT_NOPREFIX | DT_SINGLELINE | DT_END_ELLIPSIS);
            bottom = r.top - 8;
        }
    }
    // Thumbnails, as many as fit; a mark on the last one when more wait.
    const int x0 = client.left + 16;
    int x = x0;
    int y = top + kIconSize + 19;
    RECT lastDrawn {};
    size_t drawn = 0;
    for (const Photo& photo : m_photos) {
        // At the preferred height of 112 rows start at 35 and 70; a third at 105 would end at 135,
        // so drawing stops there.
        if (y + kCellHeight > client.bottom)
            break;
        const RECT cell { x, y, x + kCellWidth, y + kCellHeight };
        int32_t small = 0;
        if (photo.content->HasThumbnail(small)) {
            RECT out {};
            int32_t which = 0, quality = 1, centre = 1;
            photo.content->DrawThumbnailFit(out, dc, x, y, kCellWidth, kCellHeight, which, quality, centre);
        } else {
            FillSolid(dc, cell, kEmptyCell);
        }
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FrameRect(dc, &cell, white);
        lastDrawn = cell;
        ++drawn;
        // Wraps unless the next cell and its gap fit. In a width of 200 the columns start at 16,
        // 64 and 112, since 200 is less than 112 + 96. The first cell of a row is drawn without a
        // width test.
        if (client.right < x + 96) {
            x = x0;
            y += kCellStepY;
        } else {
            x += kCellStepX;
        }
    }
    // The mark covers the last thumbnail drawn: with room for six and seven in the basket, five
    // stay visible. If not even one cell fitted, lastDrawn is empty and no mark is drawn.
    if (drawn < m_photos.size() && drawn > 0) {
        RECT mark { lastDrawn.left - 1, lastDrawn.top - 1, lastDrawn.right + 3, lastDrawn.bottom + 3 };
        FillSolid(dc, mark, kBack);
        if (ATL::CImage* dots = PanePicture(kMorePicture)) {
            dots->Draw(dc, mark.left, mark.top);
        } else {
            SetTextColor(dc, RGB(120, 120, 120));
            DrawTextW(dc, u"…", -1, &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    if (old)
        SelectObject(dc, old);
    return 0;
}

} // namespace viewer
