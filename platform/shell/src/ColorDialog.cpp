// The colour dialog: 16 basic and 16 custom swatches (owner-drawn buttons), the chosen colour,
// red/green/blue fields and "add to custom colours".

#include "CommonDialogs.h"

#include <array>
#include <mutex>
#include <string>

namespace {

using namespace shell::detail;

constexpr int kSwatches = 16;

constexpr std::array<COLORREF, kSwatches> kBasic = {
    RGB(0, 0, 0),
    RGB(128, 128, 128),
    RGB(128, 0, 0),
    RGB(128, 128, 0),
    RGB(0, 128, 0),
    RGB(0, 128, 128),
    RGB(0, 0, 128),
    RGB(128, 0, 128),
    RGB(255, 255, 255),
    RGB(192, 192, 192),
    RGB(255, 0, 0),
    RGB(255, 255, 0),
    RGB(0, 255, 0),
    RGB(0, 255, 255),
    RGB(0, 0, 255),
    RGB(255, 0, 255),
};

std::mutex g_customLock;
std::array<COLORREF, kSwatches> g_custom = [] {
    std::array<COLORREF, kSwatches> a {};
    a.fill(RGB(255, 255, 255));
    return a;
}();

struct ColorDialog {
    LPCHOOSECOLORW cc;
    COLORREF current;
    std::array<COLORREF, kSwatches> custom;
    int nextCustom { 0 };
    bool updating { false };
};

ColorDialog* Of(HWND dialog)
{
    return reinterpret_cast<ColorDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void ShowCurrent(HWND dialog, ColorDialog& d)
{
    d.updating = true;
    SetDlgItemInt(dialog, COLOR_RED, GetRValue(d.current), FALSE);
    SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(d.current), FALSE);
    SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(d.current), FALSE);
    d.updating = false;
    InvalidateRect(GetDlgItem(dialog, COLOR_CURRENT), nullptr, TRUE);
}

int Channel(HWND dialog, int id)
{
    BOOL ok = FALSE;
    UINT value = GetDlgItemInt(dialog, id, &ok, FALSE);
    return ok ? static_cast<int>(std::min<UINT>(value, 255)) : 0;
}

void DrawSwatch(const DRAWITEMSTRUCT& draw, COLORREF colour)
{
    RECT r = draw.rcItem;
    HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);
    FrameRect(draw.hDC, &r, frame);
    InflateRect(&r, -1, -1);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(draw.hDC, &r, brush);
    DeleteObject(brush);
    if (draw.itemState & ODS_FOCUS) {
        RECT f = draw.rcItem;
        InflateRect(&f, -2, -2);
        DrawFocusRect(draw.hDC, &f);
    }
}

