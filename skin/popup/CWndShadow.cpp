/*
 * Keeps a layered window around an owner window and repaints it from images as the owner moves,
 * resizes, hides or changes state. Initialize must run first, since Create makes a window of the
 * class it registers. Create then puts ShadowProc in place of the owner's window procedure;
 * ShadowProc finds the object through a map keyed by owner handle, updates the shadow and passes
 * the message on to the saved procedure. Update decides from the owner's style whether the shadow
 * shows, and Rebuild paints it.
 */
#include "popup/CWndShadow.h"

#include "dwmapi.h"
#include "winuserpaint.h"
#include "xamlui/ZipManager.h"

#include <map>

namespace skin {

namespace {

constexpr WCHAR kClassName[] = u"VeloraShadowWnd";
constexpr char16_t kFolder[] = u"/Assets/Images/Main/Background/";

HINSTANCE g_instance = nullptr;

// Never destroyed: windows torn down by the window system's own exit handlers still reach the
// shadow's window procedure after this file's statics would have gone.
std::map<HWND, CWndShadow*>& Shadows()
{
    static auto* map = new std::map<HWND, CWndShadow*>;
    return *map;
}

// A missing or empty image counts as zero wide, so Rebuild leaves no band on that side.
int Width(const ATL::CImage* image)
{
    return image && !image->IsNull() ? image->GetWidth() : 0;
}

int Height(const ATL::CImage* image)
{
    return image && !image->IsNull() ? image->GetHeight() : 0;
}

} // namespace

CWndShadow::~CWndShadow()
{
    // Gone before its owner: hand the owner its procedure back.
    if (m_owner && IsWindow(m_owner)
        && GetWindowLongPtrW(m_owner, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ShadowProc))
        SetWindowLongPtrW(m_owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    if (m_owner)
        Shadows().erase(m_owner);
    if (m_shadow && IsWindow(m_shadow))
        DestroyWindow(m_shadow);
}

void CWndShadow::Initialize(HINSTANCE instance)
{
    // Kept for Create, which must name the same instance to find the class registered here.
    g_instance = instance;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    // The shadow window has no behaviour of its own: what moves and paints it runs in the owner's
    // procedure, ShadowProc.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
}

void CWndShadow::Create(HWND owner)
{
    auto* zip = XamlUi::ZipManager::GetInstance();
    ShadowImages images;
    const std::u16string folder = kFolder;
    images.left = zip->GetCImage(folder + u"img_mid_shadow_l.png");
    images.right = zip->GetCImage(folder + u"img_mid_shadow_r.png");
    images.top = zip->GetCImage(folder + u"img_Top_shadow_m.png");
    images.bottom = zip->GetCImage(folder + u"img_btm_shadow_m.png");
    images.topLeft = zip->GetImage(folder + u"img_Top_shadow_l.png");
    images.topRight = zip->GetImage(folder + u"img_Top_shadow_r.png");
    images.bottomLeft = zip->GetImage(folder + u"img_btm_shadow_l.png");
    images.bottomRight = zip->GetImage(folder + u"img_btm_shadow_r.png");
    Create(owner, images);
}

void CWndShadow::Create(HWND owner, const ShadowImages& images)
{
    // A display that cannot blend would show the shadow as an opaque band around its owner:
    // the window goes without one.
    BOOL composed = FALSE;
    if (FAILED(DwmIsCompositionEnabled(&composed)) || !composed)
        return;
    // From here the destructor has something to undo. The early return above leaves m_owner null
    // and the owner's procedure as it was.
    m_owner = owner;
    Shadows()[owner] = this;
    // As an owned window the shadow stays above its owner in the z-order, so it needs
    // WS_EX_TRANSPARENT for clicks to fall through to what lies below.
    m_shadow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kClassName, nullptr, WS_POPUPWINDOW, CW_USEDEFAULT, 0,
        0, 0, owner, nullptr, g_instance, nullptr);
    m_created = m_shadow != nullptr;
    m_status = kEnabled;
    // Copies the pointers, not the pictures: Rebuild reads them long after this call, so the
    // images must outlive the shadow.
    m_images = images;
    Update(owner);
    // Saved before the swap, because ShadowProc passes messages to m_previous from the first one
    // it gets.
    m_previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(owner, GWLP_WNDPROC));
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShadowProc));
}

