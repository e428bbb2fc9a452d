// The up-down control ("msctls_updown32"): arrows that step a position within a range, with a
// buddy window that can show the position as a number.

#include "commctrl.h"
#include "Controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace user::ctl;

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 250;
constexpr UINT kRepeatMs = 100;

enum Part { kNone = 0, kUp = 1, kDown = 2 };

// Per-window state. lower may be greater than upper; code that compares with the range sorts the
// two first, and Step uses their order to choose its direction.
struct UpDownState {
    int lower { 100 }; // Windows' default range runs from 100 down to 0
    int upper { 0 };
    int pos { 0 };
    HWND buddy { nullptr };
    int base { 10 };
    // Step takes its increment from the first entry; UDM_GETACCEL hands back the table.
    std::vector<UDACCEL> accel { { 0, 1 } };
    // The arrow held by the mouse. It also tells Paint which arrow to draw pushed in and OnRepeat
    // whether to go on.
    Part pressed { kNone };
};

bool Horizontal(HWND hwnd)
{
    return StyleOf(hwnd) & UDS_HORZ;
}

std::u16string Format(HWND hwnd, const UpDownState& s, int pos)
{
    // Hexadecimal is padded to four digits, so 255 shows as 0x00FF, and a negative value shows its
    // 32-bit pattern. The longest result, 0x and eight digits, fits the buffer.
    if (s.base == 16) {
        char buf[16];
        snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(pos));
        return std::u16string(buf, buf + strlen(buf));
    }
    // Negated as long long, because the lowest int has no positive int counterpart.
    std::string digits = std::to_string(pos < 0 ? -static_cast<long long>(pos) : pos);
    // Commas go in from the right, so earlier insertions do not shift later ones: 1234567 becomes
    // 1234,567 and then 1,234,567.
    if (!(StyleOf(hwnd) & UDS_NOTHOUSANDS))
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), ",");
    // The sign is added last; counted as a digit, it would turn -123456 into -,123,456.
    if (pos < 0)
        digits.insert(0, "-");
    return std::u16string(digits.begin(), digits.end());
}

// Without UDS_SETBUDDYINT the buddy's text is left alone, and pos is the sole record of the
// position.
void ShowInBuddy(HWND hwnd, const UpDownState& s)
{
    if (s.buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT))
        SetWindowTextW(s.buddy, Format(hwnd, s, s.pos).c_str());
}

// Reads the buddy's number back; false when its text is not one.
bool ReadBuddy(HWND hwnd, UpDownState& s)
{
    // With no text to read, the stored position stands, and that counts as success.
    if (!s.buddy || !(StyleOf(hwnd) & UDS_SETBUDDYINT))
        return true;
    std::u16string text = WindowText(s.buddy);
    std::string narrow;
    // Dropping commas undoes the grouping done by Format. Characters beyond ASCII become '?',
    // which strtol cannot take, so they make the read fail.
    for (char16_t c : text)
        if (c != u',')
            narrow.push_back(static_cast<char>(c < 128 ? c : '?'));
    // strtol would read empty text as 0 and stop at its end, which would look like success.
    if (narrow.empty())
        return false;
    char* end = nullptr;
    long v = strtol(narrow.c_str(), &end, s.base == 16 ? 16 : 10);
    // The whole text must be used up: "1,250" reads as 1250, while "12a" is refused.
    if (!end || *end)
        return false;
    // A number outside the range is refused, not clamped, and pos keeps its last good value.
    int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
    if (v < lo || v > hi)
        return false;
    s.pos = static_cast<int>(v);
    return true;
}

