#pragma once

// Top-level surfaces and the device contexts over them.

#include "WindowManager.h"

#include "win32/PixelMemory.h"
#include "wingdi.h"

#include <memory>
#include <string>
#include <vector>

namespace user::detail {

// A top-level window's back buffer: BGRA, premultiplied, window-sized.
struct Surface {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t, win32::PixelAllocator<uint32_t>> pixels;
    Region dirty; // surface coordinates, not yet presented
    bool shotPending { false };
};

// Lock() held. Creates or resizes the surface of a top-level window.
std::shared_ptr<Surface> SurfaceOf(Window* root);
void DropSurface(HWND root);

enum DCFlags : unsigned {
    DcWindow = 1, // window area instead of client area
    DcClipChildren = 2,
    DcClipSiblings = 4,
};
// A DC for the window with the visible area intersected with `clip` (screen coordinates,
// may be null); no locks held.
HDC OpenDC(HWND hwnd, unsigned flags, HRGN clipScreen);
// Releases a DC from OpenDC and shows what was drawn; false for other DCs.
bool CloseDC(HDC hdc);
// The window a DC from OpenDC draws on; null for other DCs. No locks held.
HWND WindowOfOpenDC(HDC hdc);

// The pixels as shown: window region, layering and opacity applied. Lock() not needed.
bool ComposeTop(HWND root, std::vector<uint32_t>& out, int& width, int& height);
// Dirty rectangles since the last call (surface coordinates), emptied.
std::vector<RECT> TakeDirty(HWND root);
// The dirty rectangles, emptied, with the pixels as shown, taken under one lock: taken apart, a
// paint that ended between the two went with a frame from before it and was never shown. Empty
// when nothing is dirty (the frame is then not composed).
std::vector<RECT> TakeDirtyFrame(HWND root, std::vector<uint32_t>& out, int& width, int& height);
// Presents the top-level window's surface through the backend.
void PresentTop(HWND root);

// Hands a top-level window's region (SetWindowRgn) to its native window; with `onlyWhenShaped`
// a window without one is left alone (a native window starts unshaped).
void ApplyNativeShape(HWND hwnd, bool onlyWhenShaped);

// Helpers over gdi regions.
std::vector<RECT> RegionRects(HRGN region);
HRGN RegionFromRects(const std::vector<RECT>& rects);

// After painting (`painted`, or any window of the queue when null): screenshots of the
// top-level windows shown since that have nothing left to paint.
void QueueIdle(ThreadQueue& q, HWND painted = nullptr);
void ArmScreenshot(HWND root);

void EnsureSystemHooks();

// The SDL2 backend, or null when SDL cannot open a display.
user::DisplayBackend* CreateSdlBackend();

} // namespace user::detail

namespace user::detail {

// DefWindowProc's painting messages.
LRESULT DefEraseBackground(HWND hwnd, HDC hdc);
void DefNcPaint(HWND hwnd);

// Where a system caption's buttons sit, in window coordinates; an empty rectangle for a button
// the style does not ask for. Hit testing and painting share it.
struct CaptionButtonRects {
    RECT close {};
    RECT maximize {};
    RECT minimize {};
};
CaptionButtonRects CaptionButtons(DWORD style, DWORD exStyle, int windowWidth);
// The caption button under the mouse and the one held down (hit-test codes, 0 for none).
void SetCaptionButtonState(HWND hwnd, int hot, int pressed);
void DefPrint(HWND hwnd, HDC hdc, LPARAM flags);
BOOL NonClientMetrics(UINT size, void* out);

// What the backend's text editing delivers to ImmGetCompositionStringW.
void SetComposition(std::u16string text, int cursor);
void SetResult(std::u16string text);
void DefImeResult(HWND hwnd);

} // namespace user::detail
