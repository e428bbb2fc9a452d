#pragma once

// Shared state of the window manager.
//
// Locking: Lock() guards the window tree, classes, hooks and global input state; queue
// contents are guarded by win32::WaitMutex() so a queue can be waited on with the kernel's
// wait core. Order: Lock() before WaitMutex(). No lock is held while a window procedure or
// hook runs: code looks windows up by handle again after every call out.

#include "gdi/GdiObject.h"
#include "win32/KernelObject.h"
#include "user/UserBackend.h"
#include "winuser.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace user::detail {

std::recursive_mutex& Lock();
using Guard = std::lock_guard<std::recursive_mutex>;

ULONGLONG Now();
bool ManualClock();

// A set of rectangles without overlaps.
class Region {
public:
    void Add(const RECT& r);
    void Subtract(const RECT& r);
    void Intersect(const RECT& r);
    void Offset(int dx, int dy);
    void Clear() { m_rects.clear(); }
    bool Empty() const { return m_rects.empty(); }
    RECT Bounds() const;
    const std::vector<RECT>& Rects() const { return m_rects; }

private:
    std::vector<RECT> m_rects;
};

struct WindowClass {
    std::u16string name;
    ATOM atom { 0 };
    UINT style { 0 };
    WNDPROC proc { nullptr };
    int clsExtra { 0 };
    int wndExtra { 0 };
    HINSTANCE instance { nullptr };
    HICON icon { nullptr };
    HICON iconSmall { nullptr };
    HCURSOR cursor { nullptr };
    HBRUSH background { nullptr };
    std::u16string menuName;
    LPCWSTR menuId { nullptr };
    std::vector<BYTE> extra;
    int windows { 0 };
};

class ThreadQueue;

struct Window {
    HWND handle { nullptr };
    DWORD thread { 0 };
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc { nullptr };
    DWORD style { 0 };
    DWORD exStyle { 0 };
    HINSTANCE instance { nullptr };
    LONG_PTR id { 0 };
    LONG_PTR userData { 0 };
    Window* parent { nullptr };
    HWND owner { nullptr };
    std::vector<Window*> children; // front (top of the z-order) first
    RECT window {}; // relative to the parent's client area
    RECT client {};
    std::u16string text;
    std::vector<BYTE> extra;
    std::vector<std::pair<std::u16string, HANDLE>> props;

    RECT normal {};
    POINT minPos { -1, -1 };
    POINT maxPos { -1, -1 };
    bool restoreMaximized { false };

    Region update;
    bool erase { false };
    bool internalPaint { false };
    bool frame { false };
    bool inPaint { false };

    bool destroying { false };
    bool native { false };
    HWND lastActivePopup { nullptr };

    bool layeredSet { false };
    COLORREF layeredKey { 0 };
    BYTE layeredAlpha { 255 };
    DWORD layeredFlags { 0 };
    bool perPixel { false }; // contents and alpha from UpdateLayeredWindow
    GdiObject<HRGN> region; // SetWindowRgn, window coordinates

    bool ncActive { false }; // the frame drawn as active (WM_NCACTIVATE)
    int captionHot { 0 }; // caption button under the mouse (hit-test code)
    int captionPressed { 0 };

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct Timer {
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    UINT elapse { 0 };
    ULONGLONG due { 0 };
    TIMERPROC proc { nullptr };
};

enum class InputKind { MouseMove, MouseButton, Wheel, Key, Char };

struct InputEvent {
    InputKind kind {};
    HWND target { nullptr };
    POINT pt {};
    int vk { 0 };
    bool down { false };
    int delta { 0 };
    WPARAM keyFlags { 0 };
    LPARAM keyData { 0 };
    DWORD time { 0 };
    uint64_t serial { 0 };
    DWORD serverTime { 0 }; // 0: not told; see user::test::Key
};

struct SentMessage {
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    bool notify { false };
    // Guarded by WaitMutex().
    bool done { false };
    LRESULT result { 0 };
    // Messages from other processes: `complete` gets the result once; `run` stands in for
    // the window procedure.
    std::function<void(LRESULT)> complete;
    std::function<LRESULT()> run;
};

struct Filter {
    HWND hwnd { nullptr };
    UINT min { 0 };
    UINT max { 0 };
    UINT kinds { QS_ALLINPUT };
};

struct Caret {
    HWND owner { nullptr };
    RECT rect {};
    int hideCount { 1 };
};

struct Tracking {
    HWND hwnd { nullptr };
    DWORD flags { 0 };
    DWORD hoverTime { 0 };
    ULONGLONG hoverDue { 0 };
    POINT hoverStart {};
    bool hoverArmed { false };
};

// One per thread that uses the window manager; a waitable object so that
// MsgWaitForMultipleObjects can wait on it together with kernel handles.
class ThreadQueue : public win32::KernelObject {
public:
    explicit ThreadQueue(DWORD thread)
        : threadId(thread)
    {
    }

