/*
 * Shows one photo (m_mode 0) or two side by side (m_mode 1) from the current folder in a child
 * window. Navigation picks indices into m_left and m_right, hands the items to the layers through
 * ShowInLayer and asks the loader for a range around them through Prefetch; decoded bitmaps come
 * back later as a posted message matched by index. m_selected points at the layer that zoom,
 * tools, rotation and recent-photo records act on. CreateLayers has to run before modes are
 * switched, and the layers must outlive the window, whose destruction still uses them.
 */
#include "imageview/page/CZPVPageView.h"

#include "core/app/CViewerApplication.h"
#include "menu/CSkinMenu.h"
#include "core/app/UiTextTable.h"
#include "suitelists/CZPCacheManager.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "core/control/CViewerControl.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/listeners/CZPVPageViewEvent.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/RecentPhotoSink.h"
#include "suitelists/ContentPath.h"
#include "imageview/page/ZoomSteps.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/view/CViewerView.h"
#include "gdiplus.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <cmath>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

// SetProgress repaints no more often than this, except for its last steps.
constexpr int kProgressRepaintMs = 200;
// How many photos OnePhotoRange asks for on either side of the shown one; more forward than back.
constexpr int kPrefetchBack = 2;
constexpr int kPrefetchForward = 4;

// The kinds that navigation stops on. FindShowable steps over items of other kinds, so indices
// held in m_left and m_right are folder positions, not photo numbers.
bool IsShowableKind(int kind)
{
    return kind == kKindPhoto || kind == kKindArchivePhoto || kind == kKindTifPage;
}

} // namespace

CZPVPageView::CZPVPageView(IViewerInputHandler* input, ContentManager* contents, CZPCacheManager* loader,
    CViewerView* view, CZPRegData* settings)
    : m_input(input)
    , m_contents(contents)
    , m_view(view)
    , m_settings(settings)
    , m_contentListener(std::make_unique<CZPVPageViewEvent>(this))
{
    // The constructor's loader serves source 0; SetLoader sets the one for source 1.
    m_loaders[0] = loader;
}

void CZPVPageView::HookContentEvents()
{
    m_contentListener->Hook();
}

void CZPVPageView::UnhookContentEvents()
{
    m_contentListener->Unhook();
}

// The order matters: content events are cut off first, then the window is destroyed while the
// layers still exist, because OnDestroy stops their animations. After that each layer is taken out
// of the frame and detached, before the owning pointers free it.
CZPVPageView::~CZPVPageView()
{
    UnhookContentEvents();
    if (m_hWnd)
        DestroyWindow();
    for (auto* layer : { m_main.get(), m_second.get() }) {
        if (layer) {
            RemoveLayer(layer);
            layer->OnDetach();
        }
    }
}

HWND CZPVPageView::CreatePage(HWND parent, const RECT& rect)
{
    RECT r = rect;
    return Create(parent, r, u"Glimmora_ZPVPageView", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

std::unique_ptr<CVirtualViewLayer> CZPVPageView::MakeLayer(IVirtualBaseLayer* parent)
{
    return std::make_unique<CVirtualViewLayer>(parent);
}

void CZPVPageView::CreateLayers()
{
    // A page whose window is made again (full screen entered a second time) drops the layers
    // of the first window from its frame before they are replaced.
    for (CVirtualViewLayer* old : { m_second.get(), m_main.get() })
        if (old)
            RemoveLayer(old);
    // m_selected does not own its layer, so it is cleared before the layers it may point to are
    // freed. The second layer goes before the main one, which is its parent.
    m_selected = nullptr;
    m_second.reset();
    m_main = MakeLayer(nullptr);
    m_main->Init(this);
    // The two layers use neighbouring timer ids on the same window; OnTimerId tells them apart by
    // these numbers, so both places must change together.
    m_main->SetAnimationTimer(CZPVImageObj::kAnimationTimerBase);
    m_main->SetHostWindow(m_hWnd);
    AddLayer(m_main.get());
    m_second = MakeLayer(m_main.get());
    m_second->Init(this);
    m_second->SetAnimationTimer(CZPVImageObj::kAnimationTimerBase + 1);
    m_second->SetHostWindow(m_hWnd);
    AddLayer(m_second.get());
    // The second layer exists from the start but stays hidden until SetMode switches to two
    // photos.
    m_second->SetVisible(0);
    HookContentEvents();
    // The window's first WM_SIZE came before there were layers to place.
    if (m_hWnd) {
        RECT client {};
        GetClientRect(&client);
        Layout(0, 0, client.right, client.bottom);
    }
}

LRESULT CZPVPageView::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    AttachWindow(m_hWnd);
    return 0;
}

// Runs while the layers are still alive. It leaves no selection and no pending load behind, so a
// page whose window is made again starts clean, and handled is set to FALSE to let the message go
// on to further handling.
LRESULT CZPVPageView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    StopAnimations();
    AttachWindow(nullptr);
    m_selected = nullptr;
    m_cancel = 0;
    m_loadWhileHidden = 0;
    handled = FALSE;
    return 0;
}

LRESULT CZPVPageView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    Layout(0, 0, LOWORD(lParam), HIWORD(lParam));
    return 0;
}

LRESULT CZPVPageView::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_view)
        m_view->SetFocusTarget(m_hWnd);
    return 1;
}

LRESULT CZPVPageView::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(&ps);
    // The flag keeps a nested paint from drawing the layers again. BeginPaint and EndPaint still
    // run in that case, since a paint region left unvalidated would make Windows send WM_PAINT
    // again and again.
    if (!m_painting) {
        m_painting = 1;
        PaintIfVisible(dc, &ps.rcPaint);
        // A negative m_progress means no bar. It is drawn after the layers, so it lies on top of
        // the photo.
        if (m_progress >= 0) {
            RECT client {};
            GetClientRect(&client);
            DrawProgress(dc, client);
        }
        m_painting = 0;
    }
    EndPaint(&ps);
    return 0;
}

