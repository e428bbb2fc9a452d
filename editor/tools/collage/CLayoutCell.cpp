/*
 * Shows one photo in one rectangle of a collage, cropped to the cell, with zoom, panning, a border
 * and spacing. The cell's place is kept in canvas pixels and turned into screen pixels on demand,
 * while the visible part of the photo is a source rectangle in pixels of the loaded, possibly
 * reduced, picture. A change of photo, place, spacing or zoom goes through ComputeView, which
 * derives that rectangle again; Draw then stretches it into the inner rectangle. A source position
 * of -1, -1 asks ComputeView to centre the photo, and other values make it keep the point in the
 * middle. Style setters also write to a shared default that new cells copy.
 */
#include "tools/collage/CLayoutCell.h"

#include "tools/hub/EditorInterfaces.h"
#include "tools/hub/UIInterfaceMgr.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "atlimage.h"
#include "commctrl.h"
#include "gdiplus.h"
#include "shlwapi.h"
#include "xamlui/ZipManager.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>

namespace editor::tools {

namespace {

constexpr int kButtonTopGap = 5;
constexpr int kCloseRightGap = 5;
constexpr int kMoveRightGap = 27;
constexpr int kSelectionPen = 2;
constexpr float kCaptionPoints = 9.0f;
constexpr int kCaptionGap = 8;
constexpr COLORREF kCaptionColour = RGB(132, 132, 154);
constexpr char16_t kEmptyPicture[] = u"/Assets/Images/editor/Layout/cell/body_noimage.png";
constexpr char16_t kMoveStrip[] = u"/Assets/Images/editor/Layout/cell/btn_body_move_01.png";
constexpr char16_t kCloseStrip[] = u"/Assets/Images/editor/Layout/cell/btn_body_close_01.png";
constexpr int kStripFrames = 4;
constexpr char16_t kPhotoCursor[] = u"/Assets/Images/editor/Layout/cell/cursor_photo.png";
constexpr char16_t kPanCursor[] = u"/Assets/Images/editor/Layout/cell/cursor_pan.png";

// A cursor made of a package picture, its hot spot at the centre; null without the picture.
HCURSOR MakePackageCursor(const char16_t* key)
{
    ATL::CImage* picture = XamlUi::ZipManager::GetInstance()->GetCImage(key);
    if (!picture || picture->IsNull())
        return nullptr;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    // FALSE makes it a cursor rather than an icon, which is what gives the hot spot a meaning: a
    // picture 32 wide has it at 16.
    ICONINFO info { FALSE, DWORD(width / 2), DWORD(height / 2), mask, static_cast<HBITMAP>(*picture) };
    HCURSOR cursor = CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmaps, so the mask can go at once and the colour picture
    // stays with the package.
    DeleteObject(mask);
    return cursor;
}

// Made once and shared by every cell; the system's look stands in while the package lacks it.
HCURSOR SharedCursor(HCURSOR& made, const char16_t* key, LPCWSTR fallback)
{
    // A failed attempt leaves null here, so the next call tries again; the fallback is never
    // stored.
    if (!made)
        made = MakePackageCursor(key);
    return made ? made : LoadCursorW(nullptr, fallback);
}

// Tooltip tools get ids no other cell uses.
int NextTipId()
{
    static int next = 0;
    return ++next;
}

// The frame of a four-state strip at the button's top-left.
void DrawStripFrame(HDC dc, const char16_t* strip, const RECT& at, int state)
{
    ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(strip);
    if (!image || image->IsNull())
        return;
    // A strip 64 wide has frames of 16, so state 1 is read from x 16.
    const int frame = image->GetWidth() / kStripFrames;
    image->Draw(dc, at.left, at.top, frame, image->GetHeight(), state * frame, 0, frame, image->GetHeight());
}

Gdiplus::Color Opaque(COLORREF c)
{
    return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c));
}

void Shade(Gdiplus::Graphics* graphics, const RECT& r, int alpha)
{
    Gdiplus::SolidBrush brush(Gdiplus::Color(BYTE(alpha), 0, 0, 0));
    graphics->FillRectangle(&brush, INT(r.left), INT(r.top), INT(r.right - r.left), INT(r.bottom - r.top));
}

} // namespace

