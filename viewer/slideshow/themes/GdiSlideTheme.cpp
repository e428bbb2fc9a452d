/*
 * Runs the frame cycle of the 2D themes and the photo handling of those that show two at once.
 * Each RenderFrame call advances a hold, the title card or a transition by one frame, then offers
 * the surface's pixels to the export sink. The end of the title card or of a transition loads the
 * next photos, and that load may start a hold. Pair themes pass the incoming photo on to be the
 * one left next time, which saves a second decode.
 */
#include "slideshow/themes/GdiSlideTheme.h"

#include "slideshow/export/IZPEDataCallBack.h"
#include "slideshow/photos/IZPEPhotoResouce.h"

#include "gdiplus.h"
#include "winstring.h"

namespace viewer {

namespace slideshow {

int GdiSlideTheme::Init(const SlideThemeInit& init)
{
    m_init = init;
    m_frame.Create(init.width, init.height, true);
    m_pixels = m_frame.Bits();
    CreateExtraSurfaces();
    // With a caption the photos wait until the last title frame; without one they are loaded now,
    // so the first RenderFrame can start a transition.
    if (!m_init.caption.empty())
        m_titleFlag = true;
    else
        LoadNextPhotos();
    return 1;
}

int GdiSlideTheme::Release()
{
    ReleaseContent();
    if (m_frame.Exists()) {
        m_frame.Free();
        // This pointed into the frame's bitmap, which has just been freed.
        m_pixels = nullptr;
    }
    ReleaseExtraSurfaces();
    return 1;
}

int GdiSlideTheme::RenderFrame()
{
    // A hold draws nothing: the surface keeps the last picture, which goes to the sink again. The
    // hold ends when the count reaches m_framesPerPhoto, not by clearing m_hold.
    if (m_hold && m_holdFrames < m_framesPerPhoto) {
        ++m_holdFrames;
    } else if (m_titleFlag && m_titleFrames < kTitleFrames) {
        const int c = m_titleFrames++;
        DrawTitleCard(c);
        if (c == kTitleFrames - 1)
            LoadNextPhotos();
    } else {
        const int k = m_transitionFrames++;
        DrawTransitionFrame(k);
        // With a last frame of 29, k runs from 0 to 29, which is 30 frames. The first-photo flag
        // must be cleared before the load, because LoadPair and StartHold both read it.
        if (k == LastTransitionFrame()) {
            m_transitionFrames = 0;
            m_firstPhoto = 0;
            LoadNextPhotos();
            AfterTransition();
        }
    }
    HandFrameToSink();
    return m_percentDone;
}

void GdiSlideTheme::PercentStep()
{
    // The reported figure lags one load behind. At index 2 of 8 photos the pending value becomes
    // 25, and the next step reports it.
    m_percentDone = m_pendingPercent;
    IZPEPhotoResouce* r = m_init.resource;
    const int count = r ? r->GetPhotoCount() : 0;
    m_pendingPercent = count > 0 ? r->GetCurrentIndex() * 100 / count : 0;
}

void GdiSlideTheme::DrawTitleCard(int c)
{
    if (!m_frame.Exists())
        return;
    HDC dc = m_frame.DC();
    LOGFONTW lf {};
    // A positive height asks for the cell height: 120 for an output 1080 high, 80 for 720.
    lf.lfHeight = TitleFontHeight(m_init.height);
    wcsncpy_s(lf.lfFaceName, LF_FACESIZE, kTitleFace, _TRUNCATE);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // The green stays at 255 through frame 19, then falls from 240 at frame 20 to 12 at frame 39.
    SetTextColor(dc, RGB(0, TitleGreen(c), 0));
    m_frame.FillBlack();
    RECT all { 0, 0, m_init.width, m_init.height };
    DrawTextW(dc, kTitleText, -1, &all, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // The font must be out of the DC before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    CopyFrameToOutput();
}

void GdiSlideTheme::DrawWithOpacity(Gdiplus::Image* image, const Gdiplus::Rect& dest, double opacity)
{
    Gdiplus::Graphics* g = m_frame.Graphics();
    if (!g || !IsDrawable(image))
        return;
    Gdiplus::ColorMatrix matrix = IdentityColorMatrix();
    // This entry scales alpha, and the rest of the identity matrix leaves the colours alone. At
    // 0.5 an alpha of 200 is drawn as 100.
    matrix.m[3][3] = static_cast<Gdiplus::REAL>(opacity);
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
    g->DrawImage(image, dest, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
        Gdiplus::UnitPixel, &attributes);
}

void GdiSlideTheme::CopyFrameToOutput()
{
    m_frame.CopyTo(m_init.hdc);
}

void GdiSlideTheme::HandFrameToSink()
{
    if (m_init.exportSink && m_pixels)
        m_init.exportSink->OnData(m_pixels, m_init.width * m_init.height * 4, IZPEDataCallBack::kVideoFrame);
}

std::unique_ptr<Gdiplus::Image> GdiSlideTheme::LoadCurrentImage()
{
    if (!m_init.resource)
        return nullptr;
    return std::unique_ptr<Gdiplus::Image>(LoadImageFromItem(m_init.resource->LoadCurrentPhoto()));
}

std::unique_ptr<Gdiplus::Image> GdiSlideTheme::LoadNextImage()
{
    if (!m_init.resource)
        return nullptr;
    return std::unique_ptr<Gdiplus::Image>(LoadImageFromItem(m_init.resource->LoadNextPhoto()));
}

Gdiplus::ColorMatrix GdiSlideTheme::IdentityColorMatrix()
{
    Gdiplus::ColorMatrix m {};
    for (int i = 0; i < 5; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

bool GdiSlideTheme::IsDrawable(Gdiplus::Image* image)
{
    return image && static_cast<int>(image->GetWidth()) > 0 && static_cast<int>(image->GetHeight()) > 0;
}

Gdiplus::Image* GdiPairTheme::Fitted(Gdiplus::Image* photo, const Gdiplus::Rect& at, std::unique_ptr<Gdiplus::Bitmap>& copy)
{
    if (!photo || at.Width <= 0 || at.Height <= 0)
        return photo;
    // The copy is reused only while the size stays the same, and nothing here notices a change of
    // photo. LoadPair therefore has to drop or move the copy along with its photo.
    if (copy && (static_cast<int>(copy->GetWidth()) != at.Width || static_cast<int>(copy->GetHeight()) != at.Height))
        copy.reset();
    if (!copy) {
        copy = std::make_unique<Gdiplus::Bitmap>(at.Width, at.Height, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(copy.get());
        if (g.DrawImage(photo, Gdiplus::Rect(0, 0, at.Width, at.Height), 0, 0, static_cast<INT>(photo->GetWidth()),
                static_cast<INT>(photo->GetHeight()), Gdiplus::UnitPixel)
            != Gdiplus::Ok)
            copy.reset();
    }
    return copy ? copy.get() : photo;
}

void GdiPairTheme::LoadPair()
{
    PercentStep();
    IZPEPhotoResouce* r = m_init.resource;
    // Kept only if the walk still stands where m_next was decoded. If it has moved, or that decode
    // gave nothing, the current photo is loaded afresh.
    const bool keep = !m_firstPhoto && m_next && r && r->GetCurrentIndex() == m_nextIndex;
    m_currentFitted = keep ? std::move(m_nextFitted) : nullptr;
    m_current = keep ? std::move(m_next) : nullptr;
    m_nextFitted.reset();
    m_next.reset();
    if (m_firstPhoto) {
        m_next = LoadCurrentImage();
    } else {
        if (!keep)
            m_current = LoadCurrentImage();
        m_next = LoadNextImage();
    }
    // Read after the loads, since loading the next photo can move the index.
    m_nextIndex = r ? r->GetCurrentIndex() : 0;
}

void GdiSlideTheme::StartHold()
{
    if (!m_firstPhoto) {
        m_hold = 1;
        m_holdFrames = 0;
    }
}

void GdiPairTheme::LoadNextPhotos()
{
    LoadPair();
    StartHold();
}

void GdiPairTheme::ReleaseContent()
{
    m_currentFitted.reset();
    m_nextFitted.reset();
    m_current.reset();
    m_next.reset();
}

} // namespace slideshow

} // namespace viewer
