#pragma once

// A window class that records every message it gets, and a fixture that starts each test
// from a clean desk with the manual clock.

#include "usertest.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace usertest {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Recorder {
public:
    static Recorder& Get();
    std::vector<Logged> log;
    // Per-message overrides; when one returns a value, DefWindowProc is not called.
    std::map<UINT, std::function<std::optional<LRESULT>(HWND, WPARAM, LPARAM)>> handlers;
    bool enabled { true };

    void Clear() { log.clear(); }
    // Messages of `hwnd` (or all) in order, leaving out the noise of hit testing and cursors.
    std::vector<UINT> Messages(HWND hwnd = nullptr) const;
    std::vector<Logged> Of(UINT message) const;
};

// The screen rectangle where hit testing of `hwnd` answers `hit` (an area at least 3 pixels
// across, reaching into the top 64 rows); empty when there is none.
RECT HitArea(HWND hwnd, LRESULT hit);

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registered once: "Rec" (CS_DBLCLKS off) and "RecDbl" (CS_DBLCLKS on).
void RegisterClasses();

class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Top(DWORD style = WS_OVERLAPPEDWINDOW, RECT r = { 100, 100, 500, 400 }, DWORD exStyle = 0,
        LPCWSTR cls = u"Rec", HWND owner = nullptr);
    HWND Child(HWND parent, RECT r, int id = 1, DWORD style = WS_CHILD | WS_VISIBLE, LPCWSTR cls = u"Rec");
    // Dispatches everything waiting (including paint and due timers); returns the messages seen.
    std::vector<MSG> Pump();

    Recorder& rec { Recorder::Get() };
};

} // namespace usertest