namespace {

// DrawProgress unpacks these by position: box left, middle, right, then the caption, then the
// empty track's three pieces, then the filled track's three. Changing the order here needs the
// same change there.
constexpr const char16_t* kProgressImages[10] = {
    u"/Assets/Images/Main/ProgressBar/bg_black_layer_l_01.png",
    u"/Assets/Images/Main/ProgressBar/bg_black_layer_m_01.png",
    u"/Assets/Images/Main/ProgressBar/bg_black_layer_r_01.png",
    u"/Assets/Images/Main/ProgressBar/img_layer_text_01.png",
    u"/Assets/Images/Main/ProgressBar/img_btm_progress_off_l_03.png",
    u"/Assets/Images/Main/ProgressBar/img_btm_progress_off_m_03.png",
    u"/Assets/Images/Main/ProgressBar/img_btm_progress_off_r_03.png",
    u"/Assets/Images/Main/ProgressBar/img_btm_progress_on_l_03.png",
    u"/Assets/Images/Main/ProgressBar/img_btm_progress_on_m_03.png",
    u"/Assets/Images/Main/ProgressBar/img_btm_progress_on_r_03.png",
};
// Pixel layout of the bar. The box is centred and its top lies kProgressAboveBottom above the
// lower edge of the client area; the caption and the track keep kProgressInset from the box's left
// and right ends.
constexpr int kProgressBoxWidth = 205;
constexpr int kProgressAboveBottom = 43;
constexpr int kProgressInset = 13;
constexpr int kCaptionTop = 10;
constexpr int kTrackTop = 13;
constexpr int kCaptionGap = 6;

float WidthOf(Gdiplus::Image* image)
{
    return static_cast<float>(image->GetWidth());
}

// Draws the first `width` pixels of the image at (x, y).
void DrawPart(Gdiplus::Graphics& g, Gdiplus::Image* image, float x, float y, float width)
{
    if (width <= 0)
        return;
    const float h = static_cast<float>(image->GetHeight());
    g.DrawImage(image, Gdiplus::RectF(x, y, width, h), Gdiplus::RectF(0, 0, width, h), Gdiplus::UnitPixel);
}

// The middle piece repeated from `from` to `to`, the last copy cut to what remains.
void Tile(Gdiplus::Graphics& g, Gdiplus::Image* image, float from, float to, float y)
{
    const float w = WidthOf(image);
    // With a 10 pixel piece from 0 to 25, copies are drawn at 0, 10 and 20, the last 5 wide. The
    // test w > 0 prevents an endless loop on an image without width.
    for (float x = from; w > 0 && x < to; x += w)
        DrawPart(g, image, x, y, std::min(w, to - x));
}

} // namespace

void CZPVPageView::LoadProgressImages()
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    for (size_t i = 0; i < m_progressImages.size(); ++i)
        m_progressImages[i] = package->GetImage(kProgressImages[i]);
}

void CZPVPageView::DrawProgress(HDC dc, const RECT& area)
{
    // One missing piece has the whole set fetched again, so loading is retried at each paint until
    // all ten are there.
    if (std::find(m_progressImages.begin(), m_progressImages.end(), nullptr) != m_progressImages.end())
        LoadProgressImages();
    for (Gdiplus::Image* image : m_progressImages)
        if (!image)
            return; // a package without the bar's pieces shows no bar
    auto [boxL, boxM, boxR, caption, offL, offM, offR, onL, onM, onR] = m_progressImages;
    Gdiplus::Graphics g(dc);
    // The integer division gives whole pixels: in a client area 1000 wide the box starts at (1000
    // - 205) / 2 = 397 and ends at 602.
    const float x0 = static_cast<float>((area.right - area.left - kProgressBoxWidth) / 2);
    const float x1 = x0 + kProgressBoxWidth;
    const float y = static_cast<float>(area.bottom - kProgressAboveBottom);
    DrawPart(g, boxL, x0, y, WidthOf(boxL));
    Tile(g, boxM, x0 + WidthOf(boxL), x1 - WidthOf(boxR), y);
    DrawPart(g, boxR, x1 - WidthOf(boxR), y, WidthOf(boxR));

    const float captionX = x0 + kProgressInset;
    DrawPart(g, caption, captionX, y + kCaptionTop, WidthOf(caption));
    const float trackY = y + kTrackTop;
    const float start = captionX + WidthOf(caption) + kCaptionGap;
    const float end = x1 - kProgressInset;
    DrawPart(g, offL, start, trackY, WidthOf(offL));
    Tile(g, offM, start + WidthOf(offL), end - WidthOf(offR), trackY);
    DrawPart(g, offR, end - WidthOf(offR), trackY, WidthOf(offR));
    if (m_progress <= 0)
        return;
    const float length = end - start;
    // Pixels of the track to fill: a track 150 long at 40 percent gives 60. The minimum keeps a
    // value above 100 from running past the end.
    const float filled = std::min(m_progress * (length / 100), length);
    // The fill does not yet reach past the left cap, so the cap alone is drawn, cut to the filled
    // width.
    if (WidthOf(onL) >= filled) {
        DrawPart(g, onL, start, trackY, filled);
        return;
    }
    DrawPart(g, onL, start, trackY, WidthOf(onL));
    // The right cap appears bit by bit once the fill enters its area. On a track 150 long at 98
    // percent, 147 is filled and rest is 3; a cap 5 wide then shows its first 2 pixels, and the
    // middle ends where the cap begins instead of running under it.
    const float rest = length - filled;
    float middleEnd = start + filled;
    if (rest < WidthOf(onR)) {
        DrawPart(g, onR, end - WidthOf(onR), trackY, WidthOf(onR) - rest);
        middleEnd = end - WidthOf(onR);
    }
    Tile(g, onM, start + WidthOf(onL), middleEnd, trackY);
}

