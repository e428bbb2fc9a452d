/*
 * Lays out, paints and animates a vertical stack of title bars, of which an open one shows a child
 * window below it. Creating the window lets the derived tab add its items; after that, sizing
 * places the child windows, painting stacks the same heights again, and a click on a closed title
 * runs the whole animation inside ExpandItem. An item's open flag and its window's visibility are
 * changed separately, because the closing item must keep its full height and yield a snapshot
 * while its window is already hidden. The hovered title is one pointer shared by all groups, so
 * items and groups clear it when they go away.
 */
#include "PanelGroupCtrl.h"

#include "ContentBaseWnd.h"
#include "PanelInterfaces.h"
#include "SkinPaint.h"
#include "atlimage.h"
#include "synchapi.h"
#include "xamlui/ZipManager.h"

using namespace skin;

namespace editor::panels {

namespace {

// Shared by every group: the title under the mouse, null when none.
PanelItem* g_hovered = nullptr;

constexpr char16_t kGroupFolder[] = u"/Assets/Images/editor/sidebar/group/";
constexpr char16_t kNotEditableHint[] = u"/Assets/Images/editor/sidebar/content/img_right_text_01.png";
constexpr int kNotEditableHintBelow = 44;
constexpr COLORREF kContentEdge = RGB(136, 136, 136);

// A filled list is left alone, so repeated LoadImages calls load nothing twice. The 4 matches the
// states 0 to 3 that TitleState returns and DrawState uses as index.
void LoadList(CGDIPImageList& list, const std::u16string& asset)
{
    if (list.HasImages() || asset.empty())
        return;
    if (ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset))
        list.Create(image, Gdiplus::ImageFormatPNG, 4);
}

std::u16string Group(const char16_t* name) { return std::u16string(kGroupFolder) + name; }

void DrawState(const CGDIPImageList& list, int state, HDC dc, int x, int y, int w = -1, int h = -1)
{
    if (CGDIPImage* image = list.GetGDIPImageAt(state))
        image->Draw(dc, x, y, w, h);
}

// State 0 stands for all states in the layout; a list without images counts as 0 wide, so the
// middle part then takes over its space.
int StateWidth(const CGDIPImageList& list)
{
    CGDIPImage* image = list.GetGDIPImageAt(0);
    return image ? image->GetWidth() : 0;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

// The shared pointer must not outlive the item, or the next hover test would compare against freed
// memory.
PanelItem::~PanelItem()
{
    if (g_hovered == this)
        g_hovered = nullptr;
    FreeSnapshot();
}

void PanelItem::SetTitle(const std::u16string& asset)
{
    m_title = asset;
    LoadImages();
}

void PanelItem::LoadImages()
{
    LoadList(m_closedLeft, Group(u"bg_right_title_01.png"));
    LoadList(m_closedMiddle, Group(u"bg_right_title_02.png"));
    LoadList(m_closedRight, Group(u"bg_right_title_03.png"));
    LoadList(m_openLeft, Group(u"bg_right_title_01_01.png"));
    LoadList(m_openMiddle, Group(u"bg_right_title_02.png"));
    LoadList(m_openRight, Group(u"bg_right_title_03_01.png"));
    LoadList(m_titleImage, m_title);
    LoadList(m_arrowOpen, Group(u"btn_right_arrow_02.png"));
    LoadList(m_arrowClosed, Group(u"btn_right_arrow_01.png"));
}

void PanelItem::FreeSnapshot()
{
    if (m_snapshot) {
        // The bitmap must be deselected first, since GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(m_snapshot, m_snapshotOld);
        DeleteObject(m_snapshotBitmap);
        DeleteDC(m_snapshot);
    }
    m_snapshot = nullptr;
    m_snapshotBitmap = nullptr;
    m_snapshotOld = nullptr;
    m_snapshotValid = false;
}

// The window needs its final client size before this call: the snapshot bitmap is made in that
// size and does not follow later changes. Attaching again drops the earlier snapshot but does not
// destroy the earlier window.
void PanelItem::AttachWindow(HWND window)
{
    m_window = window;
    FreeSnapshot();
    RECT client {};
    ::GetClientRect(window, &client);
    m_snapshotSize = { client.right - client.left, client.bottom - client.top };
    HDC screen = GetDC(nullptr);
    m_snapshot = CreateCompatibleDC(screen);
    // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and would yield
    // another one.
    m_snapshotBitmap = CreateCompatibleBitmap(screen, m_snapshotSize.cx, m_snapshotSize.cy);
    ReleaseDC(nullptr, screen);
    m_snapshotOld = SelectObject(m_snapshot, m_snapshotBitmap);
}

// Switches without animation. The flag is written before SetOpen runs, so closing this way takes
// no snapshot.
void PanelItem::SetExpanded(bool open)
{
    m_open = open;
    SetOpen(m_open);
}

void PanelItem::SetOpen(bool open)
{
    // Needs the open flag still set, so callers clear it afterwards. The pixels are copied before
    // ShowWindow below, as a hidden window has none on screen to copy.
    if (m_open && !open && m_window && m_snapshot) {
        HDC source = GetDC(m_window);
        BitBlt(m_snapshot, 0, 0, m_snapshotSize.cx, m_snapshotSize.cy, source, 0, 0, SRCCOPY);
        ReleaseDC(m_window, source);
        m_snapshotValid = true;
    }
    if (!m_window)
        return;
    ::ShowWindow(m_window, open ? SW_SHOW : SW_HIDE);
    if (open)
        ::SetFocus(m_window);
}

int PanelItem::GetHeight() const
{
    if (!m_open || !m_window)
        return kTitleHeight;
    RECT client {};
    ::GetClientRect(m_window, &client);
    // The extra 35 is the title (28) plus the bottom edge (7), so a client height of 200 gives
    // 235.
    return client.bottom - client.top + kOpenExtra;
}

// Moves the window below the title but keeps its own height; `bottom` counts only for the item's
// rectangle. The animation can therefore pass a shrinking or growing bottom without squeezing the
// content.
void PanelItem::SetBounds(int left, int top, int right, int bottom)
{
    m_rect = { left, top, right, bottom };
    if (!m_window)
        return;
    RECT client {};
    ::GetClientRect(m_window, &client);
    ::SetWindowPos(m_window, nullptr, left + 1, top + kTitleHeight, right - left - 2, client.bottom - client.top,
        SWP_NOACTIVATE | SWP_NOZORDER);
}

// Right and bottom are exclusive, so the 4-pixel gap between two items belongs to neither.
bool PanelItem::HitTest(int x, int y) const
{
    return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
}

bool PanelItem::HitTitle(int x, int y) const
{
    return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.top + kTitleHeight;
}

// The order of the tests is the precedence: disabled wins over open, and open over hover, since a
// click on an open title does nothing.
int PanelItem::TitleState(bool hovered, bool buttonDown) const
{
    if (!m_enabled)
        return 3;
    if (m_open)
        return 0;
    if (hovered)
        return buttonDown ? 2 : 1;
    return 0;
}

void PanelItem::Draw(HDC dc, const RECT& r, bool hovered, bool buttonDown)
{
    // Hit tests use the rectangle drawn last, so they follow the animation as well as the normal
    // layout.
    m_rect = r;
    const int state = TitleState(hovered, buttonDown);
    const CGDIPImageList& left = m_open ? m_openLeft : m_closedLeft;
    const CGDIPImageList& middle = m_open ? m_openMiddle : m_closedMiddle;
    const CGDIPImageList& right = m_open ? m_openRight : m_closedRight;
    const int leftWidth = StateWidth(left);
    const int rightWidth = StateWidth(right);
    DrawState(left, state, dc, r.left, r.top);
    DrawState(right, state, dc, r.right - rightWidth, r.top);
    // The middle image is stretched between the two ends: with r from 9 to 209 and ends 10 wide it
    // gets 180. A bar too narrow for both ends gets no middle.
    const int middleWidth = r.right - rightWidth - (r.left + leftWidth);
    if (middleWidth > 0)
        DrawState(middle, state, dc, r.left + leftWidth, r.top, middleWidth, -1);
    if (m_arrowShown)
        DrawState(m_open ? m_arrowOpen : m_arrowClosed, state, dc, r.right - 20, r.top + 7);
    if (!m_title.empty())
        DrawState(m_titleImage, state, dc, r.left + 15, r.top + 7);

    if (m_open) {
        XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
        Gdiplus::Graphics graphics(dc);
        Gdiplus::Image* roundLeft = package->GetImage(Group(u"img_right_round_01.png"));
        Gdiplus::Image* roundRight = package->GetImage(Group(u"img_right_round_03.png"));
        Gdiplus::Image* roundMiddle = package->GetImage(Group(u"img_right_round_02.png"));
        const int edgeTop = r.bottom - kBottomEdge;
        const int lw = roundLeft ? static_cast<int>(roundLeft->GetWidth()) : 0;
        const int rw = roundRight ? static_cast<int>(roundRight->GetWidth()) : 0;
        if (roundLeft)
            graphics.DrawImage(roundLeft, r.left, edgeTop, lw, kBottomEdge);
        if (roundRight)
            graphics.DrawImage(roundRight, r.right - rw, edgeTop, rw, kBottomEdge);
        if (roundMiddle && r.right - rw - (r.left + lw) > 0)
            graphics.DrawImage(roundMiddle, r.left + lw, edgeTop, r.right - rw - (r.left + lw), kBottomEdge);
        const RECT content { r.left, r.top + kTitleHeight, r.right - 1, r.bottom - kBottomEdge };
        FillSolid(dc, { content.left, content.top, content.left + 1, content.bottom }, kContentEdge);
        FillSolid(dc, { content.right - 1, content.top, content.right, content.bottom }, kContentEdge);
        // The copy starts at the snapshot's top left, so a lower bottom simply shows less of the
        // panel. An item that has not been closed through SetOpen yet has no snapshot and is
        // filled grey instead.
        if (m_snapshotValid)
            BitBlt(dc, r.left + 1, content.top, content.right - content.left - 1, content.bottom - content.top,
                m_snapshot, 0, 0, SRCCOPY);
        else
            FillSolid(dc, { content.left + 1, content.top, content.right - 1, content.bottom }, RGB(224, 224, 224));
    }
    // Clears what a shrinking item leaves below it.
    FillSolid(dc, { r.left, r.bottom, r.right + 1, r.bottom + 40 }, PanelGroupCtrl::kBackground);
}

PanelGroupCtrl::~PanelGroupCtrl()
{
    // The window goes before the items, because OnDestroy still walks them to clear the shared
    // hover pointer.
    DestroyGroupWindow();
    m_items.Clear();
}

// Does nothing once the window is gone, so a derived destructor may call it and the base
// destructor may call it again.
void PanelGroupCtrl::DestroyGroupWindow()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// WM_CREATE arrives during this call, so CreateItems has run before it returns. SetEditable must
// come earlier for AddPanel to see its value.
HWND PanelGroupCtrl::Create(HWND parent)
{
    return CWindowImpl<PanelGroupCtrl>::Create(
        parent, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, 0);
}

bool PanelGroupCtrl::AddItem(std::unique_ptr<PanelItem> item)
{
    // The id is read in its own statement, since the pointer is moved from in the next one. A null
    // item's 0 is never stored because the storage refuses null.
    const int id = item ? item->GetId() : 0;
    return m_items.Add(id, std::move(item));
}

// The item is stored before the panel's window is created, so a duplicate id leaves no window
// behind. The raw pointer stays valid as the storage now owns the item. No other item is closed
// here, so `open` should be set for one panel at most.
void PanelGroupCtrl::AddPanel(int id, const std::u16string& title, ContentBaseWnd& panel, bool open)
{
    auto owned = std::make_unique<PanelItem>(id);
    PanelItem* item = owned.get();
    item->SetTitle(title);
    if (!AddItem(std::move(owned)))
        return;
    panel.SetEditable(m_editable);
    RECT client {};
    GetClientRect(&client);
    item->AttachWindow(panel.Create(m_hWnd, client.right - client.left));
    // Only 1 counts as editable; the initial -1 disables items just as 0 does.
    if (m_editable != 1)
        item->SetEnabled(false);
    else if (open)
        item->SetExpanded(true);
}

PanelItem* PanelGroupCtrl::GetExpandedItem() const
{
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items.GetAt(i)->IsOpen())
            return m_items.GetAt(i);
    return nullptr;
}

// The item may belong to another group, as the pointer is shared.
PanelItem* PanelGroupCtrl::HoveredItem() const { return g_hovered; }

LRESULT PanelGroupCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font.Acquire(8, FW_NORMAL, 0);
    CreateItems();
    return 0;
}