void CLayoutCellProperty::SetZoomValue(int value)
{
    // The lower limit is applied last and wins when zoomMin is above zoomMax, as it can be for a
    // tiny photo in a large cell.
    zoomValue = std::max(zoomMin, std::min(value, zoomMax));
}

CLayoutCellProperty& CLayoutCellProperty::Default()
{
    static CLayoutCellProperty property;
    return property;
}

std::unique_ptr<CSurface> RotateQuarter(const CSurface& source, bool clockwise)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    auto turned = std::make_unique<CSurface>(h, w);
    if (turned->IsEmpty())
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For a source 3 wide and 2 high, the top-left pixel goes to (1, 0), the top right,
            // when turned clockwise, and to (0, 2), the bottom left, the other way.
            const int tx = clockwise ? h - 1 - y : y;
            const int ty = clockwise ? x : w - 1 - x;
            *turned->GetPixel(tx, ty) = *source.GetPixel(x, y);
        }
    return turned;
}

CLayoutCell::CLayoutCell(CWorkspace* workspace, ILyaoutManager* owner, const RECT& canvasRect, const std::u16string& path)
    : CShapeTool(workspace, { 110, 110 })
    , m_owner(owner)
{
    const CLayoutCellProperty& defaults = CLayoutCellProperty::Default();
    m_property.noBorder = defaults.noBorder;
    m_property.borderWidth = defaults.borderWidth;
    m_property.borderColour = defaults.borderColour;
    m_property.spacing = defaults.spacing;
    SetResizable(false);
    // The place must be known before the photo, whose crop is computed from it. There is no photo
    // yet, so ComputeView returns early here.
    SetCanvasRect(canvasRect);
    SetPhoto(path, true);
}

HCURSOR CLayoutCell::GetPhotoCursor()
{
    static HCURSOR made = nullptr;
    return SharedCursor(made, kPhotoCursor, IDC_HAND);
}

HCURSOR CLayoutCell::GetPanCursor()
{
    static HCURSOR made = nullptr;
    return SharedCursor(made, kPanCursor, IDC_SIZEALL);
}

CLayoutCell::~CLayoutCell()
{
    // No progress may reach a cell that is gone.
    if (ICloudPhotoSource* cloud = GetCloudPhotoSource())
        cloud->Forget(this);
    // The tooltip belongs to the canvas window, not to the cell, and would otherwise stay after
    // it.
    DestroyTips();
}

SIZE CLayoutCell::GetShownSize() const
{
    // The size of the loaded picture, which for a large photo is smaller than the file's; zero
    // without a photo.
    return m_shown ? m_shown->GetSize() : SIZE {};
}

RECT CLayoutCell::GetScreenRect() const
{
    if (!m_workspace)
        return m_canvasRect;
    // Position and size are scaled separately and the origin is added last. At half size with the
    // origin at 30, a cell from 200 to 500 starts at 130 and ends at 280.
    const POINT origin = m_workspace->GetImageOrigin();
    const SIZE topLeft = m_workspace->ImageToScreenSize({ m_canvasRect.left, m_canvasRect.top });
    const SIZE size
        = m_workspace->ImageToScreenSize({ m_canvasRect.right - m_canvasRect.left, m_canvasRect.bottom - m_canvasRect.top });
    const LONG left = origin.x + topLeft.cx, top = origin.y + topLeft.cy;
    return { left, top, left + size.cx, top + size.cy };
}

RECT CLayoutCell::Inner(const RECT& r, int gap) const
{
    // Without a workspace the cell's own right and bottom count as the canvas border.
    const SIZE canvas = m_workspace ? m_workspace->GetImageSize() : SIZE { m_canvasRect.right, m_canvasRect.bottom };
    const int half = gap / 2;
    // An odd gap is split unevenly so that neighbours still add up to it: for 5, the left cell's
    // right edge moves in by 2 and the right cell's left edge by 3. The border tests use the
    // canvas rectangle even when r is in screen pixels.
    const int halfUp = gap - half;
    // Edges on the canvas border move in by the whole gap; shared edges by half of it each side.
    return { r.left + (m_canvasRect.left == 0 ? gap : halfUp), r.top + (m_canvasRect.top == 0 ? gap : halfUp),
        r.right - (m_canvasRect.right == canvas.cx ? gap : half),
        r.bottom - (m_canvasRect.bottom == canvas.cy ? gap : half) };
}

