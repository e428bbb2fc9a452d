/*
 * Loads the frames of a picture file and plays them onto one canvas bitmap, which Draw stretches
 * to the screen. Open builds page list, canvas and playback in that order, and repeated Tick calls
 * then step the playback until it ends or fails. Close undoes it all and also runs at the start of
 * Open, so one object can play several files in turn.
 */
#include "imageview/page/CZPVAnimation.h"

#include "ltdis.h"
#include "ltplay.h"

namespace viewer {

namespace {
// Shared by all players; Open hands the clock over, so a change reaches only animations opened
// later.
CZPVAnimation::Clock s_clock { nullptr };
void* s_clockUser { nullptr };
} // namespace

void CZPVAnimation::SetClockForTests(Clock clock, void* user)
{
    s_clock = clock;
    s_clockUser = user;
}

CZPVAnimation::~CZPVAnimation()
{
    Close();
}

void CZPVAnimation::Close()
{
    // The playback was created over the canvas and the page list, so it goes before them.
    if (m_playback)
        LtDestroyPlayback(&m_playback);
    if (LtIsAllocated(&m_canvas))
        LtFreeBitmap(&m_canvas);
    m_canvas = {};
    m_pages = {};
    m_ended = false;
}

bool CZPVAnimation::Open(const std::u16string& path)
{
    Close();
    if (LtLoadFilePages(path.c_str(), &m_pages, 0, ORDER_BGR) != LT_SUCCESS || m_pages.Pages.size() < 2)
        return false;
    const LTBITMAP& first = m_pages.Pages.front();
    // A list without a size of its own takes the first frame's.
    const int32_t width = m_pages.Width > 0 ? m_pages.Width : LtDisplayWidth(&first);
    const int32_t height = m_pages.Height > 0 ? m_pages.Height : LtDisplayHeight(&first);
    if (LtCreateBitmap(&m_canvas, TYPE_CONV, width, height, 32, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return false;
    if (LtCreatePlayback(&m_playback, &m_canvas, &m_pages) != LT_SUCCESS) {
        Close();
        return false;
    }
    if (s_clock)
        LtSetPlaybackClock(m_playback, s_clock, s_clockUser);
    // The first frame is shown at once.
    Tick();
    return true;
}

// States other than a finished frame, a delay or the end are stepped through within the same call,
// 64 at most; a playback error counts as the end.
bool CZPVAnimation::Tick()
{
    if (!m_playback || m_ended)
        return false;
    // A frame, a running delay or the end: at most one frame per tick.
    for (int guard = 0; guard < 64; ++guard) {
        int state = 0;
        if (LtProcessPlayback(m_playback, &state) != LT_SUCCESS) {
            m_ended = true;
            return false;
        }
        if (state == PLAYSTATE_RENDERED || state == PLAYSTATE_POSTCLEAR)
            return true;
        if (state == PLAYSTATE_WAITDELAY)
            return false;
        if (state == PLAYSTATE_END) {
            m_ended = true;
            return false;
        }
    }
    return false;
}

int CZPVAnimation::FrameIndex() const
{
    int32_t index = -1;
    if (m_playback)
        LtGetPlaybackIndex(m_playback, &index);
    return index;
}

void CZPVAnimation::Draw(HDC dc, const RECT& dest, const RECT* clip) const
{
    if (LtIsAllocated(&m_canvas))
        LtPaintBitmap(dc, &m_canvas, nullptr, nullptr, &dest, clip, SRCCOPY);
}

} // namespace viewer
