#pragma once

// Building blocks of modal loops (dialogs, message boxes, popup menus): the owner is
// disabled while the loop runs, the loop ends on a flag, and a WM_QUIT that arrives during
// the loop is posted again so the outer loop ends too.

#include "winuser.h"

#include <functional>

namespace user {

// Disables `owner` for the scope when it was enabled; on leaving, enables it again and gives
// it back activation when the modal window had it.
class ModalOwnerScope {
public:
    ModalOwnerScope(HWND owner, HWND modal = nullptr);
    ~ModalOwnerScope();
    ModalOwnerScope(const ModalOwnerScope&) = delete;
    ModalOwnerScope& operator=(const ModalOwnerScope&) = delete;

    void SetModal(HWND modal) { m_modal = modal; }
    // Enables the owner now, while the modal window still shows: hiding that window then hands
    // the activation straight to the owner, so the program never has no active window.
    void EnableOwner();

private:
    HWND m_owner;
    HWND m_modal;
    bool m_disabled { false };
};

struct ModalLoopOptions {
    // WH_MSGFILTER code passed to CallMsgFilterW for each message (MSGF_DIALOGBOX...).
    int filterCode { MSGF_DIALOGBOX };
    // Gets each message first; true means it was handled and is not dispatched.
    std::function<bool(MSG&)> preTranslate;
    // Called when the queue is empty, before waiting.
    std::function<void()> idle;
};

// Runs messages until `done()` is true. Returns false when WM_QUIT ended the loop (the quit
// is posted again with its code).
bool RunModalLoop(const std::function<bool()>& done, const ModalLoopOptions& options = {});

} // namespace user
