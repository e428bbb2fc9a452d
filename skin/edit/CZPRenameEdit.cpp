/*
 * Runs one rename at a time in an edit window. BeginRename holds a counted item, puts the
 * extension aside and shows the rest of the name selected. Enter or loss of focus leads to Commit,
 * which may ask the target to rename, and Escape leads to Cancel; both release the item and hide
 * the window. Since hiding a focused window can itself report loss of focus, m_editing and
 * m_committing decide whether a call to Commit still counts.
 */
#include "edit/CZPRenameEdit.h"

#include "content/folders/IZPContentBase.h"
#include "common/files/FileNameRules.h"
#include "shlwapi.h"
#include "winuserclip.h"
#include "winmem.h"
#include "winstring.h"

#include <vector>

using namespace common;

namespace skin {

using namespace content;

namespace {

constexpr COLORREF kBackground = RGB(44, 46, 52);
constexpr COLORREF kText = RGB(255, 255, 255);
constexpr WPARAM kEnter = 13;
constexpr WPARAM kEscape = 27;

SkinClickStatisticSink g_statistics = nullptr;

std::u16string WindowText(HWND hwnd)
{
    std::vector<WCHAR> buffer(size_t(::GetWindowTextLengthW(hwnd)) + 1);
    ::GetWindowTextW(hwnd, buffer.data(), int(buffer.size()));
    return buffer.data();
}

} // namespace

void SetSkinClickStatisticSink(SkinClickStatisticSink sink)
{
    g_statistics = sink;
}

CZPRenameEdit::~CZPRenameEdit()
{
    Drop();
    if (m_brush)
        DeleteObject(m_brush);
}

void CZPRenameEdit::Drop()
{
    if (m_item)
        m_item->Release();
    m_item = nullptr;
}

void CZPRenameEdit::BeginRename(IZPContentBase* item, const RECT& rect)
{
    if (!m_brush)
        m_brush = CreateSolidBrush(kBackground);
    m_extension.clear();
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | ES_CENTER);
    ::ShowWindow(m_hWnd, SW_SHOW);
    // The new item is counted before the old one is released, so starting again on the same item
    // cannot free it in between.
    if (item)
        item->AddRef();
    Drop();
    m_item = item;
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(m_hWnd, EM_LIMITTEXT, kMaxName, 0);
    WCHAR name[kMaxName + 1] {};
    if (item && item->GetName())
        lstrcpynW(name, item->GetName(), kMaxName + 1);
    // Without an extension this points at the terminating zero, so the cut below changes nothing;
    // "photo.jpg" becomes "photo" with ".jpg" kept aside.
    LPWSTR extension = PathFindExtensionW(name);
    m_extension = extension;
    *extension = 0;
    ::SetWindowTextW(m_hWnd, name);
    ::SendMessageW(m_hWnd, EM_SETSEL, 0, -1);
    ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
    ::SetFocus(m_hWnd);
    m_editing = true;
}

int CZPRenameEdit::Commit()
{
    if (m_committing || !m_editing || !m_item || !::IsWindowVisible(m_hWnd))
        return 0;
    // If RenameItem moves the focus, OnKillFocus comes back here while the item is still held;
    // this flag turns that second call away.
    m_committing = true;
    const std::u16string typed = WindowText(m_hWnd);
    const std::u16string name = typed + m_extension;
    int result = 0;
    // A name that would leave the folder or that the disk refuses is not asked for: the edit
    // closes as on Escape.
    if (common::IsValidFileName(typed) && common::IsValidFileName(name) && name != m_item->GetName() && m_target)
        result = m_target->RenameItem(m_item, name);
    Drop();
    ::ShowWindow(m_hWnd, SW_HIDE);
    m_editing = false;
    m_committing = false;
    return result;
}

void CZPRenameEdit::Cancel()
{
    // Cleared before the window is hidden, so the focus loss that follows does not commit what
    // Escape gave up.
    m_editing = false;
    Drop();
    ::ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CZPRenameEdit::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam == kEnter) {
        Commit();
        return 0;
    }
    if (wParam == kEscape) {
        Cancel();
        if (g_statistics)
            g_statistics(kCancelWindowKind, kCancelEntry);
        return 0;
    }
    // Backspace and the other editing keys pass; characters no file name holds are swallowed.
    if (wParam >= 0x20 && common::IsForbiddenNameChar(static_cast<char16_t>(wParam)))
        return 0;
    handled = FALSE;
    return 0;
}

LRESULT CZPRenameEdit::OnPaste(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(m_hWnd))
        return 0;
    std::u16string text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
            // Copied while locked, because the memory belongs to the clipboard and may go once
            // that is closed.
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    const std::u16string clean = common::WithoutForbiddenChars(text);
    ::SendMessageW(m_hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(clean.c_str()));
    return 0;
}

LRESULT CZPRenameEdit::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    Commit();
    handled = FALSE;
    return 0;
}

LRESULT CZPRenameEdit::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (HIWORD(wParam) != EN_KILLFOCUS) {
        handled = FALSE;
        return 0;
    }
    // When OnKillFocus has already committed the same loss of focus, m_editing is false and this
    // call does nothing.
    Commit();
    return 0;
}

LRESULT CZPRenameEdit::OnCtlColor(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetBkColor(dc, kBackground);
    ::SetTextColor(dc, kText);
    if (!m_brush)
        m_brush = CreateSolidBrush(kBackground);
    return reinterpret_cast<LRESULT>(m_brush);
}

} // namespace skin
