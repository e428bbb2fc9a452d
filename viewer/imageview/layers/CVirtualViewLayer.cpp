/*
 * Shows one photo on a page: OnDraw fills the background, draws the photo into m_photo and puts a
 * notice or the overlay on top. SetContent gives the image object a content, and SetBitmap takes
 * the pixels when they arrive. Relayout lets the fit rule compute m_photo and the scale, and
 * RefreshLayout derives the scroll records from m_photo. Pan and ScrollTo move m_photo and hand it
 * back to the rule, so that both agree on its place. m_kindChanged and m_newPicture stay set until
 * Relayout has used them. The image object exists from the first accepted SetContent until
 * OnDetach, so the methods check for it.
 */
#include "imageview/layers/CVirtualViewLayer.h"

#include "imageview/layers/CloudPhotoSource.h"

#include "common/settings/CZPRegData.h"
#include "content/bitmap/IZPBitmap.h"
#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageView.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace viewer {

using namespace common;

using namespace content;

namespace {

constexpr char16_t kUnreadablePhoto[] = u"사진을 읽을 수 없습니다. 파일이 손상되었거나 지원하지 않는 형식입니다.";
constexpr char16_t kPartialPhoto[] = u"손상된 파일입니다. 읽을 수 있는 부분만 보여 줍니다";
constexpr COLORREF kNoticeText = RGB(255, 255, 255);
constexpr COLORREF kNoticeBand = RGB(40, 40, 40);
constexpr int kNoticeHeight = 28;

// One line of notice text on a dark band: centred in the layer, or along its bottom edge.
void DrawNotice(HDC dc, const RECT& client, const std::u16string& text, bool bottom)
{
    RECT band = client;
    // The clamp keeps the bottom band inside a layer that is lower than the notice.
    if (bottom)
        band.top = std::max<LONG>(client.top, client.bottom - kNoticeHeight);
    else {
        // In a layer 600 pixels high the band runs from (0 + 600 - 28) / 2 = 286 to 314.
        band.top = (client.top + client.bottom - kNoticeHeight) / 2;
        band.bottom = band.top + kNoticeHeight;
    }
    HBRUSH brush = CreateSolidBrush(kNoticeBand);
    FillRect(dc, &band, brush);
    DeleteObject(brush);
    // The stock font must not be deleted. Font, background mode and text colour are put back below
    // because the overlay is drawn with the same DC afterwards.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, kNoticeText);
    // DT_VCENTER works only together with DT_SINGLELINE; a text wider than the band ends in an
    // ellipsis.
    DrawTextW(dc, text.c_str(), -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

std::u16string Digits(int value)
{
    const std::string text = std::to_string(value);
    // Copying char by char is enough, as std::to_string gives only ASCII digits and a minus sign
    // here.
    return std::u16string(text.begin(), text.end());
}

std::u16string SizeText(int width, int height)
{
    return u" (" + Digits(width) + u"\u00D7" + Digits(height) + u")";
}

} // namespace

CVirtualViewLayer::CVirtualViewLayer(IVirtualBaseLayer* parent)
{
    SetParentLayer(parent);
}

CVirtualViewLayer::~CVirtualViewLayer()
{
    // A running download holds a callback with this layer's pointer, so the source has to drop it
    // before the layer is gone.
    if (const auto& forget = GetCloudPhotoSource().forget)
        forget(this);
}

void CVirtualViewLayer::Init(CZPVPageView* pageView)
{
    m_pageView = pageView;
}

void CVirtualViewLayer::SetContent(int index, IZPContentBase* content, int fitKind, double scale)
{
    // Without a content or a page view, which supplies the loader, the layer keeps what it shows.
    if (!content || !m_pageView)
        return;
    SetDirty(this, 1, 1);
    m_kindChanged = 1;
    m_newPicture = 1;
    m_loadFailed = false;
    // The image object is made once and reused for later contents, so loader, background and
    // auto-rotate setting are given to it again each time.
    if (!m_image)
        m_image = std::make_unique<CZPVImageObj>(this, m_pageView->GetLoader());
    m_image->Reset();
    m_image->SetLoader(m_pageView->GetLoader());
    m_image->SetBackgroundColour(m_background);
    if (CZPRegData* settings = m_pageView->Settings())
        m_image->SetAutoRotate(settings->GetAutoRotate());
    if (m_image->SetContent(index, content, fitKind, scale)) {
        m_pageView->SetLoadWhileHidden(0, -1);
        StartAnimation();
        m_pageView->SelectLayer(this, 0);
        RefreshLayout(0);
    }
    // Has to follow m_image->SetContent, because the thumbnail's path is read from the image
    // object.
    ShowCloudFullSize(index);
    MarkDirty();
}

void CVirtualViewLayer::ShowCloudFullSize(int index)
{
    // Clearing the path first makes OnCloudProgress ignore the previous photo's download and lets
    // SetBitmap accept thumbnails again.
    m_cloudFullSize.clear();
    const CloudPhotoSource& cloud = GetCloudPhotoSource();
    if (!cloud.fullSizePath || !m_image)
        return;
    // Contents name their files with '\\' separators; the drive's mirror is a Linux folder.
    std::u16string thumb = m_image->GetFilePath();
    std::replace(thumb.begin(), thumb.end(), u'\\', u'/');
    const std::u16string full = thumb.empty() ? std::u16string() : cloud.fullSizePath(thumb);
    if (full.empty())
        return;
    // Stored before loading or downloading, since OnCloudProgress drops reports whose path differs
    // from this one.
    m_cloudFullSize = full;
    if (LoadCloudFullSize(index, full))
        return;
    // The thumbnail stays shown until the full-size file is there.
    if (cloud.download
        && cloud.download(thumb, this, [this, index, full](int state, int64_t total, int64_t done) {
               // The index and path are captured by value: they still name the photo the download
               // was started for when the layer has moved on to another.
               OnCloudProgress(index, full, state, total, done);
           }))
        m_pageView->SetProgress(1);
}

bool CVirtualViewLayer::LoadCloudFullSize(int index, const std::u16string& path)
{
    std::error_code error;
    // With the error_code overload a file that is missing or can't be reached gives false instead
    // of an exception.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), error))
        return false;
    BitmapPtr bitmap = CreateBitmapObject(kZPBitmapLead);
    // Auto-rotate counts as on when there are no settings to ask.
    const int rotate = m_pageView && m_pageView->Settings() ? m_pageView->Settings()->GetAutoRotate() : 1;
    if (!bitmap || !bitmap->LoadFile(path.c_str(), rotate))
        return false;
    SetBitmap(index, bitmap);
    return true;
}

void CVirtualViewLayer::OnCloudProgress(int index, const std::u16string& path, int state, int64_t total, int64_t done)
{
    // Another photo is shown now: its own download speaks for it.
    if (!m_image || !m_pageView || m_image->GetIndex() != index || m_cloudFullSize != path)
        return;
    // The 64-bit product is taken before the division: 512 of 2048 bytes gives 25. An unknown
    // total gives 0, which moves no progress below.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    // Progress waits at 99 while the file is decoded and reaches 100 only after LoadCloudFullSize
    // has returned, whether or not it could load the file.
    if (state == 2 && percent >= 100) {
        m_pageView->SetProgress(99);
        LoadCloudFullSize(index, path);
        m_pageView->SetProgress(100);
    } else if (state == 1) {
        // A stopped download ends on 100 as well; the thumbnail stays in place.
        m_pageView->SetProgress(100);
    } else if (percent >= 1) {
        m_pageView->SetProgress(percent);
    }
}

void CVirtualViewLayer::SetBitmap(int index, const BitmapPtr& bitmap)
{
    if (!m_image || !bitmap)
        return;
    // The cloud photo's full-size file is shown: a late thumbnail does not replace it.
    if (!m_cloudFullSize.empty() && m_image->GetFilePath() == m_cloudFullSize && m_image->HasPhoto()
        && bitmap->GetFilePath() != m_cloudFullSize)
        return;
    m_image->SetBitmap(index, bitmap);
    m_loadFailed = false;
    // SetFitKind does nothing when the kind is unchanged, so this flag is what tells the rule in
    // Relayout that the pixels are new.
    m_newPicture = 1;
    SetFitKind(m_image->GetFitKind());
    Relayout(0, 0);
    // A position carried over by SetViewState can be applied now that the photo has a size.
    // RefreshLayout first builds the scroll records, then ScrollTo moves the photo. Resetting to
    // -1 makes it happen once, so a later bitmap for the same photo does not jump back.
    if (m_pendingScroll.x != -1 || m_pendingScroll.y != -1) {
        RefreshLayout(0);
        ScrollTo(m_pendingScroll.x, m_pendingScroll.y);
        m_pendingScroll = { -1, -1 };
    }
    MarkDirty();
}

void CVirtualViewLayer::SetLoadFailed(int index)
{
    // A late failure of another photo is ignored, and so is one that comes when pixels are already
    // shown.
    if (!m_image || m_image->GetIndex() != index || m_image->HasPhoto())
        return;
    m_loadFailed = true;
    MarkDirty();
    if (m_pageView)
        m_pageView->Repaint(nullptr, 0);
}

void CVirtualViewLayer::SetViewState(int fitKind, double scale, int x, int y)
{
    if (!m_image)
        return;
    m_pendingScroll = { -1, -1 };
    if (m_image->PhotoWidth() <= 0 || m_image->PhotoHeight() <= 0) {
        // No pixels yet: the photo's first layout takes the state.
        m_image->SetScale(scale);
        m_image->SetFitKind(fitKind);
        m_pendingScroll = { x, y };
        return;
    }
    // The order matters: SetScale gives m_photo its zoomed size, ScrollTo places that rectangle,
    // and RefreshLayout(1) then rebuilds the scroll records with the focus kept.
    SetScale(fitKind, scale);
    ScrollTo(x, y);
    RefreshLayout(1);
}

int CVirtualViewLayer::AcceptsContent(int index) const
{
    // A layer without an image object accepts every index.
    if (m_image && m_image->GetIndex() != index)
        return 0;
    return 1;
}

double CVirtualViewLayer::GetScale() const
{
    return m_image ? m_image->GetScale() : -1.0;
}

std::u16string CVirtualViewLayer::GetFilePath() const
{
    return m_image ? m_image->GetFilePath() : std::u16string();
}

void CVirtualViewLayer::SetFitKind(int kind)
{
    // The kind is compared with the rule itself, so a missing rule is created even if the image
    // object already has this kind.
    if (m_rule && m_rule->GetKind() == kind)
        return;
    // The kind is also stored in the image object because Relayout reads it from there and would
    // otherwise switch back. The new rule starts from the current photo rectangle.
    m_kindChanged = 1;
    if (m_image)
        m_image->SetFitKind(kind);
    m_rule = CreatePhotoCalcRect(kind, m_photo);
    MarkDirty();
}

void CVirtualViewLayer::Relayout(int width, int height)
{
    if (!m_image)
        return;
    SetFitKind(m_image->GetFitKind());
    if (!m_rule)
        return;
    // 0 x 0 stands for the photo's own size, which is itself 0 until pixels are there.
    if (width == 0 && height == 0) {
        width = m_image->PhotoWidth();
        height = m_image->PhotoHeight();
    }
    const RECT area { 0, 0, ClientWidth(), ClientHeight() };
    m_photo = m_rule->CalcRect(area, width, height, m_image->GetScale(), m_kindChanged, m_newPicture);
    // The rule may choose another scale than the one passed in and leaves it in a static value
    // shared by all rules, so it is read right after CalcRect. Without pixels the stored scale
    // stays, which keeps the zoom set by SetViewState for the first real layout.
    if (width > 0 && height > 0)
        m_image->SetScale(CZPVPhotoCalcRect::GetLastScale());
    m_kindChanged = 0;
    m_newPicture = 0;
}

void CVirtualViewLayer::SetScale(int kind, double scale)
{
    if (!m_image)
        return;
    // Set before Relayout, which passes the image object's scale to the rule and then stores the
    // rule's result over it.
    m_image->SetScale(scale);
    SetFitKind(kind);
    Relayout(0, 0);
    m_image->SetZoomLayout(1);
    RefreshLayout(0);
    MarkDirty();
}

void CVirtualViewLayer::RefreshLayout(int keep)
{
    if (!m_pageView || !m_image)
        return;
    const int w = m_image->PhotoWidth();
    const int h = m_image->PhotoHeight();
    if (w > 0 && h > 0)
        UpdateScrollRanges(keep, w, h, 1);
    // Repaints even when the photo has no size, so that the background or a notice appears.
    m_pageView->Repaint(nullptr, 0);
}

void CVirtualViewLayer::UpdateScrollRanges(int keep, int width, int height, int notify)
{
    if (!m_image || (width == 0 && height == 0) || ClientWidth() <= 0 || ClientHeight() <= 0)
        return;
    int sw = m_photo.right - m_photo.left;
    int sh = m_photo.bottom - m_photo.top;
    // With no photo rectangle yet the size comes from the scale: 4000 pixels at 0.25 count as
    // 1000.
    if (sw == 0 && sh == 0) {
        sw = static_cast<int>(width * m_image->GetScale());
        sh = static_cast<int>(height * m_image->GetScale());
    }
    // The old maxima are saved because the next two lines overwrite the records, and KeepFocus
    // needs both old and new ranges.
    const int previousMaxH = m_horz.max;
    const int previousMaxV = m_vert.max;
    m_horz = ImageLayerAxis(m_horz, sw, ClientWidth(), keep != 0, m_photo.left);
    m_vert = ImageLayerAxis(m_vert, sh, ClientHeight(), keep != 0, m_photo.top);
    if (keep) {
        const CZPRegData* settings = m_pageView ? m_pageView->Settings() : nullptr;
        // Without settings the focus is held but not centred.
        const bool hold = settings ? settings->GetHoldFocus() == 1 : true;
        const bool centre = settings && settings->GetCenterFocus() != 0;
        KeepFocus(m_horz, m_vert, previousMaxH, previousMaxV, hold, centre);
        LookAtKeptFocus();
    }
    // One overflowing axis is enough: a 1000 x 500 photo in an 800 x 600 layer can be panned,
    // while one of exactly 800 x 600 can't.
    const int pannable = sw > ClientWidth() || sh > ClientHeight() ? 1 : 0;
    OnToolChoice(pannable);
    if (notify && m_pageView)
        m_pageView->OnLayerPannable(this, pannable);
    MarkDirty();
}

void CVirtualViewLayer::LookAtKeptFocus()
{
    // A photo just placed at the layer's origin is moved to where the kept positions look.
    const int dx = m_horz.pos != 0 && m_photo.left == 0 ? -m_horz.pos : 0;
    const int dy = m_vert.pos != 0 && m_photo.top == 0 ? -m_vert.pos : 0;
    if (dx == 0 && dy == 0)
        return;
    OffsetRect(&m_photo, dx, dy);
    if (m_rule)
        m_rule->SetRect(m_photo);
}

void CVirtualViewLayer::SetScrollInfo(int axis, const ScrollAxis& record)
{
    if (axis == 0)
        m_horz = record;
    else if (axis == 1)
        m_vert = record;
}

void CVirtualViewLayer::Pan(int dx, int dy)
{
    m_photo = PanPhotoRect(m_photo, dx, dy, ClientWidth(), ClientHeight());
    if (m_rule)
        m_rule->SetRect(m_photo);
    // A scroll position is the part hidden before the layer's edge: left -120 gives 120, while
    // left 40, a photo with a margin, gives 0.
    m_horz.pos = std::max(0, -static_cast<int>(m_photo.left));
    m_vert.pos = std::max(0, -static_cast<int>(m_photo.top));
    if (m_pageView) {
        m_pageView->UpdateMinimap();
        m_pageView->Repaint(nullptr, 0);
    }
    MarkDirty();
}

void CVirtualViewLayer::ScrollBy(int dx, int dy)
{
    // Only the scroll records change here; m_photo stays where it is.
    m_horz.pos = ScrollPosition(m_horz, dx, ClientWidth());
    m_vert.pos = ScrollPosition(m_vert, dy, ClientHeight());
}

void CVirtualViewLayer::ScrollTo(int x, int y)
{
    const int w = m_photo.right - m_photo.left;
    const int h = m_photo.bottom - m_photo.top;
    // -1 leaves an axis alone. The far edge is rebuilt from the width or height saved above, so
    // the photo moves without changing size.
    if (x != -1) {
        m_photo.left = ScrollToEdge(x, w, ClientWidth(), m_photo.left);
        m_photo.right = m_photo.left + w;
    }
    if (y != -1) {
        m_photo.top = ScrollToEdge(y, h, ClientHeight(), m_photo.top);
        m_photo.bottom = m_photo.top + h;
    }
    if (m_rule)
        m_rule->SetRect(m_photo);
    // An animated photo is left to its timer ticks, which invalidate the layer anyway.
    if (m_pageView && !(m_image && m_image->IsAnimated()))
        m_pageView->Repaint(nullptr, 0);
}

int CVirtualViewLayer::Rotate(int direction)
{
    if (!m_image || !m_image->RotateFile(direction))
        return 0;
    // Only the flags are set; the changed photo gets its new rectangle at the next Relayout.
    m_kindChanged = 1;
    m_newPicture = 1;
    MarkDirty();
    return 1;
}

int CVirtualViewLayer::Flip(int direction)
{
    if (!m_image || !m_image->FlipFile(direction))
        return 0;
    m_kindChanged = 1;
    m_newPicture = 1;
    MarkDirty();
    return 1;
}

void CVirtualViewLayer::SetBackgroundColour(COLORREF colour, int repaint)
{
    // Kept in the layer too, because the image object may not exist yet; SetContent passes the
    // colour on.
    m_background = colour;
    if (m_image)
        m_image->SetBackgroundColour(colour);
    if (repaint && m_pageView)
        m_pageView->Repaint(nullptr, 0);
    MarkDirty();
}

void CVirtualViewLayer::StartAnimation()
{
    // The timer belongs to the page's window, so nothing starts before that window exists.
    if (m_image && m_image->IsAnimated() && m_pageView && m_pageView->m_hWnd)
        m_image->StartAnimation(m_pageView->m_hWnd, m_animationTimer);
}

bool CVirtualViewLayer::OnAnimationTimer()
{
    if (!m_image || !m_image->OnAnimationTimer())
        return false;
    MarkDirty();
    // No erase is asked for, as OnDraw fills the whole layer itself.
    if (m_host)
        InvalidateRect(m_host, &m_rect, FALSE);
    return true;
}

POINT CVirtualViewLayer::ViewToPhoto(POINT view) const
{
    const double scale = GetScale();
    if (scale <= 0)
        return { -1, -1 };
    // Rounding down matters left of and above the photo: with its edge at 100 and scale 2, view x
    // 99 gives -0.5 and so -1, where a plain cast would give column 0. The result is not limited
    // to the photo, so callers must check the range.
    return { static_cast<LONG>(std::floor((view.x - m_photo.left) / scale)),
        static_cast<LONG>(std::floor((view.y - m_photo.top) / scale)) };
}

RECT CVirtualViewLayer::PhotoToView(const RECT& photo) const
{
    // Without an image object the scale is -1; as 0 it shrinks the result to the photo's top left
    // corner. Otherwise, with the photo at 100 and scale 0.5, photo x 40 lands on 120.
    const double scale = std::max(GetScale(), 0.0);
    return { m_photo.left + static_cast<LONG>(photo.left * scale), m_photo.top + static_cast<LONG>(photo.top * scale),
        m_photo.left + static_cast<LONG>(photo.right * scale), m_photo.top + static_cast<LONG>(photo.bottom * scale) };
}

void CVirtualViewLayer::OnDetach()
{
    // Later download reports find no image object and are ignored; a new SetContent creates one
    // again.
    m_image.reset();
    m_rule.reset();
}

int CVirtualViewLayer::OnSize(int, int)
{
    // The size arguments are not used: Relayout measures m_rect, which must already have the new
    // size.
    Relayout(0, 0);
    return 1;
}

void CVirtualViewLayer::OnDraw(HDC dc)
{
    const RECT client { 0, 0, ClientWidth(), ClientHeight() };
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    if (m_image && m_image->HasPhoto() && m_photo.right > m_photo.left && m_photo.bottom > m_photo.top) {
        m_image->EnsureResolution();
        RECT clip {};
        // The photo may reach far beyond the layer, so only the visible part is passed as the
        // clip.
        if (IntersectRect(&clip, &client, &m_photo))
            m_image->Draw(dc, m_photo, clip, 1);
    }
    // While a photo is still loading neither notice applies and only the background shows.
    if (m_image && m_image->HasPhoto() && m_image->GetBitmap()->IsPartial())
        DrawNotice(dc, client, kPartialPhoto + SizeText(m_image->PhotoWidth(), m_image->PhotoHeight()), true);
    else if (m_image && !m_image->HasPhoto() && m_loadFailed)
        DrawNotice(dc, client, kUnreadablePhoto, false);
    DrawOverlay(dc);
    m_fullRedraw = 0;
}

} // namespace viewer