// Takes the range's ends in either order, since std::clamp needs the smaller one first.
int Clamp(const UpDownState& s, int v)
{
    return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

void Step(HWND hwnd, UpDownState& s, Part part)
{
    // Picks up a number typed into the buddy, so the step starts from what the user sees; on a
    // failed read it starts from the stored position.
    ReadBuddy(hwnd, s);
    int delta = static_cast<int>(s.accel.empty() ? 1 : s.accel[0].nInc);
    if (part == kDown)
        delta = -delta;
    // The up arrow moves toward upper. In the default range of 100 down to 0, up therefore takes
    // 50 to 49.
    if (s.lower > s.upper)
        delta = -delta;
    // The parent is asked before anything changes. It can refuse with a nonzero result or alter
    // iDelta, which is why the new position is computed from nm and not from delta.
    NMUPDOWN nm { { hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), UDN_DELTAPOS }, s.pos, delta };
    if (SendMessageW(GetParent(hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)))
        return; // the parent said no
    int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
    int next = s.pos + nm.iDelta;
    // Wrapping jumps to the opposite end and does not carry the remainder: in 0 to 10, a step of 3
    // from 10 lands on 0.
    if (next > hi || next < lo)
        next = (StyleOf(hwnd) & UDS_WRAP) ? (next > hi ? lo : hi) : Clamp(s, next);
    if (next != s.pos) {
        s.pos = next;
        ShowInBuddy(hwnd, s);
    }
    // Sent even if the position did not change, and after the buddy's text is updated, so a parent
    // that reads the buddy here finds the new number.
    SendMessageW(GetParent(hwnd), Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
        MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(hwnd));
}

// Up is the right half when horizontal and the top half when vertical. A point outside gives
// kNone, which matters while the mouse is captured.
Part PartAt(HWND hwnd, POINT pt)
{
    RECT r = ClientRect(hwnd);
    if (!PtInRect(&r, pt))
        return kNone;
    if (Horizontal(hwnd))
        return pt.x >= (r.left + r.right) / 2 ? kUp : kDown;
    return pt.y < (r.top + r.bottom) / 2 ? kUp : kDown;
}

// Sits beside the buddy, taking its width from it.
void Align(HWND hwnd, UpDownState& s)
{
    DWORD style = StyleOf(hwnd);
    if (!s.buddy || !(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)))
        return;
    HWND parent = GetParent(hwnd);
    RECT b {};
    GetWindowRect(s.buddy, &b);
    // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's client
    // coordinates. The rectangle is mapped as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    RECT mine = ClientRect(hwnd);
    int width = mine.right - mine.left;
    // The buddy gives up a strip as wide as the control. With a buddy from 10 to 110 and a width
    // of 16, right alignment leaves it 10 to 94 and puts the control at 94 to 110.
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(s.buddy, b.left, b.top, std::max<int>(b.right - b.left - width, 0), b.bottom - b.top, TRUE);
        MoveWindow(hwnd, b.right - width, b.top, width, b.bottom - b.top, TRUE);
    } else {
        MoveWindow(s.buddy, b.left + width, b.top, std::max<int>(b.right - b.left - width, 0), b.bottom - b.top, TRUE);
        MoveWindow(hwnd, b.left, b.top, width, b.bottom - b.top, TRUE);
    }
}

// Arrow keys in the buddy step the control (UDS_ARROWKEYS).
std::map<HWND, std::pair<WNDPROC, HWND>>& BuddyHooks()
{
    // Keyed by buddy, holding its former window procedure and the up-down control it drives. The
    // map is shared by the up-down controls of the process.
    static std::map<HWND, std::pair<WNDPROC, HWND>> hooks;
    return hooks;
}

LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = BuddyHooks().find(buddy);
    if (it == BuddyHooks().end())
        return DefWindowProcW(buddy, message, wParam, lParam);
    // Copied out of the map, because the entry may be erased below while previous is still needed
    // for the last call.
    auto [previous, updown] = it->second;
    // The hook lasts until the buddy is destroyed, so the control may be gone first; the keys then
    // go to the buddy's own procedure.
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
        if (auto* s = StateOf<UpDownState>(updown)) {
            Step(updown, *s, wParam == VK_UP ? kUp : kDown);
            return 0;
        }
    }
    if (message == WM_NCDESTROY) {
        // The former procedure goes back before the entry is erased, and it still receives this
        // message through the call below.
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        BuddyHooks().erase(buddy);
    }
    return CallWindowProcW(previous, buddy, message, wParam, lParam);
}