LRESULT PanelGroupCtrl::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    for (int i = 0; i < m_items.Count(); ++i)
        if (g_hovered == m_items.GetAt(i))
            g_hovered = nullptr;
    m_font.Release();
    return 0;
}

// A 200 x 600 client gives (9, 9, 191, 591).
RECT PanelGroupCtrl::InnerRect() const
{
    RECT r {};
    GetClientRect(&r);
    InflateRect(&r, -kMargin, -kMargin);
    return r;
}

// Must stack exactly as OnSize does, or the child windows would not sit under their titles. With
// three closed items the tops are 9, 41 and 73, the last bottom is 101 and the hint is drawn at
// 145.
void PanelGroupCtrl::DrawItems(HDC dc, bool buttonDown)
{
    const RECT r = InnerRect();
    int y = r.top;
    int lastBottom = r.top;
    for (int i = 0; i < m_items.Count(); ++i) {
        PanelItem* item = m_items.GetAt(i);
        const int bottom = y + item->GetHeight();
        item->Draw(dc, { r.left, y, r.right, bottom }, item == g_hovered, buttonDown);
        lastBottom = bottom;
        y = bottom + kItemGap;
    }
    if (m_editable == 0 && m_items.Count() > 0)
        if (Gdiplus::Image* hint = XamlUi::ZipManager::GetInstance()->GetImage(kNotEditableHint)) {
            Gdiplus::Graphics graphics(dc);
            graphics.DrawImage(hint, 6, lastBottom + kNotEditableHintBelow, static_cast<int>(hint->GetWidth()),
                static_cast<int>(hint->GetHeight()));
        }
}

