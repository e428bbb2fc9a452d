/*
 * Writes composed pictures of top-level windows to PNG files and reads back single pixels for
 * tests. An armed window carries a pending flag in its surface; the idle pass clears it once
 * nothing in that window tree waits for painting, then writes the file. The pixel readers take
 * their value from a window's own surface, from the composed top-level, or from a blend of the
 * visible top-levels. Window state is looked up under Lock(), while composing and file output run
 * after it is released.
 */
#include "WindowSurface.h"
#include "userscreen.h"
#include "usertest_paint.h"

#include "gdi/Surface.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace user::detail;

namespace user::detail {

void ArmScreenshot(HWND root)
{
    const char* dir = std::getenv("GLIMMORA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    Guard g(Lock());
    if (Window* w = Find(root))
        SurfaceOf(w)->shotPending = true;
}

// With `painted` set, just the top-level containing it is considered; with null, the visible
// top-levels of this queue are.
void QueueIdle(ThreadQueue& q, HWND painted)
{
    const char* dir = std::getenv("GLIMMORA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    std::vector<HWND> due;
    {
        Guard g(Lock());
        std::set<HWND> pending;
        {
            std::lock_guard lock(win32::WaitMutex());
            // The set is copied so that WaitMutex is not held during the window lookups below.
            pending = q.paintPending;
        }
        Window* only = painted ? Find(painted) : nullptr;
        if (painted && !only)
            return;
        for (Window* w : TopLevels()) {
            if (w->queue.get() != &q || !(w->style & WS_VISIBLE) || (only && Root(only) != w))
                continue;
            bool busy = false;
            // One waiting descendant is enough to hold the picture back; the flag stays set, so a
            // later pass tries again.
            for (HWND h : pending)
                if (Window* p = Find(h); p && Root(p) == w)
                    busy = true;
            auto it = SurfaceOf(w);
            if (!busy && it->shotPending) {
                // Cleared before the write, so arming once gives one attempt even if the file
                // cannot be written.
                it->shotPending = false;
                due.push_back(w->handle);
            }
        }
    }
    for (HWND h : due) {
        char name[64];
        std::snprintf(name, sizeof name, "/%d-%llx.png", static_cast<int>(getpid()),
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
        if (!user::WriteWindowPng(h, std::string(dir) + name))
            std::fprintf(stderr, "glimmora: cannot write the screenshot %s%s\n", dir, name);
    }
}

} // namespace user::detail

namespace user {

bool WriteWindowPng(HWND hwnd, const std::string& path)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!root || !ComposeTop(root, pixels, width, height))
        return false;
    gdi::SurfaceView view { reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height };
    return gdi::WriteSurfacePng(view, path);
}

} // namespace user

namespace user::test {

uint32_t SurfacePixel(HWND hwnd, int x, int y)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    Window* root = Root(w);
    auto s = SurfaceOf(root);
    RECT rr = ScreenRect(root);
    POINT o = ClientOrigin(w);
    // From client coordinates of hwnd to the root's surface: client origin 108,130 in a root at
    // 100,100 turns 5,5 into 13,35.
    int sx = o.x - rr.left + x, sy = o.y - rr.top + y;
    if (sx < 0 || sy < 0 || sx >= s->width || sy >= s->height)
        return 0;
    return s->pixels[static_cast<size_t>(sy) * s->width + sx];
}

uint32_t ShownPixel(HWND topLevel, int x, int y)
{
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!ComposeTop(topLevel, pixels, width, height) || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * width + x];
}

uint32_t ScreenPixel(int x, int y)
{
    std::vector<std::pair<HWND, RECT>> tops;
    {
        Guard g(Lock());
        for (Window* w : TopLevels())
            if (w->style & WS_VISIBLE)
                tops.push_back({ w->handle, ScreenRect(w) });
    }
    uint32_t out = 0xFF000000u;
    // Walks the list backwards so that its first window is blended last and ends on top.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const RECT& r = it->second;
        if (x < r.left || y < r.top || x >= r.right || y >= r.bottom)
            continue;
        uint32_t p = ShownPixel(it->first, x - r.left, y - r.top);
        uint32_t a = p >> 24;
        uint32_t blended = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            uint32_t s = (p >> shift) & 0xFF, d = (out >> shift) & 0xFF;
            // Source-over with premultiplied colour, rounded per channel: s 128, a 128 over d 255
            // gives 128 + 127 = 255.
            blended |= std::min<uint32_t>(255, s + (d * (255 - a) + 127) / 255) << shift;
        }
        out = blended;
    }
    return out;
}

void PaintPending()
{
    MSG msg;
    // The limit ends the loop for a window that never validates itself and so keeps producing
    // WM_PAINT.
    for (int guard = 0; guard < 10000 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++guard)
        DispatchMessageW(&msg);
}

} // namespace user::test
