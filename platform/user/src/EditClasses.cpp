// The window classes of the edit engine: "Edit", "RichEdit20W" and "RICHEDIT50W".

#include "EditControl.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct Controls {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<user::edit::EditControl>> byWindow;
};

// Allocated once and not destroyed, so a window procedure that runs while the process exits still
// finds the map and its lock.
Controls& All()
{
    static auto* controls = new Controls;
    return *controls;
}

// Hands out a shared reference taken under the lock, or null for a window without a control. The
// lock is free again before the control handles a message.
std::shared_ptr<user::edit::EditControl> Lookup(HWND hwnd)
{
    std::lock_guard g(All().lock);
    auto it = All().byWindow.find(hwnd);
    return it == All().byWindow.end() ? nullptr : it->second;
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool rich)
{
    // The control is made here so that it exists when WM_CREATE arrives; messages sent earlier
    // find no entry and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (!cs)
            return FALSE;
        auto control = std::make_shared<user::edit::EditControl>(hwnd, *cs, rich);
        std::lock_guard g(All().lock);
        All().byWindow[hwnd] = std::move(control);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The local reference keeps the control alive if a notification destroys the window.
    auto control = Lookup(hwnd);
    if (!control)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        control->Detach();
        {
            // The lock covers only the erase. The local reference still holds the control, so its
            // destructor cannot run under the lock.
            std::lock_guard g(All().lock);
            All().byWindow.erase(hwnd);
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return control->Handle(message, wParam, lParam);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Proc(hwnd, message, wParam, lParam, false);
}

LRESULT RichEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Proc(hwnd, message, wParam, lParam, true);
}

void Register(LPCWSTR name, WNDPROC proc)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS makes WM_LBUTTONDBLCLK arrive, which selects a word; CS_GLOBALCLASS lets other
    // modules create the class by name.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = static_cast<int>(sizeof(void*));
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

} // namespace

namespace user {

// Both rich names share one procedure, so the control behaves the same under either.
void RegisterEditClasses()
{
    Register(WC_EDITW, EditProc);
    Register(RICHEDIT_CLASSW, RichEditProc);
    Register(MSFTEDIT_CLASS, RichEditProc);
}

} // namespace user