// Takes a percentage; 100 means finished and stores -1, which OnPaint reads as no bar.
void CZPVPageView::SetProgress(int percent)
{
    if (percent == 100) {
        m_progress = -1;
        Repaint(nullptr, 0);
        return;
    }
    m_progress = percent;
    const DWORD now = GetTickCount();
    // The value is stored even when this repaint is skipped, so a paint for another reason still
    // shows the latest one. 99 is repainted regardless of the time passed, so the nearly full bar
    // is seen.
    if (percent == 99 || now - m_progressTick > kProgressRepaintMs) {
        m_progressTick = now;
        Repaint(nullptr, 0);
    }
}

LRESULT CZPVPageView::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    OnShow(wParam != 0);
    handled = FALSE;
    return 0;
}

void CZPVPageView::OnShow(int show)
{
    // Recorded before the loader test, so a page shown without a loader still counts as shown
    // once. Prefetch reads this flag.
    if (show)
        m_firstShow = 1;
    if (!GetLoader())
        return;
    if (show) {
        // The loader gets the user's auto-rotate setting anew each time the page is shown, so a
        // change made while it was hidden takes effect.
        if (m_settings)
            GetLoader()->SetAutoRotate(m_settings->GetAutoRotate());
        if (m_main)
            m_main->StartAnimation();
        if (m_mode == 1 && m_second)
            m_second->StartAnimation();
        m_shown = 1;
    } else {
        m_shown = 0;
        // A hidden page neither runs animations nor keeps a layer holding the mouse capture.
        StopAnimations();
        ReleaseCaptureLayer();
    }
}

LRESULT CZPVPageView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    OnTimerId(static_cast<UINT_PTR>(wParam));
    return 0;
}

void CZPVPageView::OnTimerId(UINT_PTR id)
{
    // Animation frames are composed here, on the window's own thread.
    if (id == CZPVImageObj::kAnimationTimerBase && m_main)
        m_main->OnAnimationTimer();
    else if (id == CZPVImageObj::kAnimationTimerBase + 1 && m_second && m_mode == 1)
        m_second->OnAnimationTimer();
}

// Receives a finished decode: wParam is the folder index and lParam the ticket under which the
// loader keeps the bitmap. A null bitmap means that the decode failed or there was no ticket or
// loader to take it from.
LRESULT CZPVPageView::OnContentLoadedMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // Take the bitmap whatever happens, so the ticket never stays behind.
    BitmapPtr bitmap = lParam && GetLoader() ? GetLoader()->TakePostedBitmap(lParam) : nullptr;
    // Decodes for a hidden page are dropped unless m_loadWhileHidden asks for one; that permission
    // is used up by the first message that gets through.
    if (!m_hWnd || (!IsWindowVisible() && !m_loadWhileHidden))
        return 0;
    m_loadWhileHidden = 0;
    m_loadWhileHiddenValue = -1;
    const int index = static_cast<int>(wParam);
    CZPVImageObj* mainImage = m_main ? m_main->GetImageObject() : nullptr;
    // The user may have moved on while the photo was decoding, so the bitmap is taken only if the
    // layer still shows that index. The second layer makes the same check below, on its own.
    if (mainImage && mainImage->GetIndex() == index && bitmap) {
        m_navigating = 0;
        m_main->SetBitmap(index, bitmap);
        m_main->StartAnimation();
        m_main->RefreshLayout(1);
        if (!m_selected && (m_mode == 0 || mainImage->TakeRotated()))
            m_selected = m_main.get();
        // Decodes arrive here rather than through SelectLayer: the photo looked at is recorded.
        if (m_selected == m_main.get())
            RecordRecent();
    }
    // A failed decode of a photo a layer waits for is told there, not left as a blank page.
    if (!bitmap) {
        if (m_main)
            m_main->SetLoadFailed(index);
        if (m_second && m_mode == 1)
            m_second->SetLoadFailed(index);
    }
    OnContentLoaded(index, bitmap);
    CZPVImageObj* secondImage = m_second ? m_second->GetImageObject() : nullptr;
    if (m_mode == 1 && secondImage && secondImage->GetIndex() == index && bitmap) {
        m_navigating = 0;
        m_second->SetBitmap(index, bitmap);
        m_second->StartAnimation();
        m_second->RefreshLayout(1);
        if (!m_selected)
            m_selected = m_main.get();
        if (m_selected == m_second.get())
            RecordRecent();
    }
    return 0;
}

void CZPVPageView::OnContentLoaded(int, const BitmapPtr&)
{
}

// Offers a message first to RouteMessage and then, for keys and the wheel alone, to the input
// handler. FALSE tells the caller that nobody took it.
BOOL CZPVPageView::RouteOther(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (RouteMessage(window, message, wParam, lParam)) {
        // A result of 1 for WM_SETCURSOR stops further processing, which would otherwise put the
        // default cursor back over the one a layer chose.
        result = message == WM_SETCURSOR ? 1 : 0;
        return TRUE;
    }
    if (m_input && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_MOUSEWHEEL)) {
        // The record is built by hand with time 0 and an empty point, so a handler cannot rely on
        // those two fields.
        const MSG record { window, message, wParam, lParam, 0, {} };
        if (m_input->HandleMessage(record)) {
            result = 0;
            return TRUE;
        }
    }
    return FALSE;
}