LRESULT PanelGroupCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    FillSolid(dc, paint.client(), kBackground);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    DrawItems(dc, (GetKeyState(VK_LBUTTON) & 0x8000) != 0);
    // The DC gets its old font and mode back before `paint` is destroyed at the end of the
    // function.
    if (oldFont)
        SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    return 0;
}

LRESULT PanelGroupCtrl::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    // A client area without width or height would give the child windows negative widths.
    if (IsRectEmpty(&client))
        return 0;
    const RECT r = InnerRect();
    int y = r.top;
    for (int i = 0; i < m_items.Count(); ++i) {
        PanelItem* item = m_items.GetAt(i);
        const int bottom = y + item->GetHeight();
        item->SetBounds(r.left, y, r.right, bottom);
        y = bottom + kItemGap;
    }
    return 0;
}

LRESULT PanelGroupCtrl::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    SetFocus();
    // The repaint shows the pressed title, since OnPaint reads the button state itself.
    Invalidate(FALSE);
    return 0;
}

LRESULT PanelGroupCtrl::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    for (int i = 0; i < m_items.Count(); ++i) {
        PanelItem* item = m_items.GetAt(i);
        if (!item->HitTest(x, y))
            continue;
        // An open title is ignored, so an item closes only when another one opens.
        if (item->HitTitle(x, y) && item->IsEnabled() && !item->IsOpen())
            ExpandItem(i);
        break;
    }
    return 0;
}

