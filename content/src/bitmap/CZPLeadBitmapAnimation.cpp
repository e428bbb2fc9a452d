// Playing a multi-page GIF: a worker thread runs the kit's playback and sends each frame to a
// window. The thread owns everything it uses (a copy of the path or of the encoded file and
// its share of the stop counter), so the bitmap object may go away while it plays. It is
// stopped by raising the counter; it lowers it again when it leaves its loop.

#include "content/bitmap/CZPLeadBitmap.h"

#include "bitmap/ImagingLock.h"
#include "content/bitmap/ZPImageEvents.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "handleapi.h"
#include "ltplay.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "winerror.h"
#include "winuser.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

using namespace common;

namespace content {

namespace {

class SystemClock final : public ZPAnimationClock {
public:
    uint64_t Now() override { return GetTickCount64(); }
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

SystemClock& TheSystemClock()
{
    static SystemClock clock;
    return clock;
}

std::atomic<ZPAnimationClock*> g_clock { nullptr };

constexpr uint64_t kFrameSpacingMs = 100;
constexpr UINT kFrameTimeoutMs = 500;

struct AnimationStart {
    HWND window { nullptr };
    UINT message { 0 };
    std::u16string path;
    WPARAM wParam { 0 };
    COLORREF background { 0 };
    std::shared_ptr<std::atomic<LONG>> stop;
    std::vector<uint8_t> encoded; // a copy of a memory-loaded file; empty for file loads
    ZPAnimationClock* clock { nullptr };
};

// A frame message that timed out stays in the window's queue and may still be handled later,
// so its objects cannot be deleted: they are kept for the life of the process. The thread
// ends after a time-out, so there is at most one per animation.
struct ParkedFrame {
    std::unique_ptr<CZPLeadBitmap> frame;
    std::unique_ptr<CAniGifData> data;
};

void Park(ParkedFrame parked)
{
    static std::mutex lock;
    static std::vector<ParkedFrame>* parkedFrames = new std::vector<ParkedFrame>;
    std::lock_guard guard(lock);
    parkedFrames->push_back(std::move(parked));
}

int64_t PlaybackNow(void* user)
{
    return int64_t(static_cast<ZPAnimationClock*>(user)->Now());
}

// Plays until the window stops answering 1, the playback ends or fails, or a stop is asked.
void Play(AnimationStart& start)
{
    ZPAnimationClock& clock = *start.clock;
    std::atomic<LONG>& stop = *start.stop;
    LTPAGELIST pages;
    const int loaded = start.encoded.empty()
        ? LtLoadFilePages(start.path.c_str(), &pages, 0, ORDER_BGR)
        : LtLoadMemoryPages(start.encoded.data(), start.encoded.size(), &pages, 0, ORDER_BGR);
    if (loaded != LT_SUCCESS || pages.Pages.empty())
        return;
    const LTBITMAP& first = pages.Pages.front();
    const int32_t width = pages.Width > 0 ? pages.Width : LtDisplayWidth(&first);
    const int32_t height = pages.Height > 0 ? pages.Height : LtDisplayHeight(&first);
    LTBITMAP canvas;
    if (LtCreateBitmap(&canvas, TYPE_CONV, width, height, 32, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return;
    LTPLAYBACK* playback = nullptr;
    if (LtCreatePlayback(&playback, &canvas, &pages) != LT_SUCCESS)
        return;
    LtSetPlaybackClock(playback, PlaybackNow, &clock);
    int firstFrame = 1;
    uint64_t lastTick = 0;
    int carryOn = -1;
    while (stop.load() <= 0) {
        int state = 0;
        if (LtProcessPlayback(playback, &state) != LT_SUCCESS)
            break;
        if (state == PLAYSTATE_RENDERED || state == PLAYSTATE_POSTCLEAR) {
            // At most one frame per 100 ms.
            const uint64_t now = clock.Now();
            bool stopped = false;
            if (now - lastTick >= kFrameSpacingMs) {
                clock.Sleep(1);
            } else {
                clock.Sleep(DWORD(kFrameSpacingMs - (now - lastTick)));
                stopped = stop.load() > 0;
            }
            if (!stopped) {
                lastTick = now;
                RECT update {};
                int32_t index = -1;
                LtGetPlaybackUpdateRect(playback, &update, true);
                LtGetPlaybackIndex(playback, &index);
                carryOn = 1;
                if (index >= 0) {
                    // The frame object paints the copy, which lives as long as it does.
                    ParkedFrame f;
                    f.frame = std::make_unique<CZPLeadBitmap>();
                    if (!f.frame->CopyBitmapFrom(canvas))
                        break;
                    f.data = std::make_unique<CAniGifData>(index, f.frame->GetBitmap(), update.left, update.top,
                        update.right, update.bottom, nullptr, firstFrame);
                    f.data->SetFrameBitmap(f.frame.get());
                    if (stop.load() == 0) {
                        DWORD_PTR answer = 0;
                        SetLastError(0);
                        const LRESULT sent = SendMessageTimeoutW(start.window, start.message, start.wParam,
                            reinterpret_cast<LPARAM>(static_cast<IAniGifData*>(f.data.get())), SMTO_NORMAL,
                            kFrameTimeoutMs, &answer);
                        carryOn = sent && answer == 1 ? 1 : 0;
                        if (!sent && GetLastError() == ERROR_TIMEOUT)
                            Park(std::move(f));
                    }
                    firstFrame = 0;
                }
            }
        } else if (state == PLAYSTATE_RESTART) {
            firstFrame = 1;
        } else if (state == PLAYSTATE_END) {
            break; // all loops played: nothing more will come
        }
        // PLAYSTATE_WAITDELAY: the frame's own delay runs out on the playback's clock.
        if (carryOn != 1)
            break;
        clock.Sleep(1);
    }
    LtDestroyPlayback(&playback);
}

DWORD AnimationThread(LPVOID parameter)
{
    std::unique_ptr<AnimationStart> start(static_cast<AnimationStart*>(parameter));
    try {
        Play(*start);
    } catch (const std::exception&) {
        // Ends the same way as a playback failure.
    }
    // Tells a waiting StopAnimation that the thread has left its loop.
    --*start->stop;
    start->clock->ThreadEnded();
    return 0;
}

} // namespace

ZPAnimationClock* SetAnimationClock(ZPAnimationClock* clock)
{
    return g_clock.exchange(clock);
}

ZPAnimationClock* GetAnimationClock()
{
    ZPAnimationClock* clock = g_clock.load();
    return clock ? clock : &TheSystemClock();
}

int CZPLeadBitmap::StartAnimation(HWND window, UINT message, WPARAM wParam, int onlyIfNotRunning)
{
    if (!IsAnimated())
        return -1;
    if (onlyIfNotRunning == 1 && m_thread)
        return -1;
    CZPLock lock(&ImagingLock());
    // A thread already playing is told to end: two would send frames to the same window.
    ReleaseAnimation();
    auto start = std::make_unique<AnimationStart>();
    start->window = window;
    start->message = message;
    start->path = m_path;
    start->wParam = wParam;
    start->background = m_info.BackgroundColor;
    start->stop = std::make_shared<std::atomic<LONG>>(0);
    start->encoded = m_encoded;
    start->clock = GetAnimationClock();
    if (start->encoded.empty() && start->path.empty())
        return -1;
    auto stop = start->stop;
    HANDLE thread = CreateThread(nullptr, 0, AnimationThread, start.get(), 0, nullptr);
    if (!thread)
        return -1;
    start.release(); // the thread owns and deletes it
    m_thread = thread;
    m_stop = std::move(stop);
    return 1;
}

void CZPLeadBitmap::ReleaseAnimation()
{
    if (!m_thread)
        return;
    ++*m_stop;
    CloseHandle(m_thread);
    m_thread = nullptr;
}

void CZPLeadBitmap::StopAnimation(int wait)
{
    std::shared_ptr<std::atomic<LONG>> stop;
    {
        CZPLock lock(&ImagingLock());
        if (!m_thread)
            return;
        stop = m_stop;
        ReleaseAnimation();
    }
    // Waited for outside the lock: the thread may be sending a frame to a window whose
    // thread needs the lock to paint it.
    for (int i = 0; wait == 1 && i < 1000 && stop->load() > 0; ++i)
        Sleep(1);
}

} // namespace content
