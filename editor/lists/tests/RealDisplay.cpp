/*
 * Reads pixels and window geometry from an X server and sends it fake pointer input, all over one
 * shared connection that Open must make first; without it the calls do nothing or report failure.
 */
#include "RealDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace listtest::xdisplay {

namespace {
Display* g_display = nullptr;
}

bool Open()
{
    if (!g_display)
        g_display = XOpenDisplay(nullptr);
    return g_display != nullptr;
}

void Close()
{
    if (g_display)
        XCloseDisplay(g_display);
    // Lets a later Open connect again and a second Close do nothing.
    g_display = nullptr;
}

uint32_t ScreenColour(int x, int y)
{
    XImage* image = g_display ? XGetImage(g_display, DefaultRootWindow(g_display), x, y, 1, 1, AllPlanes, ZPixmap)
                              : nullptr;
    if (!image)
        return 0xFFFFFFFFu;
    // The mask keeps a pixel that was read from ever equalling the failure value 0xFFFFFFFF.
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

void MovePointer(int x, int y)
{
    if (!g_display)
        return;
    XTestFakeMotionEvent(g_display, DefaultScreen(g_display), x, y, CurrentTime);
    // Xlib buffers requests; flushing sends the event now but does not wait until the server has
    // handled it.
    XFlush(g_display);
}

void LeftButton(bool down)
{
    if (!g_display)
        return;
    XTestFakeButtonEvent(g_display, 1, down ? True : False, CurrentTime);
    XFlush(g_display);
}

bool WindowUnderPointer(int& x, int& y, int& width, int& height)
{
    if (!g_display)
        return false;
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(g_display, DefaultRootWindow(g_display), &root, &child, &rx, &ry, &wx, &wy, &buttons)
        || child == 0)
        return false;
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(g_display, child, &attributes))
        return false;
    // The child's parent is the root, so these are root coordinates.
    x = attributes.x;
    y = attributes.y;
    width = attributes.width;
    height = attributes.height;
    return true;
}

} // namespace listtest::xdisplay
