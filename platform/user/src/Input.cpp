/*
 * Turns injected mouse, wheel, key and character input into queued events and then into window
 * messages, and keeps the state behind capture, activation, focus, cursor and caret. Injection
 * updates the shared key state and pointer, picks a target and queues an event on the target's
 * thread. BuildInputMessage then settles the final window and message, and ApplyInput updates that
 * thread's key state, runs hooks and activates. Lock() guards windows and shared state,
 * win32::WaitMutex() the input lists and mouse tracking; where both are held, Lock() is taken
 * first. SendMessageW is called after the Guard block has closed, since window procedures may call
 * back in here.
 */
#include "WindowManager.h"
#include "Icon.h"
#include "RemoteWindows.h"

#include "usertest.h"

#include <algorithm>
#include <cstdlib>

using namespace user::detail;

namespace {

// Builds the MK_ mask from the down bits (0x80) of a key array. The generic VK_SHIFT and
// VK_CONTROL entries suffice, because SetKey derives them from the left and right keys.
WPARAM KeyFlags(const BYTE* keys)
{
    WPARAM f = 0;
    if (keys[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        f |= MK_MBUTTON;
    if (keys[VK_XBUTTON1] & 0x80)
        f |= MK_XBUTTON1;
    if (keys[VK_XBUTTON2] & 0x80)
        f |= MK_XBUTTON2;
    if (keys[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

struct ButtonMessages {
    int vk;
    UINT down, up, dblclk, ncDown, ncUp, ncDblclk;
};
// One row per button, with its client and its non-client messages. A button without a row makes
// ButtonFor return null, and MouseButton then ignores it.
constexpr ButtonMessages kButtons[] = {
    { VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,
        WM_NCLBUTTONDBLCLK },
    { VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP,
        WM_NCRBUTTONDBLCLK },
    { VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP,
        WM_NCMBUTTONDBLCLK },
};

const ButtonMessages* ButtonFor(int vk)
{
    for (auto& b : kButtons)
        if (b.vk == vk)
            return &b;
    return nullptr;
}

// Bit 0x80 says the key is down, bit 0x01 is the toggle. The toggle flips on a change from up to
// down, so auto-repeat leaves it alone. Starting at 0x00, a press gives 0x81, a repeat 0x81, the
// release 0x01, the next press 0x80 and its release 0x00.
void SetKey(BYTE* keys, int vk, bool down)
{
    if (down && !(keys[vk] & 0x80))
        keys[vk] ^= 0x01; // toggle on each press
    keys[vk] = static_cast<BYTE>((keys[vk] & 0x01) | (down ? 0x80 : 0));
    // The side-less keys follow their sides.
    auto both = [&](int a, int b, int common) {
        // The common key stays down while either side is held: letting go of left Shift with right
        // Shift still down leaves VK_SHIFT down. Its own toggle bit is kept as it was.
        bool d = (keys[a] & 0x80) || (keys[b] & 0x80);
        if (vk == a || vk == b)
            keys[common] = static_cast<BYTE>((keys[common] & 0x01) | (d ? 0x80 : 0));
    };
    both(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    both(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    both(VK_LMENU, VK_RMENU, VK_MENU);
}

// Puts the event in the input list of the thread that owns the target; an event for a window that
// is gone is dropped. The shared pointer keeps the queue alive after Lock() is released.
void Enqueue(HWND target, InputEvent ev)
{
    std::shared_ptr<ThreadQueue> q;
    {
        Guard g(Lock());
        Window* w = Find(target);
        if (!w)
            return;
        q = w->queue;
    }
    {
        std::lock_guard lock(win32::WaitMutex());
        // Before the queued input the server took later; input without a time of its own keeps
        // its place.
        auto at = q->input.end();
        // With queued times 100 and 130, an event of time 120 steps back over 130 and stops after
        // 100. The signed difference keeps this right when the counter wraps: 5 minus 0xFFFFFFF0
        // is 21, so 5 counts as later. Equal times keep their arrival order.
        if (ev.serverTime)
            while (at != q->input.begin() && std::prev(at)->serverTime
                && static_cast<int32_t>(std::prev(at)->serverTime - ev.serverTime) > 0)
                --at;
        // Mouse moves coalesce, as on Windows.
        if (ev.kind == InputKind::MouseMove && at != q->input.begin() && std::prev(at)->kind == InputKind::MouseMove
            && std::prev(at)->target == target) {
            // The newer move overwrites the older one but takes over its serial, so a run of moves
            // counts as one event. Just the direct neighbour is checked: moves with a click
            // between them stay separate, and the click keeps its place in the path.
            ev.serial = std::prev(at)->serial;
            *std::prev(at) = ev;
        } else {
            ev.serial = q->nextSerial++;
            q->input.insert(at, ev);
        }
    }
    win32::StateChanged();
}

// A live capture window gets the mouse wherever the pointer is. A capture handle that no longer
// names a window is passed over, and the window under the point is used.
HWND MouseTarget(POINT pt)
{
    {
        Guard g(Lock());
        if (S().capture && Find(S().capture))
            return S().capture;
    }
    return WindowFromPoint(pt);
}

// Keys go to the focus of the foreground window's thread, or to that thread's active window when
// no live focus exists. Null means that no window takes the key.
HWND KeyTarget()
{
    Guard g(Lock());
    Window* fg = Find(S().foreground);
    if (!fg)
        return nullptr;
    auto& q = *fg->queue;
    if (q.focus && Find(q.focus))
        return q.focus;
    return q.active && Find(q.active) ? q.active : nullptr;
}

} // namespace

// ---- Injection ---------------------------------------------------------------------------

namespace user::test {

void MouseMove(int x, int y, DWORD serverTime)
{
    POINT pt { x, y };
    WPARAM flags;
    {
        Guard g(Lock());
        S().cursor = pt;
        flags = KeyFlags(S().asyncKeys);
    }
    HWND target = MouseTarget(pt);
    // Told before the null check below, so that a pointer moving off to where no window is still
    // ends tracking and produces the leave message.
    MouseMovedForTracking(target, pt);
    if (!target)
        return;
    Enqueue(target,
        InputEvent {
            InputKind::MouseMove, target, pt, 0, false, 0, flags, 0, static_cast<DWORD>(user::detail::Now()), 0, serverTime });
}

void MouseButton(int vkButton, bool down, DWORD serverTime)
{
    if (!ButtonFor(vkButton))
        return;
    POINT pt;
    WPARAM flags;
    {
        Guard g(Lock());
        // Changed before KeyFlags reads it, so a left press carries MK_LBUTTON and its release
        // does not. The state is kept up to date even when no window takes the event.
        SetKey(S().asyncKeys, vkButton, down);
        pt = S().cursor;
        flags = KeyFlags(S().asyncKeys);
    }
    HWND target = MouseTarget(pt);
    if (!target)
        return;
    Enqueue(target,
        InputEvent { InputKind::MouseButton, target, pt, vkButton, down, 0, flags, 0,
            static_cast<DWORD>(user::detail::Now()), 0, serverTime });
}

void MouseWheel(int delta)
{
    POINT pt;
    WPARAM flags;
    {
        Guard g(Lock());
        pt = S().cursor;
        flags = KeyFlags(S().asyncKeys);
    }
    // The wheel scrolls what is under the pointer, as on the Linux desktops (and Windows 10);
    // only where the pointer is over none of our windows does the focus take it.
    HWND target = MouseTarget(pt);
    if (!target)
        target = KeyTarget();
    if (!target)
        return;
    Enqueue(target,
        InputEvent {
            InputKind::Wheel, target, pt, 0, false, delta, flags, 0, static_cast<DWORD>(user::detail::Now()), 0 });
}

void Key(int vk, bool down, DWORD serverTime)
{
    // Rejects codes outside 1 to 0xFE before they are used as an index into the key array.
    if (vk <= 0 || vk > 0xFE)
        return;
    LPARAM data;
    {
        Guard g(Lock());
        bool wasDown = S().asyncKeys[vk] & 0x80;
        SetKey(S().asyncKeys, vk, down);
        bool alt = S().asyncKeys[VK_MENU] & 0x80;
        // Packs the key message's lParam: repeat count 1, bit 29 for Alt held, bit 30 for a key
        // that was already down, bit 31 for a release. Without Alt a first press gives 1, a repeat
        // 0x40000001 and the release 0xC0000001. The previous state has to be read before SetKey,
        // while Alt is read after it.
        data = 1 | (alt ? (1 << 29) : 0) | (wasDown ? (1 << 30) : 0) | (down ? 0 : (1u << 31));
    }
    HWND target = KeyTarget();
    if (!target)
        return;
    Enqueue(target,
        InputEvent {
            InputKind::Key, target, {}, vk, down, 0, 0, data, static_cast<DWORD>(user::detail::Now()), 0, serverTime });
}

void TypeChar(WCHAR ch)
{
    HWND target = KeyTarget();
    if (!target)
        return;
    // The character travels in the field that holds the key code for other events, and
    // BuildInputMessage copies it to wParam. The 1 before the time is the lParam, a repeat count
    // of one.
    Enqueue(target,
        InputEvent { InputKind::Char, target, {}, ch, true, 0, 0, 1, static_cast<DWORD>(user::detail::Now()), 0 });
}

// Puts input back to a known start: no foreground, capture, hooks or focus, keys up, pointer at
// 960, 540, and input lists emptied. It sends no messages, so windows don't hear that they lost
// activation or focus. The ShowCursor count and the caret blink time are left as they are.
void ResetInputState()
{
    Guard g(Lock());
    auto& s = S();
    s.foreground = nullptr;
    s.capture = nullptr;
    s.captureThread = 0;
    std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), BYTE { 0 });
    s.cursor = { 960, 540 };
    s.hooks.clear();
    s.cursorHandle = nullptr;
    s.locked = nullptr;
    for (auto& [id, q] : s.queues) {
        q->active = nullptr;
        q->focus = nullptr;
        q->caret = user::detail::Caret {};
        std::fill(std::begin(q->keyState), std::end(q->keyState), BYTE { 0 });
        q->lastClick = {};
        // Tracking and input belong to the wait mutex, taken here inside Lock() as in ForgetWindow
        // and MouseMovedForTracking. Taking the two in the opposite order elsewhere could
        // deadlock.
        std::lock_guard lock(win32::WaitMutex());
        q->tracking = Tracking {};
        q->input.clear();
    }
}

CaretState Caret()
{
    auto q = CurrentQueue();
    return CaretState { q->caret.owner, q->caret.rect, q->caret.hideCount };
}

} // namespace user::test

// ---- Turning input into messages ---------------------------------------------------------

bool user::detail::InputMayMatch(const InputEvent& ev, const Filter& f)
{
    // A filter of 0 to 0 lets everything through. Otherwise this is a coarse test made before the
    // final message is known: a move may turn out to be a client or a non-client one, so either
    // range is enough. True therefore doesn't promise that the built message lies in the filter.
    if (f.min == 0 && f.max == 0)
        return true;
    switch (ev.kind) {
    case InputKind::MouseMove: return InRange(WM_MOUSEMOVE, f) || InRange(WM_NCMOUSEMOVE, f);
    case InputKind::Wheel: return InRange(WM_MOUSEWHEEL, f);
    case InputKind::Char: return InRange(WM_CHAR, f);
    case InputKind::Key:
        // The last test accepts a filter that overlaps WM_KEYDOWN to WM_SYSKEYUP anywhere, even
        // strictly inside. A filter for WM_KEYUP alone (0x101) contains neither end of the range
        // but still passes.
        return InRange(WM_KEYDOWN, f) || InRange(WM_SYSKEYUP, f) || (f.min <= WM_SYSKEYUP && f.max >= WM_KEYDOWN);
    case InputKind::MouseButton: {
        const ButtonMessages* b = ButtonFor(ev.vk);
        if (!b)
            return false;
        for (UINT m : { b->down, b->up, b->dblclk, b->ncDown, b->ncUp, b->ncDblclk })
            if (InRange(m, f))
                return true;
        return false;
    }
    }
    return false;
}

// Chooses the window and message for an event and reports the hit-test code in `hit`. It reads the
// queue's focus and last click but changes neither; ApplyInput does the updating. False means that
// no window is left to take the event.
bool user::detail::BuildInputMessage(ThreadQueue& q, const InputEvent& ev, MSG& out, LRESULT& hit)
{
    HWND target = ev.target;
    // A press goes to the window that has the capture, or else is under it, when it is read, as
    // on Windows: a press that came while a button still held the capture for the click before
    // (its action still running) belongs to the window under the pointer once that is let go.
    if (ev.kind == InputKind::MouseButton) {
        if (HWND now = MouseTarget(ev.pt); now && now != target) {
            Guard g(Lock());
            Window* w = Find(now);
            // The event sits in this thread's queue, so it may move to another window of the same
            // queue only. If the window now under the pointer belongs to another thread, the first
            // target stands. The key case below has the same limit.
            if (w && &*w->queue == &q)
                target = now;
        }
    }
    // Keys go to the window that has the keyboard when they are read, as on Windows: keys typed
    // right after a click belong to the window the click gave the focus to, however late the
    // click itself was read.
    if (ev.kind == InputKind::Key || ev.kind == InputKind::Char) {
        Guard g(Lock());
        // Without a focus, a key whose window has gone goes to the active window.
        HWND now = q.focus ? q.focus : (Find(target) ? nullptr : q.active);
        if (now && now != target) {
            Window* w = Find(now);
            if (w && &*w->queue == &q)
                target = now;
        }
    }
    bool captured;
    bool dblclkClass = false;
    POINT origin {};
    {
        Guard g(Lock());
        Window* w = Find(target);
        if (!w)
            return false;
        // Capture, class style and client origin are copied out under the lock because the hit
        // test below runs a window procedure, after which the Window pointer could be stale.
        captured = S().capture == target;
        dblclkClass = w->cls && (w->cls->style & CS_DBLCLKS);
        origin = ClientOrigin(w);
    }
    out = MSG { target, 0, 0, 0, ev.time, ev.pt };
    hit = HTCLIENT;
    switch (ev.kind) {
    case InputKind::Key: {
        bool alt = ev.keyData & (1 << 29);
        // VK_F10 and VK_MENU count as system keys even with bit 29 clear. The release of VK_MENU
        // needs this, because Key reads Alt after SetKey has already lifted it.
        bool sys = alt || ev.vk == VK_F10 || ev.vk == VK_MENU;
        // With Ctrl held, Alt combinations are ordinary keys (AltGr on many layouts).
        {
            Guard g(Lock());
            // Ctrl+Alt+Q thus gives WM_KEYDOWN, while Ctrl+F10 is still WM_SYSKEYDOWN.
            if (S().asyncKeys[VK_CONTROL] & 0x80)
                sys = sys && ev.vk == VK_F10;
        }
        out.message = ev.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        out.wParam = static_cast<WPARAM>(ev.vk);
        out.lParam = ev.keyData;
        return true;
    }
    case InputKind::Char:
        out.message = WM_CHAR;
        out.wParam = static_cast<WPARAM>(ev.vk);
        out.lParam = ev.keyData;
        return true;
    case InputKind::Wheel:
        out.message = WM_MOUSEWHEEL;
        // The held keys go in the low word and the signed delta in the high word: -120 is stored
        // there as 0xFF88. The position stays in screen coordinates, and no hit test is made, so
        // `hit` remains HTCLIENT.
        out.wParam = MAKEWPARAM(ev.keyFlags, static_cast<SHORT>(ev.delta));
        out.lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
        return true;
    default: break;
    }
    // A window with the capture isn't asked for a hit test: `hit` stays HTCLIENT and it gets
    // client messages even for points outside it. With the origin at 100, 40, a pointer at 90, 50
    // arrives as -10, 10, so readers must take the coordinates as signed words.
    if (!captured) {
        hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(ev.pt.x, ev.pt.y));
        // A transparent spot belongs to the window underneath (here: the parent).
        while (hit == HTTRANSPARENT) {
            HWND parent = GetAncestor(target, GA_PARENT);
            // The search ends at the desktop: if each window up to there calls the spot
            // transparent, the event has no taker.
            if (!parent || parent == GetDesktopWindow())
                return false;
            target = parent;
            out.hwnd = target;
            {
                Guard g(Lock());
                Window* w = Find(target);
                if (!w)
                    return false;
                // Style and origin must follow the new target, or the double-click test and the
                // client coordinates below would use those of the child.
                dblclkClass = w->cls && (w->cls->style & CS_DBLCLKS);
                origin = ClientOrigin(w);
            }
            hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(ev.pt.x, ev.pt.y));
        }
    }
    bool client = hit == HTCLIENT;
    if (client) {
        out.lParam = MAKELPARAM(ev.pt.x - origin.x, ev.pt.y - origin.y);
        out.wParam = ev.keyFlags;
    } else {
        out.lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
        out.wParam = static_cast<WPARAM>(hit);
    }
    if (ev.kind == InputKind::MouseMove) {
        out.message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
        return true;
    }
    const ButtonMessages* b = ButtonFor(ev.vk);
    // Releases leave here, so just presses reach the double-click test.
    if (!ev.down) {
        out.message = client ? b->up : b->ncUp;
        return true;
    }
    out.message = client ? b->down : b->ncDown;
    // A second press soon enough and near enough becomes a double click. Soon is measured when
    // the display server took both presses, where it tells: a program busy between reading them
    // must not turn the user's double click into two clicks.
    auto& last = q.lastClick;
    // Half of the system's width and height is allowed to each side of the first press. A width of
    // 4 lets the second press be up to 2 pixels to the left or right.
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Both times come from the same clock: the server's when both presses have one, the local one
    // otherwise. Unsigned subtraction keeps the gap right when the counter wraps.
    const DWORD gap = ev.serverTime && last.serverTime ? ev.serverTime - last.serverTime : ev.time - last.time;
    // Client presses need CS_DBLCLKS on the window class, non-client ones don't. The stored
    // message is the earlier press's plain down message, so a right press after a left one, or a
    // title bar press after a client one, doesn't pair.
    if ((client ? dblclkClass : true) && last.hwnd == target && last.message == out.message
        && gap <= GetDoubleClickTime() && std::abs(ev.pt.x - last.pt.x) <= cx
        && std::abs(ev.pt.y - last.pt.y) <= cy)
        out.message = client ? b->dblclk : b->ncDblclk;
    return true;
}

// Carries out what an event does beyond its message: key state, click memory, hooks, activation
// and cursor. It takes the message and hit code that BuildInputMessage made. False means that a
// hook or the activation answer ate the event, or that the window is gone.
bool user::detail::ApplyInput(ThreadQueue& q, const InputEvent& ev, MSG& msg, LRESULT hit)
{
    if (ev.kind == InputKind::Key) {
        // Updated before the hooks run, so GetKeyState is current inside them, and a key that a
        // hook eats still changes the state.
        SetKey(q.keyState, ev.vk, ev.down);
        if (HasHooks(WH_KEYBOARD) && CallHooks(WH_KEYBOARD, HC_ACTION, msg.wParam, msg.lParam))
            return false;
        return true;
    }
    if (ev.kind == InputKind::Char || ev.kind == InputKind::Wheel)
        return true;

    if (ev.kind == InputKind::MouseButton)
        SetKey(q.keyState, ev.vk, ev.down);
    const ButtonMessages* b = ButtonFor(ev.vk);
    // A move carries key code 0, for which ButtonFor returns null, so it doesn't count as a press.
    bool isDown = b
        && (msg.message == b->down || msg.message == b->ncDown || msg.message == b->dblclk
            || msg.message == b->ncDblclk);
    if (isDown) {
        bool dbl = msg.message == b->dblclk || msg.message == b->ncDblclk;
        // A double click empties the record instead of filling it. Three quick presses therefore
        // read as down, double click, down, and a fourth can pair with the third.
        q.lastClick = dbl ? ThreadQueue::Click {} : ThreadQueue::Click { msg.hwnd, msg.message, ev.time, ev.pt, ev.serverTime };
    }

    if (HasHooks(WH_MOUSE)) {
        MOUSEHOOKSTRUCT mh { ev.pt, msg.hwnd, static_cast<UINT>(hit), 0 };
        if (CallHooks(WH_MOUSE, HC_ACTION, msg.message, reinterpret_cast<LPARAM>(&mh)))
            return false;
    }

    bool captured;
    HWND root;
    {
        // Looked up only now because a mouse hook may have changed the capture or destroyed the
        // window.
        Guard g(Lock());
        captured = S().capture == msg.hwnd;
        Window* w = Find(msg.hwnd);
        if (!w)
            return false;
        root = Root(w)->handle;
    }
    // A press in a top-level window that isn't active first asks the pressed window whether to
    // activate. The answer governs two things separately: whether the root is activated and
    // whether the press is eaten. WS_EX_NOACTIVATE on the root stops the activation but not the
    // eating.
    if (isDown && GetActiveWindow() != root) {
        LRESULT ma
            = SendMessageW(msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root), MAKELPARAM(hit, msg.message));
        if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) {
            bool noActivate = GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE;
            if (!noActivate)
                Activate(root, WA_CLICKACTIVE, true);
        }
        if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
            return false;
    }
    // While the window has the capture, it isn't asked to set the cursor. The IsWindow check is
    // needed because the activation messages may have destroyed it.
    if (!captured && IsWindow(msg.hwnd))
        SendMessageW(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd), MAKELPARAM(hit, msg.message));
    // Asked once the window has taken the press, not when it was made: a busy window still
    // moves, however late it reads the press (the window system checks the button is held).
    if (isDown && msg.hwnd == root && (msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCLBUTTONDBLCLK)
        && (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) && IsWindow(root))
        Backend().BeginMoveSize(root, hit, ev.pt);
    // Checked last, since the handlers called above may have destroyed the window the message is
    // for.
    return IsWindow(msg.hwnd);
}