    bool IsWaitable() const override { return true; }
    bool IsSignaled(DWORD) override;

    const DWORD threadId;
    HANDLE handle { nullptr };

    // Guarded by WaitMutex().
    bool alive { true };
    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit { false };
    int quitCode { 0 };
    std::vector<Timer> timers;
    std::set<HWND> paintPending;
    Tracking tracking;
    // What the owner thread is waiting for.
    Filter waitFilter;
    std::shared_ptr<SentMessage> awaitedReply;
    ULONGLONG lastPoll { 0 };
    uint64_t nextSerial { 1 };

    // Touched by the owner thread only (or under Lock()).
    HWND active { nullptr };
    HWND focus { nullptr };
    Caret caret;
    std::vector<SentMessage*> receiving;
    BYTE keyState[256] {};
    DWORD messageTime { 0 };
    POINT messagePos {};
    struct Click {
        HWND hwnd { nullptr };
        UINT message { 0 };
        DWORD time { 0 };
        POINT pt {};
        DWORD serverTime { 0 };
    } lastClick;

    // With WaitMutex() held.
    bool HasPostedMatch(const Filter& f) const;
    bool HasTimerDue(const Filter& f, ULONGLONG now) const;
};

struct Hook {
    HHOOK handle { nullptr };
    int type { 0 };
    HOOKPROC proc { nullptr };
    DWORD thread { 0 };
};

struct State {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    uintptr_t nextHandle { 0x10010 };
    Window desktop;
    Window messageRoot;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::map<std::u16string, ATOM> atoms; // lower-cased names
    std::map<ATOM, std::u16string> atomNames;
    ATOM nextAtom { 0xC000 };
    std::vector<Hook> hooks; // newest first
    uintptr_t nextHook { 0x100 };
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;

    HWND foreground { nullptr };
    HWND capture { nullptr };
    DWORD captureThread { 0 };
    POINT cursor { 960, 540 };
    BYTE asyncKeys[256] {};
    HCURSOR cursorHandle { nullptr };
    int cursorCount { 0 };
    HWND locked { nullptr };
    UINT_PTR nextThreadTimer { 0x7FF0 };
    DWORD foregroundLockTimeout { 200000 };
    UINT caretBlink { 530 };
    bool systemClassesRegistered { false };
};

State& S(); // with Lock() held

// Queues.
std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(DWORD thread);
void Wake();

// Windows (Lock() held).
Window* Find(HWND hwnd);
Window* FindOrFail(HWND hwnd);
POINT ClientOrigin(const Window* w); // client origin in screen coordinates
RECT ScreenRect(const Window* w);
Window* Root(Window* w);
bool IsVisibleChain(const Window* w);
bool IsTopLevel(const Window* w);
std::vector<Window*> TopLevels(); // z-order, front first, without message-only windows
void ZInsert(Window* w, HWND insertAfter);
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu);
std::u16string Lower(std::u16string_view s);
std::u16string NameKey(LPCWSTR name); // atom names become "#n"
std::shared_ptr<WindowClass> FindClass(LPCWSTR name);
// The system control classes ("Edit", "Button"...), registered on the first class lookup.
void RegisterSystemClasses();
ATOM AddAtom(std::u16string_view name);

// Calls out (no locks held by the caller).
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* called = nullptr);
bool HasHooks(int type);
void DestroyThreadWindows(DWORD thread);

// Activation and focus.
void Activate(HWND hwnd, WORD how, bool foreground);
void ActivateOther(HWND leaving);
bool IsActiveInItsThread(HWND hwnd);
void ForgetWindow(HWND hwnd); // focus, capture, caret, tracking when a window goes

// Painting bookkeeping (Lock() held).
void SyncPaint(Window* w);
void Invalidate(Window* w, const RECT* clientArea, UINT flags);
void ClearUpdate(Window* w, bool recursive);

// Input turned into messages on the receiving thread (no locks held).
bool InputMayMatch(const InputEvent& ev, const Filter& f);
bool BuildInputMessage(ThreadQueue& q, const InputEvent& ev, MSG& out, LRESULT& hit);
// Activation, cursor, double-click and key-state effects of removing an input message;
// false when the message is eaten.
bool ApplyInput(ThreadQueue& q, const InputEvent& ev, MSG& msg, LRESULT hit);
HWND NextPaintWindow(ThreadQueue& q, const Filter& f);
bool InRange(UINT message, const Filter& f);
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool fromThisThread);

// Mouse tracking on injected movement.
void MouseMovedForTracking(HWND target, POINT screen);

// The deepest visible, enabled window of the top-level window `top` under the screen point
// (`top` itself where no child is); no locks held by the caller.
HWND DeepestWindowAt(HWND top, POINT screen);

struct NullBackendAccess {
    static std::optional<NullNativeWindow> Native(HWND hwnd);
    static std::optional<CursorLook> Cursor();
    static void SetMonitors(std::vector<DisplayMonitor> monitors);
    static void ResetMonitors();
};

} // namespace user::detail
