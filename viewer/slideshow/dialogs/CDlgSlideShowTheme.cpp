/*
 * Implements the theme picker: a modal dialog hosting a child window of tiles, where hovering
 * plays a preview and clicking moves the selection. Choose fills the tiles and reads the selection
 * back after apply. A preview passes between two threads: the UI thread creates and destroys the
 * theme object, while a worker initialises it, renders and releases it. They share the frame
 * buffer and its size under m_frameLock, plus a few atomics. StopPreview must join the worker
 * before the theme is destroyed or the window goes away.
 */
#include "slideshow/dialogs/CDlgSlideShowTheme.h"

#include "slideshow/dialogs/SlideDialogCommon.h"
#include "slideshow/page/SlideClicks.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"
#include "slideshow/themes/GdiFrameSurface.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "core/app/UiTextTable.h"
#include "atlgdi.h"
#include "atlimage.h"
#include "gl/OffscreenContext.h"
#include "shlobj.h"
#include "wingdi.h"
#include "winstring.h"
#include "winuser.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace viewer {

namespace slideshow {

namespace {

constexpr char16_t kApplyImage[] = u"/Assets/Images/SlideShowView/btn_layer_apply_02.png";
constexpr char16_t kSampleFolder[] = u"/Assets/Images/SlideShowView/img_sample/";
constexpr COLORREF kTileBackground = RGB(247, 248, 249);
constexpr COLORREF kNormalPen = RGB(206, 210, 213);
constexpr COLORREF kHighlightPen = RGB(37, 147, 233);
constexpr COLORREF kOuterFrame = RGB(178, 183, 189);
constexpr int kPhotoFlyId = 6;
constexpr int kFrameMilliseconds = 16;

// Pads to two digits to match the image names: 1 with ".png" gives "01.png", 10 gives "10.png".
std::u16string TwoDigits(int n, const char16_t* suffix)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return win32::FromUtf8(text) + suffix;
}

// Draws a one-pixel outline just inside r. The right and bottom edges of a RECT are exclusive,
// hence the -1. LineTo leaves out its end point, but the next line starts there, so the closed
// path has no gaps.
void FrameRect(HDC dc, const RECT& r, HPEN pen)
{
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, r.left, r.top, nullptr);
    ::LineTo(dc, r.right - 1, r.top);
    ::LineTo(dc, r.right - 1, r.bottom - 1);
    ::LineTo(dc, r.left, r.bottom - 1);
    ::LineTo(dc, r.left, r.top);
    ::SelectObject(dc, old);
}

} // namespace

// --- the sample photos ---

CPreviewPhotoResource::CPreviewPhotoResource(std::u16string folder)
    : m_folder(std::move(folder))
{
    // With the error_code overload a folder that can't be made doesn't throw out of the
    // constructor.
    std::error_code ec;
    std::filesystem::create_directories(win32::ToUtf8(m_folder), ec);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    // Files are numbered from 1, so the copies are 01.png to 08.png; GetCurrentPhoto builds the
    // same names from the zero-based m_current. A sample the package lacks is skipped.
    for (int i = 1; i <= kSampleCount; ++i) {
        const std::u16string name = TwoDigits(i, u".png");
        if (CImage* image = package->GetCImage(kSampleFolder + name))
            image->Save((m_folder + u"/" + name).c_str());
    }
}

std::u16string CPreviewPhotoResource::DefaultFolder()
{
    char16_t roaming[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, roaming)))
        return {};
    return std::u16string(roaming) + u"/kelvoEffect/img_sample";
}

// Hands out the same m_item every time, so the next call to any of the three photo getters
// overwrites what an earlier pointer shows.
PhotoItem* CPreviewPhotoResource::GetCurrentPhoto()
{
    m_item = PhotoItem {};
    m_item.path = m_folder + u"/" + TwoDigits(m_current + 1, u".png");
    return &m_item;
}

PhotoItem* CPreviewPhotoResource::GetNextPhoto()
{
    m_current = (m_current + 1) % kSampleCount;
    return GetCurrentPhoto();
}

PhotoItem* CPreviewPhotoResource::MovePhoto(int delta)
{
    // The remainder of a negative number is negative or zero in C++, so it is lifted into 0..7
    // first. From photo 0, delta -1 gives step 7 and lands on photo 7; delta -9 does the same.
    const int step = ((delta % kSampleCount) + kSampleCount) % kSampleCount;
    m_current = (m_current + step) % kSampleCount;
    return GetCurrentPhoto();
}