// ---- Mouse tracking ----------------------------------------------------------------------

void user::detail::MouseMovedForTracking(HWND target, POINT screen)
{
    // The window and whether its non-client area was tracked. Collected under both locks and
    // posted once they are released.
    std::vector<std::pair<HWND, bool>> leaves;
    {
        Guard g(Lock());
        for (auto& [id, q] : S().queues) {
            std::lock_guard lock(win32::WaitMutex());
            Tracking& t = q->tracking;
            if (!t.hwnd)
                continue;
            Window* w = Find(t.hwnd);
            bool inside = false;
            if (w && target == t.hwnd) {
                // Non-client tracking holds as long as the window is the mouse's target. Client
                // tracking also checks the rectangle, because a window with the capture stays the
                // target when the pointer is outside it.
                if (t.flags & TME_NONCLIENT) {
                    inside = true;
                } else {
                    POINT o = ClientOrigin(w);
                    RECT cr { o.x, o.y, o.x + (w->client.right - w->client.left),
                        o.y + (w->client.bottom - w->client.top) };
                    inside = PtInRect(&cr, screen);
                }
            }
            if (!inside) {
                if (t.flags & TME_LEAVE)
                    leaves.emplace_back(t.hwnd, (t.flags & TME_NONCLIENT) != 0);
                // Tracking lasts for one leave: a window that wants the next one must call
                // TrackMouseEvent again.
                t = Tracking {};
                continue;
            }
            if (t.hoverArmed) {
                UINT hw = 4, hh = 4;
                SystemParametersInfoW(SPI_GETMOUSEHOVERWIDTH, 0, &hw, 0);
                SystemParametersInfoW(SPI_GETMOUSEHOVERHEIGHT, 0, &hh, 0);
                // With a hover width of 4, the pointer may drift 2 pixels to either side; the
                // third restarts both the place and the waiting time.
                if (std::abs(screen.x - t.hoverStart.x) > static_cast<int>(hw / 2)
                    || std::abs(screen.y - t.hoverStart.y) > static_cast<int>(hh / 2)) {
                    t.hoverStart = screen;
                    t.hoverDue = Now() + t.hoverTime;
                }
            }
        }
    }
    for (auto& [h, nc] : leaves)
        PostMessageW(h, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT event)
{
    if (!event || event->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto q = CurrentQueue();
    if (event->dwFlags & TME_QUERY) {
        std::lock_guard lock(win32::WaitMutex());
        Tracking& t = q->tracking;
        event->hwndTrack = t.hwnd;
        // Hover is added from hoverArmed because the stored flags hold just TME_LEAVE and
        // TME_NONCLIENT. Without a tracked window the flags come back as 0.
        event->dwFlags = t.hwnd ? (t.flags | (t.hoverArmed ? TME_HOVER : 0)) : 0;
        event->dwHoverTime = t.hoverTime;
        return TRUE;
    }
    POINT cursor;
    bool inside = false;
    {
        Guard g(Lock());
        Window* w = FindOrFail(event->hwndTrack);
        if (!w)
            return FALSE;
        if (w->queue != q) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        cursor = S().cursor;
        POINT o = ClientOrigin(w);
        RECT cr { o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top) };
        RECT wr = ScreenRect(w);
        inside = PtInRect((event->dwFlags & TME_NONCLIENT) ? &wr : &cr, cursor);
    }
    HWND under = WindowFromPoint(cursor);
    // Being within the rectangle isn't enough: another window may cover that spot. The window must
    // be the one found at the pointer or hold this thread's capture.
    inside = inside && (under == event->hwndTrack || GetCapture() == event->hwndTrack);
    bool leaveNow = false;
    {
        std::lock_guard lock(win32::WaitMutex());
        Tracking& t = q->tracking;
        if (event->dwFlags & TME_CANCEL) {
            // A cancel for a window that isn't the tracked one changes nothing. Once neither leave
            // nor hover is wanted, the whole record is cleared.
            if (t.hwnd == event->hwndTrack) {
                t.flags &= ~(event->dwFlags & (TME_LEAVE | TME_HOVER));
                if (event->dwFlags & TME_HOVER)
                    t.hoverArmed = false;
                if (!(t.flags & TME_LEAVE) && !t.hoverArmed)
                    t = Tracking {};
            }
        } else if (!inside) {
            // With the pointer already outside, nothing is armed. A leave request is answered at
            // once by the message posted at the end; a request for hover alone has no effect.
            leaveNow = event->dwFlags & TME_LEAVE;
        } else {
            // Another window replaces the tracked one without a leave message. A second call for
            // the same window adds to the first, so leave and hover may be asked for separately.
            if (t.hwnd != event->hwndTrack)
                t = Tracking {};
            t.hwnd = event->hwndTrack;
            t.flags |= event->dwFlags & (TME_LEAVE | TME_NONCLIENT);
            if (event->dwFlags & TME_HOVER) {
                UINT hover = event->dwHoverTime;
                if (hover == HOVER_DEFAULT)
                    SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
                t.hoverTime = hover;
                t.hoverArmed = true;
                t.hoverStart = cursor;
                t.hoverDue = Now() + hover;
            }
        }
    }
    win32::StateChanged();
    if (leaveNow)
        PostMessageW(event->hwndTrack, (event->dwFlags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
}

// ---- Cursor ------------------------------------------------------------------------------

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    Guard g(Lock());
    *pt = S().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Moving the pointer produces the same messages as the user moving it.
    user::test::MouseMove(x, y);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = nullptr;
    {
        Guard g(Lock());
        old = S().cursorHandle;
        S().cursorHandle = cursor;
    }
    // WM_SETCURSOR sets the same cursor on every move; the display hears of changes only.
    if (old != cursor)
        user::detail::ApplyNativeCursor(cursor);
    return old;
}

HCURSOR GetCursor()
{
    Guard g(Lock());
    return S().cursorHandle;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance && IS_INTRESOURCE(name)) {
        ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
        // Stock cursor 32512 gives the handle 0x27F00. One id maps to one handle, so handles can
        // be compared and nothing is allocated. Other names, and calls with an instance, fail.
        if (id >= 32512 && id <= 32651)
            return reinterpret_cast<HCURSOR>(0x20000 + id); // stock cursors: fixed handles
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

int ShowCursor(BOOL show)
{
    Guard g(Lock());
    return show ? ++S().cursorCount : --S().cursorCount;
}

BOOL ClipCursor(const RECT*)
{
    return TRUE;
}

BOOL DragDetect(HWND, POINT)
{
    return FALSE;
}

// ---- Keys --------------------------------------------------------------------------------

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    auto q = CurrentQueue();
    BYTE k = q->keyState[virtualKey];
    // 0xFF80 makes the SHORT negative for a key that is down, which TranslateMessage tests with <
    // 0; bit 0 is the toggle. This is the calling thread's state, which moves on as ApplyInput
    // handles its events.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    Guard g(Lock());
    // Read from the state set at injection, so it may be ahead of GetKeyState while input still
    // waits in a queue.
    return (S().asyncKeys[virtualKey] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(PBYTE keyState)
{
    if (!keyState)
        return FALSE;
    auto q = CurrentQueue();
    // The whole array is copied, so the caller's buffer must have room for it.
    std::copy(std::begin(q->keyState), std::end(q->keyState), keyState);
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return 500;
}

namespace {

struct KeyChar {
    int vk;
    char16_t normal;
    char16_t shifted;
};
// A US layout for the keys that make characters.
constexpr KeyChar kKeyChars[] = {
    { '0', u'0', u')' },
    { '1', u'1', u'!' },
    { '2', u'2', u'@' },
    { '3', u'3', u'#' },
    { '4', u'4', u'$' },
    { '5', u'5', u'%' },
    { '6', u'6', u'^' },
    { '7', u'7', u'&' },
    { '8', u'8', u'*' },
    { '9', u'9', u'(' },
    { VK_SPACE, u' ', u' ' },
    { VK_RETURN, u'\r', u'\r' },
    { VK_BACK, u'\b', u'\b' },
    { VK_TAB, u'\t', u'\t' },
    { VK_ESCAPE, 0x1B, 0x1B },
    { VK_OEM_1, u';', u':' },
    { VK_OEM_PLUS, u'=', u'+' },
    { VK_OEM_COMMA, u',', u'<' },
    { VK_OEM_MINUS, u'-', u'_' },
    { VK_OEM_PERIOD, u'.', u'>' },
    { VK_OEM_2, u'/', u'?' },
    { VK_OEM_3, u'`', u'~' },
    { VK_OEM_4, u'[', u'{' },
    { VK_OEM_5, u'\\', u'|' },
    { VK_OEM_6, u']', u'}' },
    { VK_OEM_7, u'\'', u'"' },
    { VK_MULTIPLY, u'*', u'*' },
    { VK_ADD, u'+', u'+' },
    { VK_SUBTRACT, u'-', u'-' },
    { VK_DECIMAL, u'.', u'.' },
    { VK_DIVIDE, u'/', u'/' },
};

} // namespace

// Posts the character for a key press, by the keys held in the calling thread's state. TRUE means
// that the message was a key press, even when no character came of it.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    int vk = static_cast<int>(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    char16_t ch = 0;
    // Ctrl maps letters to 1 through 26: Ctrl+C is 67 - 65 + 1 = 3. Otherwise Shift and Caps Lock
    // cancel each other, so either alone gives a capital and both together a small letter.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            ch = static_cast<char16_t>(vk - 'A' + 1);
        else
            ch = static_cast<char16_t>((shift != caps) ? vk : vk - 'A' + 'a');
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        ch = static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0));
    } else {
        for (auto& k : kKeyChars)
            if (k.vk == vk)
                ch = shift ? k.shifted : k.normal;
        // With Ctrl held, Escape, Backspace and Enter keep their characters; the others from the
        // table, such as Tab, Space and the digits, give none.
        if (ctrl && ch != 0x1B && ch != u'\b' && ch != u'\r')
            ch = 0;
    }
    if (ch)
        PostMessageW(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam);
    return TRUE;
}

