// Message boxes: a dialog template with a text Static, an owner-drawn icon Static and one push
// button per answer, laid out in pixels once the font is known.

#include "WindowManager.h"

#include <algorithm>
#include <vector>

namespace {

// Layout and the dialog procedure find controls by id, so the two Statics need ids that differ
// from each other and from the answer ids such as IDOK or IDCANCEL.
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kIconId = 20;
// These sizes are pixels that Layout passes straight to MoveWindow, not dialog units.
constexpr int kMargin = 20;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kBandPadding = 12;
constexpr int kMinClientWidth = 180;

// The captions are string literals, so an Answer can be copied freely and nothing has to free
// them.
struct Answer {
    int id;
    LPCWSTR caption;
};

// Gives the buttons in left-to-right order, which is also the order the default-button index
// counts in. An unknown type gives an empty list, which MessageBoxIndirectW turns into
// ERROR_INVALID_PARAMETER.
std::vector<Answer> AnswersOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return { { IDOK, u"확인" } };
    case MB_OKCANCEL: return { { IDOK, u"확인" }, { IDCANCEL, u"취소" } };
    case MB_ABORTRETRYIGNORE: return { { IDABORT, u"중단" }, { IDRETRY, u"다시 시도" }, { IDIGNORE, u"무시" } };
    case MB_YESNOCANCEL: return { { IDYES, u"예" }, { IDNO, u"아니요" }, { IDCANCEL, u"취소" } };
    case MB_YESNO: return { { IDYES, u"예" }, { IDNO, u"아니요" } };
    case MB_RETRYCANCEL: return { { IDRETRY, u"다시 시도" }, { IDCANCEL, u"취소" } };
    case MB_CANCELTRYCONTINUE: return { { IDCANCEL, u"취소" }, { IDTRYAGAIN, u"다시 시도" }, { IDCONTINUE, u"계속" } };
    default: return {};
    }
}

// Lives on the stack of MessageBoxIndirectW while the modal dialog runs. The dialog keeps just a
// pointer to it in DWLP_USER, so it must outlast the dialog.
struct Box {
    UINT type;
    std::vector<Answer> answers;
    UINT icon; // MB_ICON* or 0
    // Index into `answers`, clamped to the last entry when it is set, so it can be used without a
    // check.
    size_t defIndex;
};

bool HasAnswer(const Box& box, int id)
{
    return std::any_of(box.answers.begin(), box.answers.end(), [id](const Answer& a) { return a.id == id; });
}

// The box shows the stock icon of its MB_ICON* kind.
void DrawBoxIcon(HDC hdc, const RECT& r, UINT icon)
{
    LPCWSTR stock = nullptr;
    switch (icon) {
    case MB_ICONHAND: stock = IDI_HAND; break;
    case MB_ICONQUESTION: stock = IDI_QUESTION; break;
    case MB_ICONEXCLAMATION: stock = IDI_EXCLAMATION; break;
    case MB_ICONASTERISK: stock = IDI_ASTERISK; break;
    default: return;
    }
    // The smaller side is used for both dimensions, which keeps the icon square whatever the shape
    // of the control.
    const int s = std::min(r.right - r.left, r.bottom - r.top);
    DrawIconEx(hdc, r.left, r.top, LoadIconW(nullptr, stock), s, s, 0, nullptr, DI_NORMAL);
}

SIZE MeasureText(HWND dialog, LPCWSTR text, int maxWidth, UINT format)
{
    HDC hdc = GetDC(dialog);
    // The dialog's own font has to be selected first; a fresh DC would measure with its default
    // font and the text would not fit its control.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
    // With DT_CALCRECT nothing is drawn: DrawTextW uses the width as the wrapping limit and writes
    // the needed size back into `r`.
    RECT r { 0, 0, maxWidth, 0 };
    DrawTextW(hdc, text, -1, &r, format | DT_CALCRECT);
    if (old)
        SelectObject(hdc, old);
    ReleaseDC(dialog, hdc);
    return { r.right - r.left, r.bottom - r.top };
}