void CWndShadow::Update(HWND owner)
{
    // Drops the two derived bits and works them out again. A normal visible owner gives 1 + 4 + 2
    // = 7, a maximised or minimised visible one 1 + 4 = 5, a hidden one 1.
    m_status &= kEnabled;
    const LONG_PTR style = GetWindowLongPtrW(owner, GWL_STYLE);
    if ((m_status & kEnabled) && (style & WS_VISIBLE)) {
        m_status |= kOwnerVisible;
        if (!(style & (WS_MAXIMIZE | WS_MINIMIZE)))
            m_status |= kShown;
    }
    if (m_status & kShown) {
        ShowWindow(m_shadow, SW_SHOWNA);
        Rebuild(owner);
    } else {
        ShowWindow(m_shadow, SW_HIDE);
    }
}

void CWndShadow::Rebuild(HWND owner)
{
    if (!m_shadow)
        return;
    RECT wr {};
    GetWindowRect(owner, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    const int lw = Width(m_images.left), rw = Width(m_images.right), th = Height(m_images.top),
              bh = Height(m_images.bottom);
    // How far the corner art reaches in over the owner beyond the edge bands. With a corner 20
    // wide, side bands of 8 and an owner 400 wide, ex is 12 and W is 416: the top strip runs from
    // 20 for 376 pixels and ends at 396, where a right corner of the same width begins.
    int ex = 0, ey = 0;
    if (m_images.topLeft) {
        ex = int(m_images.topLeft->GetWidth()) - lw;
        ey = int(m_images.topLeft->GetHeight()) - th;
    }
    const int W = w + lw + rw, H = h + th + bh;
    BITMAPINFO bi {};
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), W, H, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    // Stretches the whole image over the strip. An owner smaller than its corners gives a zero or
    // negative length, and the strip is then left out.
    auto edge = [&](const ATL::CImage* image, int x, int y, int cx, int cy) {
        if (image && !image->IsNull() && cx > 0 && cy > 0)
            image->AlphaBlend(dc, x, y, cx, cy, 0, 0, image->GetWidth(), image->GetHeight());
    };
    edge(m_images.left, 0, th + ey, lw, h - ex - ey);
    edge(m_images.top, lw + ex, 0, w - 2 * ex, th);
    edge(m_images.right, W - rw, th + ey, rw, h - ex - ey);
    edge(m_images.bottom, lw + ex, H - bh, w - 2 * ex, bh);
    {
        // The inner block ends the Graphics object before the bitmap is handed to the window and
        // its DC is deleted.
        Gdiplus::Graphics g(dc);
        auto corner = [&](Gdiplus::Image* image, int x, int y) {
            if (image)
                g.DrawImage(image, x, y, int(image->GetWidth()), int(image->GetHeight()));
        };
        corner(m_images.topLeft, 0, 0);
        if (m_images.topRight)
            corner(m_images.topRight, W - int(m_images.topRight->GetWidth()), 0);
        if (m_images.bottomLeft)
            corner(m_images.bottomLeft, 0, H - int(m_images.bottomLeft->GetHeight()));
        if (m_images.bottomRight)
            corner(m_images.bottomRight, W - int(m_images.bottomRight->GetWidth()),
                H - int(m_images.bottomRight->GetHeight()));
    }
    // Remembered so that a plain move can place the shadow without measuring the images again.
    m_leftOffset = lw;
    m_topOffset = th;
    SetWindowPos(m_shadow, nullptr, wr.left - lw, wr.top - th, W, H, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    POINT source { 0, 0 };
    SIZE size { W, H };
    POINT at { wr.left - lw, wr.top - th };
    // With a constant alpha of 255 the bitmap's own alpha alone decides how dark each pixel is.
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    UpdateLayeredWindow(m_shadow, nullptr, &at, &size, dc, &source, 0, &blend, ULW_ALPHA);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

void CWndShadow::OnWindowPosChanged(HWND owner, const WINDOWPOS* pos)
{
    // Once the owner is maximised, position changes are ignored until WM_ACTIVATE clears the flag
    // and calls Update. The message that sets the flag still runs to the end.
    if (m_ownerMaximised || !pos)
        return;
    const LONG_PTR style = GetWindowLongPtrW(owner, GWL_STYLE);
    constexpr UINT kStateChanged = 0x8000; // SWP_STATECHANGED
    if ((pos->flags & kStateChanged) && (style & WS_MAXIMIZE))
        m_ownerMaximised = true;
    if ((pos->flags & SWP_FRAMECHANGED) && (style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        ShowWindow(m_shadow, SW_HIDE);
        m_status &= ~kShown;
    }
    // Moves the shadow with its present picture. For an owner at (100, 100) and bands of 8 it goes
    // to (92, 92).
    if (!(pos->flags & SWP_NOMOVE) && (m_status & kShown)) {
        RECT wr {};
        GetWindowRect(owner, &wr);
        SetWindowPos(m_shadow, nullptr, wr.left - m_leftOffset, wr.top - m_topOffset, 0, 0,
            SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (!(m_status & kEnabled))
        return;
    if ((style & WS_VISIBLE) && !(style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        m_status |= kOwnerVisible;
        RECT wr {};
        GetWindowRect(owner, &wr);
        const int w = wr.right - wr.left, h = wr.bottom - wr.top;
        // Coming back from hidden: painted before it is shown, so no old picture appears, and
        // painted once more at the owner's next WM_PAINT.
        if (!(m_status & kShown)) {
            m_status |= kShown;
            Rebuild(owner);
            ShowWindow(m_shadow, SW_SHOWNA);
            // Growth in either direction counts: from 800 x 600 to 820 x 590 waits for the paint.
            // The same size or a smaller one is rebuilt at once.
            m_rebuildPending = true;
        } else if (w > LOWORD(m_lastSize) || h > HIWORD(m_lastSize)) {
            m_rebuildPending = true; // growing: rebuilt at the owner's next paint
        } else {
            Rebuild(owner);
        }
        m_lastSize = MAKELONG(w, h);
    }
}

LRESULT CWndShadow::ShadowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Shadows().find(hwnd);
    if (it == Shadows().end())
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    CWndShadow* self = it->second;
    // Copied so that the final calls need nothing from the object.
    const WNDPROC previous = self->m_previous;
    switch (msg) {
    case WM_DESTROY:
        // The shadow may already be gone with its owner, hence the IsWindow test. Clearing the
        // handle makes later Rebuild calls return early.
        if (self->m_shadow && IsWindow(self->m_shadow))
            DestroyWindow(self->m_shadow);
        self->m_shadow = nullptr;
        break;
    case WM_ACTIVATE:
        if ((LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) && self->m_ownerMaximised) {
            self->m_ownerMaximised = false;
            self->Update(hwnd);
        }
        break;
    case WM_PAINT:
        if (self->m_rebuildPending) {
            if (self->m_status & kShown)
                self->Rebuild(hwnd);
            self->m_rebuildPending = false;
        }
        break;
    case WM_SHOWWINDOW:
        // Clearing kShown sends the next show through the first-show branch of OnWindowPosChanged.
        if (!wParam) {
            ShowWindow(self->m_shadow, SW_HIDE);
            self->m_status &= ~kShown;
        }
        break;
    case WM_WINDOWPOSCHANGED: self->OnWindowPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam)); break;
    case WM_NCDESTROY: {
        // The owner goes: give it its procedure back and forget it.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        Shadows().erase(hwnd);
        // With m_owner null the destructor leaves the dead handle alone. The object is not touched
        // after this, so the previous procedure may delete it.
        self->m_owner = nullptr;
        return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    }
    // The end of a sizing or moving loop: one more rebuild matches the picture to the final size.
    case WM_EXITSIZEMOVE:
        if (self->m_status & kShown)
            self->Rebuild(hwnd);
        break;
    case WM_DWMCOMPOSITIONCHANGED: self->Update(hwnd); break;
    default: break;
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

} // namespace skin