// ---- Capture -----------------------------------------------------------------------------

HWND SetCapture(HWND hwnd)
{
    HWND old;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return nullptr;
        old = S().capture;
        S().capture = hwnd;
        // ReleaseCapture and GetCapture answer to this thread alone; for others there is nothing
        // to release or report.
        S().captureThread = GetCurrentThreadId();
    }
    // Sent after the switch, so the old owner already sees the new state. Setting the capture
    // again to the same window sends nothing.
    if (old && old != hwnd)
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old;
    {
        Guard g(Lock());
        old = S().capture;
        if (!old || S().captureThread != GetCurrentThreadId())
            return TRUE;
        // Cleared before the message goes out, so a WM_CAPTURECHANGED handler that calls
        // ReleaseCapture finds nothing to release and doesn't cause a second message.
        S().capture = nullptr;
    }
    SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    Guard g(Lock());
    return S().captureThread == GetCurrentThreadId() ? S().capture : nullptr;
}

// ---- Activation and focus ----------------------------------------------------------------

namespace {

// The callers hold Lock() around this. It returns handles, not Window pointers, because they send
// messages after releasing the lock and a window may go in the meantime.
std::vector<HWND> ThreadTopLevels(DWORD thread)
{
    std::vector<HWND> out;
    for (Window* w : TopLevels())
        if (w->thread == thread)
            out.push_back(w->handle);
    return out;
}

} // namespace