// The box is centred on its owner if that is on screen. A hidden or minimized owner has no useful
// rectangle, so the work area is used instead.
RECT PlacementArea(HWND owner)
{
    RECT area {};
    if (owner && IsWindow(owner) && IsWindowVisible(owner) && !IsIconic(owner)) {
        GetWindowRect(owner, &area);
        return area;
    }
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

void Layout(HWND dialog, const Box& box)
{
    int length = GetWindowTextLengthW(GetDlgItem(dialog, kTextId));
    // The extra unit holds the terminator that GetWindowTextW writes; the resize below drops it
    // again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GetWindowTextW(GetDlgItem(dialog, kTextId), text.data(), length + 1);
    text.resize(static_cast<size_t>(length));

    // With an icon the text starts at 20 + 32 + 14 = 66, without one at 20.
    const int textLeft = box.icon ? kMargin + kIconSize + kIconGap : kMargin;
    SIZE textSize = MeasureText(dialog, text.c_str(), kMaxTextWidth, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // The taller of text and icon sets the height and the other is centred in it: a 16-pixel line
    // beside the icon gives 32, and the text starts at 20 + 8 = 28.
    int contentHeight = std::max<int>(textSize.cy, box.icon ? kIconSize : 0);
    int textTop = kMargin + (contentHeight - textSize.cy) / 2;
    if (box.icon)
        MoveWindow(GetDlgItem(dialog, kIconId), kMargin, kMargin + (contentHeight - kIconSize) / 2, kIconSize,
            kIconSize, FALSE);
    MoveWindow(GetDlgItem(dialog, kTextId), textLeft, textTop, textSize.cx + 1, textSize.cy, FALSE);

    const int count = static_cast<int>(box.answers.size());
    // There is one gap fewer than there are buttons: three take 3 * 88 + 2 * 8 = 280.
    const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    int titleWidth = 0;
    {
        int len = GetWindowTextLengthW(dialog);
        std::u16string title(static_cast<size_t>(len) + 1, u'\0');
        GetWindowTextW(dialog, title.data(), len + 1);
        titleWidth = MeasureText(dialog, title.c_str(), 4000, DT_SINGLELINE | DT_NOPREFIX).cx + 60;
    }
    // The widest demand wins, but a long title counts for at most 460. For a 100-pixel text
    // without icon and a single button, the demands are 140 and 112, so with a short title the
    // minimum of 180 applies.
    int clientWidth = std::max({ textLeft + static_cast<int>(textSize.cx) + kMargin, buttonsWidth + 2 * kBandPadding,
        kMinClientWidth, std::min(titleWidth, kMaxTextWidth + 2 * kMargin) });
    const int bandTop = kMargin + contentHeight + kMargin;
    const int clientHeight = bandTop + kBandPadding + kButtonHeight + kBandPadding;
    // The button row is aligned to the right edge: one button in a 180-pixel client area starts at
    // 180 - 12 - 88 = 80.
    int x = clientWidth - kBandPadding - buttonsWidth;
    for (const Answer& a : box.answers) {
        MoveWindow(GetDlgItem(dialog, a.id), x, bandTop + kBandPadding, kButtonWidth, kButtonHeight, FALSE);
        x += kButtonWidth + kButtonGap;
    }

    // Converts the client size to a window size. The adjusted left and top can be negative, so
    // only the differences are used.
    RECT frame { 0, 0, clientWidth, clientHeight };
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    RECT area = PlacementArea(GetWindow(dialog, GW_OWNER));
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int left = area.left + (area.right - area.left - w) / 2;
    int top = area.top + (area.bottom - area.top - h) / 2;
    // The lower bound is applied last: if the box is larger than the work area, its left and top
    // edges stay visible and the overflow goes right and down.
    left = std::max<int>(work.left, std::min<int>(left, work.right - w));
    top = std::max<int>(work.top, std::min<int>(top, work.bottom - h));
    SetWindowPos(dialog, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* box = reinterpret_cast<Box*>(lParam);
        // Until this is stored, WM_DRAWITEM and WM_COMMAND find a null pointer and return FALSE.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Layout(dialog, *box);
        // Without a cancel answer, as in MB_YESNO, closing would have no result to return. MB_OK
        // keeps the close command because WM_COMMAND maps it to IDOK.
        if (!HasAnswer(*box, IDCANCEL) && (box->type & MB_TYPEMASK) != MB_OK)
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        if (box->type & (MB_SETFOREGROUND | MB_TOPMOST | MB_SYSTEMMODAL))
            SetForegroundWindow(dialog);
        if (box->type & MB_NOFOCUS)
            return FALSE;
        SetFocus(GetDlgItem(dialog, box->answers[box->defIndex].id));
        // FALSE keeps the dialog manager from moving the focus that was just set.
        return FALSE;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (!box || draw->CtlID != kIconId)
            return FALSE;
        DrawBoxIcon(draw->hDC, draw->rcItem, box->icon);
        return TRUE;
    }
    case WM_COMMAND: {
        auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // Notifications other than a click are ignored when they come from a control, which lParam
        // identifies.
        if (!box || (HIWORD(wParam) != BN_CLICKED && lParam))
            return FALSE;
        int id = LOWORD(wParam);
        if (HasAnswer(*box, id))
            EndDialog(dialog, id);
        else if (id == IDCANCEL && (box->type & MB_TYPEMASK) == MB_OK)
            EndDialog(dialog, IDOK); // Escape and the close box answer the only button
        return TRUE;
    }
    default: return FALSE;
    }
}

// Holds just the windows this call disabled, so those that were disabled before stay so
// afterwards.
struct DisabledWindows {
    std::vector<HWND> windows;
};

BOOL CALLBACK DisableTopLevel(HWND hwnd, LPARAM param)
{
    if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) {
        EnableWindow(hwnd, FALSE);
        reinterpret_cast<DisabledWindows*>(param)->windows.push_back(hwnd);
    }
    return TRUE;
}

} // namespace