// For top 9 and height 235, frame 0 gives 244 and frame 15 gives 37, the title's bottom.
// Multiplying before dividing makes the last frame exact despite integer division.
int PanelGroupCtrl::ClosingBottom(int top, int height, int frame)
{
    return top + height - frame * (height - PanelItem::kTitleHeight) / (kFrames - 1);
}

// The mirror of ClosingBottom: top 9 and height 235 run from 37 in frame 0 to 244 in frame 15.
int PanelGroupCtrl::OpeningBottom(int top, int height, int frame)
{
    return top + frame * (height - PanelItem::kTitleHeight) / (kFrames - 1) + PanelItem::kTitleHeight;
}

// The index must be that of a closed item, as OnLButtonUp ensures; an index out of range does
// nothing. All 16 frames are drawn before the call returns, so no posted message is handled
// meanwhile.
void PanelGroupCtrl::ExpandItem(int index)
{
    PanelItem* next = m_items.GetAt(index);
    if (!next)
        return;
    HDC windowDc = ::GetDC(m_hWnd);
    int previous = -1;
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items.GetAt(i)->IsOpen()) {
            previous = i;
            // Hides the window and takes the snapshot while the open flag stays set; GetHeight
            // thus still returns the full height the closing frames start from.
            m_items.GetAt(i)->SetOpen(false);
        }
    const RECT r = InnerRect();
    RECT client {};
    GetClientRect(&client);
    HDC buffer = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(buffer, bitmap);
    for (int f = 0; f < kFrames; ++f) {
        FillSolid(buffer, client, kBackground);
        int y = kMargin;
        for (int k = 0; k < m_items.Count(); ++k) {
            PanelItem* item = m_items.GetAt(k);
            const int h = item->GetHeight();
            int bottom = y + PanelItem::kTitleHeight;
            if (k == previous) {
                bottom = ClosingBottom(y, h, f);
            } else if (k == index) {
                // The flag comes before GetHeight, which returns only 28 for a closed item; `h`
                // above was read too early to be used here in the first frame.
                item->SetOpenFlag(true);
                bottom = OpeningBottom(y, item->GetHeight(), f);
            }
            // Hidden windows move along too, so the opening one is already in place when it is
            // shown.
            item->SetBounds(r.left, y, r.right, bottom);
            item->Draw(buffer, { r.left, y, r.right, bottom }, item == g_hovered, false);
            y = bottom + kItemGap;
        }
        Sleep(5);
        BitBlt(windowDc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    }
    SelectObject(buffer, old);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    HWND previousWindow = nullptr;
    // Without a previously open item the index is -1, for which GetAt returns null.
    if (PanelItem* closed = m_items.GetAt(previous)) {
        closed->SetOpenFlag(false);
        previousWindow = closed->GetWindow();
    }
    next->SetOpen(true);
    // Posted rather than sent, so both panels react after the layout is finished, the closed one
    // (0) before the opened one (1).
    if (previousWindow)
        ::PostMessageW(previousWindow, WM_PANEL_ACTIVATE, 0, 1);
    if (next->GetWindow())
        ::PostMessageW(next->GetWindow(), WM_PANEL_ACTIVATE, 1, 1);
    ::ReleaseDC(m_hWnd, windowDc);
    Invalidate(FALSE);
}

LRESULT PanelGroupCtrl::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    bool repaint = false;
    if (g_hovered) {
        g_hovered = nullptr;
        repaint = true;
    }
    if (m_items.Count() == 0)
        return 0;
    for (int i = 0; i < m_items.Count(); ++i) {
        PanelItem* item = m_items.GetAt(i);
        if (!item->HitTest(x, y))
            continue;
        if (item->HitTitle(x, y)) {
            g_hovered = item;
            repaint = true;
        }
        break;
    }
    // Leave tracking ends with each WM_MOUSELEAVE, so it is requested again here; without it a
    // title would stay highlighted after the mouse left the window.
    if (repaint) {
        Invalidate(FALSE);
        TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
        TrackMouseEvent(&track);
    }
    return 0;
}

LRESULT PanelGroupCtrl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    if (g_hovered) {
        g_hovered = nullptr;
        Invalidate(FALSE);
    }
    return 0;
}

} // namespace editor::panels