// --- the tile window ---

CDlgSlideShowThemeWnd::CDlgSlideShowThemeWnd(std::u16string sampleFolder)
    : m_photos(std::move(sampleFolder))
{
}

CDlgSlideShowThemeWnd::~CDlgSlideShowThemeWnd()
{
    StopPreview();
}

// Tile order and theme ids are unrelated, so the table links them: tile 3 plays id 14, tile 9
// plays id 6. Its order must match ThemeNames. The bound 10 is the last table entry and must grow
// with the table.
int CDlgSlideShowThemeWnd::ThemeIdForIndex(int index)
{
    static constexpr int kIds[] = { 10, 11, 12, 14, 13, 15, 8, 9, 7, 6, 2 };
    return index >= 0 && index <= 10 ? kIds[index] : 10;
}

void CDlgSlideShowThemeWnd::AddTheme(const std::u16string& name)
{
    SlideThemeItem item;
    item.name = name;
    item.index = int(m_tiles.size());
    // Art is numbered from 1, so tile 0 takes "01_sample.png". The tile only keeps a pointer and
    // never frees the image; a null one is painted as plain background.
    item.image = XamlUi::ZipManager::GetInstance()->GetCImage(
        CZPEPhotoResouce::kArtFolder + TwoDigits(item.index + 1, u"_sample.png"));
    m_tiles.push_back(std::move(item));
    // Choose adds its tiles before the window exists; OnCreate does the layout for those.
    if (m_hWnd)
        Layout();
}