// Places the layers in the client area: the main one fills it in mode 0, and in mode 1 both get
// half, 400 each for a width of 800. Both are moved before either is refreshed. Until CreateLayers
// has run there is nothing to place.
void CZPVPageView::Layout(int, int, int width, int height)
{
    if (!m_main)
        return;
    if (m_mode == 0) {
        m_main->Move(0, 0, width, height, 0);
        m_main->RefreshLayout(0);
    } else {
        m_main->Move(0, 0, width / 2, height, 0);
        m_second->Move(width / 2, 0, width / 2, height, 0);
        m_main->RefreshLayout(0);
        m_second->RefreshLayout(0);
    }
}

void CZPVPageView::OnLayerDoubleClick()
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, kListView);
}

// A null rect repaints the whole client area. InvalidateAll is called even without a window; only
// the Win32 call needs one.
void CZPVPageView::Repaint(const RECT* rect, int erase)
{
    InvalidateAll();
    if (m_hWnd)
        InvalidateRect(rect, erase);
}

// Paired with EndResize, which clears the flag, marks the layers dirty and repaints. The second
// layer takes part in mode 1 alone.
void CZPVPageView::BeginResize()
{
    for (auto* layer : { m_main.get(), m_mode == 1 ? m_second.get() : nullptr })
        if (layer && layer->GetImageObject())
            layer->GetImageObject()->SetResizing(1);
}

void CZPVPageView::EndResize()
{
    for (auto* layer : { m_main.get(), m_mode == 1 ? m_second.get() : nullptr }) {
        if (layer && layer->GetImageObject()) {
            layer->GetImageObject()->SetResizing(0);
            layer->MarkDirty();
        }
    }
    Repaint(nullptr, 0);
}

// Returns index itself if its item is showable, else the nearest showable one in the given
// direction, wrapping at the ends. With five items and photos at 1 and 3, searching forward from 4
// passes 4 and 0 and returns 1. The result is -1 for a missing folder, an index out of range, or a
// full round without a photo.
int CZPVPageView::FindShowable(int index, bool forward)
{
    CZPFolder* folder = GetFolder();
    if (!folder)
        return -1;
    const int count = folder->GetCount();
    if (index < 0 || index >= count)
        return -1;
    for (int step = 0; step < count; ++step) {
        auto item = folder->GetAt(index);
        if (!item)
            return -1;
        if (IsShowableKind(item->GetKind()))
            return index;
        index = forward ? (index + 1 < count ? index + 1 : 0) : (index > 0 ? index - 1 : count - 1);
    }
    return -1;
}

// Starts one past index and wraps, so a folder with a single photo returns that same photo. That
// is why callers compare m_right with m_left before filling the second layer. An index of -1 leads
// to the first photo.
int CZPVPageView::NextShowable(int index)
{
    CZPFolder* folder = GetFolder();
    if (!folder)
        return -1;
    const int next = index + 1 >= folder->GetCount() ? 0 : index + 1;
    return FindShowable(next, true);
}

// Mirror of NextShowable. PrevShowable(0) wraps to the end and so finds the last photo, which
// ShowLast and the prefetch ranges rely on.
int CZPVPageView::PrevShowable(int index)
{
    CZPFolder* folder = GetFolder();
    if (!folder)
        return -1;
    const int previous = index - 1 < 0 ? folder->GetCount() - 1 : index - 1;
    return FindShowable(previous, false);
}

// The item kind to count in the current folder: entries in an archive and pages in a TIF folder
// have kinds of their own, so counting plain photos there would miss them.
int CZPVPageView::PhotoKind()
{
    CZPFolder* folder = GetFolder();
    if (!folder)
        return kKindPhoto;
    if (folder->GetKind() == kKindArchive)
        return kKindArchivePhoto;
    if (folder->GetKind() == kKindTifFolder)
        return kKindTifPage;
    return kKindPhoto;
}

void CZPVPageView::RequestRange(int first, int last, int shownFirst, int shownLast)
{
    CZPCacheManager* loader = GetLoader();
    CZPFolder* folder = GetFolder();
    if (!loader || !folder)
        return;
    // The preview and thumbnail queues get -1 for all four indices; the real range goes to the
    // bitmap queue alone.
    for (int queue : { CZPCacheManager::kQueueSmallPreviews, CZPCacheManager::kQueueLargePreviews,
             CZPCacheManager::kQueueLargeThumbs })
        loader->RequestContent(folder, -1, -1, -1, -1, queue, 1, 0);
    loader->RequestContent(folder, first, last, shownFirst, shownLast, CZPCacheManager::kQueueBitmaps, 1, 1);
}

// Chooses the indices to decode around one shown photo. n counts items of the folder's own photo
// kind, m counts plain and archive photos together. TIF pages are not in m, so a folder of three
// or more TIF pages and nothing else takes the middle branch, whatever its length.
void CZPVPageView::OnePhotoRange(int n, int m, int* first, int* last)
{
    if (n < 3) {
        *first = FindShowable(0, true);
        *last = PrevShowable(0);
    } else if (m < 6) {
        *first = 0;
        *last = GetFolder()->GetCount();
    } else {
        *first = m_left;
        // Both walks wrap. In a folder of ten photos with 0 shown, first becomes 8 and last 4, so
        // first greater than last is a normal result here and means that the range runs over the
        // end.
        for (int i = 0; i < kPrefetchBack; ++i)
            *first = PrevShowable(*first);
        *last = m_left;
        for (int i = 0; i < kPrefetchForward; ++i)
            *last = NextShowable(*last);
    }
}