INT_PTR ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    ColorDialog* d = message == WM_INITDIALOG ? reinterpret_cast<ColorDialog*>(lParam) : Of(dialog);
    if (!d)
        return FALSE;
    const bool hooked = (d->cc->Flags & CC_ENABLEHOOK) && d->cc->lpfnHook;
    if (hooked && message != WM_INITDIALOG && d->cc->lpfnHook(dialog, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        ShowCurrent(dialog, *d);
        if (hooked)
            d->cc->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(d->cc));
        return TRUE;
    case WM_ENTERIDLE: RelayIdle(dialog, wParam, lParam); return TRUE;
    case WM_DRAWITEM: {
        const auto& draw = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        const int id = static_cast<int>(draw.CtlID);
        if (id >= COLOR_BOX1 && id < COLOR_BOX1 + kSwatches)
            DrawSwatch(draw, kBasic[static_cast<size_t>(id - COLOR_BOX1)]);
        else if (id >= COLOR_CUSTOM1 && id < COLOR_CUSTOM1 + kSwatches)
            DrawSwatch(draw, d->custom[static_cast<size_t>(id - COLOR_CUSTOM1)]);
        else if (id == COLOR_CURRENT)
            DrawSwatch(draw, d->current);
        else
            return FALSE;
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IDOK) {
            d->cc->rgbResult = d->current;
            {
                std::lock_guard lock(g_customLock);
                g_custom = d->custom;
            }
            if (d->cc->lpCustColors)
                std::copy(d->custom.begin(), d->custom.end(), d->cc->lpCustColors);
            EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        } else if (id >= COLOR_BOX1 && id < COLOR_BOX1 + kSwatches && code == BN_CLICKED) {
            d->current = kBasic[static_cast<size_t>(id - COLOR_BOX1)];
            ShowCurrent(dialog, *d);
        } else if (id >= COLOR_CUSTOM1 && id < COLOR_CUSTOM1 + kSwatches && code == BN_CLICKED) {
            d->nextCustom = id - COLOR_CUSTOM1;
            d->current = d->custom[static_cast<size_t>(d->nextCustom)];
            ShowCurrent(dialog, *d);
        } else if (id == COLOR_ADD && code == BN_CLICKED) {
            d->custom[static_cast<size_t>(d->nextCustom)] = d->current;
            InvalidateRect(GetDlgItem(dialog, COLOR_CUSTOM1 + d->nextCustom), nullptr, TRUE);
            d->nextCustom = (d->nextCustom + 1) % kSwatches;
        } else if ((id == COLOR_RED || id == COLOR_GREEN || id == COLOR_BLUE) && code == EN_CHANGE && !d->updating) {
            d->current = RGB(Channel(dialog, COLOR_RED), Channel(dialog, COLOR_GREEN), Channel(dialog, COLOR_BLUE));
            InvalidateRect(GetDlgItem(dialog, COLOR_CURRENT), nullptr, TRUE);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

} // namespace

BOOL ChooseColorW(LPCHOOSECOLORW cc)
{
    SetExtendedError(0);
    if (!cc || cc->lStructSize == 0) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    ColorDialog d;
    d.cc = cc;
    d.current = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
    if (cc->lpCustColors) {
        std::copy(cc->lpCustColors, cc->lpCustColors + kSwatches, d.custom.begin());
    } else {
        std::lock_guard lock(g_customLock);
        d.custom = g_custom;
    }

    user::DialogTemplateBuilder b(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK, 0, 0, 200, 170, u"색");
    SetDialogFont(b);
    b.Item(u"Static", u"기본 색(&B):", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 5, 120, 9);
    for (int i = 0; i < kSwatches; ++i)
        b.Item(u"Button", u"", static_cast<WORD>(COLOR_BOX1 + i),
            WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0),
            static_cast<short>(7 + (i % 8) * 16), static_cast<short>(16 + (i / 8) * 13), 14, 11);
    b.Item(u"Static", u"사용자 지정 색(&C):", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 46, 120, 9);
    for (int i = 0; i < kSwatches; ++i)
        b.Item(u"Button", u"", static_cast<WORD>(COLOR_CUSTOM1 + i),
            WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0),
            static_cast<short>(7 + (i % 8) * 16), static_cast<short>(57 + (i / 8) * 13), 14, 11);
    b.Item(u"Static", u"", COLOR_CURRENT, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 140, 16, 53, 37);
    const LPCWSTR labels[] = { u"빨강(&R):", u"녹색(&G):", u"파랑(&U):" };
    const int ids[] = { COLOR_RED, COLOR_GREEN, COLOR_BLUE };
    for (int i = 0; i < 3; ++i) {
        b.Item(
            u"Static", labels[i], 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 140, static_cast<short>(62 + i * 16), 30, 9);
        b.Item(u"Edit", u"", static_cast<WORD>(ids[i]),
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER | ES_AUTOHSCROLL, 172,
            static_cast<short>(60 + i * 16), 21, 12);
    }
    b.Item(u"Button", u"사용자 지정 색에 추가(&A)", COLOR_ADD,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 7, 88, 126, 14);
    b.Item(u"Button", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 89, 149, 50, 14);
    b.Item(u"Button", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 143, 149, 50, 14);
    std::vector<WORD> words = b.Build();
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), cc->hwndOwner,
        ColorDialogProc, reinterpret_cast<LPARAM>(&d));
    if (result == -1) {
        SetExtendedError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    return result == IDOK ? TRUE : FALSE;
}
