/*
 * Plays the frames of a page list onto a 32-bit canvas, one step per call and without blocking.
 * The caller keeps calling LtProcessPlayback, which reports that the current delay is still
 * running, reports a restart or the end, or draws the next frame and notes when it falls due.
 * Clearing and drawing both grow one update rectangle, which the caller reads and may reset to
 * learn what to repaint. Canvas and page list are borrowed pointers, so both must outlive the
 * playback. Nothing here locks, so calls on one playback must not overlap.
 */
#include "ltplay.h"

#include <algorithm>
#include <cstring>

struct LTPLAYBACK {
    LTBITMAP* canvas { nullptr };
    const LTPAGELIST* pages { nullptr };
    int32_t index { -1 }; // frame on the canvas, -1 before the first
    int32_t loopsPlayed { 0 };
    bool waiting { false };
    // Stays set until a wait ends, so a cancel made while no wait is running cuts short the next
    // one.
    bool cancelled { false };
    // Set together with the restart report; the call after that clears the canvas and draws frame
    // 0.
    bool restartNext { false };
    bool ended { false };
    int64_t due { 0 }; // milliseconds of the clock below
    LTPLAYCLOCK clock { nullptr };
    void* clockUser { nullptr };
    RECT update { 0, 0, 0, 0 };
    std::vector<uint8_t> saved; // canvas before a frame disposed "to previous"
};