// Requests the shown photos and their neighbours, then tells listeners about the layer and the
// zoom. The navigation methods end here, so their listeners hear of a step through this call;
// without a folder or loader neither the request nor the events happen.
void CZPVPageView::Prefetch(int)
{
    CZPFolder* folder = GetFolder();
    if (!folder || !GetLoader())
        return;
    const int kind = PhotoKind();
    const int n = folder->GetCountOfKind(kind);
    const int m = folder->GetCountOfKind(kKindPhoto) + folder->GetCountOfKind(kKindArchivePhoto);
    int first = 0;
    int last = 0;
    int shownFirst = m_left;
    int shownLast = m_mode == 1 ? m_right : m_left;
    if (m_mode == 0) {
        OnePhotoRange(n, m, &first, &last);
    } else if (n < 6) {
        // With fewer than six photos the range covers them all, from the first showable to the
        // last.
        first = FindShowable(0, true);
        last = PrevShowable(0);
    } else {
        // Two photos beyond each side of the pair: with 4 on the left and 5 on the right, the
        // range is 2 to 7 when all items are photos.
        first = PrevShowable(PrevShowable(m_left));
        last = NextShowable(NextShowable(m_right));
    }
    // While this flag is set the range shrinks to what is on screen, so neighbours do not compete
    // with it for decoding.
    if (m_firstShow) {
        first = shownFirst;
        last = shownLast;
    }
    RequestRange(first, last, shownFirst, shownLast);
    RaiseLayerChanged();
    RaiseZoomChanged();
}

// Also makes source the current one. The mask keeps it to the two slots, 0 and 1. Switching the
// source can switch the loader too, so the loader in use is compared before and after, and
// OnLoaderChanged gets the previous one.
void CZPVPageView::SetFolder(CZPFolder* folder, int source)
{
    CZPCacheManager* before = GetLoader();
    m_source = source & 1;
    m_folders[m_source] = folder;
    if (GetLoader() != before)
        OnLoaderChanged(before);
}

void CZPVPageView::SetCurrentSource(int source)
{
    CZPCacheManager* before = GetLoader();
    m_source = source & 1;
    if (GetLoader() != before)
        OnLoaderChanged(before);
}

// Fills one slot without changing the current source, so OnLoaderChanged runs only if that slot's
// loader is the one in use.
void CZPVPageView::SetLoader(CZPCacheManager* loader, int source)
{
    CZPCacheManager* before = GetLoader();
    m_loaders[source & 1] = loader;
    if (GetLoader() != before)
        OnLoaderChanged(before);
}

// Puts the photo at or after index in the main layer and the next one in the second, without
// regard to the left-right setting that ShowContent follows.
void CZPVPageView::ShowAt(int index, int flag)
{
    m_left = FindShowable(index, true);
    if (m_main)
        ShowInLayer(1, m_left, flag);
    if (m_mode == 1 && m_second) {
        m_right = NextShowable(m_left);
        // Equal indices mean there is just one photo; -1 makes ShowInLayer return at once, so it
        // is not shown twice.
        ShowInLayer(0, m_right == m_left ? -1 : m_right, flag);
    }
    Prefetch(-1);
}

// Gives one folder item to the main layer (main non-zero) or the second. A negative index or a
// missing item leaves the layer as it was. A photo set this way starts with the kAutoFitIfBig fit,
// not with the zoom of the previous one.
void CZPVPageView::ShowInLayer(int main, int index, int)
{
    CZPFolder* folder = GetFolder();
    if (!folder || index < 0)
        return;
    auto item = folder->GetAt(index);
    if (!item)
        return;
    CVirtualViewLayer* layer = main ? m_main.get() : m_second.get();
    if (layer)
        layer->SetContent(index, item.Get(), fitkind::kAutoFitIfBig, 0);
}

void CZPVPageView::ShowContent(int index, int flag, int prefetch)
{
    if (index < 0 || !GetFolder() || !GetLoader())
        return;
    if (m_mode == 0) {
        m_left = FindShowable(index, true);
        ShowInLayer(1, m_left, flag);
    } else {
        const int e = FindShowable(index, true);
        // With the setting on, the pair reads from right to left: index 4 goes to the right layer
        // and 5 to the left. Then m_left holds the later photo, which ShowNext and ShowPrev take
        // into account.
        if (m_settings && m_settings->GetChangeLeftRightPhoto()) {
            m_right = e;
            m_left = NextShowable(e);
        } else {
            m_left = e;
            m_right = NextShowable(e);
        }
        ShowInLayer(1, m_left, flag);
        ShowInLayer(0, m_right == m_left ? -1 : m_right, flag);
    }
    if (prefetch == 1)
        Prefetch(-1);
    // Zoom, tools and rotation need a layer to act on, so the main one is chosen if none is.
    if (!m_selected)
        m_selected = m_main.get();
}

// Copies the fit, zoom and scroll of layer 0 (main) or 1 (second). Returns false and leaves state
// untouched if that layer has no image object.
bool CZPVPageView::GetLayerViewState(int layer, LayerViewState& state)
{
    CVirtualViewLayer* view = layer == 0 ? m_main.get() : layer == 1 ? m_second.get() : nullptr;
    CZPVImageObj* image = view ? view->GetImageObject() : nullptr;
    if (!image)
        return false;
    state.fitKind = image->GetFitKind();
    state.zoom = image->GetScale();
    for (int axis = 0; axis < 2; ++axis) {
        const ScrollAxis record = view->GetScrollInfo(axis);
        // The slots are min, max, page and position in that order; SetLayerViewState reads the
        // position back from slot 3.
        state.scroll[axis][0] = record.min;
        state.scroll[axis][1] = record.max;
        state.scroll[axis][2] = static_cast<int>(record.page);
        state.scroll[axis][3] = record.pos;
    }
    return true;
}

