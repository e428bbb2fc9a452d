#include "DisplayLoss.h"
#include "WindowSurface.h"
#include "userdropfiles.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "X11Clipboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "win32/SystemLibrary.h"
#include "winutf.h"

namespace user::detail {

namespace {

// SDL is opened when a display is first asked for: a headless run, and the tools that never
// show a window, do not load it and the many libraries it pulls in.
#define GLIMMORA_SDL_CALLS(X)                                                                                          \
    X(SDL_CreateColorCursor)                                                                                           \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                              \
    X(SDL_CreateSystemCursor)                                                                                          \
    X(SDL_CreateWindow)                                                                                                \
    X(SDL_DestroyWindow)                                                                                               \
    X(SDL_EventState)                                                                                                  \
    X(SDL_FreeSurface)                                                                                                 \
    X(SDL_GetClipboardText)                                                                                            \
    X(SDL_GetDisplayBounds)                                                                                            \
    X(SDL_GetDisplayName)                                                                                              \
    X(SDL_GetDisplayUsableBounds)                                                                                      \
    X(SDL_GetError)                                                                                                    \
    X(SDL_GetGlobalMouseState)                                                                                         \
    X(SDL_GetNumVideoDisplays)                                                                                         \
    X(SDL_GetRGB)                                                                                                      \
    X(SDL_GetWindowFlags)                                                                                              \
    X(SDL_GetWindowFromID)                                                                                             \
    X(SDL_GetWindowID)                                                                                                 \
    X(SDL_GetWindowPosition)                                                                                           \
    X(SDL_GetWindowSize)                                                                                               \
    X(SDL_GetWindowSurface)                                                                                            \
    X(SDL_GetWindowWMInfo)                                                                                             \
    X(SDL_HideWindow)                                                                                                  \
    X(SDL_Init)                                                                                                        \
    X(SDL_LockSurface)                                                                                                 \
    X(SDL_MinimizeWindow)                                                                                              \
    X(SDL_PumpEvents)                                                                                                  \
    X(SDL_PushEvent)                                                                                                   \
    X(SDL_RaiseWindow)                                                                                                 \
    X(SDL_RegisterEvents)                                                                                              \
    X(SDL_RestoreWindow)                                                                                               \
    X(SDL_SetClipboardText)                                                                                            \
    X(SDL_SetCursor)                                                                                                   \
    X(SDL_SetHint)                                                                                                     \
    X(SDL_SetSurfaceBlendMode)                                                                                         \
    X(SDL_SetWindowIcon)                                                                                               \
    X(SDL_SetWindowInputFocus)                                                                                         \
    X(SDL_SetWindowModalFor)                                                                                           \
    X(SDL_SetWindowPosition)                                                                                           \
    X(SDL_SetWindowSize)                                                                                               \
    X(SDL_SetWindowTitle)                                                                                              \
    X(SDL_ShowCursor)                                                                                                  \
    X(SDL_ShowWindow)                                                                                                  \
    X(SDL_StartTextInput)                                                                                              \
    X(SDL_UnlockSurface)                                                                                               \
    X(SDL_UpdateWindowSurfaceRects)                                                                                    \
    X(SDL_UpperBlit)                                                                                                   \
    X(SDL_WaitEvent)                                                                                                   \
    X(SDL_WaitEventTimeout)                                                                                            \
    X(SDL_free)

GLIMMORA_LIBRARY_TABLE(SdlApi, Sdl, GLIMMORA_SDL_CALLS, GLIMMORA_SDL_LIBRARY)

} // namespace

int VirtualKeyFromScancode(int scancode)
{
    int s = scancode;
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return 'A' + (s - SDL_SCANCODE_A);
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return '1' + (s - SDL_SCANCODE_1);
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return VK_F1 + (s - SDL_SCANCODE_F1);
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (s - SDL_SCANCODE_KP_1);
    switch (s) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_LANG1: return VK_HANGUL;
    case SDL_SCANCODE_LANG2: return VK_HANJA;
    default: return 0;
    }
}

int SdlSystemCursorFor(int stockId)
{
    struct Row {
        int stock;
        SDL_SystemCursor sdl;
    };
    // The up arrow and help cursors have no look of their own in SDL: the arrow stands in.
    static constexpr Row kRows[] = {
        { 32512, SDL_SYSTEM_CURSOR_ARROW },
        { 32513, SDL_SYSTEM_CURSOR_IBEAM },
        { 32514, SDL_SYSTEM_CURSOR_WAIT },
        { 32515, SDL_SYSTEM_CURSOR_CROSSHAIR },
        { 32516, SDL_SYSTEM_CURSOR_ARROW },
        { 32642, SDL_SYSTEM_CURSOR_SIZENWSE },
        { 32643, SDL_SYSTEM_CURSOR_SIZENESW },
        { 32644, SDL_SYSTEM_CURSOR_SIZEWE },
        { 32645, SDL_SYSTEM_CURSOR_SIZENS },
        { 32646, SDL_SYSTEM_CURSOR_SIZEALL },
        { 32648, SDL_SYSTEM_CURSOR_NO },
        { 32649, SDL_SYSTEM_CURSOR_HAND },
        { 32650, SDL_SYSTEM_CURSOR_WAITARROW },
        { 32651, SDL_SYSTEM_CURSOR_ARROW },
    };
    for (const Row& row : kRows)
        if (row.stock == stockId)
            return row.sdl;
    return -1;
}

std::vector<DrawnRun> DrawnRuns(const std::vector<uint32_t>& argb, int width, int height)
{
    constexpr uint32_t kHalfOpaque = 128;
    std::vector<DrawnRun> runs;
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height)
        return runs;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = &argb[static_cast<size_t>(y) * width];
        for (int x = 0; x < width;) {
            if ((row[x] >> 24) < kHalfOpaque) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < width && (row[end] >> 24) >= kHalfOpaque)
                ++end;
            runs.push_back({ x, y, end - x });
            x = end;
        }
    }
    return runs;
}