namespace {

int64_t NowMs(const LTPLAYBACK* p)
{
    if (p->clock)
        return p->clock(p->clockUser);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AddUpdate(LTPLAYBACK* p, const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    RECT& u = p->update;
    // An empty union is replaced, not merged, because its zero corner would stretch the result to
    // the origin.
    if (u.right <= u.left || u.bottom <= u.top) {
        u = r;
        return;
    }
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
}

// Clipped to the canvas: a frame 20 wide at Left 90 on a canvas 100 wide gives 90 to 100. A frame
// wholly outside gives an empty rectangle, so the loops over it do nothing.
RECT FrameRect(const LTPLAYBACK* p, const LTBITMAP& f)
{
    RECT r { f.Left, f.Top, f.Left + LtDisplayWidth(&f), f.Top + LtDisplayHeight(&f) };
    r.left = std::clamp<LONG>(r.left, 0, p->canvas->Width);
    r.right = std::clamp<LONG>(r.right, 0, p->canvas->Width);
    r.top = std::clamp<LONG>(r.top, 0, p->canvas->Height);
    r.bottom = std::clamp<LONG>(r.bottom, 0, p->canvas->Height);
    return r;
}

// Zeroes all four bytes of a pixel, alpha included. There is no clipping here, so the rectangle
// must already lie inside the canvas.
void Clear(LTPLAYBACK* p, const RECT& r)
{
    for (LONG y = r.top; y < r.bottom; ++y)
        std::memset(p->canvas->Data + size_t(p->canvas->BytesPerLine) * y + size_t(r.left) * 4, 0,
            size_t(r.right - r.left) * 4);
    AddUpdate(p, r);
}

void Draw(LTPLAYBACK* p, const LTBITMAP& f)
{
    const RECT r = FrameRect(p, f);
    LTBITMAP upright;
    if (LtCopyBitmap(&upright, &f) != LT_SUCCESS || LtApplyOrientation(&upright) != LT_SUCCESS)
        return;
    for (LONG y = r.top; y < r.bottom; ++y) {
        uint8_t* d = p->canvas->Data + size_t(p->canvas->BytesPerLine) * y;
        for (LONG x = r.left; x < r.right; ++x) {
            // Uses the unclipped origin: with Left at -5, canvas column 0 reads frame column 5.
            const int32_t fy = y - f.Top, fx = x - f.Left;
            const uint8_t* s = upright.Data + size_t(upright.BytesPerLine) * fy;
            uint8_t* q = d + size_t(x) * 4;
            if (upright.BitsPerPixel == 8) {
                // A transparent index leaves what earlier frames put on the canvas.
                const uint8_t i = s[fx];
                if (int32_t(i) == upright.Transparency)
                    continue;
                // Without a palette the index serves as grey. The modulo keeps indices inside a
                // short palette: 20 in a palette of 16 reads entry 4.
                const LTRGBQUAD c
                    = upright.Palette.empty() ? LTRGBQUAD { i, i, i, 0 } : upright.Palette[i % upright.Palette.size()];
                q[0] = c.rgbBlue;
                q[1] = c.rgbGreen;
                q[2] = c.rgbRed;
                q[3] = 255;
                continue;
            }
            const int bpp = upright.BitsPerPixel / 8;
            const uint8_t* ps = s + size_t(fx) * bpp;
            // Alpha only decides between keeping and replacing: 0 keeps the canvas pixel, any
            // other value overwrites it as opaque, with no blending.
            const uint8_t a = bpp == 4 ? ps[3] : 255;
            if (a == 0)
                continue;
            const bool rgb = upright.Order == ORDER_RGB;
            q[0] = rgb ? ps[2] : ps[0];
            q[1] = ps[1];
            q[2] = rgb ? ps[0] : ps[2];
            q[3] = 255;
        }
    }
    AddUpdate(p, r);
}

} // namespace

int LtCreatePlayback(LTPLAYBACK** playback, LTBITMAP* canvas, const LTPAGELIST* pages)
{
    if (!playback || !pages || pages->Pages.empty())
        return LTERR_INV_PARAMETER;
    if (!LtIsAllocated(canvas) || canvas->BitsPerPixel != 32)
        return LTERR_BPP;
    auto p = std::make_unique<LTPLAYBACK>();
    p->canvas = canvas;
    p->pages = pages;
    std::memset(canvas->Data, 0, canvas->Size);
    *playback = p.release();
    return LT_SUCCESS;
}

int LtProcessPlayback(LTPLAYBACK* p, int* state)
{
    if (!p || !state)
        return LTERR_INV_PARAMETER;
    if (p->ended) {
        *state = PLAYSTATE_END;
        return LT_SUCCESS;
    }
    if (p->waiting) {
        if (!p->cancelled && NowMs(p) < p->due) {
            *state = PLAYSTATE_WAITDELAY;
            return LT_SUCCESS;
        }
        p->waiting = false;
        p->cancelled = false;
        const int32_t count = int32_t(p->pages->Pages.size());
        if (p->index + 1 >= count) {
            ++p->loopsPlayed;
            // A Loop of 0 or less repeats without end. With Loop 1 and two pages, the end is
            // reported once the second page's delay is over.
            if (p->pages->Loop > 0 && p->loopsPlayed >= p->pages->Loop) {
                p->ended = true;
                *state = PLAYSTATE_END;
                return LT_SUCCESS;
            }
            p->restartNext = true;
            *state = PLAYSTATE_RESTART;
            return LT_SUCCESS;
        }
    }
    const int32_t count = int32_t(p->pages->Pages.size());
    int result = PLAYSTATE_RENDERED;
    if (p->restartNext || p->index < 0) {
        // Start over on a clear canvas.
        Clear(p, RECT { 0, 0, p->canvas->Width, p->canvas->Height });
        p->index = 0;
        p->restartNext = false;
    } else {
        const LTBITMAP& previous = p->pages->Pages[size_t(p->index)];
        // A frame's disposal is carried out only now, just before its successor is drawn, so it
        // stays visible for its whole delay.
        if (previous.Disposal == 2) {
            Clear(p, FrameRect(p, previous));
            result = PLAYSTATE_POSTCLEAR;
        } else if (previous.Disposal == 3 && p->saved.size() == p->canvas->Size) {
            std::memcpy(p->canvas->Data, p->saved.data(), p->saved.size());
            // The whole canvas is copied back, but Draw changed only the frame's rectangle since
            // the snapshot, so only that is reported.
            AddUpdate(p, FrameRect(p, previous));
            result = PLAYSTATE_POSTCLEAR;
        }
        p->index = std::min(p->index + 1, count - 1);
    }
    const LTBITMAP& frame = p->pages->Pages[size_t(p->index)];
    // The snapshot must come after the previous frame's disposal and before Draw, or it would hold
    // the wrong picture.
    if (frame.Disposal == 3)
        p->saved.assign(p->canvas->Data, p->canvas->Data + p->canvas->Size);
    Draw(p, frame);
    p->waiting = true;
    // The delay counts from the end of drawing; a negative one counts as 0.
    p->due = NowMs(p) + std::max(frame.DelayMs, 0);
    *state = result;
    return LT_SUCCESS;
}

int LtGetPlaybackUpdateRect(LTPLAYBACK* p, RECT* rect, bool clear)
{
    if (!p || !rect)
        return LTERR_INV_PARAMETER;
    *rect = p->update;
    if (clear)
        p->update = RECT { 0, 0, 0, 0 };
    return LT_SUCCESS;
}

int LtGetPlaybackIndex(LTPLAYBACK* p, int32_t* index)
{
    if (!p || !index)
        return LTERR_INV_PARAMETER;
    *index = p->index;
    return LT_SUCCESS;
}

int LtCancelPlaybackWait(LTPLAYBACK* p)
{
    if (!p)
        return LTERR_INV_PARAMETER;
    p->cancelled = true;
    return LT_SUCCESS;
}

int LtDestroyPlayback(LTPLAYBACK** p)
{
    if (!p)
        return LTERR_INV_PARAMETER;
    // Deleting a null handle does nothing. Canvas and page list stay with the caller.
    delete *p;
    *p = nullptr;
    return LT_SUCCESS;
}

int LtSetPlaybackClock(LTPLAYBACK* p, LTPLAYCLOCK clock, void* user)
{
    if (!p)
        return LTERR_INV_PARAMETER;
    // A due time already computed is not converted, so changing clocks during a wait compares
    // times from two clocks.
    p->clock = clock;
    p->clockUser = clock ? user : nullptr;
    return LT_SUCCESS;
}