void CZPVPageView::SetLayerViewState(int layer, const LayerViewState& state)
{
    CVirtualViewLayer* view = layer == 0 ? m_main.get() : layer == 1 ? m_second.get() : nullptr;
    if (!view)
        return;
    // Only the kept zoom carries its scroll position; other fits place the photo themselves.
    const bool kept = state.fitKind == fitkind::kZoom;
    view->SetViewState(state.fitKind, state.zoom, kept ? state.scroll[0][3] : -1, kept ? state.scroll[1][3] : -1);
}

// Stepping needs a photo to go to: at least one in single mode and more than one in two-photo
// mode, where a lone photo would otherwise meet itself in both halves.
bool CZPVPageView::CanStep()
{
    CZPFolder* folder = GetFolder();
    if (!folder)
        return false;
    const int n = folder->GetCountOfKind(PhotoKind());
    return n > 0 && !(m_mode == 1 && n == 1);
}

void CZPVPageView::ShowNext(int flag)
{
    if (!CanStep())
        return;
    m_navigating = 1;
    if (m_mode == 1) {
        const bool swapped = m_settings && m_settings->GetChangeLeftRightPhoto();
        // Moves on by a whole pair, starting after the later photo of the present one. Left 2 and
        // right 3 become 4 and 5; with the sides swapped, right 2 and left 3 become right 4 and
        // left 5.
        const int d = NextShowable(swapped ? m_left : m_right);
        if (swapped) {
            m_right = d;
            m_left = NextShowable(d);
        } else {
            m_left = d;
            m_right = NextShowable(d);
        }
        ShowInLayer(1, m_left, flag);
        ShowInLayer(0, m_right, flag);
    } else if (m_main) {
        m_left = NextShowable(m_left);
        ShowInLayer(1, m_left, flag);
    }
    Prefetch(-1);
}

void CZPVPageView::ShowPrev(int flag)
{
    if (!CanStep())
        return;
    m_navigating = 1;
    if (m_mode == 1) {
        const bool swapped = m_settings && m_settings->GetChangeLeftRightPhoto();
        if (swapped) {
            // Steps back from the earlier photo of the pair, which is the right one when the sides
            // are swapped. Right 4 and left 5 become right 2 and left 3; unswapped, left 4 and
            // right 5 become left 2 and right 3.
            const int d = PrevShowable(m_right);
            m_left = d;
            m_right = PrevShowable(d);
        } else {
            const int d = PrevShowable(m_left);
            m_right = d;
            m_left = PrevShowable(d);
        }
        ShowInLayer(0, m_right, flag);
        ShowInLayer(1, m_left, flag);
    } else if (m_main) {
        m_left = PrevShowable(m_left);
        ShowInLayer(1, m_left, flag);
    }
    Prefetch(-1);
}

void CZPVPageView::ShowFirst()
{
    if (!CanStep())
        return;
    const int first = FindShowable(0, true);
    const bool swapped = m_settings && m_settings->GetChangeLeftRightPhoto();
    if (m_mode == 0) {
        m_left = first;
    } else if (swapped) {
        m_right = first;
        m_left = NextShowable(first);
    } else {
        m_left = first;
        m_right = NextShowable(first);
    }
    ShowInLayer(1, m_left, 1);
    if (m_mode == 1)
        ShowInLayer(0, m_right, 1);
    Prefetch(-1);
}

void CZPVPageView::ShowLast()
{
    if (!CanStep())
        return;
    // Stepping back from 0 wraps to the last photo. In two-photo mode it is paired with the one
    // before it: of ten photos, 8 and 9 are shown, with 9 on the left if the sides are swapped.
    const int last = PrevShowable(0);
    const bool swapped = m_settings && m_settings->GetChangeLeftRightPhoto();
    if (m_mode == 0) {
        m_left = last;
    } else if (swapped) {
        m_left = last;
        m_right = PrevShowable(last);
    } else {
        m_right = last;
        m_left = PrevShowable(last);
    }
    ShowInLayer(1, m_left, 1);
    if (m_mode == 1)
        ShowInLayer(0, m_right, 1);
    Prefetch(-1);
}

// No selection counts as the main layer, as in SelectedOrMain, so the index and the layer agree.
int CZPVPageView::GetSelectedIndex()
{
    if (!m_selected || m_selected == m_main.get())
        return m_left;
    if (m_selected == m_second.get())
        return m_right;
    return -1;
}

CVirtualViewLayer* CZPVPageView::SelectedOrMain() const
{
    return m_selected ? m_selected : m_main.get();
}

// The layer arrives as void* and is cast without a check, so the caller must pass a
// CVirtualViewLayer pointer. A layer whose image object has no photo is refused.
void CZPVPageView::SelectLayer(void* layer, int force)
{
    auto* chosen = static_cast<CVirtualViewLayer*>(layer);
    if (!GetFolder() || !chosen)
        return;
    if (chosen->GetImageObject() && !chosen->GetImageObject()->HasPhoto())
        return;
    // Without force an existing selection stays, but the events and the checks below still run for
    // it.
    if (force || !m_selected)
        m_selected = chosen;
    if (!m_selected)
        return;
    RaiseLayerChanged();
    RaiseZoomChanged();
    if (CZPVImageObj* image = m_selected->GetImageObject()) {
        const RECT& r = m_selected->GetImageRect();
        // Before the layer has been laid out its image rectangle may be empty; the photo's own
        // size then stands in for it.
        const int w = r.right - r.left != 0 ? r.right - r.left : image->PhotoWidth();
        const int h = r.bottom - r.top != 0 ? r.bottom - r.top : image->PhotoHeight();
        // One side larger than the view is enough: a 1200 by 500 image in an 800 by 600 view can
        // be panned.
        const int pannable = m_selected->ClientWidth() < w || m_selected->ClientHeight() < h ? 1 : 0;
        OnLayerPannable(m_selected, pannable);
        if (!pannable && !image->IsAnimated())
            Repaint(nullptr, 0);
    }
    RecordRecent();
}