// Makes a top-level window the active one of its thread and, if asked, the foreground one. The
// order is fixed: the thread's old active window is told first, then the thread losing the
// foreground, then the state changes, and last the new window hears of it. Child windows and
// windows being destroyed are ignored.
void user::detail::Activate(HWND hwnd, WORD how, bool foreground)
{
    if (foreground)
        remote::Touch(hwnd); // other programs list it in front of theirs from now on
    std::shared_ptr<ThreadQueue> q;
    HWND prev;
    HWND oldForeground;
    DWORD oldThread = 0;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w || !IsTopLevel(w) || w->destroying)
            return;
        q = w->queue;
        prev = q->active;
        oldForeground = S().foreground;
        if (Window* f = Find(oldForeground))
            oldThread = f->thread;
        // Activation inside the thread that has the foreground (a modal loop giving its owner
        // the activation back) moves the foreground too, as on Windows.
        if (!foreground && oldForeground && oldThread == w->thread)
            foreground = true;
        // Already active in its thread: the foreground may still move here, but no messages are
        // sent and the window order stays.
        if (prev == hwnd) {
            if (foreground)
                S().foreground = hwnd;
            return;
        }
        ZInsert(w, HWND_TOP);
        if (Window* o = Find(w->owner))
            o->lastActivePopup = hwnd;
    }
    // True when the foreground passes from one thread to another, which is when WM_ACTIVATEAPP has
    // to go out on both sides.
    bool threadChange = foreground && oldForeground && oldThread != q->threadId;
    if (prev && IsWindow(prev)) {
        SendMessageW(prev, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(prev, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(prev)), reinterpret_cast<LPARAM>(hwnd));
    }
    if (threadChange) {
        std::vector<HWND> old;
        HWND otherActive = nullptr;
        {
            Guard g(Lock());
            old = ThreadTopLevels(oldThread);
            if (auto oq = QueueOf(oldThread)) {
                otherActive = oq->active;
                // Cleared before its window is told, so that the other thread has no active window
                // while the messages run.
                oq->active = nullptr;
            }
        }
        if (otherActive && IsWindow(otherActive)) {
            SendMessageW(otherActive, WM_NCACTIVATE, FALSE, 0);
            SendMessageW(otherActive, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
        }
        for (HWND h : old)
            SendMessageW(h, WM_ACTIVATEAPP, FALSE, q->threadId);
    }
    // Covers a thread that had no active window while nothing held the foreground: its windows get
    // WM_ACTIVATEAPP although no other thread lost it.
    bool firstActivation = !prev && (!oldForeground || threadChange);
    {
        Guard g(Lock());
        // Set before the messages below, so a handler that calls GetActiveWindow or SetFocus finds
        // this window active. A background activation also takes the foreground when nobody has
        // it.
        q->active = hwnd;
        if (foreground || !S().foreground)
            S().foreground = hwnd;
    }
    if (threadChange || firstActivation) {
        std::vector<HWND> mine;
        {
            Guard g(Lock());
            mine = ThreadTopLevels(q->threadId);
        }
        for (HWND h : mine)
            SendMessageW(h, WM_ACTIVATEAPP, TRUE, oldThread);
    }
    SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), reinterpret_cast<LPARAM>(prev));
    if (foreground && IsWindow(hwnd))
        user::Backend().Activate(hwnd);
    // Focus left in the window that lost activation goes.
    HWND focus;
    {
        Guard g(Lock());
        focus = q->focus;
    }
    // Focus that a WM_ACTIVATE handler put on the window or one of its children stays. SetFocus
    // works on the calling thread's queue, hence the last condition.
    if (focus && focus != hwnd && !::IsChild(hwnd, focus) && q == CurrentQueue())
        SetFocus(nullptr);
}

