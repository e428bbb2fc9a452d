#include "slideshow/page/CSlidePageView.h"

#include "slideshow/photos/SlidePhotoList.h"

#include "common/settings/CZPRegData.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "wingdi.h"
#include "winuser.h"

namespace slideshow {
namespace {

constexpr int kPhotoFileKind = 2;
// Room for the longest path Linux gives, not the old 260 characters.
constexpr int32_t kPathCapacity = 4096;

std::u16string FullPathOf(IZPContentBase& item)
{
    std::u16string buffer(kPathCapacity, u'\0');
    int32_t capacity = kPathCapacity;
    const char16_t* path = item.GetFullPath(buffer.data(), capacity);
    return path ? std::u16string(path) : std::u16string();
}

} // namespace

CSlidePageView::CSlidePageView(IViewerInputHandler* input, ContentManager* contents, CZPCacheManager* loader,
    CViewerView* view, CZPRegData* settings)
    : CZPVPageView(input, contents, loader, view, settings)
    , m_runner([this] {
        // One message in flight: the UI thread takes the newest frame when it gets to it.
        if (HWND target = m_target.load(); target && !m_framePosted.exchange(true))
            PostMessageW(target, kFrameReadyMessage, 0, 0);
    })
{
}

CSlidePageView::~CSlidePageView()
{
    m_runner.Stop();
}

std::vector<std::u16string> CSlidePageView::CollectPhotos(int& startIndex)
{
    std::vector<std::u16string> photos;
    startIndex = 1;
    CZPFolder* folder = GetFolder();
    if (!folder)
        return photos;
    const int current = GetSelectedIndex();
    const int count = folder->GetCount();
    for (int i = 0; i < count; ++i) {
        auto item = folder->GetAt(i);
        if (!item || item->GetKind() != kPhotoFileKind)
            continue;
        const std::u16string path = FullPathOf(*item);
        if (!IsSlidePhotoFile(path))
            continue;
        photos.push_back(path);
        if (i == current)
            startIndex = static_cast<int>(photos.size());
    }
    return photos;
}

bool CSlidePageView::StartShow()
{
    if (!m_hWnd)
        return false;
    SlideShowRunner::StartInfo info;
    info.photos = CollectPhotos(info.startIndex);
    CZPRegData* settings = Settings();
    info.themeId = SlideShowRunner::ThemeIdForIndex(settings ? settings->GetSlideshowTheme() : 0);
    info.framesPerPhoto = SlideShowRunner::FramesPerPhotoFor(settings ? settings->GetSlideshowPeriod() : 3);
    RECT client {};
    GetClientRect(&client);
    info.width = client.right - client.left;
    info.height = client.bottom - client.top;
    m_target = m_hWnd;
    return m_runner.Start(std::move(info));
}

void CSlidePageView::StopShow()
{
    m_runner.Stop();
    m_frame.clear();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSlidePageView::TogglePause()
{
    if (m_runner.IsRunning())
        m_runner.SetPaused(!m_runner.IsPaused());
}

void CSlidePageView::OnContentLoaded(int index, const BitmapPtr&)
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    // The current photo starts the show; a neighbour loaded ahead does not. In a one-photo
    // folder the photo is its own neighbour on both sides.
    const int current = GetSelectedIndex();
    const int next = NextShowable(current);
    const int previous = PrevShowable(current);
    const bool alone = index == next && index == previous;
    const bool neither = index != next && index != previous;
    if (index == current && (alone || neither))
        StartShow();
}

LRESULT CSlidePageView::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    m_target = nullptr;
    m_runner.Stop();
    return CZPVPageView::OnDestroy(message, wParam, lParam, handled);
}

LRESULT CSlidePageView::OnFrameReady(UINT, WPARAM, LPARAM, BOOL&)
{
    m_framePosted = false;
    Invalidate(FALSE);
    return 0;
}

LRESULT CSlidePageView::OnPaintFrame(UINT, WPARAM, LPARAM, BOOL& handled)
{
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!m_runner.IsRunning() || !m_runner.CopyFrame(pixels, w, h)) {
        handled = FALSE; // the page's layers show the photo
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
        pixels.data(), &info, DIB_RGB_COLORS);
    EndPaint(&ps);
    return 0;
}

} // namespace slideshow
