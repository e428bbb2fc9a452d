/*
 * Chooses the display backend on first use and supplies the one that works without a screen.
 * Backend() reads the environment, picks SDL or the null backend, and wraps the choice in a
 * forwarding layer that also looks after the window surfaces. The null backend records what
 * windows were asked to do, and the user::test functions read or adjust that record. Those
 * functions reach the null backend directly, so their window records fill up only while it is the
 * chosen one.
 */
#include "WindowManager.h"
#include "WindowSurface.h"
#include "dwmapi.h"
#include "usertest_activation.h"
#include "usertest_paint.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace user {

namespace {

std::vector<DisplayMonitor> DefaultMonitors()
{
    // One full-HD screen with a 40-pixel task bar along the bottom.
    return { DisplayMonitor { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, true, u"\\\\.\\DISPLAY1" } };
}

// Stands in for a screen by recording requests in maps keyed by HWND. The maps, monitor list and
// cursor are touched only under m_lock, and queries return copies, so a result stays valid after
// the lock is released. Updates for a window that was not created, or was already destroyed, are
// ignored instead of adding an entry.
class NullBackend final : public DisplayBackend {
public:
    const char* Name() const override { return "null"; }

    std::vector<DisplayMonitor> Monitors() const override
    {
        std::lock_guard lock(m_lock);
        return m_monitors;
    }

    void CreateNative(HWND hwnd, const RECT& rect, std::u16string_view title) override
    {
        std::lock_guard lock(m_lock);
        // Assigning replaces an existing entry, so creating the same HWND again starts over
        // hidden, with no shape.
        m_windows[hwnd] = NullNativeWindow { rect, false, std::u16string(title), nullptr, {}, std::nullopt };
    }
    void DestroyNative(HWND hwnd) override
    {
        std::lock_guard lock(m_lock);
        m_windows.erase(hwnd);
        // The counts and move requests go with the window; otherwise a later window with the same
        // HWND would inherit them.
        m_activations.erase(hwnd);
        m_moveSizes.erase(hwnd);
    }
    void MoveNative(HWND hwnd, const RECT& rect) override
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_windows.find(hwnd); it != m_windows.end())
            it->second.rect = rect;
    }
    void ShowNative(HWND hwnd, bool visible) override
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_windows.find(hwnd); it != m_windows.end())
            it->second.visible = visible;
    }
    void SetZOrder(HWND hwnd, HWND below) override
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_windows.find(hwnd); it != m_windows.end())
            it->second.above = below;
    }
    void SetTitle(HWND hwnd, std::u16string_view title) override
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_windows.find(hwnd); it != m_windows.end())
            it->second.title = title;
    }
    // Only the size is recorded; the pixels are dropped.
    void SetIcon(HWND hwnd, int width, int height, const std::vector<uint32_t>&) override
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_windows.find(hwnd); it != m_windows.end())
            it->second.icon = { width, height };
    }
    void SetShape(HWND hwnd, const std::optional<std::vector<RECT>>& rects) override
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_windows.find(hwnd); it != m_windows.end())
            it->second.shape = rects;
    }
    // Nothing to show: what was drawn stays readable in the surface.
    void Present(HWND hwnd) override { detail::TakeDirty(hwnd); }
    void Activate(HWND hwnd) override
    {
        std::lock_guard lock(m_lock);
        // The check matters because operator[] would otherwise start a count for an unknown
        // window. For a known one it begins at 0, so the first activation reads 1.
        if (m_windows.count(hwnd))
            ++m_activations[hwnd];
    }
    void BeginMoveSize(HWND hwnd, LRESULT hit, POINT screen) override
    {
        std::lock_guard lock(m_lock);
        if (m_windows.count(hwnd))
            m_moveSizes[hwnd] = { hit, screen };
    }
    std::optional<test::MoveSizeRequest> MoveSize(HWND hwnd) const
    {
        std::lock_guard lock(m_lock);
        auto it = m_moveSizes.find(hwnd);
        if (it == m_moveSizes.end())
            return std::nullopt;
        return it->second;
    }
    // A window with no activations and an unknown window both give 0. find() is used because
    // operator[] would insert and cannot be called on a const map.
    int Activations(HWND hwnd) const
    {
        std::lock_guard lock(m_lock);
        auto it = m_activations.find(hwnd);
        return it == m_activations.end() ? 0 : it->second;
    }
    void ShowCursorLook(const CursorLook& shape) override
    {
        std::lock_guard lock(m_lock);
        m_cursor = shape;
    }
    std::optional<CursorLook> Cursor() const
    {
        std::lock_guard lock(m_lock);
        return m_cursor;
    }

    std::optional<NullNativeWindow> Native(HWND hwnd) const
    {
        std::lock_guard lock(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end())
            return std::nullopt;
        return it->second;
    }
    void SetMonitors(std::vector<DisplayMonitor> monitors)
    {
        std::lock_guard lock(m_lock);
        m_monitors = std::move(monitors);
    }
    bool BlendsLayeredWindows() const override { return m_blends; }
    void SetBlending(bool blends) { m_blends = blends; }

