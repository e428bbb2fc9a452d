#include "usermodal.h"

namespace user {

ModalOwnerScope::ModalOwnerScope(HWND owner, HWND modal)
    : m_owner(owner)
    , m_modal(modal)
{
    if (m_owner && IsWindowEnabled(m_owner)) {
        EnableWindow(m_owner, FALSE);
        m_disabled = true;
    }
}

void ModalOwnerScope::EnableOwner()
{
    if (m_disabled && IsWindow(m_owner))
        EnableWindow(m_owner, TRUE);
    m_disabled = false;
}

ModalOwnerScope::~ModalOwnerScope()
{
    if (!m_owner || !IsWindow(m_owner))
        return;
    // Enable before the modal window goes, so activation can return to the owner.
    EnableOwner();
    // A hidden window the dialog's work activated (a focus set inside it) would keep the keyboard
    // where nobody sees it: the owner takes it back.
    HWND active = GetActiveWindow();
    if (!active || active == m_modal || (m_modal && !IsWindow(m_modal)) || !IsWindowVisible(active))
        SetActiveWindow(m_owner);
}

bool RunModalLoop(const std::function<bool()>& done, const ModalLoopOptions& options)
{
    MSG msg;
    while (!done()) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (options.idle)
                options.idle();
            if (done())
                break;
        }
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
            return true;
        if (!got) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (CallMsgFilterW(&msg, options.filterCode))
            continue;
        if (options.preTranslate && options.preTranslate(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

} // namespace user
