/*
 * Wraps a tooltip control whose visibility and position the caller drives. Create builds the
 * window and registers one tool for the owner; Activate and TrackPosition then send it messages,
 * and do nothing when the window is gone. Create can be repeated, as it destroys the earlier
 * tooltip first.
 */
#include "popup/CTrackToolTip.h"

#include "commctrl.h"
#include "libloaderapi.h"

namespace skin {

namespace {

constexpr int kAutoPopMs = 1000;
constexpr int kInitialMs = 100;

} // namespace

CTrackToolTip::~CTrackToolTip()
{
    Destroy();
}

bool CTrackToolTip::Create(HWND owner, LPCWSTR text, int maxWidth, bool balloon, bool centred, bool shortDelays)
{
    Destroy();
    m_owner = owner;
    m_text = text ? text : u"";
    m_flags = TTF_ABSOLUTE | (centred ? TTF_CENTERTIP : 0);
    m_tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
        WS_POPUP | (balloon ? TTS_BALLOON : TTS_ALWAYSTIP), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_tip)
        return false;
    TOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.uFlags = m_flags;
    tool.hwnd = owner;
    // The control finds a tool by hwnd and uId together, so Activate must fill in this same pair.
    tool.uId = reinterpret_cast<UINT_PTR>(owner);
    tool.lpszText = m_text.data();
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (shortDelays) {
        ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kAutoPopMs, 0));
        ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(kInitialMs, 0));
    }
    // Zero keeps the control's default, which does not wrap the text at a width.
    if (maxWidth != 0)
        ::SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    return IsValid();
}

bool CTrackToolTip::Create(
    HWND owner, LPCWSTR text, const int* maxWidth, const int* balloon, const int* centred, const int* shortDelays)
{
    // A null pointer counts as 0, meaning no width limit or the option switched off.
    auto value = [](const int* p) { return p ? *p : 0; };
    return Create(owner, text, value(maxWidth), value(balloon) != 0, value(centred) != 0, value(shortDelays) != 0);
}

void CTrackToolTip::Activate(bool active)
{
    if (!IsValid())
        return;
    TOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_owner;
    tool.uId = reinterpret_cast<UINT_PTR>(m_owner);
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, active ? TRUE : FALSE, reinterpret_cast<LPARAM>(&tool));
}

void CTrackToolTip::TrackPosition(int x, int y)
{
    // Takes screen coordinates; MAKELPARAM keeps only the low 16 bits of each.
    if (IsValid())
        ::SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
}

bool CTrackToolTip::IsValid() const
{
    return m_tip && ::IsWindow(m_tip);
}

void CTrackToolTip::Destroy()
{
    // The system destroys an owned popup along with its owner, so the handle may already be dead
    // here.
    if (m_tip && ::IsWindow(m_tip))
        ::DestroyWindow(m_tip);
    m_tip = nullptr;
}

} // namespace skin