private:
    // Atomic because it is read and written without m_lock.
    std::atomic<bool> m_blends { true };
    // Mutable so that the const queries can lock it.
    mutable std::mutex m_lock;
    std::vector<DisplayMonitor> m_monitors { DefaultMonitors() };
    std::map<HWND, NullNativeWindow> m_windows;
    std::map<HWND, int> m_activations;
    std::map<HWND, test::MoveSizeRequest> m_moveSizes;
    std::optional<CursorLook> m_cursor;
};

NullBackend& Null()
{
    // Never deleted, so the reference stays usable even while static objects are being destroyed
    // at exit.
    static auto* backend = new NullBackend;
    return *backend;
}

// Keeps the surfaces in step with the native windows the chosen backend mirrors.
class SurfaceKeeper final : public DisplayBackend {
public:
    // `inner` is kept as a plain pointer and not deleted here. It must be non-null and outlive
    // this object, since each call goes straight to it.
    explicit SurfaceKeeper(DisplayBackend* inner)
        : m_inner(inner)
    {
    }
    const char* Name() const override { return m_inner->Name(); }
    std::vector<DisplayMonitor> Monitors() const override { return m_inner->Monitors(); }
    void CreateNative(HWND hwnd, const RECT& rect, std::u16string_view title) override
    {
        m_inner->CreateNative(hwnd, rect, title);
    }
    void DestroyNative(HWND hwnd) override
    {
        // The native window goes first, so the surface still exists while the inner backend tears
        // its side down.
        m_inner->DestroyNative(hwnd);
        detail::DropSurface(hwnd);
    }
    void MoveNative(HWND hwnd, const RECT& rect) override { m_inner->MoveNative(hwnd, rect); }
    void ShowNative(HWND hwnd, bool visible) override
    {
        // Runs only when showing, and before the inner backend makes the window visible.
        if (visible)
            detail::ArmScreenshot(hwnd);
        m_inner->ShowNative(hwnd, visible);
    }
    void SetZOrder(HWND hwnd, HWND below) override { m_inner->SetZOrder(hwnd, below); }
    void SetTitle(HWND hwnd, std::u16string_view title) override { m_inner->SetTitle(hwnd, title); }
    void SetIcon(HWND hwnd, int width, int height, const std::vector<uint32_t>& bgra) override
    {
        m_inner->SetIcon(hwnd, width, height, bgra);
    }
    void SetShape(HWND hwnd, const std::optional<std::vector<RECT>>& rects) override { m_inner->SetShape(hwnd, rects); }
    void Present(HWND hwnd) override { m_inner->Present(hwnd); }
    void Activate(HWND hwnd) override { m_inner->Activate(hwnd); }
    void BeginMoveSize(HWND hwnd, LRESULT hit, POINT screen) override { m_inner->BeginMoveSize(hwnd, hit, screen); }
    void ShowCursorLook(const CursorLook& shape) override { m_inner->ShowCursorLook(shape); }
    bool BlendsLayeredWindows() const override { return m_inner->BlendsLayeredWindows(); }

private:
    DisplayBackend* m_inner;
};