uint32_t UnpremultipliedColour(uint32_t argb)
{
    const uint32_t alpha = argb >> 24;
    uint32_t out = 0xFF000000u;
    if (alpha == 0)
        return out;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(255, (((argb >> shift) & 0xFF) * 255 + alpha / 2) / alpha) << shift;
    return out;
}

std::vector<RECT> ShapeRectangles(const std::vector<RECT>& region)
{
    constexpr LONG kLow = std::numeric_limits<short>::min();
    constexpr LONG kHigh = std::numeric_limits<short>::max();
    std::vector<RECT> out;
    out.reserve(region.size());
    for (const RECT& r : region) {
        const RECT clipped { std::clamp(r.left, kLow, kHigh), std::clamp(r.top, kLow, kHigh),
            std::clamp(r.right, kLow, kHigh), std::clamp(r.bottom, kLow, kHigh) };
        if (clipped.right > clipped.left && clipped.bottom > clipped.top)
            out.push_back(clipped);
    }
    return out;
}

namespace {

HWND FocusTarget()
{
    Guard g(Lock());
    Window* fg = Find(S().foreground);
    if (!fg)
        return nullptr;
    HWND focus = fg->queue->focus;
    return focus && Find(focus) ? focus : fg->handle;
}

// The _NET_WM_MOVERESIZE direction of a sizing or caption answer; -1 for other answers.
int MoveResizeDirection(LRESULT hit)
{
    switch (hit) {
    case HTTOPLEFT: return 0;
    case HTTOP: return 1;
    case HTTOPRIGHT: return 2;
    case HTRIGHT: return 3;
    case HTBOTTOMRIGHT: return 4;
    case HTBOTTOM: return 5;
    case HTBOTTOMLEFT: return 6;
    case HTLEFT: return 7;
    case HTCAPTION: return 8;
    default: return -1;
    }
}

class SdlBackend final : public DisplayBackend {
public:
    bool Start()
    {
        if (!Sdl().loaded) {
            std::fprintf(stderr, "glimmora: %s cannot be loaded\n", GLIMMORA_SDL_LIBRARY);
            return false;
        }
        std::promise<bool> started;
        auto ready = started.get_future();
        m_thread = std::thread([this, &started] { Run(started); });
        m_thread.detach();
        return ready.get();
    }

    const char* Name() const override { return "sdl"; }
    bool BlendsLayeredWindows() const override
    {
        // On X a window's own alpha is blended only by a compositing manager, which owns the
        // screen's _NET_WM_CM_Sn selection; anything else composes every window.
        ::Display* display = XOpenDisplay(nullptr);
        if (!display)
            return true;
        const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
        const bool composed = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
        XCloseDisplay(display);
        return composed;
    }
    std::vector<DisplayMonitor> Monitors() const override
    {
        std::lock_guard g(m_lock);
        return m_monitors;
    }