int MessageBoxIndirectW(LPCMSGBOXPARAMSW params)
{
    if (!params) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT type = params->dwStyle;
    Box box;
    box.type = type;
    box.answers = AnswersOf(type);
    if (box.answers.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    box.icon = type & MB_ICONMASK;
    if (box.icon != MB_ICONHAND && box.icon != MB_ICONQUESTION && box.icon != MB_ICONEXCLAMATION
        && box.icon != MB_ICONASTERISK)
        box.icon = 0; // MB_USERICON has nothing to show: there are no icon resources
    // MB_DEFBUTTON2 (0x100) gives index 1. MB_DEFBUTTON4 gives 3, which a two-button box clamps to
    // 1.
    box.defIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, box.answers.size() - 1);

    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
        exStyle |= WS_EX_TOPMOST;
    LPCWSTR caption = params->lpszCaption ? params->lpszCaption : u"오류";
    // The sizes and positions in the template are placeholders; Layout replaces them in
    // WM_INITDIALOG.
    user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 100, 50, caption, exStyle);
    b.Font(9, u"맑은 고딕");
    if (box.icon)
        b.Item(u"Static", u"", kIconId, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 16, 16);
    b.Item(u"Static", params->lpszText ? params->lpszText : u"", kTextId,
        WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 0, 50, 10);
    for (size_t i = 0; i < box.answers.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)
            | (i == box.defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.Item(u"Button", box.answers[i].caption, static_cast<WORD>(box.answers[i].id), style, 0, 0, 40, 14);
    }
    std::vector<WORD> words = b.Build();

    HWND owner = params->hwndOwner;
    // A stale owner is treated as none, which also lets MB_TASKMODAL take effect below.
    if (owner && !IsWindow(owner))
        owner = nullptr;
    DisabledWindows disabled;
    // With no owner the dialog has no window to disable, so the thread's visible, enabled
    // top-level windows are disabled by hand.
    if (!owner && (type & MB_TASKMODAL))
        EnumThreadWindows(GetCurrentThreadId(), DisableTopLevel, reinterpret_cast<LPARAM>(&disabled));
    INT_PTR result = DialogBoxIndirectParamW(params->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
        MessageBoxProc, reinterpret_cast<LPARAM>(&box));
    // Windows may have been destroyed while the box was open.
    for (HWND hwnd : disabled.windows)
        if (IsWindow(hwnd))
            EnableWindow(hwnd, TRUE);
    // DialogBoxIndirectParamW reports failure as -1, message boxes as 0.
    return result < 0 ? 0 : static_cast<int>(result);
}

int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD languageId)
{
    MSGBOXPARAMSW params {};
    params.cbSize = sizeof(params);
    params.hwndOwner = owner;
    params.lpszText = text;
    params.lpszCaption = caption;
    params.dwStyle = type;
    params.dwLanguageId = languageId;
    return MessageBoxIndirectW(&params);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return MessageBoxExW(owner, text, caption, type, 0);
}
