/*
 * Holds the photo of one image layer and carries it from content to screen. SetContent records
 * what is to be shown and takes a bitmap the cache already holds; otherwise SetBitmap brings it
 * later, and both end in TakeBitmap, which measures the photo and opens a player for an animated
 * one. StartAnimation then ties the player to a window timer, whose ticks reach OnAnimationTimer,
 * where the flags for panning, resizing, zooming and selecting decide whether a frame is composed.
 * Rotating and flipping rewrite the file and drop the bitmap, so it has to be loaded again.
 */
#include "imageview/page/CZPVImageObj.h"

#include "suitelists/CZPCacheManager.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/folders/IZPContentBase.h"
#include "content/processing/CLTImageProcessor.h"
#include "core/app/CViewerApplication.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "core/control/CViewerControl.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVPageView.h"
#include "suitelists/ContentPath.h"
#include "winuser.h"

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <utility>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

CZPVImageObj::~CZPVImageObj()
{
    // The timer belongs to the host window, so it is killed here before the object its ticks are
    // meant for is gone.
    StopAnimation();
}

void CZPVImageObj::Reset()
{
    StopAnimation();
    m_animation.reset();
    m_index = -1;
    m_content.Release();
    m_bitmap.reset();
    m_path.clear();
    m_photoWidth = m_photoHeight = 0;
    m_busy = 0;
    m_selecting = 0;
    m_paused = 0;
    m_panning = m_resizing = m_zoomLayout = m_secondLayout = 0;
    m_contentReadOnly = 0;
    m_restart = 1;
    m_pageCount = 0;
    m_background = kDefaultBackground;
}

void CZPVImageObj::SetBackgroundColour(COLORREF colour)
{
    m_background = colour;
    FlattenTransparency();
}

// An animation is painted from its own canvas, so only a still photo gets the colour. A COLORREF
// of 0x332211 becomes 0x112233 for the bitmap.
void CZPVImageObj::FlattenTransparency()
{
    // The bitmap takes its colour as 0xRRGGBB: red and blue change places.
    if (m_bitmap && !m_animation)
        m_bitmap->SetMatteColour(static_cast<DWORD>(GetRValue(m_background)) << 16
            | static_cast<DWORD>(GetGValue(m_background)) << 8 | GetBValue(m_background));
}

void CZPVImageObj::ReadPageCount()
{
    m_pageCount = 0;
    // Pages of a file: its TIFF pages and archive entries are shown one by one.
    if (!m_content || m_content->GetKind() != kKindPhoto || m_path.empty())
        return;
    int bits = 0, width = 0, height = 0, pages = 0;
    if (BitmapPtr probe = CreateBitmapObject(kZPBitmapLead))
        if (probe->GetFileInfo(m_path.c_str(), &bits, &width, &height, &pages))
            m_pageCount = pages;
}

void CZPVImageObj::ReportReadOnly()
{
    m_contentReadOnly = m_content ? m_content->IsReadOnly() : 0;
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, ViewerCommandId::kReadOnlyFile, m_contentReadOnly);
}

// Answer 0 means the old bitmap is gone and none has replaced it, so HasPhoto is false until
// SetBitmap delivers one. Path and content are set before ReadPageCount, which reads both.
int CZPVImageObj::SetContent(int index, IZPContentBase* content, int fitKind, double scale)
{
    StopAnimation();
    m_animation.reset();
    m_index = index;
    m_content = content;
    if (fitKind != 0 || static_cast<int>(scale) != 0) {
        m_fitKind = fitKind;
        m_scale = scale;
    }
    m_bitmap.reset();
    m_path = content ? ContentFullPath(content) : std::u16string();
    m_photoWidth = m_photoHeight = 0;
    ReadPageCount();
    if (m_loader && index >= 0 && m_loader->HasBitmap(index)) {
        if (BitmapPtr held = m_loader->GetBitmap(index)) {
            TakeBitmap(index, held);
            return 1;
        }
    }
    return 0;
}

void CZPVImageObj::SetBitmap(int index, const BitmapPtr& bitmap)
{
    if (!bitmap)
        return;
    TakeBitmap(index, bitmap);
}

// The order matters: the path must be current before MeasurePhoto and the player read the file,
// and the player must exist before FlattenTransparency, which skips animations. A player that
// fails to open leaves the photo shown as a still. No timer is started here; StartAnimation does
// that.
void CZPVImageObj::TakeBitmap(int index, const BitmapPtr& bitmap)
{
    StopAnimation();
    m_animation.reset();
    m_paused = 0;
    m_index = index;
    m_bitmap = bitmap;
    const std::u16string path = bitmap->GetFilePath();
    if (!path.empty())
        m_path = path;
    ReportReadOnly();
    MeasurePhoto();
    if (bitmap->IsAnimated()) {
        auto animation = std::make_unique<CZPVAnimation>();
        if (animation->Open(m_path)) {
            m_photoWidth = animation->Width();
            m_photoHeight = animation->Height();
            m_animation = std::move(animation);
        }
    }
    FlattenTransparency();
    m_busy = 0;
}

