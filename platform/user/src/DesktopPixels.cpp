/*
 * Reads the mouse position and the screen's pixels from the X root window. DesktopReadable,
 * DesktopPointer and ReadDesktopPixels share one connection, opened by whichever of them runs
 * first, and each holds its lock for the whole call. Without a usable display they answer false,
 * and they can be called in any order.
 */
#include "userdesktop.h"

#include "DisplayLoss.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace user {
namespace {

// Cannot collide with a pixel that was read, since packing red, green and blue leaves the top byte
// zero.
constexpr uint32_t kOffScreen = 0xFFFFFFFF;

// One connection of our own for the process, opened on first use and kept: the picker reads
// every few milliseconds, and opening a connection each time would cost more than the read.
struct Desktop {
    std::mutex lock;
    Display* display { nullptr };
    bool tried { false };

    // The caller holds `lock`. A failed attempt is remembered too, so a display that appears later
    // is not picked up.
    Display* Open()
    {
        if (!tried) {
            tried = true;
            const char* name = std::getenv("DISPLAY");
            if (name && *name) {
                detail::HandleDisplayLoss();
                display = XOpenDisplay(nullptr);
            }
        }
        return display;
    }
};

Desktop& TheDesktop()
{
    static Desktop* desktop = new Desktop; // used until the process ends, by any thread
    return *desktop;
}

int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel of any width to 0..255: with mask 0xF800 the maximum is 31, so a field value of
// 16 becomes 16 * 255 / 31 = 131. An empty mask gives 0 and avoids a division by zero.
uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long value = (pixel & mask) >> ShiftOf(mask);
    const unsigned long max = mask >> ShiftOf(mask);
    return static_cast<uint32_t>(max == 255 ? value : value * 255 / max);
}

} // namespace

bool DesktopReadable()
{
    Desktop& d = TheDesktop();
    std::lock_guard g(d.lock);
    return d.Open() != nullptr;
}

bool DesktopPointer(POINT& pt)
{
    Desktop& d = TheDesktop();
    std::lock_guard g(d.lock);
    Display* display = d.Open();
    if (!display)
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask))
        return false;
    pt.x = rootX;
    pt.y = rootY;
    return true;
}

// With x = -2 and width 5, screen columns 0 to 2 go to places 2 to 4 of each row, and places 0 and
// 1 keep kOffScreen. A rectangle wholly off the screen still succeeds.
bool ReadDesktopPixels(int x, int y, int width, int height, std::vector<uint32_t>& pixels)
{
    if (width <= 0 || height <= 0)
        return false;
    Desktop& d = TheDesktop();
    std::lock_guard g(d.lock);
    Display* display = d.Open();
    if (!display)
        return false;
    const int screenW = DisplayWidth(display, DefaultScreen(display));
    const int screenH = DisplayHeight(display, DefaultScreen(display));
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kOffScreen);
    // Only the part on the screen is asked for: XGetImage fails for a rectangle that leaves it.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, screenW), bottom = std::min(y + height, screenH);
    if (left >= right || top >= bottom)
        return true;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(right - left),
        static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return false;
    for (int row = top; row < bottom; ++row) {
        for (int col = left; col < right; ++col) {
            const unsigned long p = XGetPixel(image, col - left, row - top);
            const uint32_t r = Channel(p, image->red_mask);
            const uint32_t gr = Channel(p, image->green_mask);
            const uint32_t b = Channel(p, image->blue_mask);
            // Red sits in the low byte, the COLORREF order.
            pixels[static_cast<size_t>(row - y) * static_cast<size_t>(width) + static_cast<size_t>(col - x)]
                = r | (gr << 8) | (b << 16);
        }
    }
    XDestroyImage(image);
    return true;
}

} // namespace user