RECT CLayoutCell::GetInnerCanvasRect() const
{
    int gap = m_property.spacing;
    if (m_property.spacing > 0)
        gap = std::max(gap, 1);
    return Inner(m_canvasRect, gap);
}

RECT CLayoutCell::GetInnerScreenRect() const
{
    int gap = m_property.spacing;
    if (m_workspace)
        gap = m_property.spacing * m_workspace->GetZoomPercent() / 100;
    // Spacing that is set stays visible when zoomed out: 3 pixels at 20 percent would round to 0
    // and become 1.
    if (m_property.spacing > 0)
        gap = std::max(gap, 1);
    return Inner(GetScreenRect(), gap);
}

RECT CLayoutCell::GetCloseButtonRect() const
{
    // Painting, hit tests and tooltips take the buttons' places from here and from
    // GetMoveButtonRect, so they agree. The offsets are screen pixels and don't scale with the
    // zoom: with an inner right edge at 300, this button ends at 295 and the move button at 273.
    const RECT r = GetInnerScreenRect();
    const LONG top = r.top + 1 + kButtonTopGap;
    return { r.right - kCloseRightGap - kButtonSize, top, r.right - kCloseRightGap, top + kButtonSize };
}

RECT CLayoutCell::GetMoveButtonRect() const
{
    const RECT r = GetInnerScreenRect();
    const LONG top = r.top + 1 + kButtonTopGap;
    return { r.right - kMoveRightGap - kButtonSize, top, r.right - kMoveRightGap, top + kButtonSize };
}

namespace {

// The list knows a cloud photo by its thumbnail.
std::u16string ListPathOf(const std::u16string& path)
{
    ICloudPhotoSource* cloud = GetCloudPhotoSource();
    if (cloud && cloud->IsFullSize(path)) {
        std::u16string thumbnail = cloud->ThumbnailOf(path);
        if (!thumbnail.empty())
            return thumbnail;
    }
    return path;
}

} // namespace

void CLayoutCell::ReportUse(const std::u16string& path, bool used) const
{
    if (ILayoutThumbList* list = UIInterfaceMgr::GetInstance().GetLayoutThumbList())
        list->SetPhotoUsed(ListPathOf(path), used);
}

bool CLayoutCell::SetPhoto(const std::u16string& path, bool notify)
{
    // An empty path or a missing file returns false before anything is touched, so the present
    // photo stays. Once the file is found the old photo is removed, and a failed load leaves the
    // cell empty.
    if (path.empty())
        return false;
    std::u16string file = path;
    bool ask = false;
    ICloudPhotoSource* cloud = GetCloudPhotoSource();
    if (cloud && cloud->IsThumbnail(path)) {
        // For a cloud thumbnail the full-size file is taken if it is already on disk. Otherwise
        // the thumbnail is shown and, when signed in, the full size is requested.
        const std::u16string full = cloud->FullSizeOf(path);
        if (!full.empty() && PathFileExistsW(full.c_str()))
            file = full;
        else
            ask = cloud->IsSignedIn();
    }
    if (!PathFileExistsW(file.c_str()))
        return false;
    RemovePhoto(true);
    // An answer still due for the previous photo is no longer wanted.
    m_waiting = false;
    if (!LoadPhoto(file))
        return false;
    if (notify)
        ReportUse(file, true);
    // Needs the new picture in place, because the crop and the lowest zoom are derived from its
    // size.
    ResetView();
    // Asked for after the thumbnail is in: the answer may come before this returns.
    if (ask)
        m_waiting = cloud->RequestFullSize(path, this);
    return true;
}

