#pragma once

// The display backend behind top-level windows. The window manager keeps every window's
// state itself; a backend only mirrors top-level windows (a native window each, or nothing)
// and reports the monitors. `null` keeps nothing on screen; `sdl` shows real windows.
//
// Chosen once per process by GLIMMORA_DISPLAY (`null` or `sdl`); without it, `sdl` when
// DISPLAY or WAYLAND_DISPLAY is set, else `null`.

#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace user {

// What the pointer looks like over the program's windows.
struct CursorLook {
    enum class Kind { Hidden, Stock, Pixels };
    Kind kind { Kind::Hidden };
    // The cursor handle: a backend may keep what it made of one shape under it.
    ULONG_PTR key { 0 };
    // Kind::Stock: the system cursor's LoadCursorW id (IDC_ARROW's 32512 and so on).
    WORD stock { 0 };
    // Kind::Pixels: BGRA with straight alpha, rows top down, and the hot spot.
    int width { 0 };
    int height { 0 };
    POINT hot {};
    std::vector<uint32_t> bgra;
};

struct DisplayMonitor {
    RECT bounds {};
    RECT work {};
    bool primary { false };
    std::u16string name;
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    virtual const char* Name() const = 0;
    virtual std::vector<DisplayMonitor> Monitors() const = 0;

    // Top-level windows only; rectangles in screen coordinates.
    virtual void CreateNative(HWND hwnd, const RECT& rect, std::u16string_view title) = 0;
    virtual void DestroyNative(HWND hwnd) = 0;
    virtual void MoveNative(HWND hwnd, const RECT& rect) = 0;
    virtual void ShowNative(HWND hwnd, bool visible) = 0;
    // `below` is the window now directly above this one, or null when it is the top.
    virtual void SetZOrder(HWND hwnd, HWND below) = 0;
    virtual void SetTitle(HWND hwnd, std::u16string_view title) = 0;
    // The window system's icon of the window: `width` x `height` pixels, BGRA with straight
    // alpha, rows top down. Backends without icons ignore it.
    virtual void SetIcon(HWND /*hwnd*/, int /*width*/, int /*height*/, const std::vector<uint32_t>& /*bgra*/) { }
    // The window's outline (SetWindowRgn): the rectangles it keeps, in window coordinates, or
    // none for the whole rectangle. Backends that cannot cut a window ignore it.
    virtual void SetShape(HWND /*hwnd*/, const std::optional<std::vector<RECT>>& /*rects*/) { }
    // Shows the window's surface. Nothing to show until the drawing layer is joined.
    virtual void Present(HWND hwnd) = 0;
    // The window became the foreground window: the window system brings it to the front with
    // the windows it owns above it, and gives it the keyboard. Backends without a window
    // system ignore it.
    virtual void Activate(HWND /*hwnd*/) { }
    // The left button went down at `screen` where the top-level window answered a caption or
    // sizing-edge hit code, and the window took the press: the window system moves or sizes it
    // as the pointer goes while the button stays down. Backends without a pointer ignore it.
    virtual void BeginMoveSize(HWND /*hwnd*/, LRESULT /*hit*/, POINT /*screen*/) { }
    // The pointer takes this look over every window of the program (SetCursor is not per
    // window). Backends without a pointer ignore it.
    virtual void ShowCursorLook(const CursorLook& /*shape*/) { }
    // Whether the display blends a layered window's own transparency with what lies below it.
    // Without that, its half-transparent pixels can only be shown opaque or not at all.
    virtual bool BlendsLayeredWindows() const { return true; }
};

// The process's backend, chosen on first use.
DisplayBackend& Backend();

// Which backend the environment asks for ("null" or "sdl"), from GLIMMORA_DISPLAY, DISPLAY
// and WAYLAND_DISPLAY (null pointers for unset variables); unknown names mean "null".
std::string BackendChoice(const char* glimmoraDisplay, const char* display, const char* waylandDisplay);

// What the null backend holds for one native window.
struct NullNativeWindow {
    RECT rect {};
    bool visible { false };
    std::u16string title;
    HWND above { nullptr };
    SIZE icon {}; // of the window system's icon, 0 x 0 without one
    std::optional<std::vector<RECT>> shape; // of SetWindowRgn, none when unshaped
};

} // namespace user