// The full size as shown: the file's dimensions, turned the way the decoded bitmap is.
void CZPVImageObj::MeasurePhoto()
{
    const int bw = m_bitmap->GetWidth();
    const int bh = m_bitmap->GetHeight();
    m_photoWidth = bw;
    m_photoHeight = bh;
    // Only photo files are decoded fitted; archive entries and TIFF pages come at full size.
    if (!m_content || m_content->GetKind() != kKindPhoto)
        return;
    BitmapPtr probe = CreateBitmapObject(kZPBitmapLead);
    int bits = 0, fw = 0, fh = 0, pages = 0;
    // A probe that fails, finds no height or is narrower than the bitmap leaves the bitmap's own
    // size standing.
    if (m_path.empty() || !probe || !probe->GetFileInfo(m_path.c_str(), &bits, &fw, &fh, &pages) || fw < bw || fh < 1)
        return;
    // The fitted decode keeps the aspect: pick the turn of the file size that matches it.
    const double straight = std::abs(double(bw) / bh - double(fw) / fh);
    // A 600 × 800 bitmap of a 4000 × 3000 file is 0.58 away from the file's aspect but 0 away from
    // the turned one, so the photo measures 3000 × 4000.
    const double turned = std::abs(double(bw) / bh - double(fh) / fw);
    if (turned < straight) {
        m_photoWidth = fh;
        m_photoHeight = fw;
    } else {
        m_photoWidth = fw;
        m_photoHeight = fh;
    }
    if (m_photoWidth < bw || m_photoHeight < bh) {
        m_photoWidth = bw;
        m_photoHeight = bh;
    }
}

bool CZPVImageObj::IsReduced() const
{
    return m_bitmap && !m_animation && m_bitmap->GetWidth() < m_photoWidth;
}

// With a photo 4000 wide and a bitmap 1000 wide, scale 0.25 needs 1000 pixels and keeps the
// bitmap, while 0.5 needs 2000 and decodes the file. The decode runs inside this call; if it
// fails, the smaller bitmap stays.
bool CZPVImageObj::EnsureResolution()
{
    if (!IsReduced() || m_path.empty())
        return false;
    // One bitmap pixel per shown pixel is enough.
    if (m_scale * m_photoWidth <= m_bitmap->GetWidth() + 1)
        return false;
    BitmapPtr full = CreateBitmapObject(kZPBitmapLead);
    if (!full || !full->LoadFile(m_path.c_str(), m_autoRotate))
        return false;
    m_bitmap = std::move(full);
    return true;
}

void CZPVImageObj::DropBitmap()
{
    StopAnimation();
    m_animation.reset();
    m_bitmap.reset();
}

void CZPVImageObj::Draw(HDC dc, const RECT& dest, const RECT& clip, int quality) const
{
    if (!dc || !m_bitmap)
        return;
    if (m_animation) {
        m_animation->Draw(dc, dest, &clip);
        return;
    }
    // Speed goes before quality while the photo moves; SetPanning has a still photo repainted once
    // the pan ends.
    const bool fast = m_panning || m_resizing || !quality;
    m_bitmap->Draw(dc, nullptr, nullptr, &dest, &clip, fast ? 2 : kZPDrawHighQuality);
}

void CZPVImageObj::DrawWhole(HDC dc, const RECT& dest) const
{
    if (!dc || !m_bitmap)
        return;
    if (m_animation) {
        m_animation->Draw(dc, dest, nullptr);
        return;
    }
    // Resampled whatever the state (the print setting paints photo files nearest-pixel).
    m_bitmap->Draw(dc, nullptr, nullptr, &dest, nullptr, kZPDrawHighQuality);
}

// Only result 1 counts as success and drops the bitmap; other results keep it. The processor comes
// from the bitmap, so the bitmap must stay until the transform has returned. m_busy turns away a
// second transform started meanwhile.
int CZPVImageObj::TransformFile(const std::function<int(CLTImageProcessor&)>& transform)
{
    if (m_busy || !m_bitmap || m_path.empty())
        return 0;
    StopAnimation();
    CLTImageProcessor* processor = m_bitmap->GetProcessor();
    if (!processor)
        return 0;
    m_busy = 1;
    const int result = transform(*processor);
    m_busy = 0;
    if (result != 1)
        return 0;
    // The page reloads the rewritten file.
    m_animation.reset();
    m_bitmap.reset();
    m_pageCount = 0;
    return 1;
}

int CZPVImageObj::RotateFile(int direction)
{
    // Source and target are the same path, so the file is rewritten in place: 270 degrees for a
    // nonzero direction, 90 for 0.
    const int done = TransformFile(
        [&](CLTImageProcessor& p) { return p.RotateFile(m_path.c_str(), m_path.c_str(), direction ? 270 : 90); });
    if (done)
        m_rotated = 1;
    return done;
}