bool user::detail::IsActiveInItsThread(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && w->queue->active == hwnd;
}

// Finds a successor for a window that gives up activation: its owner first, then the first usable
// top-level window of the same thread that isn't a tool window. With no successor, the thread is
// left with no active window.
void user::detail::ActivateOther(HWND leaving)
{
    HWND next = nullptr;
    {
        Guard g(Lock());
        Window* w = Find(leaving);
        if (!w)
            return;
        // A successor must be visible, enabled, not minimized, not being destroyed, willing to be
        // activated and a direct child of the desktop.
        auto usable = [&](Window* c) {
            return c && c != w && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !c->destroying
                && !(c->style & WS_MINIMIZE) && !(c->exStyle & WS_EX_NOACTIVATE) && IsTopLevel(c)
                && c->parent == &S().desktop;
        };
        Window* owner = Find(w->owner);
        if (usable(owner) && owner->thread == w->thread)
            next = owner->handle;
        if (!next)
            for (Window* c : TopLevels())
                if (usable(c) && c->thread == w->thread && !(c->exStyle & WS_EX_TOOLWINDOW)) {
                    next = c->handle;
                    break;
                }
    }
    if (next) {
        Activate(next, WA_ACTIVE, true);
        return;
    }
    std::shared_ptr<ThreadQueue> q;
    {
        Guard g(Lock());
        Window* w = Find(leaving);
        // The lock was released in between, so the window is looked up again. If it wasn't the
        // active one, there is nothing to take away.
        if (!w || w->queue->active != leaving)
            return;
        q = w->queue;
        q->active = nullptr;
        if (S().foreground == leaving)
            S().foreground = nullptr;
    }
    SendMessageW(leaving, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageW(leaving, WM_ACTIVATEAPP, FALSE, 0);
    if (q == CurrentQueue() && q->focus)
        SetFocus(nullptr);
}

// Removes the handle from focus, activation, caret, capture, foreground and tracking, without
// sending messages. It must run while Find still knows the window, because the queue is reached
// through it.
void user::detail::ForgetWindow(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w)
        return;
    auto& q = *w->queue;
    if (q.focus == hwnd)
        q.focus = nullptr;
    if (q.active == hwnd)
        q.active = nullptr;
    if (q.caret.owner == hwnd)
        q.caret = Caret {};
    if (S().capture == hwnd)
        S().capture = nullptr;
    if (S().foreground == hwnd)
        S().foreground = nullptr;
    std::lock_guard lock(win32::WaitMutex());
    if (q.tracking.hwnd == hwnd)
        q.tracking = Tracking {};
}