// Reports the selected photo to the recent list. Only plain photos in an ordinary folder qualify;
// archive entries, TIF pages and files in the cloud cache are left out. Both callbacks of the sink
// are optional, and without enqueue nothing happens.
void CZPVPageView::RecordRecent()
{
    const RecentPhotoSink& sink = GetRecentPhotoSink();
    CZPFolder* folder = GetFolder();
    const int index = GetSelectedIndex();
    if (!sink.enqueue || !folder || folder->GetKind() != kKindFolder || index < 0)
        return;
    auto item = folder->GetAt(index);
    if (!item || item->GetKind() != kKindPhoto)
        return;
    const std::u16string path = ContentFullPath(item.Get());
    if (path.empty() || (sink.isInCloudCache && sink.isInCloudCache(path)))
        return;
    sink.enqueue(path);
}

void CZPVPageView::SetMode(int mode)
{
    m_modeChanged = 1;
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    if (m_mode == 0 && mode == 1) {
        // The mode is set before Layout, which reads it to choose between the full area and
        // halves, and the second photo is set after its layer has its size.
        m_mode = 1;
        m_second->SetVisible(1);
        Layout(0, 0, client.right, client.bottom);
        m_right = NextShowable(m_left);
        ShowInLayer(0, m_right == m_left ? -1 : m_right, 1);
        // A drag begun on the photo does not go on over the half it now has.
        m_main->ResetTool();
    } else if (m_mode == 1 && mode == 0) {
        m_mode = 0;
        m_right = -1;
        m_second->SetVisible(0);
        if (CZPVImageObj* image = m_second->GetImageObject())
            image->StopAnimation();
        Layout(0, 0, client.right, client.bottom);
        // The hidden layer must not stay selected, or zoom and rotation would act on a photo
        // nobody sees; force is needed because a selection already exists.
        if (m_selected == m_second.get())
            SelectLayer(m_main.get(), 1);
    }
    Prefetch(-1);
    Repaint(nullptr, 0);
}

void CZPVPageView::StoreZoom(bool left, int fitKind, double scale)
{
    if (!m_settings)
        return;
    if (left) {
        m_settings->SetZoomModeLeftPhoto(0, fitKind);
        // Kept as a whole percentage with the fraction cut off: a scale of 1.256 is stored as 125.
        m_settings->SetZoomLeftPhoto(0, static_cast<int>(scale * 100));
    } else {
        m_settings->SetZoomModeRightPhoto(0, fitKind);
        m_settings->SetZoomRightPhoto(0, static_cast<int>(scale * 100));
    }
}

// Saves and applies the zoom to the visible layers, or to the selected one if allLayers is 0. Each
// side has its own stored setting, so the layer decides which one StoreZoom writes.
void CZPVPageView::SetZoom(int fitKind, double scale, int allLayers)
{
    if (allLayers) {
        if (m_main) {
            StoreZoom(true, fitKind, scale);
            m_main->SetScale(fitKind, scale);
        }
        if (m_mode == 1 && m_second) {
            StoreZoom(false, fitKind, scale);
            m_second->SetScale(fitKind, scale);
        }
    } else if (m_selected) {
        StoreZoom(m_selected == m_main.get(), fitKind, scale);
        m_selected->SetScale(fitKind, scale);
    }
    // Comes before the event, because RaiseZoomChanged reports the selected layer's scale and is
    // silent without one.
    if (!m_selected)
        m_selected = m_main.get();
    RaiseZoomChanged();
}

void CZPVPageView::ZoomStep(int direction, int fine)
{
    CVirtualViewLayer* layer = SelectedOrMain();
    if (!layer)
        return;
    const int step = fine ? 2 : zoomsteps::kStep;
    // Steps are taken in whole percent, so a fitted scale of 0.333 counts as 33. An unchanged
    // result means there is no further step, and the fit is then left alone; otherwise the layer
    // ends in the kZoom fit.
    const int percent = static_cast<int>(layer->GetScale() * 100);
    const int next = direction > 0 ? zoomsteps::StepIn(percent, step) : zoomsteps::StepOut(percent, step);
    if (next != percent)
        SetZoom(fitkind::kZoom, next / 100.0, 0);
}

void CZPVPageView::ApplyQualitySetting()
{
    CZPCacheManager* loader = GetLoader();
    CZPFolder* folder = GetFolder();
    if (!loader || !folder)
        return;
    // Setting value 2 turns the effect on; other values, or no settings, turn it off.
    const int effect = m_settings && m_settings->GetImgProcessingAtPlusMinus() == 2 ? 1 : 0;
    if (loader->GetArchiveEffect() == effect) {
        Repaint(nullptr, 0);
        return;
    }
    loader->SetArchiveEffect(effect);
    // The decoded photos are made again: without clearing queue 0's done state the loader
    // would take the shown photo as already delivered.
    loader->ClearBitmaps();
    loader->ClearQueueDoneFlags(CZPCacheManager::kQueueBitmaps);
    const int photos = folder->GetCountOfKind(PhotoKind());
    // The same condition as CanStep: with nothing to show, or one photo in two-photo mode, no new
    // decode is requested.
    if (photos > 0 && !(m_mode == 1 && photos < 2)) {
        m_navigating = 1;
        ShowInLayer(1, m_left, 1);
        if (m_mode == 1)
            ShowInLayer(0, m_right, 1);
        Prefetch(-1);
    }
    Repaint(nullptr, 0);
}

namespace {

// Returns null for a null layer and for one that is not a CVirtualImageViewLayer, so the callers
// need a single test.
CZPVToolManager* ToolsOf(CVirtualViewLayer* layer)
{
    auto* image = dynamic_cast<CVirtualImageViewLayer*>(layer);
    return image ? image->GetToolManager() : nullptr;
}

} // namespace