DisplayBackend* Choose()
{
    const char* wanted = std::getenv("GLIMMORA_DISPLAY");
    std::string choice = BackendChoice(wanted, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    // Warns only when a non-empty setting was not honoured: "sdl" and "null" come back unchanged,
    // while "x11" comes back as "null" and is reported. An empty value counts as unset.
    if (wanted && *wanted && choice != wanted)
        std::fprintf(stderr, "glimmora: unknown GLIMMORA_DISPLAY '%s'; using null\n", wanted);
    DisplayBackend* chosen = &Null();
    if (choice == "sdl") {
        // Creation can fail and return null; falling back here keeps the wrapper from ever holding
        // a null backend.
        chosen = detail::CreateSdlBackend();
        if (!chosen) {
            std::fprintf(stderr, "glimmora: the sdl display backend cannot start; using null\n");
            chosen = &Null();
        }
    }
    return new SurfaceKeeper(chosen);
}

} // namespace

// Depends only on its arguments, so the rule can be checked without touching the environment. A
// non-empty first argument decides alone: "sdl" gives "sdl", and anything else, even "SDL", gives
// "null". Otherwise a non-empty display or Wayland name gives "sdl": (null, ":0", null) yields
// "sdl", and three nulls yield "null".
std::string BackendChoice(const char* glimmoraDisplay, const char* display, const char* waylandDisplay)
{
    auto set = [](const char* v) { return v && *v; };
    if (set(glimmoraDisplay)) {
        std::string wanted = glimmoraDisplay;
        return wanted == "sdl" ? "sdl" : "null";
    }
    return (set(display) || set(waylandDisplay)) ? "sdl" : "null";
}

DisplayBackend& Backend()
{
    // Initialised once, even if several threads arrive together. Changing the environment
    // variables afterwards has no effect.
    static DisplayBackend* backend = Choose();
    return *backend;
}

std::optional<NullNativeWindow> detail::NullBackendAccess::Native(HWND hwnd)
{
    return Null().Native(hwnd);
}

std::optional<CursorLook> detail::NullBackendAccess::Cursor()
{
    return Null().Cursor();
}

void detail::NullBackendAccess::SetMonitors(std::vector<DisplayMonitor> monitors)
{
    Null().SetMonitors(std::move(monitors));
}

void detail::NullBackendAccess::ResetMonitors()
{
    // Puts back just the default monitor list; recorded windows, activations and the cursor stay
    // as they are.
    Null().SetMonitors(DefaultMonitors());
}

} // namespace user

namespace user::test {

// Swaps the list that Monitors() returns and does nothing else, so windows already recorded keep
// their rectangles.
void SetMonitors(std::vector<DisplayMonitor> monitors)
{
    detail::NullBackendAccess::SetMonitors(std::move(monitors));
}

void ResetMonitors()
{
    detail::NullBackendAccess::ResetMonitors();
}

std::optional<CursorLook> ShownCursor()
{
    return detail::NullBackendAccess::Cursor();
}

// While the null backend is the chosen one, this also changes what DwmIsCompositionEnabled
// reports.
void SetLayeredBlending(bool blends)
{
    Null().SetBlending(blends);
}

int ActivationCount(HWND hwnd)
{
    return Null().Activations(hwnd);
}

// Empty until BeginMoveSize has been called for the window, and empty again once the window is
// destroyed.
std::optional<MoveSizeRequest> MoveSizeAsked(HWND hwnd)
{
    return Null().MoveSize(hwnd);
}

std::optional<NullNativeWindow> NativeWindow(HWND hwnd)
{
    return detail::NullBackendAccess::Native(hwnd);
}

} // namespace user::test

// Composition counts as enabled exactly when the chosen backend can blend layered windows. Calling
// this may be what first creates the backend; a null pointer returns E_INVALIDARG before that
// happens.
HRESULT DwmIsCompositionEnabled(BOOL* enabled)
{
    if (!enabled)
        return E_INVALIDARG;
    *enabled = user::Backend().BlendsLayeredWindows() ? TRUE : FALSE;
    return S_OK;
}
