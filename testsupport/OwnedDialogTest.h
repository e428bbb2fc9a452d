#pragma once

// A fixture for tests that drive modal dialogs and message boxes from their owner window: each
// time a dialog of the owner waits for input (WM_ENTERIDLE), the next step in `steps` runs with
// that window; a dialog that finds no step left is cancelled, so a test that runs out of steps
// ends. Header only: included by the tests of modules that link the window manager.

#include "TempEnv.h"
#include "usertest.h"
#include "winuser.h"

#include <deque>
#include <functional>
#include <string>

namespace glimmora::test {

inline void Press(int vk)
{
    user::test::Key(vk, true);
    user::test::Key(vk, false);
}

inline std::u16string WindowText(HWND hwnd)
{
    WCHAR buffer[1024] {};
    GetWindowTextW(hwnd, buffer, 1024);
    return buffer;
}

class OwnedDialogTest : public TempEnvTest {
protected:
    using Steps = std::deque<std::function<void(HWND)>>;

    // The owner's window rectangle on the screen.
    explicit OwnedDialogTest(RECT where = { 100, 100, 900, 700 })
        : m_where(where)
    {
    }

    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = u"DialogTestOwner";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        user::test::UseManualClock();
        user::test::ResetInputState();
        steps.clear();
        owner = CreateWindowExW(0, u"DialogTestOwner", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_where.left,
            m_where.top, m_where.right - m_where.left, m_where.bottom - m_where.top, nullptr, nullptr, nullptr,
            nullptr);
        ASSERT_NE(owner, nullptr);
        SetForegroundWindow(owner);
    }
    void TearDown() override
    {
        steps.clear();
        DestroyWindow(owner);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
    }

    Steps& steps { AllSteps() };
    HWND owner { nullptr };

private:
    static Steps& AllSteps()
    {
        static Steps all;
        return all;
    }

    static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_ENTERIDLE)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        HWND waiting = reinterpret_cast<HWND>(lParam);
        Steps& pending = AllSteps();
        if (pending.empty()) {
            EndDialog(waiting, IDCANCEL);
        } else {
            auto step = std::move(pending.front());
            pending.pop_front();
            step(waiting);
            PostMessageW(hwnd, WM_NULL, 0, 0);
        }
        return 0;
    }

    RECT m_where;
};

} // namespace glimmora::test