int CZPVImageObj::FlipFile(int direction)
{
    return TransformFile(
        [&](CLTImageProcessor& p) { return p.FlipFile(m_path.c_str(), m_path.c_str(), direction == 0 ? 1 : 0); });
}

void CZPVImageObj::StartAnimation(HWND host, UINT_PTR timerId)
{
    if (!m_animation || m_animation->HasEnded() || !host)
        return;
    m_animationHost = host;
    m_animationTimer = timerId;
    // Paused for a selection: the timer starts when the selection ends.
    if (!m_paused)
        SetTimer(host, timerId, CZPVAnimation::kFrameSpacingMs, nullptr);
}

// Forgets the host as well as the timer, so ResumeAnimation does nothing until StartAnimation is
// called again; HaltAnimation is the stop that can be resumed.
void CZPVImageObj::StopAnimation()
{
    if (m_animationHost && m_animationTimer)
        KillTimer(m_animationHost, m_animationTimer);
    m_animationHost = nullptr;
    m_animationTimer = 0;
}

void CZPVImageObj::SetSelecting(int on, int mayPause)
{
    if (!m_bitmap || (!on && !m_selecting))
        return;
    m_selecting = on ? 1 : 0;
    if (m_animation && mayPause) {
        if (on && !m_paused) {
            HaltAnimation();
            m_paused = 1;
        } else if (!on && m_paused) {
            // Cleared first, as ResumeAnimation does not start the timer while paused.
            m_paused = 0;
            ResumeAnimation();
        }
    }
    if (m_layer)
        m_layer->MarkDirty();
}

void CZPVImageObj::HaltAnimation()
{
    // The host and id stay for the resume.
    if (m_animationHost && m_animationTimer)
        KillTimer(m_animationHost, m_animationTimer);
}

void CZPVImageObj::ResumeAnimation()
{
    if (m_animation && !m_paused && m_animationHost && m_animationTimer && !m_animation->HasEnded())
        SetTimer(m_animationHost, m_animationTimer, CZPVAnimation::kFrameSpacingMs, nullptr);
}

void CZPVImageObj::SetPanning(int on)
{
    if (!m_bitmap || (!on && !m_panning))
        return;
    m_panning = on ? 1 : 0;
    if (!on) {
        if (m_animation) {
            if (m_restart)
                ResumeAnimation();
        } else if (m_layer && m_layer->GetPageView()) {
            m_layer->GetPageView()->Repaint(nullptr, 0);
        }
    }
    if (m_layer)
        m_layer->MarkDirty();
}

void CZPVImageObj::SetResizing(int on)
{
    m_resizing = on ? 1 : 0;
    // A selection holds the animation on (ResumeAnimation does not run it while paused).
    if (!on && m_restart)
        ResumeAnimation();
}

void CZPVImageObj::SetZoomLayout(int on)
{
    m_zoomLayout = on ? 1 : 0;
    if (on) {
        if (m_layer) {
            m_layer->UpdateScrollRanges(0, m_photoWidth, m_photoHeight, 0);
            m_layer->MarkDirty();
        }
    } else if (m_restart) {
        ResumeAnimation();
    }
}

void CZPVImageObj::SetSecondLayout(int on)
{
    m_secondLayout = on ? 1 : 0;
    if (on && m_layer)
        m_layer->UpdateScrollRanges(0, m_photoWidth, m_photoHeight, 0);
}

// A tick during a pan or resize stops the timer, and the end of that state starts it again. A
// pending zoom or second layout uses up its tick without a frame; with both set, two ticks pass
// before the third composes one.
bool CZPVImageObj::OnAnimationTimer()
{
    if (!m_animation || m_paused)
        return false;
    if (m_resizing || m_panning) {
        HaltAnimation();
        m_restart = 1;
        return false;
    }
    if (m_zoomLayout || m_secondLayout) {
        // The zoom's flag is looked at first and only one is ended per tick.
        if (m_zoomLayout)
            m_zoomLayout = 0;
        else
            m_secondLayout = 0;
        m_restart = 1;
        // Setting the same timer again begins a full 100 ms wait, counted from this tick.
        ResumeAnimation();
        return false;
    }
    const bool changed = m_animation->Tick();
    // The last frame stays on the canvas and can still be drawn; only the timer goes.
    if (m_animation->HasEnded())
        StopAnimation();
    return changed;
}

// Asks the file system at each call, unlike the flag GetContentReadOnly returns, which was read
// when the bitmap came. An empty path counts as read-only.
bool CZPVImageObj::IsReadOnly() const
{
    if (m_path.empty() || (m_content && m_content->GetKind() != kKindPhoto))
        return true;
    const std::filesystem::path file(m_path);
    return ::access(file.c_str(), W_OK) != 0;
}

} // namespace viewer
