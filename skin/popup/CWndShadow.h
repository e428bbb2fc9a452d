#pragma once

// The soft drop shadow of a main window: a layered, click-through popup owned by the window
// that covers its rectangle plus a band on each side, painted from eight edge and corner
// images, and that follows the owner by subclassing its window procedure.

#include "atlimage.h"
#include "gdiplus.h"
#include "winuser.h"

namespace skin {

struct ShadowImages {
    // Edges stretch along the owner; corners are drawn at their own size. Not owned.
    ATL::CImage* left { nullptr };
    ATL::CImage* top { nullptr };
    ATL::CImage* right { nullptr };
    ATL::CImage* bottom { nullptr };
    Gdiplus::Image* topLeft { nullptr };
    Gdiplus::Image* topRight { nullptr };
    Gdiplus::Image* bottomLeft { nullptr };
    Gdiplus::Image* bottomRight { nullptr };
};

class CWndShadow {
public:
    static constexpr BYTE kEnabled = 1, kShown = 2, kOwnerVisible = 4;

    CWndShadow() = default;
    virtual ~CWndShadow();

    // Registers "VeloraShadowWnd".
    static void Initialize(HINSTANCE instance);
    // With the eight images of the asset package.
    void Create(HWND owner);
    void Create(HWND owner, const ShadowImages& images);
    bool IsCreated() const { return m_created; }

    HWND ShadowWindow() const { return m_shadow; }
    BYTE Status() const { return m_status; }

private:
    static LRESULT ShadowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Update(HWND owner);
    void Rebuild(HWND owner);
    void OnWindowPosChanged(HWND owner, const WINDOWPOS* pos);

    HWND m_shadow { nullptr };
    bool m_ownerMaximised { false };
    WNDPROC m_previous { nullptr };
    BYTE m_status { 0 };
    int m_leftOffset { 0 };
    int m_topOffset { 0 };
    DWORD m_lastSize { 0 };
    bool m_rebuildPending { false };
    bool m_created { false };
    ShadowImages m_images;
    HWND m_owner { nullptr };
};

} // namespace skin