void HookBuddy(HWND hwnd, HWND buddy)
{
    // A second hook on the same buddy would record BuddyProc as its own predecessor, and
    // forwarding would then call itself without end.
    if (!buddy || !(StyleOf(hwnd) & UDS_ARROWKEYS) || BuddyHooks().count(buddy))
        return;
    auto previous
        = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc)));
    BuddyHooks()[buddy] = { previous, hwnd };
}

HWND SetBuddy(HWND hwnd, UpDownState& s, HWND buddy)
{
    HWND old = s.buddy;
    // Stored first, because Align and ShowInBuddy read it from the state. A null buddy is fine:
    // the helpers then do nothing.
    s.buddy = buddy;
    HookBuddy(hwnd, buddy);
    Align(hwnd, s);
    ShowInBuddy(hwnd, s);
    return old;
}

void Paint(HWND hwnd, HDC hdc, const UpDownState& s)
{
    RECT r = ClientRect(hwnd);
    bool horz = Horizontal(hwnd);
    RECT first = r, second = r;
    if (horz)
        first.right = second.left = (r.left + r.right) / 2;
    else
        first.bottom = second.top = (r.top + r.bottom) / 2;
    // WM_ENABLE invalidates the control so that this greyed look follows the enabled state.
    UINT off = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
    // First: up (vertical) or left (horizontal, which steps down).
    Part firstPart = horz ? kDown : kUp, secondPart = horz ? kUp : kDown;
    DrawFrameControl(hdc, &first, DFC_SCROLL,
        (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | off | (s.pressed == firstPart ? DFCS_PUSHED : 0));
    DrawFrameControl(hdc, &second, DFC_SCROLL,
        (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | off | (s.pressed == secondPart ? DFCS_PUSHED : 0));
}

// A press on an arrow steps once at once, then again while held.
void OnButtonDown(HWND hwnd, UpDownState& s, POINT pt)
{
    Part part = PartAt(hwnd, pt);
    if (part == kNone)
        return;
    // Set before Step, which calls out to the parent, so a loss of capture during that call finds
    // a press to end.
    s.pressed = part;
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    Step(hwnd, s, part);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
}

// Held arrows step only while the pointer stays on them.
void OnRepeat(HWND hwnd, UpDownState& s, WPARAM timer)
{
    // Drops a timer message that was still queued when the press ended.
    if (timer != kRepeatTimer || s.pressed == kNone)
        return;
    // Moving off the arrow does not end the press: pressed stays set, and stepping can resume when
    // the pointer returns.
    if (PartAt(hwnd, RearmRepeat(hwnd, kRepeatTimer, kRepeatMs)) == s.pressed)
        Step(hwnd, s, s.pressed);
}

void EndPress(HWND hwnd, UpDownState& s, bool buttonUp)
{
    if (s.pressed == kNone)
        return;
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED re-enters here; otherwise
    // SB_ENDSCROLL would be sent twice.
    s.pressed = kNone;
    KillTimer(hwnd, kRepeatTimer);
    if (buttonUp && GetCapture() == hwnd)
        ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    SendMessageW(GetParent(hwnd), Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
        MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(hwnd));
}

void GetRange32(const UpDownState& s, int* lower, int* upper)
{
    if (lower)
        *lower = s.lower;
    if (upper)
        *upper = s.upper;
}

int SetPos(HWND hwnd, UpDownState& s, int pos)
{
    // Read first, so that the returned old position includes a number typed into the buddy.
    ReadBuddy(hwnd, s);
    int old = s.pos;
    s.pos = Clamp(s, pos);
    ShowInBuddy(hwnd, s);
    return old;
}

// The position, and whether the buddy's text failed to read as a number.
LRESULT GetPos32(HWND hwnd, UpDownState& s, BOOL* failed)
{
    // On failure pos is untouched, so the caller gets the last good position along with the flag.
    bool ok = ReadBuddy(hwnd, s);
    if (failed)
        *failed = ok ? FALSE : TRUE;
    return s.pos;
}

int SetBase(HWND hwnd, UpDownState& s, WPARAM base)
{
    // A result of 0 means refused; it cannot be mistaken for an earlier base, which is 10 or 16.
    if (base != 10 && base != 16)
        return 0;
    int old = s.base;
    s.base = static_cast<int>(base);
    ShowInBuddy(hwnd, s);
    return old;
}

BOOL SetAccel(UpDownState& s, WPARAM count, const UDACCEL* accel)
{
    // An empty table is refused, so the stored one keeps at least one entry. Accepted entries are
    // copied, and the caller's array is not needed afterwards.
    if (!accel || count == 0)
        return FALSE;
    s.accel.assign(accel, accel + count);
    return TRUE;
}

// Returns the full count whatever the capacity: with three entries and room for two, it copies two
// and returns 3. A null out asks for the count alone.
LRESULT GetAccel(const UpDownState& s, WPARAM capacity, UDACCEL* out)
{
    size_t n = std::min<size_t>(capacity, s.accel.size());
    if (out)
        std::copy_n(s.accel.begin(), n, out);
    return static_cast<LRESULT>(s.accel.size());
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        CreateState<UpDownState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    UpDownState* s = StateOf<UpDownState>(hwnd);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // The buddy is the window just before this one in Z order, so it has to exist before the
        // control is created.
        if (StyleOf(hwnd) & UDS_AUTOBUDDY)
            SetBuddy(hwnd, *s, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_NCDESTROY: DestroyState<UpDownState>(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintClient(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
    // The second of two quick presses may arrive as a double click; treating it as a press keeps
    // rapid clicking from losing steps.
    case WM_LBUTTONDBLCLK: OnButtonDown(hwnd, *s, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }); return 0;
    case WM_TIMER: OnRepeat(hwnd, *s, wParam); return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: EndPress(hwnd, *s, message == WM_LBUTTONUP); return 0;
    case UDM_SETRANGE:
        // The low word is upper and the high word lower, both signed. pos is not adjusted here;
        // the next step or set position brings it into the new range.
        s->upper = static_cast<short>(LOWORD(lParam));
        s->lower = static_cast<short>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE: return MAKELRESULT(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
        s->lower = static_cast<int>(wParam);
        s->upper = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32: GetRange32(*s, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam)); return 0;
    case UDM_SETPOS: return SetPos(hwnd, *s, static_cast<short>(LOWORD(lParam)));
    case UDM_SETPOS32: return SetPos(hwnd, *s, static_cast<int>(lParam));
    case UDM_GETPOS: {
        bool ok = ReadBuddy(hwnd, *s);
        // The high word is the error flag, which leaves 16 bits for the position; UDM_GETPOS32
        // returns it whole.
        return MAKELRESULT(static_cast<WORD>(s->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: return GetPos32(hwnd, *s, reinterpret_cast<BOOL*>(lParam));
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(SetBuddy(hwnd, *s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: return SetBase(hwnd, *s, wParam);
    case UDM_GETBASE: return s->base;
    case UDM_SETACCEL: return SetAccel(*s, wParam, reinterpret_cast<LPUDACCEL>(lParam));
    case UDM_GETACCEL: return GetAccel(*s, wParam, reinterpret_cast<LPUDACCEL>(lParam));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterUpDownClass()
{
    // Both arrows are sized from the client area, so the redraw styles repaint the whole control
    // on a resize.
    RegisterControlClass(UPDOWN_CLASSW, UpDownProc, CS_HREDRAW | CS_VREDRAW, 32512);
}

} // namespace user::detail