// Selecting clears kPlain, since PaintTiles takes the grey outline only when the state equals
// kPlain exactly. The other tiles are reset, which drops their hover flag too. An index without a
// tile leaves nothing highlighted.
void CDlgSlideShowThemeWnd::SetSelectedTheme(int index)
{
    m_selected = index;
    for (SlideThemeItem& tile : m_tiles)
        tile.state = tile.index == index ? (tile.state | SlideThemeItem::kSelected) & ~SlideThemeItem::kPlain
                                         : SlideThemeItem::kPlain;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CDlgSlideShowThemeWnd::HitTest(POINT p) const
{
    for (const SlideThemeItem& tile : m_tiles)
        if (::PtInRect(&tile.picture, p))
            return tile.index;
    return -1;
}

// Fills rows from the left with a pitch of 160 by 141 pixels. The test asks whether the next tile,
// ending at x + 160 + 150, still fits. In a client 470 wide, x = 0 and x = 160 pass (310 and 470),
// x = 320 needs 630 and wraps, so there are three columns.
void CDlgSlideShowThemeWnd::Layout()
{
    RECT client {};
    GetClientRect(&client);
    int x = client.left, y = client.top;
    for (SlideThemeItem& tile : m_tiles) {
        tile.picture = { x, y, x + kTileWidth, y + kTileHeight };
        tile.label = { x, y + 112, x + kTileWidth, y + 126 };
        if (client.right < x + 310) {
            x = client.left;
            y += 141;
        } else {
            x += 160;
        }
    }
    Invalidate(FALSE);
}

int CDlgSlideShowThemeWnd::OnCreate(LPCREATESTRUCT)
{
    m_font.Acquire(8, FW_NORMAL, 0);
    Layout();
    SetSelectedTheme(m_selected);
    return 0;
}

void CDlgSlideShowThemeWnd::OnSize(UINT, CSize)
{
    Layout();
}

void CDlgSlideShowThemeWnd::OnPaint(HDC)
{
    PAINTSTRUCT ps {};
    HDC paint = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    {
        // The inner scope matters: the memory DC copies its buffer to the window in its
        // destructor, which has to run before EndPaint.
        WTL::CMemoryDC dc(paint, client);
        PaintTiles(dc, client);
    }
    EndPaint(&ps);
}

LRESULT CDlgSlideShowThemeWnd::OnPrint(UINT, WPARAM dc, LPARAM)
{
    RECT client {};
    GetClientRect(&client);
    if (dc)
        PaintTiles(reinterpret_cast<HDC>(dc), client);
    return 0;
}

void CDlgSlideShowThemeWnd::PaintTiles(HDC dc, const RECT& client)
{
    HBRUSH background = ::CreateSolidBrush(kTileBackground);
    ::FillRect(dc, &client, background);
    HPEN normal = ::CreatePen(PS_SOLID, 1, kNormalPen);
    HPEN highlight = ::CreatePen(PS_SOLID, 1, kHighlightPen);
    HGDIOBJ oldFont = ::SelectObject(dc, m_font.Get() ? HGDIOBJ(m_font.Get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    // Held for the whole loop, so the worker can't replace m_frame or its size while StretchDIBits
    // reads them. The worker waits at its copy step until painting is done.
    std::lock_guard<std::mutex> guard(m_frameLock);
    for (const SlideThemeItem& tile : m_tiles) {
        const RECT& r = tile.picture;
        // Until the worker delivers its first frame, or if it gave up, m_frame is empty and the
        // tile shows its still image.
        if (tile.index == m_previewIndex && !m_frame.empty()) {
            // The newest preview frame, bottom row first, scaled into the tile when larger.
            BITMAPINFO info {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = m_frameWidth;
            // A positive height tells GDI that the rows run from bottom to top.
            info.bmiHeader.biHeight = m_frameHeight;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            ::StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, m_frameWidth,
                m_frameHeight, m_frame.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        } else if (tile.image) {
            tile.image->Draw(dc, r.left, r.top);
        } else {
            ::FillRect(dc, &r, background);
        }
        // Exact comparison on purpose: a hovered plain tile has state 32 | 16 = 48 and must fall
        // through to the highlight. Three nested outlines make that border three pixels thick,
        // growing inward.
        if (tile.state == SlideThemeItem::kPlain) {
            FrameRect(dc, r, normal);
        } else if (tile.state & (SlideThemeItem::kSelected | SlideThemeItem::kHover)) {
            for (int i = 0; i < 3; ++i)
                FrameRect(dc, { r.left + i, r.top + i, r.right - i, r.bottom - i }, highlight);
        }
        // DrawTextW wants a writable rectangle and the tile is const. DT_NOPREFIX keeps the
        // ampersand in one of the theme names from turning into an underline.
        RECT label = tile.label;
        ::DrawTextW(dc, tile.name.c_str(), -1, &label,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc, oldFont);
    ::DeleteObject(normal);
    ::DeleteObject(highlight);
    ::DeleteObject(background);
}

// Updates the hover flags, then switches the preview only when the tile under the mouse changes,
// so moving within a playing tile doesn't restart it. Gaps between tiles count as no tile and stop
// the preview.
void CDlgSlideShowThemeWnd::OnMouseMove(UINT, CPoint p)
{
    int hit = -1;
    for (SlideThemeItem& tile : m_tiles) {
        if (::PtInRect(&tile.picture, p)) {
            tile.state |= SlideThemeItem::kHover;
            hit = tile.index;
        } else if (tile.state & SlideThemeItem::kSelected) {
            tile.state &= ~SlideThemeItem::kHover;
        } else {
            tile.state = SlideThemeItem::kPlain;
        }
    }
    if (hit != m_previewIndex) {
        if (m_previewIndex >= 0) {
            StopPreview();
            Invalidate(FALSE);
            // Repaints at once, so the tile just left shows its still image again before the next
            // preview is started.
            UpdateWindow();
        }
        if (hit >= 0)
            StartPreview(hit);
    }
    Invalidate(FALSE);
    // Leave tracking is one-shot: it ends once WM_MOUSELEAVE is sent, so it is requested again on
    // each move. Without it a preview would keep playing after the mouse left the window.
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
    ::TrackMouseEvent(&track);
}

void CDlgSlideShowThemeWnd::OnMouseLeave()
{
    for (SlideThemeItem& tile : m_tiles)
        tile.state = tile.state & SlideThemeItem::kSelected ? tile.state & ~SlideThemeItem::kHover : SlideThemeItem::kPlain;
    if (m_previewIndex >= 0)
        StopPreview();
    Invalidate(FALSE);
}

void CDlgSlideShowThemeWnd::OnLButtonDown(UINT, CPoint p)
{
    const int hit = HitTest(p);
    if (hit < 0)
        return;
    m_selected = hit;
    for (SlideThemeItem& tile : m_tiles)
        tile.state = tile.index == hit ? (tile.state | SlideThemeItem::kSelected) & ~SlideThemeItem::kPlain
                                       : SlideThemeItem::kPlain;
    Invalidate(FALSE);
}

void CDlgSlideShowThemeWnd::OnDestroy()
{
    // The worker posts to this window, so it has to be finished before the handle goes.
    StopPreview();
}

void CDlgSlideShowThemeWnd::StartPreview(int index)
{
    // Joins any earlier worker first; assigning to a std::thread that is still joinable would
    // terminate the program.
    StopPreview();
    if (index < 0 || index >= int(m_tiles.size()))
        return;
    m_previewTheme = CZPESlideThemeRegistry::GetInstance().CreateTheme(ThemeIdForIndex(index));
    if (!m_previewTheme)
        return;
    m_previewIndex = index;
    m_previewRect = m_tiles[size_t(index)].picture;
    m_previewFrames = 0;
    // The flag is still true from StopPreview and must be cleared before the thread starts, or the
    // render loop would end at once. The index and rectangle are set earlier for the same reason:
    // the worker reads the rectangle.
    m_stop = false;
    m_thread = std::thread(&CDlgSlideShowThemeWnd::RunPreview, this, m_previewTheme);
}

// Can be called with nothing running. The order counts: signal, join, then destroy the theme the
// worker was using, and clear the frame last so that no late frame refills it. m_frameLock is
// taken only after the join, because a worker waiting for it could never finish. The call blocks
// until the current frame is rendered.
void CDlgSlideShowThemeWnd::StopPreview()
{
    m_previewIndex = -1;
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_previewTheme) {
        CZPESlideThemeRegistry::GetInstance().DestroyTheme(m_previewTheme);
        m_previewTheme = nullptr;
    }
    std::lock_guard<std::mutex> guard(m_frameLock);
    m_frame.clear();
}

std::vector<uint8_t> CDlgSlideShowThemeWnd::PreviewFrame(int* width, int* height) const
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    if (width)
        *width = m_frameWidth;
    if (height)
        *height = m_frameHeight;
    return m_frame;
}

LRESULT CDlgSlideShowThemeWnd::OnPreviewFrame(UINT, WPARAM, LPARAM)
{
    // Cleared before invalidating, so a frame finished from here on posts its own notice. A notice
    // that arrives after the preview stopped does nothing else.
    m_framePosted = false;
    if (m_previewIndex >= 0)
        InvalidateRect(&m_previewRect, FALSE);
    return 0;
}

// Worker thread body. Context and surface are locals, so they outlive the theme's Init,
// RenderFrame and Release, which all run on this thread.
void CDlgSlideShowThemeWnd::RunPreview(IZPESlideTheme* theme)
{
    // PhotoFly lays its wall out for a large page: it renders at 800 x 500 and is scaled down.
    const bool large = theme->GetThemeId() == kPhotoFlyId;
    const int width = large ? 800 : m_previewRect.right - m_previewRect.left;
    const int height = large ? 500 : m_previewRect.bottom - m_previewRect.top;
    gl::OffscreenContext context;
    if (IsOpenGlTheme(theme->GetThemeId()) && !context.Create(width, height))
        return; // no OpenGL here: the tile keeps its picture
    GdiFrameSurface output;
    if (!output.Create(width, height, false))
        return;
    // Starts each preview at the first sample photo. No lock is needed, as the previous worker has
    // been joined.
    m_photos.Reset();
    SlideThemeInit init;
    init.width = width;
    init.height = height;
    init.hdc = output.DC();
    init.resource = &m_photos;
    theme->Init(init);
    // Four bytes per pixel leave no row padding: a 150 x 105 tile takes 63,000 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Set one interval back so that the first frame is due immediately. Later frames start at
    // least 16 ms apart, and a slow one delays the next instead of causing a burst to catch up.
    auto last = std::chrono::steady_clock::now() - std::chrono::milliseconds(kFrameMilliseconds);
    while (!m_stop) {
        const auto due = last + std::chrono::milliseconds(kFrameMilliseconds);
        if (std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_until(due);
        last = std::chrono::steady_clock::now();
        theme->RenderFrame();
        {
            std::lock_guard<std::mutex> guard(m_frameLock);
            m_frame.assign(output.Bits(), output.Bits() + bytes);
            m_frameWidth = width;
            m_frameHeight = height;
        }
        ++m_previewFrames;
        // One notice in flight: the UI thread paints the newest frame when it gets to it.
        if (!m_framePosted.exchange(true))
            PostMessage(kPreviewMessage);
    }
    theme->Release();
}

// --- the dialog ---

CDlgSlideShowTheme::CDlgSlideShowTheme(std::u16string sampleFolder)
    : m_tiles(std::move(sampleFolder))
{
}

// The position in this list is the tile index, which ThemeIdForIndex and the numbered sample
// images rely on; reorder them together.
std::vector<std::u16string> CDlgSlideShowTheme::ThemeNames()
{
    UiTextTable* texts = UiTextTable::GetInstance();
    return { texts->GetText(u"SLIDE_THEMA_CLASSIC"), texts->GetText(u"SLIDE_THEMA_PUSH"),
        texts->GetText(u"SLIDE_THEMA_PUSH_RANDOM"), texts->GetText(u"SLIDE_THEMA_SNAPSHOT"),
        texts->GetText(u"SLIDE_THEMA_BLIND"), texts->GetText(u"SLIDE_THEMA_ROTATE"), u"종이접기", u"확대&이동",
        u"폴라로이드", u"갤러리" };
}

bool CDlgSlideShowTheme::Choose(HWND owner, int& index, std::u16string sampleFolder)
{
    CDlgSlideShowTheme dialog(std::move(sampleFolder));
    for (const std::u16string& name : ThemeNames())
        dialog.AddTheme(name);
    dialog.SetSelectedTheme(index);
    // The close button counts as cancel.
    if (dialog.DoModal(owner) != IDOK)
        return false;
    index = dialog.GetSelectedTheme();
    return true;
}

INT_PTR CDlgSlideShowTheme::DoModal(HWND owner)
{
    // The template has to be registered before the base class creates the dialog from it.
    RegisterSlideDialogTemplate();
    return CDialogImpl<CDlgSlideShowTheme>::DoModal(owner);
}

BOOL CDlgSlideShowTheme::OnInitDialog(HWND, LPARAM)
{
    CreateSkinButton(m_apply, m_hWnd, kApplyId, kApplyImage, kApplyCaption, kSignedFaceCaptionLeft);
    CreateSkinButton(m_cancel, m_hWnd, kCancelId, kCancelImage, kCancelCaption, kSignedFaceCaptionLeft);
    CreateSkinButton(m_close, m_hWnd, kCloseId, kCloseImage);
    RECT rect { 15, 30, 15 + 470, 30 + 564 };
    m_tiles.Create(m_hWnd, rect, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP);
    // Comes after the children are created because the resulting WM_SIZE places them through
    // OnSize. The tile window is created hidden and shown there. Centering follows, since it uses
    // the final size.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_FRAMECHANGED);
    CenterOverOwner(m_hWnd);
    return TRUE;
}

void CDlgSlideShowTheme::OnApply(UINT, int id, HWND)
{
    SendSlideClick(kClickThemeApply);
    // kApplyId is 1, the value of IDOK, which Choose tests for; cancel (2) and close (8) end with
    // other values.
    EndDialog(id);
}

void CDlgSlideShowTheme::OnSize(UINT, CSize size)
{
    const int w = size.cx, h = size.cy;
    PlaceTopRight(m_close, w, 6);
    if (m_apply.m_hWnd && m_cancel.m_hWnd) {
        RECT apply {}, cancel {};
        m_apply.GetWindowRect(&apply);
        m_cancel.GetWindowRect(&cancel);
        const int aw = apply.right - apply.left, cw = cancel.right - cancel.left;
        // Centres the two buttons as a pair with a gap of 5. At width 498 with two 60-pixel
        // buttons, x is (498 - 120 - 5) / 2 = 186 and cancel starts at 251.
        const int x = (w - aw - cw - 5) / 2;
        m_apply.SetWindowPos(nullptr, x, h - (apply.bottom - apply.top) - 14, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_cancel.SetWindowPos(nullptr, x + aw + 5, h - (cancel.bottom - cancel.top) - 14, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_tiles.m_hWnd)
        m_tiles.SetWindowPos(nullptr, 15, 30, 470, 564, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CDlgSlideShowTheme::OnPaint(HDC)
{
    PAINTSTRUCT ps {};
    HDC paint = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    {
        WTL::CMemoryDC dc(paint, client);
        HBRUSH outer = ::CreateSolidBrush(kOuterFrame);
        HBRUSH inner = ::CreateSolidBrush(kTileBackground);
        ::FillRect(dc, &client, outer);
        RECT inset { client.left + 1, client.top + 1, client.right - 1, client.bottom - 1 };
        ::FillRect(dc, &inset, inner);
        ::DeleteObject(outer);
        ::DeleteObject(inner);
        // Done last, when the buffer already holds the finished border and background.
        CopyBackgroundToButtons(dc, { &m_apply, &m_cancel, &m_close });
    }
    EndPaint(&ps);
}

} // namespace slideshow

} // namespace viewer