// Moves the focus within the calling thread and returns the previous holder. Null may mean a
// refusal or that nothing had the focus. A null argument skips the activation step, so Activate
// can call this to drop the focus without looping back.
HWND SetFocus(HWND hwnd)
{
    auto q = CurrentQueue();
    if (hwnd) {
        HWND root;
        {
            Guard g(Lock());
            Window* w = FindOrFail(hwnd);
            if (!w)
                return nullptr;
            if (w->queue != q) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            if (w->style & WS_DISABLED)
                return nullptr;
            root = Root(w)->handle;
        }
        // The window's root must be active before it can have the focus. Activation runs handlers,
        // so the window is checked again afterwards.
        if (q->active != root) {
            Activate(root, WA_ACTIVE, true);
            if (!IsWindow(hwnd))
                return nullptr;
        }
    }
    // Read after the activation, which may itself have moved or dropped the focus.
    HWND old = q->focus;
    if (old == hwnd)
        return old;
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    // Set between the two messages: GetFocus still gives the old window during WM_KILLFOCUS and
    // already the new one during WM_SETFOCUS.
    q->focus = hwnd;
    if (hwnd)
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    return CurrentQueue()->focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    auto q = CurrentQueue();
    HWND old = q->active;
    // Null means giving activation up, so ActivateOther looks for a successor.
    if (!hwnd) {
        if (old)
            ActivateOther(old);
        return old;
    }
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return nullptr;
        if (w->queue != q) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        hwnd = Root(w)->handle;
    }
    // A child stands for its top-level window. With `false`, the window stays in the background
    // unless this thread already has the foreground or nobody does.
    Activate(hwnd, WA_ACTIVE, false);
    return old;
}