    void CreateNative(HWND hwnd, const RECT& rect, std::u16string_view title) override
    {
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
        HWND owner = nullptr;
        {
            Guard g(Lock());
            if (Window* w = Find(hwnd)) {
                owner = w->owner;
                bool popup = (w->style & WS_POPUP) && !(w->style & WS_CAPTION);
                if (popup && (w->exStyle & WS_EX_TOOLWINDOW))
                    flags |= (w->exStyle & WS_EX_TOPMOST) ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_POPUP_MENU;
                if (w->exStyle & WS_EX_TOOLWINDOW)
                    flags |= SDL_WINDOW_SKIP_TASKBAR;
                if (w->exStyle & WS_EX_TOPMOST)
                    flags |= SDL_WINDOW_ALWAYS_ON_TOP;
                // SDL pins a fixed window's size in its size hints, and a window manager then
                // refuses to size it from its edges.
                if (w->style & WS_THICKFRAME)
                    flags |= SDL_WINDOW_RESIZABLE;
            }
        }
        std::string utf8 = win32::ToUtf8(std::u16string(title));
        Post([this, hwnd, rect, utf8, flags, owner] {
            SDL_Window* win = Sdl().SDL_CreateWindow(utf8.c_str(), rect.left, rect.top,
                std::max<int>(1, rect.right - rect.left), std::max<int>(1, rect.bottom - rect.top), flags);
            if (!win)
                return;
            // A window manager keeps a transient window above the one it belongs to, as owned
            // windows stay above their owner here: dialogs never open behind their owner.
            if (SDL_Window* ownerWin = owner ? Native(owner) : nullptr)
                Sdl().SDL_SetWindowModalFor(win, ownerWin);
            m_windows[hwnd] = win;
            m_byId[Sdl().SDL_GetWindowID(win)] = hwnd;
        });
    }
    void DestroyNative(HWND hwnd) override
    {
        Post([this, hwnd] {
            if (SDL_Window* win = Native(hwnd)) {
                HandKeyboardOnBeforeGoing(hwnd, win);
                m_byId.erase(Sdl().SDL_GetWindowID(win));
                m_windows.erase(hwnd);
                m_shaped.erase(hwnd);
                Sdl().SDL_DestroyWindow(win);
                KeepKeyboardWithoutManager();
            }
        });
    }
    void MoveNative(HWND hwnd, const RECT& rect) override
    {
        bool minimized = false;
        {
            Guard g(Lock());
            if (Window* w = Find(hwnd))
                minimized = (w->style & WS_MINIMIZE) && !w->IsChild();
        }
        Post([this, hwnd, rect, minimized] {
            if (SDL_Window* win = Native(hwnd)) {
                // A window manager keeps a minimised window in its task bar and gives it back
                // from there; moved off the screen instead, it could never be reached again.
                // Without one, off the screen is as near to minimised as a window gets.
                const bool iconic = Sdl().SDL_GetWindowFlags(win) & SDL_WINDOW_MINIMIZED;
                if (minimized && WindowManagerRunning(win)) {
                    if (!iconic)
                        Sdl().SDL_MinimizeWindow(win);
                    return;
                }
                if (!minimized && iconic)
                    Sdl().SDL_RestoreWindow(win);
                int x, y, w, h;
                Sdl().SDL_GetWindowPosition(win, &x, &y);
                Sdl().SDL_GetWindowSize(win, &w, &h);
                if (x != rect.left || y != rect.top)
                    Sdl().SDL_SetWindowPosition(win, rect.left, rect.top);
                if (w != rect.right - rect.left || h != rect.bottom - rect.top)
                    Sdl().SDL_SetWindowSize(
                        win, std::max<int>(1, rect.right - rect.left), std::max<int>(1, rect.bottom - rect.top));
            }
        });
    }
    void ShowNative(HWND hwnd, bool visible) override
    {
        const bool overlay = visible && ClickThrough(hwnd);
        Post([this, hwnd, visible, overlay] {
            SDL_Window* win = Native(hwnd);
            if (!win)
                return;
            if (visible) {
                // Without shapes it would be a box over what it lets through: left unmapped.
                if (overlay && !MakeOverlay(hwnd, win))
                    return;
                Sdl().SDL_ShowWindow(win);
            } else {
                HandKeyboardOnBeforeGoing(hwnd, win);
                Sdl().SDL_HideWindow(win);
                KeepKeyboardWithoutManager();
            }
        });
    }
    void SetZOrder(HWND hwnd, HWND below) override
    {
        if (below)
            return; // the window manager keeps the order; only the front window is raised
        Post([this, hwnd] {
            if (SDL_Window* win = Native(hwnd); win && (Sdl().SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN))
                Sdl().SDL_RaiseWindow(win);
        });
    }
    void SetTitle(HWND hwnd, std::u16string_view title) override
    {
        std::string utf8 = win32::ToUtf8(std::u16string(title));
        Post([this, hwnd, utf8] {
            if (SDL_Window* win = Native(hwnd))
                Sdl().SDL_SetWindowTitle(win, utf8.c_str());
        });
    }
    void SetIcon(HWND hwnd, int width, int height, const std::vector<uint32_t>& bgra) override
    {
        if (width <= 0 || height <= 0 || bgra.size() < static_cast<size_t>(width) * height)
            return;
        Post([this, hwnd, width, height, pixels = bgra]() mutable {
            SDL_Window* win = Native(hwnd);
            // BGRA bytes in memory are ARGB8888 words on a little-endian machine.
            SDL_Surface* surface = win ? Sdl().SDL_CreateRGBSurfaceWithFormatFrom(
                                       pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888)
                                       : nullptr;
            if (surface) {
                Sdl().SDL_SetWindowIcon(win, surface);
                Sdl().SDL_FreeSurface(surface);
            }
        });
    }
    void SetShape(HWND hwnd, const std::optional<std::vector<RECT>>& rects) override
    {
        // A click-through window's outline follows its pixels instead.
        if (ClickThrough(hwnd))
            return;
        Post([this, hwnd, rects] {
            SDL_Window* win = Native(hwnd);
            ::Display* display = nullptr;
            ::Window window = 0;
            int shapeEvent = 0, shapeError = 0;
            // Wayland, or an X server without the Shape extension: the window stays a rectangle.
            if (!win || !X11Of(win, display, window) || !XShapeQueryExtension(display, &shapeEvent, &shapeError))
                return;
            if (!rects) {
                XShapeCombineMask(display, window, ShapeBounding, 0, 0, None, ShapeSet);
            } else {
                std::vector<XRectangle> cut;
                for (const RECT& r : ShapeRectangles(*rects))
                    cut.push_back({ static_cast<short>(r.left), static_cast<short>(r.top),
                        static_cast<unsigned short>(r.right - r.left), static_cast<unsigned short>(r.bottom - r.top) });
                XShapeCombineRectangles(
                    display, window, ShapeBounding, 0, 0, cut.data(), static_cast<int>(cut.size()), ShapeSet, Unsorted);
            }
            XFlush(display);
        });
    }
    void Present(HWND hwnd) override
    {
        // The frame, its dirty rectangles and the copy's place in the queue are taken in one step
        // under the window lock. Apart, a paint that ended while the display thread showed an
        // exposure went with the older frame and was never shown, and two frames could reach the
        // window in the wrong order.
        {
            Guard g(Lock());
            auto frame = std::make_shared<std::vector<uint32_t>>();
            int width = 0, height = 0;
            std::vector<RECT> dirty = TakeDirtyFrame(hwnd, *frame, width, height);
            if (dirty.empty())
                return;
            // Without a compositor a click-through window can only be cut to what it draws: its
            // shape follows every new picture, shown in plain colours.
            std::optional<std::vector<DrawnRun>> shape;
            if (ClickThrough(hwnd)) {
                shape = DrawnRuns(*frame, width, height);
                for (uint32_t& p : *frame)
                    p = UnpremultipliedColour(p);
            }
            Enqueue([this, hwnd, frame, width, height, dirty, shape] {
                SDL_Window* win = Native(hwnd);
                SDL_Surface* target = win ? Sdl().SDL_GetWindowSurface(win) : nullptr;
                if (!target)
                    return;
                if (shape)
                    CutToShape(hwnd, win, *shape);
                SDL_Surface* source = Sdl().SDL_CreateRGBSurfaceWithFormatFrom(
                    frame->data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
                if (!source)
                    return;
                Sdl().SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
                std::vector<SDL_Rect> rects;
                for (const RECT& r : dirty) {
                    SDL_Rect sr { r.left, r.top, r.right - r.left, r.bottom - r.top };
                    SDL_Rect dr = sr;
                    Sdl().SDL_BlitSurface(source, &sr, target, &dr);
                    rects.push_back(sr);
                }
                Sdl().SDL_FreeSurface(source);
                Sdl().SDL_UpdateWindowSurfaceRects(win, rects.data(), static_cast<int>(rects.size()));
            });
        }
        Wake();
    }

    void BeginMoveSize(HWND hwnd, LRESULT hit, POINT screen) override
    {
        RECT rect;
        if (GetWindowRect(hwnd, &rect))
            Post([this, hwnd, hit, screen, rect] { BeginNativeDrag(hwnd, hit, screen, rect); });
    }

    void Activate(HWND hwnd) override
    {
        // The window, then the visible windows it owns (at any depth) in their order, bottom
        // to top: raised in that order they end above it.
        std::vector<HWND> stack { hwnd };
        {
            Guard g(Lock());
            std::vector<Window*> tops = TopLevels();
            for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
                Window* t = *it;
                if (!(t->style & WS_VISIBLE) || !t->native || t->handle == hwnd)
                    continue;
                for (Window* o = Find(t->owner); o; o = Find(o->owner))
                    if (o->handle == hwnd) {
                        stack.push_back(t->handle);
                        break;
                    }
            }
        }
        Post([this, stack] {
            SDL_Window* front = Native(stack.front());
            if (!front || !(Sdl().SDL_GetWindowFlags(front) & SDL_WINDOW_SHOWN))
                return;
            // With a window manager this asks it to activate the window, which then gives it
            // the keyboard; without one, the focus is ours to give.
            Sdl().SDL_RaiseWindow(front);
            const bool managed = WindowManagerRunning(front);
            if (!managed)
                Sdl().SDL_SetWindowInputFocus(front);
            for (size_t i = 1; i < stack.size(); ++i)
                if (SDL_Window* win = Native(stack[i]); win && (Sdl().SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN))
                    RaiseOnly(win);
        });
    }

