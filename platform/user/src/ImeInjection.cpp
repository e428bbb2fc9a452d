// Composition injection for tests: the same messages the sdl backend posts for text editing.

#include "WindowManager.h"
#include "WindowSurface.h"
#include "usertest.h"

namespace {

constexpr LPARAM kCompositionFlags = 0x0008 | 0x0080; // GCS_COMPSTR | GCS_CURSORPOS
constexpr LPARAM kResultFlag = 0x0800; // GCS_RESULTSTR
// Set when a start message is posted and cleared with the end message, so one composition gets a
// single WM_IME_STARTCOMPOSITION however often its text changes.
bool g_composing = false;

HWND FocusOfForeground()
{
    using namespace user::detail;
    Guard g(Lock());
    Window* fg = Find(S().foreground);
    if (!fg)
        return nullptr;
    HWND focus = fg->queue->focus;
    // The focus handle may name a window that is gone; the foreground window then stands in.
    return focus && Find(focus) ? focus : fg->handle;
}

} // namespace

namespace user::test {

void ImeCompose(const std::u16string& text, int cursor)
{
    HWND target = FocusOfForeground();
    if (!target)
        return;
    if (!g_composing && !text.empty()) {
        g_composing = true;
        PostMessageW(target, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    if (!g_composing)
        return;
    // Set before the message is posted, so the text is in place when the target reads
    // WM_IME_COMPOSITION.
    user::detail::SetComposition(text, cursor);
    PostMessageW(target, WM_IME_COMPOSITION, text.empty() ? 0 : text[0], kCompositionFlags);
    // Empty text closes a running composition; with none running, nothing was posted at all.
    if (text.empty()) {
        g_composing = false;
        PostMessageW(target, WM_IME_ENDCOMPOSITION, 0, 0);
    }
}

void ImeCommit(const std::u16string& text)
{
    HWND target = FocusOfForeground();
    if (!target)
        return;
    // A commit without a composition still posts start, result and end in that order.
    if (!g_composing) {
        g_composing = true;
        PostMessageW(target, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    user::detail::SetResult(text);
    PostMessageW(target, WM_IME_COMPOSITION, text.empty() ? 0 : text[0], kResultFlag);
    PostMessageW(target, WM_IME_ENDCOMPOSITION, 0, 0);
    g_composing = false;
}

} // namespace user::test
