#pragma once

// A user's hand during a drag's own message loop: each step (input to inject, or a look at the
// screen) runs on a thread timer, one per tick, while the loop waits for input. Once the steps
// are spent every tick presses Escape, so a drag the script does not end cannot hang the test.

#include "usertest.h"
#include "winuser.h"

#include <functional>
#include <utility>
#include <vector>

namespace editor::tools::test {

class DragScript {
public:
    using Step = std::function<void()>;

    explicit DragScript(std::vector<Step> steps)
    {
        Steps() = std::move(steps);
        Next() = 0;
        m_timer = SetTimer(nullptr, 0, 1, Tick);
    }
    ~DragScript()
    {
        KillTimer(nullptr, m_timer);
        Steps().clear();
    }
    DragScript(const DragScript&) = delete;
    DragScript& operator=(const DragScript&) = delete;

    // Whether every step ran.
    static bool Done() { return Next() >= Steps().size(); }

private:
    static std::vector<Step>& Steps()
    {
        static std::vector<Step> steps;
        return steps;
    }
    static size_t& Next()
    {
        static size_t next = 0;
        return next;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        // A step that pumps messages itself must not run the next step inside it.
        static bool running = false;
        if (running)
            return;
        if (Next() < Steps().size()) {
            running = true;
            Steps()[Next()++]();
            running = false;
            return;
        }
        user::test::Key(VK_ESCAPE, true);
        user::test::Key(VK_ESCAPE, false);
    }

    UINT_PTR m_timer { 0 };
};

} // namespace editor::tools::test