    void ShowCursorLook(const CursorLook& shape) override
    {
        Post([this, shape] {
            if (shape.kind == CursorLook::Kind::Hidden) {
                Sdl().SDL_ShowCursor(SDL_DISABLE);
                return;
            }
            SDL_Cursor*& made = m_cursors[shape.key];
            if (!made)
                made = MakeCursor(shape);
            if (!made)
                return;
            Sdl().SDL_SetCursor(made);
            Sdl().SDL_ShowCursor(SDL_ENABLE);
        });
    }

    // What the native window shows at a point (0xAARRGGBB), read on the display thread.
    bool ReadBack(HWND hwnd, int x, int y, uint32_t& out)
    {
        std::promise<bool> done;
        auto result = done.get_future();
        Post([this, hwnd, x, y, &out, &done] {
            SDL_Window* win = Native(hwnd);
            SDL_Surface* s = win ? Sdl().SDL_GetWindowSurface(win) : nullptr;
            if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) {
                done.set_value(false);
                return;
            }
            Sdl().SDL_LockSurface(s);
            Uint32 raw = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
            Sdl().SDL_UnlockSurface(s);
            Uint8 r, g, b;
            Sdl().SDL_GetRGB(raw, s->format, &r, &g, &b);
            out = 0xFF000000u | (Uint32(r) << 16) | (Uint32(g) << 8) | b;
            done.set_value(true);
        });
        return result.get();
    }

private:
    void Post(std::function<void()> command)
    {
        Enqueue(std::move(command));
        Wake();
    }
    void Enqueue(std::function<void()> command)
    {
        std::lock_guard g(m_lock);
        m_commands.push_back(std::move(command));
    }
    void Wake()
    {
        SDL_Event wake {};
        wake.type = m_wakeEvent;
        Sdl().SDL_PushEvent(&wake);
    }
    // Made once per cursor handle and kept: handles are never reused for another look.
    static SDL_Cursor* MakeCursor(const CursorLook& shape)
    {
        if (shape.kind == CursorLook::Kind::Stock) {
            const int sdl = SdlSystemCursorFor(shape.stock);
            return sdl < 0 ? nullptr : Sdl().SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(sdl));
        }
        if (shape.width <= 0 || shape.height <= 0 || shape.bgra.size() < size_t(shape.width) * shape.height)
            return nullptr;
        std::vector<uint32_t> pixels = shape.bgra;
        SDL_Surface* surface = Sdl().SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), shape.width, shape.height, 32, shape.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return nullptr;
        SDL_Cursor* cursor = Sdl().SDL_CreateColorCursor(surface, shape.hot.x, shape.hot.y);
        Sdl().SDL_FreeSurface(surface);
        return cursor;
    }
    // SDL's clipboard belongs to the display thread.
    void OnDisplayThread(const std::function<void()>& fn)
    {
        if (std::this_thread::get_id() == m_displayThread) {
            fn();
            return;
        }
        std::promise<void> done;
        auto finished = done.get_future();
        Post([&] {
            fn();
            done.set_value();
        });
        finished.wait();
    }
    // A layered click-through window (a drag's picture, a drop shadow) lies over others and
    // lets the pointer through to them.
    static bool ClickThrough(HWND hwnd)
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        return w && (w->exStyle & WS_EX_LAYERED) && (w->exStyle & WS_EX_TRANSPARENT);
    }
    // Before its first map: no window manager frames, places or focuses it, no input lands in
    // it, and until its picture comes it shows nothing (not an empty box).
    bool MakeOverlay(HWND hwnd, SDL_Window* win)
    {
        ::Display* display = nullptr;
        ::Window window = 0;
        int shapeEvent = 0, shapeError = 0;
        if (!X11Of(win, display, window) || !XShapeQueryExtension(display, &shapeEvent, &shapeError))
            return false;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
        if (XWMHints* hints = XAllocWMHints()) {
            hints->flags = InputHint;
            hints->input = False;
            XSetWMHints(display, window, hints);
            XFree(hints);
        }
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        if (!m_shaped.count(hwnd))
            XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        return true;
    }
    void CutToShape(HWND hwnd, SDL_Window* win, const std::vector<DrawnRun>& runs)
    {
        ::Display* display = nullptr;
        ::Window window = 0;
        int shapeEvent = 0, shapeError = 0;
        if (!X11Of(win, display, window) || !XShapeQueryExtension(display, &shapeEvent, &shapeError))
            return;
        std::vector<XRectangle> rects;
        rects.reserve(runs.size());
        for (const DrawnRun& r : runs)
            rects.push_back({ static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.width), 1 });
        XShapeCombineRectangles(
            display, window, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet, YXBanded);
        m_shaped.insert(hwnd);
        // Over everything, as on a desktop that keeps topmost windows on top.
        XRaiseWindow(display, window);
    }
    static DWORD ServerTime(const SDL_Event& ev)
    {
        const SDL_SysWMmsg* msg = ev.syswm.msg;
        if (!msg || msg->subsystem != SDL_SYSWM_X11)
            return 0;
        const XEvent& x = msg->msg.x11.event;
        switch (x.type) {
        case KeyPress:
        case KeyRelease: return static_cast<DWORD>(x.xkey.time);
        case ButtonPress:
        case ButtonRelease: return static_cast<DWORD>(x.xbutton.time);
        case MotionNotify: return static_cast<DWORD>(x.xmotion.time);
        case EnterNotify:
        case LeaveNotify: return static_cast<DWORD>(x.xcrossing.time);
        default: return 0;
        }
    }
    static bool X11Of(SDL_Window* win, ::Display*& display, ::Window& window)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!Sdl().SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        display = info.info.x11.display;
        window = info.info.x11.window;
        return true;
    }
    // A running window manager names its check window on the root (EWMH).
    static bool WindowManagerRunning(SDL_Window* win)
    {
        ::Display* display = nullptr;
        ::Window window = 0;
        if (!X11Of(win, display, window))
            return true; // not X: the compositor manages every window
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data)
                == Success
            && count == 1;
        if (data)
            XFree(data);
        return found;
    }
    static bool NeverActivated(HWND hwnd)
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return false;
        const bool toolPopup = (w->style & WS_POPUP) && !(w->style & WS_CAPTION) && (w->exStyle & WS_EX_TOOLWINDOW);
        return toolPopup || (w->exStyle & WS_EX_NOACTIVATE);
    }
    // Without a window manager the server gives the keyboard to no window once the window
    // that had it is unmapped (a dialog closing), and nothing else gives it back: the window
    // active here gets it, or every key would go nowhere until a click. `elsewhere`: also
    // when another window has it.
    void KeepKeyboardWithoutManager(bool elsewhere = false)
    {
        HWND active = nullptr;
        {
            Guard g(Lock());
            active = S().foreground;
        }
        SDL_Window* win = active ? Native(active) : nullptr;
        ::Display* display = nullptr;
        ::Window window = 0;
        if (!win || !(Sdl().SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN) || !X11Of(win, display, window)
            || WindowManagerRunning(win))
            return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == None || focus == PointerRoot || (elsewhere && focus != window))
            Sdl().SDL_SetWindowInputFocus(win);
    }
    // A window going away that has the keyboard hands it to the window it belongs to (else the
    // active one) first: keys typed the moment after would reach no window while the window
    // manager, or nobody, moves the focus.
    void HandKeyboardOnBeforeGoing(HWND hwnd, SDL_Window* win)
    {
        ::Display* display = nullptr;
        ::Window window = 0;
        if (!X11Of(win, display, window))
            return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus != window)
            return;
        HWND heir = nullptr;
        {
            Guard g(Lock());
            Window* w = Find(hwnd);
            Window* owner = w ? Find(w->owner) : nullptr;
            heir = owner ? owner->handle : S().foreground;
        }
        SDL_Window* next = heir && heir != hwnd ? Native(heir) : nullptr;
        if (next && (Sdl().SDL_GetWindowFlags(next) & SDL_WINDOW_SHOWN))
            Sdl().SDL_SetWindowInputFocus(next);
    }
    // A press on a caption or a sizing edge moves or sizes the window once the pointer has gone
    // a few pixels with the button held; a click there stays a click. With a window manager the
    // move is then handed to it: handed over on the press itself, a quick click would leave it
    // moving the window after the button is up. Without one the window follows the pointer here.
    struct NativeDrag {
        HWND hwnd;
        Uint32 windowId;
        LRESULT hit;
        POINT start;
        RECT rect;
        bool moving;
    };
    // Runs on this thread once the window has taken the press: only for the press still held
    // (a later press, or the release, already came through here), then catches up with the
    // pointer, which may have gone far while the window was busy.
    void BeginNativeDrag(HWND hwnd, LRESULT hit, POINT press, RECT rect)
    {
        SDL_Window* win = Native(hwnd);
        if (!win || !m_heldPress || m_heldPress->x != press.x || m_heldPress->y != press.y
            || MoveResizeDirection(hit) < 0)
            return;
        m_drag = NativeDrag { hwnd, Sdl().SDL_GetWindowID(win), hit, press, rect, false };
        FollowNativeDrag();
    }
    // Follows the pointer as the server has it: SDL drops the motion events of a window that
    // moves with the pointer, as they do not change the place within the window. True while the
    // window is moved or sized here (the motion is not input for it).
    bool FollowNativeDrag(bool released = false)
    {
        SDL_Window* win = m_drag ? Sdl().SDL_GetWindowFromID(m_drag->windowId) : nullptr;
        ::Display* display = nullptr;
        ::Window window = 0;
        if (!win || !X11Of(win, display, window)) {
            m_drag.reset();
            return false;
        }
        // From the server: SDL's own figure is only as new as its last raw motion event.
        ::Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &buttons)) {
            m_drag.reset();
            return false;
        }
        // Let go already: the release, on its way, ends it where the pointer is.
        if (!released && !(buttons & Button1Mask))
            return m_drag->moving;
        const int dx = x - m_drag->start.x, dy = y - m_drag->start.y;
        if (!m_drag->moving) {
            if (std::abs(dx) <= GetSystemMetrics(SM_CXDRAG) && std::abs(dy) <= GetSystemMetrics(SM_CYDRAG))
                return false;
            if (WindowManagerRunning(win)) {
                // Let go before the move began: a click, not a move for the manager to start.
                if (released)
                    return false;
                HandToWindowManager(win, *m_drag, x, y);
                m_drag.reset();
                return true;
            }
            m_drag->moving = true;
        }
        RECT r = m_drag->rect;
        const LRESULT hit = m_drag->hit;
        if (hit == HTCAPTION) {
            OffsetRect(&r, dx, dy);
        } else {
            if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                r.left += dx;
            if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
                r.right += dx;
            if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                r.top += dy;
            if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                r.bottom += dy;
        }
        SetWindowPos(m_drag->hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
            SWP_NOZORDER | SWP_NOACTIVATE | (hit == HTCAPTION ? SWP_NOSIZE : 0));
        return true;
    }
    // Asks the window manager to move or size the window from the press on (EWMH), and tells
    // SDL and the windows here that the button is up: its release goes to the window manager.
    static void HandToWindowManager(SDL_Window* win, const NativeDrag& drag, int x, int y)
    {
        ::Display* display = nullptr;
        ::Window window = 0;
        if (!X11Of(win, display, window))
            return;
        const ::Window root = DefaultRootWindow(display);
        XEvent ask {};
        ask.xclient.type = ClientMessage;
        ask.xclient.window = window;
        ask.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
        ask.xclient.format = 32;
        ask.xclient.data.l[0] = drag.start.x;
        ask.xclient.data.l[1] = drag.start.y;
        ask.xclient.data.l[2] = MoveResizeDirection(drag.hit);
        ask.xclient.data.l[3] = Button1;
        ask.xclient.data.l[4] = 1; // asked by an application
        XUngrabPointer(display, CurrentTime);
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
        XFlush(display);
        XEvent up {};
        up.xbutton.type = ButtonRelease;
        up.xbutton.display = display;
        up.xbutton.window = window;
        up.xbutton.root = root;
        up.xbutton.x_root = x;
        up.xbutton.y_root = y;
        int wx = 0, wy = 0;
        RootPosition(win, wx, wy);
        up.xbutton.x = x - wx;
        up.xbutton.y = y - wy;
        up.xbutton.state = Button1Mask;
        up.xbutton.button = Button1;
        up.xbutton.same_screen = True;
        XPutBackEvent(display, &up);
    }
    // Brings a window to the front without activating it (SDL_RaiseWindow also asks for the
    // focus, which must stay with the window activated).
    static void RaiseOnly(SDL_Window* win)
    {
        ::Display* display = nullptr;
        ::Window window = 0;
        if (X11Of(win, display, window)) {
            XRaiseWindow(display, window);
            XFlush(display);
        }
    }
    SDL_Window* Native(HWND hwnd)
    {
        auto it = m_windows.find(hwnd);
        return it == m_windows.end() ? nullptr : it->second;
    }
    HWND ById(Uint32 id)
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }
    POINT ScreenPoint(Uint32 windowId, int x, int y)
    {
        int wx = 0, wy = 0;
        if (SDL_Window* win = Sdl().SDL_GetWindowFromID(windowId))
            RootPosition(win, wx, wy);
        return { wx + x, wy + y };
    }
    static bool ServerRect(SDL_Window* win, RECT& rect)
    {
        ::Display* display = nullptr;
        ::Window window = 0, child = 0;
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        if (!X11Of(win, display, window) || !XGetWindowAttributes(display, window, &attributes)
            || !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            return false;
        rect = { x, y, x + attributes.width, y + attributes.height };
        return true;
    }
    // Where the window is on the screen, from the server: SDL's own figure goes wrong when a
    // window manager reparents the window while a configure event is on its way (SDL then
    // adds the frame's place to a place already on the screen).
    static void RootPosition(SDL_Window* win, int& x, int& y)
    {
        ::Display* display = nullptr;
        ::Window window = 0;
        ::Window child = 0;
        if (X11Of(win, display, window)
            && XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            return;
        Sdl().SDL_GetWindowPosition(win, &x, &y);
    }

    void Run(std::promise<bool>& started)
    {
        Sdl().SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // Frames are composed here and copied in; a GL-backed window surface would make SDL
        // destroy and re-create each X window at its first paint, at a position taken twice
        // from a window manager's frame, so dialogs under one land at double their place.
        Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL drops a press that comes within 10 ms of the window getting the focus; a window
        // manager focuses a window on the press itself, and a dialog is focused as it opens, so
        // the first click on a window would be lost. A click that activates a window clicks.
        Sdl().SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        HandleDisplayLoss();
        if (Sdl().SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "glimmora: SDL: %s\n", Sdl().SDL_GetError());
            started.set_value(false);
            return;
        }
        m_wakeEvent = Sdl().SDL_RegisterEvents(1);
        {
            std::lock_guard g(m_lock);
            for (int i = 0; i < Sdl().SDL_GetNumVideoDisplays(); ++i) {
                SDL_Rect b, u;
                Sdl().SDL_GetDisplayBounds(i, &b);
                if (Sdl().SDL_GetDisplayUsableBounds(i, &u) != 0)
                    u = b;
                const char* name = Sdl().SDL_GetDisplayName(i);
                m_monitors.push_back({ { b.x, b.y, b.x + b.w, b.y + b.h }, { u.x, u.y, u.x + u.w, u.y + u.h }, i == 0,
                    u"\\\\.\\DISPLAY" + win32::FromUtf8(std::to_string(i + 1)) + (name ? u"" : u"") });
            }
        }
        Sdl().SDL_StartTextInput();
        m_displayThread = std::this_thread::get_id();
        Sdl().SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
        Sdl().SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
        Sdl().SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
        // The server's own events come first, with the times keys and clicks were taken.
        Sdl().SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SetClipboardProvider(CreateDesktopClipboard(ClipboardTextChannel {
            [this](const std::string& text) {
                OnDisplayThread([&] {
                    Sdl().SDL_SetClipboardText(text.c_str());
                    Sdl().SDL_PumpEvents(); // sends the ownership to the server now, not at the next event
                });
            },
            [this] {
                std::optional<std::string> text;
                OnDisplayThread([&] {
                    if (char* t = Sdl().SDL_GetClipboardText()) {
                        text = std::string(t);
                        Sdl().SDL_free(t);
                    }
                });
                return text;
            } }));
        started.set_value(true);
        for (;;) {
            SDL_Event ev;
            if (m_drag && !Sdl().SDL_WaitEventTimeout(&ev, 10)) {
                FollowNativeDrag();
                continue;
            }
            if (!m_drag && !Sdl().SDL_WaitEvent(&ev))
                continue;
            Handle(ev);
            std::deque<std::function<void()>> commands;
            {
                std::lock_guard g(m_lock);
                commands.swap(m_commands);
            }
            for (auto& c : commands)
                c();
        }
    }

    void Handle(const SDL_Event& ev)
    {
        if (ev.type == SDL_SYSWMEVENT) {
            m_serverTime = ServerTime(ev);
            return;
        }
        switch (ev.type) {
        case SDL_MOUSEMOTION: {
            if (FollowNativeDrag())
                break;
            POINT p = ScreenPoint(ev.motion.windowID, ev.motion.x, ev.motion.y);
            user::test::MouseMove(p.x, p.y, m_serverTime);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            POINT p = ScreenPoint(ev.button.windowID, ev.button.x, ev.button.y);
            // The release ends a move done here where the pointer was let go.
            if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT && m_drag) {
                const bool moved = FollowNativeDrag(true);
                m_drag.reset();
                m_heldPress.reset();
                if (moved)
                    break;
            }
            user::test::MouseMove(p.x, p.y, m_serverTime);
            int vk = ev.button.button == SDL_BUTTON_LEFT ? VK_LBUTTON
                : ev.button.button == SDL_BUTTON_RIGHT   ? VK_RBUTTON
                                                         : VK_MBUTTON;
            // Without a window manager nobody focuses a clicked window: one that has lost the
            // keyboard to no window (another program took it and let it go) gets it back here.
            if (ev.type == SDL_MOUSEBUTTONDOWN)
                KeepKeyboardWithoutManager(true);
            user::test::MouseButton(vk, ev.type == SDL_MOUSEBUTTONDOWN, m_serverTime);
            if (vk == VK_LBUTTON) {
                m_drag.reset();
                m_heldPress.reset();
                if (ev.type == SDL_MOUSEBUTTONDOWN)
                    m_heldPress = p;
            }
            break;
        }
        case SDL_MOUSEWHEEL: user::test::MouseWheel(ev.wheel.y * WHEEL_DELTA); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (int vk = VirtualKeyFromScancode(ev.key.keysym.scancode))
                user::test::Key(vk, ev.type == SDL_KEYDOWN, m_serverTime);
            break;
        case SDL_TEXTEDITING: {
            HWND target = FocusTarget();
            std::u16string text = win32::FromUtf8(ev.edit.text);
            if (!target)
                break;
            if (!m_composing && !text.empty()) {
                m_composing = true;
                PostMessageW(target, WM_IME_STARTCOMPOSITION, 0, 0);
            }
            if (m_composing) {
                SetComposition(text, ev.edit.start);
                PostMessageW(target, WM_IME_COMPOSITION, text.empty() ? 0 : text[0], GCS_COMPSTR_FLAGS);
                if (text.empty()) {
                    m_composing = false;
                    PostMessageW(target, WM_IME_ENDCOMPOSITION, 0, 0);
                }
            }
            break;
        }
        case SDL_TEXTINPUT: {
            std::u16string text = win32::FromUtf8(ev.text.text);
            HWND target = FocusTarget();
            if (m_composing && target) {
                SetResult(text);
                PostMessageW(target, WM_IME_COMPOSITION, text.empty() ? 0 : text[0], GCS_RESULTSTR_FLAG);
                PostMessageW(target, WM_IME_ENDCOMPOSITION, 0, 0);
                m_composing = false;
                break;
            }
            // Plain keys already make their characters through TranslateMessage.
            for (char16_t c : text)
                if (c >= 0x80)
                    user::test::TypeChar(c);
            break;
        }
        case SDL_DROPBEGIN: m_dropped[ev.drop.windowID].clear(); break;
        case SDL_DROPFILE:
            if (ev.drop.file) {
                m_dropped[ev.drop.windowID].push_back(win32::FromUtf8(ev.drop.file));
                Sdl().SDL_free(ev.drop.file);
            }
            break;
        case SDL_DROPTEXT: Sdl().SDL_free(ev.drop.file); break;
        case SDL_DROPCOMPLETE: {
            std::vector<std::u16string> paths = std::move(m_dropped[ev.drop.windowID]);
            m_dropped.erase(ev.drop.windowID);
            HWND hwnd = ById(ev.drop.windowID);
            RECT r;
            if (!hwnd || paths.empty() || !GetWindowRect(hwnd, &r))
                break;
            // The pointer is where the files were let go; a drop that reports no place
            // lands in the middle of the window.
            int x = 0, y = 0;
            Sdl().SDL_GetGlobalMouseState(&x, &y);
            POINT pt { x, y };
            if (!PtInRect(&r, pt))
                pt = { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
            DeliverDroppedFiles(hwnd, pt, paths);
            break;
        }
        case SDL_WINDOWEVENT: {
            HWND hwnd = ById(ev.window.windowID);
            if (!hwnd)
                break;
            // While the window follows the pointer here, a report of a place it was moved to a
            // moment ago would put it back there.
            if (m_drag && m_drag->moving && m_drag->hwnd == hwnd
                && (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                break;
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE: PostMessageW(hwnd, WM_CLOSE, 0, 0); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: {
                // Without a window manager only programs move the X focus, and SDL gives it to
                // every window it shows, a tooltip as well as a drop-down: no activation. Taken
                // as one, a tooltip popping up closed the drop-down that had just opened.
                if (SDL_Window* win = Sdl().SDL_GetWindowFromID(ev.window.windowID);
                    win && !WindowManagerRunning(win)) {
                    KeepKeyboardWithoutManager(true);
                    break;
                }
                // A window shown without activation (a tooltip, a menu) stays so.
                if (NeverActivated(hwnd))
                    break;
                // A window disabled by its modal dialog hands the activation to the dialog, as
                // a click on it does on Windows.
                HWND target = IsWindowEnabled(hwnd) ? hwnd : GetLastActivePopup(hwnd);
                if (target && IsWindowEnabled(target) && GetForegroundWindow() != target)
                    SetForegroundWindow(target);
                break;
            }
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_RESTORED: {
                // Minimised or given back by the window manager (its buttons, its task bar):
                // the window goes through its own system command, as a click on its caption
                // button would. The program's own changes arrive here already made.
                const bool minimized = ev.window.event == SDL_WINDOWEVENT_MINIMIZED;
                if (minimized != (IsIconic(hwnd) != FALSE))
                    PostMessageW(hwnd, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
                break;
            }
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // A minimised window keeps the place it had; the server's report of it is not
                // a move.
                if (IsIconic(hwnd))
                    break;
                // The window's place and size as the server has them now, not as the event
                // tells: an event queued before the program's own latest move or resize would
                // otherwise undo it (a restore right after a maximise went back to full size).
                RECT now {}, r {};
                SDL_Window* win = Sdl().SDL_GetWindowFromID(ev.window.windowID);
                if (!win || !GetWindowRect(hwnd, &r))
                    break;
                if (!ServerRect(win, now)) {
                    now = r;
                    if (ev.window.event == SDL_WINDOWEVENT_MOVED)
                        OffsetRect(&now, ev.window.data1 - r.left, ev.window.data2 - r.top);
                    else
                        now = { r.left, r.top, r.left + ev.window.data1, r.top + ev.window.data2 };
                }
                if (!EqualRect(&now, &r))
                    SetWindowPos(hwnd, nullptr, now.left, now.top, now.right - now.left, now.bottom - now.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED: {
                Guard g(Lock());
                if (Window* w = Find(hwnd))
                    SurfaceOf(w)->dirty.Add({ 0, 0, 0x4000, 0x4000 });
                break;
            }
            default: break;
            }
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED)
                Present(hwnd);
            break;
        }
        default: break;
        }
    }

    static constexpr LPARAM GCS_COMPSTR_FLAGS = 0x0008 | 0x0080;
    static constexpr LPARAM GCS_RESULTSTR_FLAG = 0x0800;

    std::thread m_thread;
    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_commands;
    std::vector<DisplayMonitor> m_monitors;
    Uint32 m_wakeEvent { 0 };
    // Display thread only.
    std::map<HWND, SDL_Window*> m_windows;
    std::map<Uint32, HWND> m_byId;
    // Click-through windows whose shape was cut from a picture.
    std::set<HWND> m_shaped;
    bool m_composing { false };
    std::optional<NativeDrag> m_drag;
    // Where the left button went down, while it is held.
    std::optional<POINT> m_heldPress;
    // The server's time of the last server event when it was pointer or keyboard input, else
    // 0: the keys SDL lets go itself when the keyboard leaves have none.
    DWORD m_serverTime { 0 };
    std::thread::id m_displayThread;
    std::map<Uint32, std::vector<std::u16string>> m_dropped;
    std::map<ULONG_PTR, SDL_Cursor*> m_cursors;
};

SdlBackend* g_sdl = nullptr;

} // namespace

DisplayBackend* CreateSdlBackend()
{
    auto* backend = new SdlBackend;
    if (!backend->Start()) {
        delete backend;
        return nullptr;
    }
    g_sdl = backend;
    return backend;
}

} // namespace user::detail

namespace user::test {

bool BackendPixel(HWND topLevel, int x, int y, uint32_t& out)
{
    user::Backend(); // chooses the backend
    return detail::g_sdl && detail::g_sdl->ReadBack(topLevel, x, y, out);
}

} // namespace user::test
