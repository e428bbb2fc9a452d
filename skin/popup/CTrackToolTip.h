#pragma once

// A tooltip with one tool that its owner shows, hides and moves itself.

#include "winuser.h"

#include <string>

namespace skin {

class CTrackToolTip {
public:
    CTrackToolTip() = default;
    virtual ~CTrackToolTip();
    CTrackToolTip(const CTrackToolTip&) = delete;
    CTrackToolTip& operator=(const CTrackToolTip&) = delete;

    // Replaces an earlier tooltip window. The text is copied. True when the window exists.
    bool Create(HWND owner, LPCWSTR text, int maxWidth, bool balloon, bool centred, bool shortDelays);
    // The viewer's form: the four options read through pointers (null counts as 0).
    bool Create(
        HWND owner, LPCWSTR text, const int* maxWidth, const int* balloon, const int* centred, const int* shortDelays);

    void Activate(bool active);
    void TrackActivate(const int* active) { Activate(active && *active); }
    void TrackPosition(int x, int y);
    bool IsValid() const;
    bool IsWindowValid() const { return IsValid(); }
    void Destroy();

    HWND GetSafeHwnd() const { return m_tip; }
    const std::u16string& GetText() const { return m_text; }

private:
    HWND m_tip { nullptr };
    HWND m_owner { nullptr };
    UINT m_flags { 0 };
    std::u16string m_text;
};

} // namespace skin