int CZPVPageView::GetCurrentToolKind()
{
    CZPVToolManager* tools = ToolsOf(m_selected);
    return tools ? tools->GetCurrentToolKind() : 0;
}

bool CZPVPageView::SetCurrentTool(int kind)
{
    CZPVToolManager* tools = ToolsOf(m_selected);
    if (!tools)
        return false;
    tools->SetCurrentTool(kind);
    // The new tool's cursor shows at once, not on the next mouse move.
    if (m_hWnd)
        SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), HTCLIENT);
    return true;
}

bool CZPVPageView::SelectWholePhoto(int all)
{
    // The tool manager's selection calls need the layer as well, hence the cast here instead of
    // ToolsOf.
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(m_selected);
    CZPVToolManager* tools = layer ? layer->GetToolManager() : nullptr;
    if (!tools)
        return false;
    if (all)
        tools->SelectAll(layer);
    else
        tools->SelectNone(layer);
    return true;
}

int CZPVPageView::IsLargerThanView()
{
    if (!m_selected)
        return 0;
    const RECT& r = m_selected->GetImageRect();
    return m_selected->ClientWidth() < r.right - r.left || m_selected->ClientHeight() < r.bottom - r.top ? 1 : 0;
}

// Returns 1 after telling the user that the file cannot be turned, 0 if rotation may go on. The
// last four characters are compared in lower case, so "A.PSD" is refused too; a path shorter than
// four has no such ending.
int CZPVPageView::RefuseRotation()
{
    CVirtualViewLayer* layer = SelectedOrMain();
    const std::u16string path = layer ? layer->GetFilePath() : std::u16string();
    if (path.size() < 4)
        return 0;
    std::u16string ext = path.substr(path.size() - 4);
    // Only ASCII is lowered, since std::tolower is not defined for values beyond the unsigned char
    // range.
    for (auto& c : ext)
        c = static_cast<char16_t>(c < 128 ? std::tolower(static_cast<int>(c)) : c);
    if (ext != u".psd")
        return 0;
    // A layered file would lose its layers: the user is told why nothing turns.
    const UiTextTable* texts = UiTextTable::GetInstance();
    ::MessageBoxW(m_hWnd, texts ? texts->GetText(u"PSD_FILE_NO_ROTATE").c_str() : u"",
        texts ? texts->GetTitle().c_str() : u"", MB_OK);
    return 1;
}

// Rotates the selected photo, or the main one, and has it decoded again. The loader is cleared
// before ShowContent, whose request would otherwise meet the old state.
void CZPVPageView::Rotate(int direction)
{
    CVirtualViewLayer* layer = SelectedOrMain();
    if (!layer || RefuseRotation())
        return;
    if (layer->Rotate(direction)) {
        // The turned file is decoded again: queue 0 would otherwise count it as delivered.
        if (CZPCacheManager* loader = GetLoader()) {
            loader->ClearBitmaps();
            loader->ClearQueueDoneFlags(CZPCacheManager::kQueueBitmaps);
        }
        ShowContent(GetSelectedIndex(), 1, 1);
    }
}

void CZPVPageView::Flip(int direction)
{
    CVirtualViewLayer* layer = SelectedOrMain();
    // The cached bitmaps are dropped only if the layer reports success, so a flip that failed
    // leaves the shown photo as it is.
    if (layer && layer->Flip(direction)) {
        if (CZPCacheManager* loader = GetLoader()) {
            loader->ClearBitmaps();
            loader->ClearQueueDoneFlags(CZPCacheManager::kQueueBitmaps);
        }
        ShowContent(GetSelectedIndex(), 1, 1);
    }
}

void CZPVPageView::DropSelectedBitmap()
{
    if (m_selected && m_selected->GetImageObject())
        m_selected->GetImageObject()->DropBitmap();
}

// Stops both layers whatever the mode, so an animation left in the second one does not run on.
void CZPVPageView::StopAnimations()
{
    if (m_main && m_main->GetImageObject())
        m_main->GetImageObject()->StopAnimation();
    if (m_second && m_second->GetImageObject())
        m_second->GetImageObject()->StopAnimation();
}

IZPContentBase* CZPVPageView::GetCurrentContent()
{
    CZPFolder* folder = GetFolder();
    const int index = GetSelectedIndex();
    if (!folder || index < 0)
        return nullptr;
    // Detach hands the reference to the caller, who must release the returned object.
    return folder->GetAt(index).Detach();
}

std::u16string CZPVPageView::GetCurrentFilePath()
{
    CVirtualViewLayer* layer = SelectedOrMain();
    return layer ? layer->GetFilePath() : std::u16string();
}

void CZPVPageView::ScrollBy(int dx, int dy)
{
    if (!m_selected)
        return;
    m_selected->ScrollBy(dx, dy);
    m_selected->Pan(dx, dy);
}

void CZPVPageView::RaiseZoomChanged()
{
    if (m_selected)
        OnZoomChanged.Raise(static_cast<int>(m_selected->GetScale() * 100));
}

void CZPVPageView::RaiseLayerChanged()
{
    // Raised even with no selection, so listeners must accept a null layer.
    OnChangeImageViewLayer.Raise(m_selected);
}

void CZPVPageView::SetBackgroundColour(COLORREF colour, int repaint)
{
    m_background = colour;
    CVirtualFrame::SetBackgroundColour(colour);
    if (m_main)
        m_main->SetBackgroundColour(colour, repaint);
    // The second layer takes the colour even while hidden, ready for two-photo mode, but repaints
    // only when it is on screen.
    if (m_second)
        m_second->SetBackgroundColour(colour, repaint && m_mode == 1);
}

} // namespace viewer