HWND GetActiveWindow()
{
    return CurrentQueue()->active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (remote::IsRemote(hwnd))
        return remote::Activate(hwnd);
    HWND root;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        root = Root(w)->handle;
    }
    // Every program here may take the foreground; there is no foreground lock.
    Activate(root, WA_ACTIVE, true);
    Guard g(Lock());
    // Set once more, since window procedures run by Activate may have moved the foreground
    // elsewhere.
    S().foreground = root;
    return TRUE;
}

HWND GetForegroundWindow()
{
    Guard g(Lock());
    return S().foreground;
}

BOOL AllowSetForegroundWindow(DWORD)
{
    return TRUE;
}

BOOL LockSetForegroundWindow(UINT)
{
    return TRUE;
}

// ---- Caret -------------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
    auto q = CurrentQueue();
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        if (w->queue != q) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // A width or height of 0 asks for the system's border size.
    if (width == 0)
        width = GetSystemMetrics(SM_CXBORDER);
    if (height == 0)
        height = GetSystemMetrics(SM_CYBORDER);
    // A new caret replaces the old one and starts hidden.
    q->caret = Caret { hwnd, { 0, 0, width, height }, 1 };
    return TRUE;
}

BOOL DestroyCaret()
{
    auto q = CurrentQueue();
    if (!q->caret.owner)
        return FALSE;
    q->caret = user::detail::Caret {};
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    auto q = CurrentQueue();
    if (!q->caret.owner)
        return FALSE;
    RECT& r = q->caret.rect;
    // Moves the rectangle by the difference, keeping its size: from left 10 to x 15 is an offset
    // of 5.
    OffsetRect(&r, x - r.left, y - r.top);
    return TRUE;
}

BOOL GetCaretPos(LPPOINT pt)
{
    auto q = CurrentQueue();
    if (!pt || !q->caret.owner)
        return FALSE;
    *pt = { q->caret.rect.left, q->caret.rect.top };
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    auto q = CurrentQueue();
    // Fails for a caret that is already visible, which keeps the count from dropping below 0. Each
    // HideCaret needs its own ShowCaret: a new caret at 1, hidden once more, is at 2 and takes two
    // calls to show. A null window means whichever one owns the caret.
    if (!q->caret.owner || (hwnd && hwnd != q->caret.owner) || q->caret.hideCount == 0)
        return FALSE;
    q->caret.hideCount--;
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    auto q = CurrentQueue();
    if (!q->caret.owner || (hwnd && hwnd != q->caret.owner))
        return FALSE;
    q->caret.hideCount++;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    Guard g(Lock());
    // The blink time is shared by all threads and needs the lock, while the caret itself belongs
    // to one thread's queue.
    return S().caretBlink;
}

BOOL SetCaretBlinkTime(UINT milliseconds)
{
    Guard g(Lock());
    S().caretBlink = milliseconds;
    return TRUE;
}