void CLayoutCell::OnTransferProgress(int32_t state, std::u16string path, int64_t total, int64_t transferred)
{
    constexpr int32_t kStopped = 1, kComplete = 2;
    if (!m_waiting || (state != kComplete && state != kStopped))
        return;
    // A completion whose byte counts don't match is ignored and the cell goes on waiting.
    if (state == kComplete && (total < 0 || transferred != total))
        return;
    // The answer for a photo the cell no longer shows changes nothing.
    if (!ShowsPath(path))
        return;
    // A stopped transfer ends the wait and leaves the thumbnail showing. The path is held by
    // value, so it survives SetPhoto clearing m_path.
    m_waiting = false;
    if (state == kComplete && SetPhoto(path, true) && m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

bool CLayoutCell::LoadPhoto(const std::u16string& path)
{
    std::unique_ptr<CSurface> image = CreateSurfaceFromFile(path);
    if (!image || image->IsEmpty() || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        SetShown(nullptr);
        m_path.clear();
        return false;
    }
    // The path names the file even when the picture held is a reduced copy of it.
    m_path = path;
    const int w = image->GetWidth(), h = image->GetHeight();
    if (w >= kReducedSide || h >= kReducedSide) {
        // The longer side becomes kReducedSide and the other follows in proportion: 4000 by 3000
        // gets a height of three quarters of it. The 64-bit product can't overflow, and a very
        // thin photo keeps at least one pixel below.
        const SIZE reduced = w >= h ? SIZE { kReducedSide, LONG(int64_t(h) * kReducedSide / w) }
                                    : SIZE { LONG(int64_t(w) * kReducedSide / h), kReducedSide };
        auto copy = std::make_unique<CSurface>(std::max<LONG>(reduced.cx, 1), std::max<LONG>(reduced.cy, 1));
        // If the smaller surface can't be made, the full-size picture is used instead.
        if (!copy->IsEmpty()) {
            copy->StretchBlend(*image, copy->GetRect());
            image = std::move(copy);
        }
    }
    SetShown(std::move(image));
    return true;
}

void CLayoutCell::SetShown(std::unique_ptr<CSurface> shown)
{
    m_shown = std::move(shown);
    // The surface and the bitmap drawn from it are replaced together here; setting one alone would
    // make the crop and the drawing disagree.
    m_bitmap = m_shown ? ToGdiplusBitmap(*m_shown) : nullptr;
}

void CLayoutCell::RemovePhoto(bool notify)
{
    // This cell's path is still set here, so it counts itself: fewer than 2 means no other cell
    // shows the photo, and the list may unmark it. That is why the path is cleared afterwards.
    if (notify && m_shown && !m_path.empty() && (!m_owner || m_owner->CountCellsShowing(m_path) < 2))
        ReportUse(m_path, false);
    m_path.clear();
    m_srcX = m_srcY = -1;
    m_srcW = m_srcH = 0;
    m_moveState = m_closeState = 0;
    SetShown(nullptr);
}

void CLayoutCell::SetCanvasRect(const RECT& rect)
{
    m_canvasRect = rect;
    const RECT screen = GetScreenRect();
    // The base class works with screen coordinates, so its rectangle and handles are set from the
    // converted place. ComputeView then fits the crop to the new size around the same middle.
    SetRectAndHandles(screen.left, screen.top, screen.right, screen.bottom);
    ComputeView();
}

void CLayoutCell::ResetView()
{
    m_srcX = m_srcY = -1;
    m_srcW = m_srcH = 0;
    // The old zoom belonged to the previous crop; starting from the lowest lets ComputeView work
    // out the fill for this photo.
    m_property.zoomValue = m_property.zoomMin;
    ComputeView();
}

void CLayoutCell::SetZoom(int percent)
{
    // The lower limit is the one FillCrop last stored, so the request can't go below the zoom that
    // fills the cell.
    m_property.SetZoomValue(percent);
    ComputeView();
    RequestRepaint();
}

void CLayoutCell::FillCrop(int W, int H, int w, int h)
{
    // A photo of a pixel or two still shows a pixel: the cut side never rounds down to none.
    if (int64_t(H) >= int64_t(W) * h / w) {
        // The cell is at least as tall in proportion as the photo, so the full height is used and
        // the sides are cut. For a 300 by 300 cell and a 600 by 400 photo, d is 450, the width
        // taken is 600 * 300 / 450 = 400 and the lowest zoom is 75.
        const int d = int(int64_t(w) * H / h);
        m_srcW = d > 0 ? std::max(1, int(int64_t(w) * W / d)) : w;
        m_srcH = h;
        m_property.zoomMin = int(int64_t(H) * 100 / h);
    } else {
        // The cell is wider in proportion, so top and bottom are cut. For a 300 by 100 cell and
        // the same photo, d is 200, the height taken is 200 and the lowest zoom is 50.
        const int d = int(int64_t(h) * W / w);
        m_srcW = w;
        m_srcH = d > 0 ? std::max(1, int(int64_t(h) * H / d)) : h;
        m_property.zoomMin = int(int64_t(W) * 100 / w);
    }
    // Filling also switches the cell to fill mode and drops any zoom, so calling this changes more
    // than the crop.
    m_property.fitMode = 1;
    m_property.SetZoomValue(m_property.zoomMin);
}

void CLayoutCell::ComputeView()
{
    if (!m_shown)
        return;
    const RECT inner = GetInnerCanvasRect();
    const int W = inner.right - inner.left, H = inner.bottom - inner.top;
    const int w = m_shown->GetWidth(), h = m_shown->GetHeight();
    // The old rectangle is kept because the size is overwritten below, while the middle to
    // preserve comes from the old values.
    const int oldX = m_srcX, oldY = m_srcY, oldW = m_srcW, oldH = m_srcH;
    // A cell with no room left (a gap larger than the cell) shows nothing.
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0) {
        m_srcX = m_srcY = 0;
        m_srcW = m_srcH = 0;
        return;
    }
    if (m_property.IsZoomed()) {
        const int z = m_property.zoomValue;
        // The photo's size at this zoom; the crop is the share of it that fits the cell. At 150
        // percent a 600 by 400 photo measures 900 by 600, so a 300 by 300 cell shows 200 by 200 of
        // its pixels.
        const int sw = int(int64_t(z) * w / 100), sh = int(int64_t(z) * h / 100);
        m_srcW = sw > 0 ? int(int64_t(w) * W / sw) : 0;
        m_srcH = sh > 0 ? int(int64_t(h) * H / sh) : 0;
        // A cell that has grown, or a turned photo, can need more pixels than there are at this
        // zoom. The photo then goes back to filling the cell.
        if (sw <= 0 || sh <= 0 || m_srcW > w || m_srcH > h) {
            m_srcW = m_srcH = 0;
            FillCrop(W, H, w, h);
        }
    } else if (m_property.fitMode == 1) {
        FillCrop(W, H, w, h);
    }
    if (oldX == -1 && oldY == -1) {
        m_srcX = (w - m_srcW) / 2;
        m_srcY = (h - m_srcH) / 2;
    } else {
        // Keeps the middle of the view: an old crop from 100 with width 400 has its middle at 300,
        // so a new width of 200 starts at 200.
        m_srcX = oldX + (oldW >> 1) - (m_srcW >> 1);
        m_srcY = oldY + (oldH >> 1) - (m_srcH >> 1);
    }
    ClampSource();
}

void CLayoutCell::ClampSource()
{
    if (!m_shown)
        return;
    // The zero limit is applied last, so the start can't become negative even if the crop is
    // larger than the photo.
    m_srcX = std::max(0, std::min(m_srcX, m_shown->GetWidth() - m_srcW));
    m_srcY = std::max(0, std::min(m_srcY, m_shown->GetHeight() - m_srcH));
}

void CLayoutCell::Rotate(int degrees)
{
    if (!m_shown || (degrees != 90 && degrees != -90))
        return;
    // Width and height change places, so the old crop means nothing and the view is centred again.
    // The zoom is kept if the turned photo still covers the cell with it.
    m_srcX = m_srcY = -1;
    m_srcW = m_srcH = 0;
    if (auto turned = RotateQuarter(*m_shown, degrees == 90))
        SetShown(std::move(turned));
    ComputeView();
    RequestRepaint();
}

void CLayoutCell::SwapPhotos(CLayoutCell& other)
{
    if (&other == this)
        return;
    // Both paths are copied first, because RemovePhoto clears them.
    const std::u16string mine = m_path;
    const std::u16string theirs = other.m_path;
    // Nothing is reported to the list, since both photos stay in use. Each is loaded again from
    // its file, so zoom and crop start afresh in the new cell.
    RemovePhoto(false);
    other.RemovePhoto(false);
    if (!theirs.empty())
        SetPhoto(theirs, false);
    if (!mine.empty())
        other.SetPhoto(mine, false);
    RequestRepaint();
}

bool CLayoutCell::ShowsPath(const std::u16string& path) const
{
    // An empty cell shows no photo, not even for an empty path.
    if (m_path.empty())
        return false;
    // A thumbnail and its full-size file are the same photo.
    return m_path == path || ListPathOf(m_path) == ListPathOf(path);
}

void CLayoutCell::SetBorderNone(bool none)
{
    m_property.noBorder = none ? 1 : 0;
    ComputeView();
    // Cells made later copy the default in their constructor; existing cells keep their own value.
    CLayoutCellProperty::Default().noBorder = m_property.noBorder;
}

void CLayoutCell::SetBorderWidth(float width)
{
    m_property.borderWidth = width;
    ComputeView();
    CLayoutCellProperty::Default().borderWidth = width;
}

void CLayoutCell::SetBorderColor(COLORREF colour)
{
    m_property.borderColour = colour;
    CLayoutCellProperty::Default().borderColour = colour;
}

void CLayoutCell::SetSpacing(int spacing)
{
    m_property.spacing = spacing;
    // Spacing changes the inner rectangle, so the crop must follow or the photo would be drawn
    // distorted. No repaint is requested here.
    ComputeView();
    CLayoutCellProperty::Default().spacing = spacing;
}

GdiObject<HBITMAP> CLayoutCell::CreateDragImage(SIZE size, COLORREF ground) const
{
    if (!m_bitmap || size.cx <= 0 || size.cy <= 0)
        return {};
    HDC screen = GetDC(nullptr);
    // Made from the screen's context: a new memory context holds a one-colour bitmap, and a
    // compatible one would be monochrome.
    GdiObject<HBITMAP> picture(CreateCompatibleBitmap(screen, size.cx, size.cy));
    ReleaseDC(nullptr, screen);
    if (!picture)
        return {};
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture.Get());
    {
        // The graphics object lives in its own block so that it is finished before the bitmap is
        // taken out and the context deleted.
        Gdiplus::Graphics graphics(memory);
        Gdiplus::SolidBrush fill(Opaque(ground));
        graphics.FillRectangle(&fill, 0, 0, INT(size.cx), INT(size.cy));
        // The whole photo is stretched to the tile, ignoring the cell's crop and the photo's
        // proportions. The ground shows through transparent parts.
        graphics.DrawImage(m_bitmap.get(), Gdiplus::Rect(0, 0, size.cx, size.cy), 0, 0, INT(m_bitmap->GetWidth()),
            INT(m_bitmap->GetHeight()), Gdiplus::UnitPixel);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    return picture;
}

void CLayoutCell::Draw(Gdiplus::Graphics* graphics, bool final)
{
    if (!graphics)
        return;
    // A final drawing is in canvas pixels and leaves out everything that belongs to editing:
    // shades, the empty cell's look and the drop mark.
    const RECT r = final ? GetInnerCanvasRect() : GetInnerScreenRect();
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const INT x = r.left, y = r.top, width = r.right - r.left, height = r.bottom - r.top;
    if (m_bitmap) {
        // Neither zoomed nor in fill mode, the whole photo is stretched into the cell and the
        // source rectangle is not used.
        const bool whole = !m_property.IsZoomed() && m_property.fitMode != 1;
        const INT sx = whole ? 0 : m_srcX, sy = whole ? 0 : m_srcY;
        const INT sw = whole ? INT(m_bitmap->GetWidth()) : m_srcW, sh = whole ? INT(m_bitmap->GetHeight()) : m_srcH;
        if (sw > 0 && sh > 0)
            graphics->DrawImage(m_bitmap.get(), Gdiplus::Rect(x, y, width, height), sx, sy, sw, sh, Gdiplus::UnitPixel);
        if (!m_property.noBorder && m_property.borderWidth > 0) {
            float penWidth = m_property.borderWidth;
            // The width is in canvas pixels, so on screen it shrinks with the zoom: 4 at 50
            // percent is drawn as 2, and never thinner than 1.
            if (!final && m_workspace)
                penWidth = penWidth * float(m_workspace->GetZoomPercent()) / 100.0f;
            Gdiplus::Pen pen(Opaque(m_property.borderColour), std::max(penWidth, 1.0f));
            // Keeps the stroke inside the rectangle; a centred pen would put half of it into the
            // gap.
            pen.SetAlignment(Gdiplus::PenAlignmentInset);
            graphics->DrawRectangle(&pen, x, y, width, height);
        }
        if (!final && m_selected)
            Shade(graphics, r, kSelectedShadeAlpha);
    } else if (!final) {
        Gdiplus::SolidBrush fill(Opaque(kEmptyColour));
        graphics->FillRectangle(&fill, x, y, width, height);
        // A selected cell gets its frame from PaintSelection instead.
        if (!m_selected) {
            Gdiplus::Pen dashed(Gdiplus::Color(255, 0, 0, 0), 1.0f);
            const Gdiplus::REAL pattern[] = { 3.0f, 3.0f };
            dashed.SetDashPattern(pattern, 2);
            graphics->DrawRectangle(&dashed, x, y, width - 1, height - 1);
        }
        Gdiplus::FontFamily family(u"MiruvoGothic");
        Gdiplus::Font font(&family, kCaptionPoints);
        Gdiplus::RectF bounds;
        const INT length = INT(std::char_traits<char16_t>::length(kEmptyCaption));
        graphics->MeasureString(kEmptyCaption, length, &font, Gdiplus::PointF(0, 0), &bounds);
        // The picture above the caption, both centred as one block; the picture only where it
        // fits, the caption left out where it does not.
        Gdiplus::Image* picture = XamlUi::ZipManager::GetInstance()->GetImage(kEmptyPicture);
        const float pw = picture ? float(picture->GetWidth()) : 0, ph = picture ? float(picture->GetHeight()) : 0;
        const bool withPicture = picture && pw > 0 && ph > 0 && float(width) > pw && float(height) > ph;
        // With a picture 40 high and a caption of 14 the block is 62; in a cell 100 high it starts
        // 19 down and the caption 67 down.
        const float block = (withPicture ? ph + float(kCaptionGap) : 0) + bounds.Height;
        const bool withCaption = bounds.Width <= float(width) && float(y) + (float(height) - block) / 2 + block <= float(r.bottom);
        // Without the caption the picture is centred on its own.
        const float top = float(y) + (float(height) - (withCaption ? block : ph)) / 2;
        if (withPicture)
            graphics->DrawImage(picture, Gdiplus::RectF(float(x) + (float(width) - pw) / 2, top, pw, ph));
        if (withCaption) {
            Gdiplus::SolidBrush ink(Opaque(kCaptionColour));
            const float captionTop = withPicture ? top + ph + float(kCaptionGap) : top;
            graphics->DrawString(kEmptyCaption, length, &font,
                Gdiplus::PointF(float(x) + (float(width) - bounds.Width) / 2, captionTop), &ink);
        }
    }
    // Comes last so that it darkens a photo and an empty cell alike.
    if (!final && m_dropHighlight)
        Shade(graphics, r, kDropShadeAlpha);
}

void CLayoutCell::PaintSelection(HDC dc, bool toImage)
{
    if (toImage || !dc)
        return;
    const RECT r = GetInnerScreenRect();
    HPEN pen = CreatePen(PS_SOLID, kSelectionPen, kSelectionColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // A pen two pixels wide straddles its line, so starting one pixel in keeps the frame within
    // the inner rectangle.
    Rectangle(dc, r.left + 1, r.top + 1, r.right, r.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (m_shown)
        PaintButtons(dc);
}

void CLayoutCell::PaintButtons(HDC dc)
{
    DrawStripFrame(dc, kMoveStrip, GetMoveButtonRect(), m_moveState);
    DrawStripFrame(dc, kCloseStrip, GetCloseButtonRect(), m_closeState);
    // Done with each painting of the buttons, which is how the tips follow a zoom, a scroll or a
    // move of the cell.
    UpdateTips();
}

void CLayoutCell::UpdateTips()
{
    if (!m_window)
        return;
    if (!m_tip) {
        m_tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, nullptr, nullptr);
        if (!m_tip)
            return;
        SendMessageW(m_tip, TTM_ACTIVATE, TRUE, 0);
    }
    // The tools follow the buttons: each is made again where its button now is.
    const auto place = [&](int& id, const RECT& rect, const char16_t* text) {
        TTTOOLINFOW info {};
        info.cbSize = sizeof(TTTOOLINFOW);
        info.hwnd = m_window;
        // An id of -1 means that no tool was added yet, so there is nothing to remove.
        if (id >= 0) {
            info.uId = UINT_PTR(id);
            SendMessageW(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
        id = NextTipId();
        // The tooltip control listens to the window's mouse messages itself, so the cell need not
        // pass them on.
        info.uFlags = TTF_SUBCLASS;
        info.uId = UINT_PTR(id);
        info.rect = rect;
        info.lpszText = const_cast<LPWSTR>(text);
        SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    };
    place(m_moveTipId, GetMoveButtonRect(), kMoveTip);
    place(m_closeTipId, GetCloseButtonRect(), kCloseTip);
}

void CLayoutCell::DestroyTips()
{
    // Windows destroys an owned window along with its owner, so the tip may already be gone when
    // the canvas window closed first.
    if (m_tip && IsWindow(m_tip))
        DestroyWindow(m_tip);
    m_tip = nullptr;
    m_moveTipId = m_closeTipId = -1;
}

bool CLayoutCell::HitTest(const POINT& point)
{
    // The whole cell counts, including its spacing, so a click in the gap still picks a cell.
    const RECT r = GetScreenRect();
    return PtInRect(&r, point) != FALSE;
}

bool CLayoutCell::OnLButtonDown(UINT, POINT point)
{
    // The buttons lie on the photo and are tested before panning starts. An empty cell has none,
    // so a press there goes straight on.
    if (m_shown) {
        const RECT move = GetMoveButtonRect();
        const RECT close = GetCloseButtonRect();
        if (PtInRect(&move, point)) {
            if (m_owner)
                m_owner->BeginCellMove(*this, point);
            return true;
        }
        if (PtInRect(&close, point)) {
            RemovePhoto(true);
            RequestRepaint();
            return true;
        }
    }
    m_panning = true;
    m_last = point;
    SetCursor(GetPanCursor());
    // With the capture, the moves and the release still arrive when the pointer leaves the window.
    if (m_window)
        SetCapture(m_window);
    return true;
}

void CLayoutCell::PanTo(POINT point)
{
    if (!m_shown)
        return;
    // The crop moves against the pointer, so the photo goes with it: 10 pixels to the right lower
    // m_srcX by 10, as far as the photo's edge allows.
    m_srcX += m_last.x - point.x;
    m_srcY += m_last.y - point.y;
    ClampSource();
    m_last = point;
    RequestRepaint();
}

bool CLayoutCell::OnMouseMove(UINT, POINT point)
{
    if (!m_panning) {
        if (!m_shown)
            return false;
        const RECT move = GetMoveButtonRect();
        const RECT close = GetCloseButtonRect();
        const int moveState = PtInRect(&move, point) ? 1 : 0;
        const int closeState = PtInRect(&close, point) ? 1 : 0;
        // Repaints only when the pointer enters or leaves a button, not on each move.
        if (moveState != m_moveState || closeState != m_closeState) {
            m_moveState = moveState;
            m_closeState = closeState;
            RequestRepaint();
        }
        // Hovering is not claimed, so the caller can go on handling the move.
        return false;
    }
    PanTo(point);
    return true;
}

bool CLayoutCell::OnLButtonUp(UINT, POINT point)
{
    if (!m_panning)
        return false;
    // The release may come at a point no move reported, so the last step is applied first.
    PanTo(point);
    SetCursor(GetPhotoCursor());
    // Cleared before the capture goes, because releasing it sends the window a message at once.
    m_panning = false;
    ReleaseCapture();
    return true;
}

bool CLayoutCell::OnSetCursor(POINT point)
{
    const RECT close = GetCloseButtonRect();
    const RECT move = GetMoveButtonRect();
    const RECT inner = GetInnerScreenRect();
    // The buttons lie within the inner rectangle and must be tested before it.
    if (m_shown && PtInRect(&close, point)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return true;
    }
    if (m_shown && PtInRect(&move, point)) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
        return true;
    }
    if (m_shown && PtInRect(&inner, point)) {
        SetCursor(m_panning ? GetPanCursor() : GetPhotoCursor());
        return true;
    }
    return false;
}

bool CLayoutCell::OnKeyDown(UINT key, UINT, UINT)
{
    if (!m_shown)
        return false;
    switch (key) {
    // Moves the crop, not the cell, and stops at the photo's edges: a 600 wide photo with a crop
    // of 400 goes no further than 200. The key counts as handled even when nothing moves.
    case VK_LEFT: m_srcX = std::max(0, m_srcX - kKeyStep); break;
    case VK_UP: m_srcY = std::max(0, m_srcY - kKeyStep); break;
    case VK_RIGHT: m_srcX = std::min(m_shown->GetWidth() - m_srcW, m_srcX + kKeyStep); break;
    case VK_DOWN: m_srcY = std::min(m_shown->GetHeight() - m_srcH, m_srcY + kKeyStep); break;
    default: return false;
    }
    RequestRepaint();
    return true;
}

} // namespace editor::tools
