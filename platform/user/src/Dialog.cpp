// Dialog boxes: templates, the "#32770" class and DefDlgProc, modal and modeless creation,
// the dialog manager's keyboard handling and the dialog item helpers.

#include "Icon.h"
#include "WindowManager.h"
#include "usermodal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace user::detail {

void RegisterDialogClass();

namespace {

constexpr LPCWSTR kDialogClass = u"#32770";

// Base units of the system font, as GetDialogBaseUnits reports them.
constexpr int kSystemBaseX = 8;
constexpr int kSystemBaseY = 16;

// What the dialog manager remembers for one window, kept in States() under StateLock until
// WM_NCDESTROY. The defaults fit a dialog without a template font: the system base units and no
// font to delete.
struct DialogState {
    HFONT font { nullptr };
    bool ownsFont { false };
    int baseX { kSystemBaseX };
    int baseY { kSystemBaseY };
    // EndDialog only sets this and `result`; the window lives on until DialogBoxIndirectParamW
    // sees the flag, leaves its loop and destroys it.
    bool ended { false };
    INT_PTR result { 0 };
    HWND focus { nullptr };
    WORD defId { 0 };
};

std::mutex& StateLock()
{
    static std::mutex m;
    return m;
}

// One map for the dialogs of all threads; touch it only with StateLock held.
std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> s;
    return s;
}

// Runs `f` on the dialog's state under the lock, or returns a zero, null or false value when the
// dialog has none. The mutex is not recursive, so `f` must not send messages or call anything that
// comes back to WithState.
template <class F> auto WithState(HWND dialog, F&& f) -> decltype(f(std::declval<DialogState&>()))
{
    std::lock_guard g(StateLock());
    auto it = States().find(dialog);
    if (it == States().end())
        return decltype(f(std::declval<DialogState&>()))();
    return f(it->second);
}

// ---- Templates ---------------------------------------------------------------------------

struct ItemDesc {
    DWORD style { 0 };
    DWORD exStyle { 0 };
    // Dialog units, a quarter of the base width and an eighth of the base height; Map turns them
    // into pixels.
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    DWORD id { 0 };
    std::u16string cls;
    std::u16string text;
    // Creation data as handed to the control, starting with its own size word; empty when the
    // template has none.
    std::vector<BYTE> data;
};

// Both template forms end up here, so the code after Parse need not know which one it was given. A
// classic template leaves weight, italic and charset at their defaults.
struct DialogDesc {
    DWORD style { 0 };
    DWORD exStyle { 0 };
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    std::u16string cls;
    WORD clsAtom { 0 };
    std::u16string title;
    WORD points { 0 };
    WORD weight { 400 };
    BYTE italic { 0 };
    BYTE charset { 1 };
    std::u16string face;
    std::vector<ItemDesc> items;
};

struct PredefinedClass {
    WORD ordinal;
    const char16_t* name;
};
constexpr PredefinedClass kPredefined[] = {
    { 0x0080, u"Button" },
    { 0x0081, u"Edit" },
    { 0x0082, u"Static" },
    { 0x0083, u"ListBox" },
    { 0x0084, u"ScrollBar" },
    { 0x0085, u"ComboBox" },
};

// Walks a template front to back, each read moving past what it took. memcpy is used because a
// field need not be aligned for its type.
class Reader {
public:
    explicit Reader(const void* data)
        : m_base(static_cast<const BYTE*>(data))
    {
    }

    WORD Word()
    {
        WORD v;
        std::memcpy(&v, m_base + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }
    DWORD Dword()
    {
        DWORD v;
        std::memcpy(&v, m_base + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return m_base[m_pos++]; }
    // Takes the terminating zero as well, so the position ends on the next field; an empty string
    // is one zero word.
    std::u16string String()
    {
        std::u16string s;
        for (WORD c = Word(); c; c = Word())
            s += static_cast<char16_t>(c);
        return s;
    }
    // A string or, after 0xFFFF, an ordinal.
    std::u16string StringOrOrdinal(WORD& ordinal)
    {
        // The first word is only looked at: for a string it is already the first character, or the
        // terminator, and String must read it again.
        ordinal = 0;
        WORD first;
        std::memcpy(&first, m_base + m_pos, sizeof first);
        if (first == 0xFFFF) {
            m_pos += 2;
            ordinal = Word();
            return {};
        }
        return String();
    }
    // Counts from the start of the template, not from the memory address: position 18 moves to 20,
    // and 20 stays.
    void AlignDword() { m_pos = (m_pos + 3) & ~size_t(3); }
    const BYTE* Here() const { return m_base + m_pos; }
    void Skip(size_t n) { m_pos += n; }

private:
    const BYTE* m_base;
    size_t m_pos { 0 };
};

DialogDesc Parse(LPCDLGTEMPLATEW tmpl)
{
    Reader r(tmpl);
    DialogDesc d;
    WORD count;
    bool ex = false;
    {
        WORD version = r.Word();
        WORD signature = r.Word();
        // An extended template starts with the words 1 and 0xFFFF. In a classic one the same two
        // words are the low and high halves of the style, so they are put back together below.
        ex = version == 1 && signature == 0xFFFF;
        if (ex) {
            r.Dword(); // help id
            d.exStyle = r.Dword();
            d.style = r.Dword();
        } else {
            d.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
            d.exStyle = r.Dword();
        }
        count = r.Word();
        d.x = r.Short();
        d.y = r.Short();
        d.cx = r.Short();
        d.cy = r.Short();
    }
    WORD ordinal;
    r.StringOrOrdinal(ordinal); // menu: dialogs here carry no menu bar
    d.cls = r.StringOrOrdinal(d.clsAtom);
    d.title = r.String();
    // The font fields are present only with this style bit; reading them without it would swallow
    // the first item.
    if (d.style & DS_SETFONT) {
        d.points = r.Word();
        if (ex) {
            d.weight = r.Word();
            d.italic = r.Byte();
            d.charset = r.Byte();
        }
        d.face = r.String();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        ItemDesc item;
        if (ex) {
            r.Dword(); // help id
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = ex ? r.Dword() : r.Word();
        WORD clsOrdinal;
        item.cls = r.StringOrOrdinal(clsOrdinal);
        if (clsOrdinal) {
            for (const auto& p : kPredefined)
                if (p.ordinal == clsOrdinal)
                    item.cls = p.name;
        }
        WORD textOrdinal;
        item.text = r.StringOrOrdinal(textOrdinal);
        WORD extra = r.Word();
        if (extra) {
            // Here() is already past the size word, so stepping back two bytes keeps it in front:
            // a size of 4 copies 6 bytes and skips 4.
            item.data.assign(r.Here() - sizeof(WORD), r.Here() + extra);
            r.Skip(extra);
        }
        d.items.push_back(std::move(item));
    }
    return d;
}

struct Resources {
    std::mutex lock;
    std::map<std::u16string, std::vector<WORD>> templates;
};

Resources& DialogResources()
{
    static Resources r;
    return r;
}

} // namespace

// Icon resources key their names the same way (Icon.h).
std::u16string ResourceKey(LPCWSTR name)
{
    // Ids and names share one key space: id 101 becomes "#101", and "MyDlg" becomes "MYDLG", so
    // lookups ignore the case of ASCII letters. The string "#101" finds the same entry as the id.
    std::u16string key;
    if (IS_INTRESOURCE(name)) {
        key = u"#";
        for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name)))
            key += static_cast<char16_t>(c);
        return key;
    }
    for (const WCHAR* p = name; *p; ++p)
        key += (*p >= u'a' && *p <= u'z') ? static_cast<WCHAR>(*p - 32) : *p;
    return key;
}

namespace {

// Answers a copy, so the lock is free again while the dialog is created and the entry may be
// replaced meanwhile. Empty means not found.
std::vector<WORD> FindTemplate(LPCWSTR name)
{
    auto& r = DialogResources();
    std::lock_guard g(r.lock);
    auto it = r.templates.find(ResourceKey(name));
    if (it == r.templates.end())
        return {};
    return it->second;
}

// ---- Controls and navigation -------------------------------------------------------------

LRESULT DlgCode(HWND control, MSG* msg = nullptr)
{
    // With a message, the control can decide for that very key whether it wants it; without one it
    // describes itself in general.
    return SendMessageW(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

LONG_PTR StyleOf(HWND hwnd)
{
    return GetWindowLongPtrW(hwnd, GWL_STYLE);
}

// The dialog's controls in tab order, looking into WS_EX_CONTROLPARENT children.
void Collect(HWND parent, std::vector<HWND>& out, int depth)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // A visible, enabled container is replaced by its children. A hidden or disabled one is
        // listed itself, which keeps its children out of the tab order because Usable rejects it.
        // Below 16 levels a container counts as a plain control.
        bool container = (GetWindowLongPtrW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && depth < 16;
        if (container && (StyleOf(c) & WS_VISIBLE) && !(StyleOf(c) & WS_DISABLED))
            Collect(c, out, depth + 1);
        else
            out.push_back(c);
    }
}

// The control's own styles: a dialog that is not shown yet still has its tab stops.
bool Usable(HWND c)
{
    return (StyleOf(c) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

// `control` or its ancestor among `list`.
ptrdiff_t IndexOf(const std::vector<HWND>& list, HWND control)
{
    // Climbing finds the listed control when the focus is in a window inside it, such as the edit
    // field of a combo box. A null `control` gives -1.
    for (HWND h = control; h; h = GetParent(h)) {
        auto it = std::find(list.begin(), list.end(), h);
        if (it != list.end())
            return it - list.begin();
    }
    return -1;
}

void FocusControl(HWND dialog, HWND control)
{
    if (!control)
        return;
    // The lock is released before SetFocus, which sends messages that can reach DefDlgProcW and
    // need the same lock.
    WithState(dialog, [&](DialogState& s) {
        s.focus = control;
        return 0;
    });
    SetFocus(control);
    if (DlgCode(control) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
}

WCHAR Upper(WCHAR c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 32) : c;
}

WCHAR MnemonicOfWindow(HWND hwnd)
{
    WCHAR text[256] {};
    GetWindowTextW(hwnd, text, 256);
    // In "Save && E&xit" the doubled ampersand is skipped as a literal one and the answer is X. An
    // ampersand at the very end marks nothing. Zero means no mnemonic.
    for (int i = 0; text[i] && text[i + 1]; ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return Upper(text[i + 1]);
    }
    return 0;
}

void SendCommand(HWND dialog, int id)
{
    // A missing control is no obstacle: the command still goes out, with a null handle, so Escape
    // works in a dialog without a Cancel button.
    HWND control = GetDlgItem(dialog, id);
    // A disabled button does not answer Enter or Escape.
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Searches from the control after the focused one and wraps round, so the same letter pressed
// again moves on to the next match. With four controls and the focus on index 2 the order is 3, 0,
// 1, 2; with no focus in the dialog index 0 comes first.
bool Mnemonic(HWND dialog, WCHAR ch)
{
    WCHAR key = Upper(ch);
    std::vector<HWND> list;
    Collect(dialog, list, 0);
    if (list.empty())
        return false;
    ptrdiff_t start = IndexOf(list, GetFocus());
    for (size_t n = 1; n <= list.size(); ++n) {
        HWND c = list[static_cast<size_t>((start + static_cast<ptrdiff_t>(n)) % static_cast<ptrdiff_t>(list.size()))];
        if (!Usable(c) || MnemonicOfWindow(c) != key)
            continue;
        LRESULT code = DlgCode(c);
        if (code & DLGC_STATIC) {
            // A label hands the focus to the control after it.
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            // GetNextDlgTabItem answers the label itself when there is no tab stop to go to.
            if (next && next != c)
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
            return true;
        }
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c), TRUE);
        if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))
            SendMessageW(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// ---- The dialog window -------------------------------------------------------------------

bool ReturnsDirectly(UINT message)
{
    // For these messages the dialog procedure's return value is itself the result, a brush for
    // example. For others it only says whether the message was handled, and the result is in
    // DWLP_MSGRESULT.
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}

void RestoreFocus(HWND dialog)
{
    // A focus the program already put inside the dialog stays; else the saved control, else
    // the first tab stop.
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus))
        return;
    // The saved control may have been destroyed, hidden or disabled since, so it is checked again
    // before it gets the focus.
    HWND saved = WithState(dialog, [](DialogState& s) { return s.focus; });
    if (saved && IsWindow(saved) && IsChild(dialog, saved) && Usable(saved))
        FocusControl(dialog, saved);
    else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
        FocusControl(dialog, first);
}

LRESULT EraseBackground(HWND hwnd, HDC hdc)
{
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(hwnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    return 1;
}

// Window text on the given system background; answers that background's brush.
LRESULT SystemColors(HDC hdc, int background)
{
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// Coming back restores the focus; going away remembers the control that had it.
void OnActivate(HWND hwnd, WPARAM state)
{
    if (LOWORD(state) != WA_INACTIVE) {
        RestoreFocus(hwnd);
    } else if (HWND focus = GetFocus(); focus && IsChild(hwnd, focus)) {
        WithState(hwnd, [&](DialogState& s) {
            s.focus = focus;
            return 0;
        });
    }
}

// Closing is the Cancel button's click, unless that button is disabled.
void CloseByCancel(HWND hwnd)
{
    HWND cancel = GetDlgItem(hwnd, IDCANCEL);
    if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

void SetFont(HWND hwnd, HFONT font)
{
    WithState(hwnd, [&](DialogState& s) {
        s.font = font;
        return 0;
    });
}

// The id set by DM_SETDEFID, else the first default push button's.
LRESULT DefaultId(HWND hwnd)
{
    WORD id = WithState(hwnd, [](DialogState& s) { return s.defId; });
    if (!id) {
        std::vector<HWND> list;
        Collect(hwnd, list, 0);
        for (HWND c : list)
            if (DlgCode(c) & DLGC_DEFPUSHBUTTON) {
                id = static_cast<WORD>(GetDlgCtrlID(c));
                break;
            }
    }
    return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
}

void SetDefaultId(HWND hwnd, WORD id)
{
    WithState(hwnd, [&](DialogState& s) {
        s.defId = id;
        return 0;
    });
}

// WM_NEXTDLGCTL names the control itself, or asks for the next or previous tab stop.
void FocusNextControl(HWND hwnd, WPARAM control, LPARAM byHandle)
{
    // `control` has two readings: with a nonzero low word in `byHandle` it is the window to focus,
    // else nonzero means previous and zero means next.
    HWND target
        = LOWORD(byHandle) ? reinterpret_cast<HWND>(control) : GetNextDlgTabItem(hwnd, GetFocus(), control != 0);
    if (target && IsChild(hwnd, target))
        FocusControl(hwnd, target);
}

// Drops the dialog's state and the font it made for itself.
void ForgetState(HWND hwnd)
{
    HFONT owned = nullptr;
    {
        std::lock_guard g(StateLock());
        auto it = States().find(hwnd);
        if (it != States().end()) {
            if (it->second.ownsFont)
                owned = it->second.font;
            States().erase(it);
        }
    }
    if (owned)
        DeleteObject(owned);
}

LRESULT DefaultDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_ERASEBKGND: return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX: return SystemColors(reinterpret_cast<HDC>(wParam), COLOR_3DFACE);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return SystemColors(reinterpret_cast<HDC>(wParam), COLOR_WINDOW);
    case WM_ACTIVATE: OnActivate(hwnd, wParam); return 0;
    case WM_SETFOCUS: RestoreFocus(hwnd); return 0;
    case WM_CLOSE: CloseByCancel(hwnd); return 0;
    case WM_SETFONT: SetFont(hwnd, reinterpret_cast<HFONT>(wParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(WithState(hwnd, [](DialogState& s) { return s.font; }));
    case DM_GETDEFID: return DefaultId(hwnd);
    case DM_SETDEFID: SetDefaultId(hwnd, static_cast<WORD>(wParam)); return TRUE;
    case WM_NEXTDLGCTL: FocusNextControl(hwnd, wParam, lParam); return 0;
    case WM_NCDESTROY: ForgetState(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

HFONT CreateDialogFont(const DialogDesc& d)
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The negative height asks for the height of the characters, not of the whole cell: 8 points
    // at 96 dpi is 8 * 96 / 72, rounded to 11 pixels.
    return CreateFontW(-MulDiv(d.points, dpi ? dpi : 96, 72), 0, 0, 0, d.weight, d.italic, 0, 0, d.charset, 0, 0, 0, 0,
        d.face.c_str());
}

// Average character width and height of a font, the dialog units' base.
void BaseUnits(HFONT font, int& x, int& y)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW tm {};
    GetTextMetricsW(screen, &tm);
    static constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size {};
    GetTextExtentPoint32W(screen, kAlphabet, 52, &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // The average over the 52 letters, rounded: an extent of 338 gives 338 / 26 = 13, then (13 +
    // 1) / 2 = 7. The lower bound of 1 holds even if measuring fails.
    x = std::max<int>(1, (size.cx / 26 + 1) / 2);
    y = std::max<int>(1, tm.tmHeight);
}

// Converts edges, not sizes, so items that touch in dialog units also touch in pixels. With a base
// width of 7, an item at 3 with width 3 spans pixels 5 to 11 and its neighbour at 6 starts at 11;
// the width converted alone would be 5 and leave a gap.
RECT Map(const DialogState& s, short x, short y, short cx, short cy)
{
    return { MulDiv(x, s.baseX, 4), MulDiv(y, s.baseY, 8), MulDiv(x + cx, s.baseX, 4), MulDiv(y + cy, s.baseY, 8) };
}

// Works in a fixed order: font and base units, since sizes depend on them, then the hidden dialog,
// its state, its controls and WM_INITDIALOG. The answer is null if creation fails or the dialog
// procedure destroys the window in WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM init, bool modal)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DialogDesc d = Parse(tmpl);
    DialogState state;
    if (d.style & DS_SETFONT) {
        state.font = CreateDialogFont(d);
        state.ownsFont = state.font != nullptr;
        if (state.font)
            BaseUnits(state.font, state.baseX, state.baseY);
    }
    bool child = d.style & WS_CHILD;
    HWND owner = parent;
    // A window that is not a child needs a top-level owner, so a control passed as parent stands
    // for the window it is in.
    if (!child && owner && (StyleOf(owner) & WS_CHILD))
        owner = GetAncestor(owner, GA_ROOT);

    RECT r = Map(state, d.x, d.y, d.cx, d.cy);
    // The template's rectangle is the client area. The frame is added around it, so `frame` starts
    // at zero or below and moves the window's corner outwards while the client area stays put.
    RECT frame = { 0, 0, r.right - r.left, r.bottom - r.top };
    AdjustWindowRectEx(&frame, d.style, FALSE, d.exStyle);
    int w = frame.right - frame.left, h = frame.bottom - frame.top;
    int x = r.left + frame.left, y = r.top + frame.top;
    if (!child) {
        MONITORINFO mi {};
        mi.cbSize = sizeof mi;
        POINT origin {};
        if (owner && !(d.style & DS_ABSALIGN))
            ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
        GetMonitorInfoW(owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint({ x, y }, MONITOR_DEFAULTTOPRIMARY),
            &mi);
        if (d.style & DS_CENTER) {
            x = (mi.rcWork.left + mi.rcWork.right - w) / 2;
            y = (mi.rcWork.top + mi.rcWork.bottom - h) / 2;
        }
        // A dialog opens wholly inside the work area.
        x = std::max<int>(mi.rcWork.left, std::min<int>(x, mi.rcWork.right - w));
        // In both lines the outer max wins for a dialog larger than the work area, so its top left
        // corner, and with it the caption, stays in reach.
        y = std::max<int>(mi.rcWork.top, std::min<int>(y, mi.rcWork.bottom - h));
    }
    LPCWSTR cls = d.clsAtom ? MAKEINTATOM(d.clsAtom) : d.cls.empty() ? kDialogClass : d.cls.c_str();
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    HWND dialog = CreateWindowExW(
        d.exStyle, cls, d.title.c_str(), d.style & ~WS_VISIBLE, x, y, w, h, owner, nullptr, instance, nullptr);
    if (!dialog) {
        if (state.ownsFont)
            DeleteObject(state.font);
        return nullptr;
    }
    HFONT font = state.font;
    {
        std::lock_guard g(StateLock());
        // Replaces the default entry made on WM_NCCREATE. It must be in place before
        // WM_INITDIALOG, whose handler may call MapDialogRect or EndDialog.
        States()[dialog] = state;
    }
    // Set only now, so the dialog procedure does not see the messages sent during CreateWindowExW.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font)
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // WM_SETFONT may have replaced the font the dialog owns.
    WithState(dialog, [&](DialogState& s) {
        s.font = font;
        return 0;
    });

    for (const ItemDesc& item : d.items) {
        RECT ir = Map(state, item.x, item.y, item.cx, item.cy);
        LPVOID data = item.data.empty() ? nullptr : const_cast<BYTE*>(item.data.data());
        HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.cls.c_str(), item.text.c_str(),
            item.style | WS_CHILD, ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top, dialog,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, data);
        if (!control) {
            // Without DS_NOFAILCREATE one missing control undoes the whole dialog; DestroyWindow
            // leads to WM_NCDESTROY, where DefDlgProcW drops the state.
            if (!(d.style & DS_NOFAILCREATE)) {
                DestroyWindow(dialog);
                return nullptr;
            }
            continue;
        }
        if (font)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    LRESULT wantFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
    if (!IsWindow(dialog))
        return nullptr;
    // TRUE asks for the default focus. The first tab stop is looked up again because the procedure
    // may have enabled, disabled or hidden controls.
    if (wantFocus) {
        HWND target = GetNextDlgTabItem(dialog, nullptr, FALSE);
        WithState(dialog, [&](DialogState& s) {
            s.focus = target;
            return 0;
        });
    }
    bool ended = WithState(dialog, [](DialogState& s) { return s.ended; });
    // An EndDialog call during WM_INITDIALOG has already finished the dialog, so it must not flash
    // up; a modal one is shown by DialogBoxIndirectParamW.
    if ((d.style & WS_VISIBLE) && !ended && !modal)
        ShowWindow(dialog, SW_SHOWNORMAL);
    if (wantFocus && GetActiveWindow() == dialog)
        RestoreFocus(dialog);
    return dialog;
}

} // namespace

void RegisterDialogClass()
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClassExW(&wc);
}

} // namespace user::detail

using namespace user::detail;

// Offers each message to the dialog procedure first and leaves the rest to DefaultDialog. While
// DWLP_DLGPROC is still empty, messages go straight to DefaultDialog.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // Dialogs of their own class arrive here without going through the dialog creation.
        std::lock_guard g(StateLock());
        States().try_emplace(dialog);
    }
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (proc && message == WM_NCDESTROY) {
        // The dialog's state goes whatever the procedure answers.
        proc(dialog, message, wParam, lParam);
        return DefaultDialog(dialog, message, wParam, lParam);
    }
    if (proc) {
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        // The answer goes back as it is, even when FALSE: falling through to DefaultDialog would
        // turn it into TRUE and override a focus the procedure chose.
        if (message == WM_INITDIALOG)
            return handled;
        if (handled) {
            if (ReturnsDirectly(message))
                return handled;
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(dialog))
            return 0;
    }
    return DefaultDialog(dialog, message, wParam, lParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM init)
{
    return CreateFromTemplate(instance, tmpl, parent, proc, init, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init)
{
    std::vector<WORD> tmpl = FindTemplate(name);
    if (tmpl.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), parent, proc, init);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM init)
{
    HWND owner = parent;
    if (owner && (StyleOf(owner) & WS_CHILD))
        owner = GetAncestor(owner, GA_ROOT);
    HWND dialog = CreateFromTemplate(instance, tmpl, owner, proc, init, true);
    if (!dialog)
        return -1;
    {
        user::ModalOwnerScope scope(owner, dialog);
        // Also true when the window was destroyed without EndDialog. An EndDialog call in
        // WM_INITDIALOG makes it true at once, and the loop is then skipped.
        auto ended = [&] { return !IsWindow(dialog) || WithState(dialog, [](DialogState& s) { return s.ended; }); };
        if (!ended()) {
            ShowWindow(dialog, SW_SHOWNORMAL);
            user::ModalLoopOptions options;
            options.filterCode = MSGF_DIALOGBOX;
            // IsDialogMessageW dispatches what it does not handle itself, so a message it answers
            // TRUE for is finished.
            options.preTranslate = [&](MSG& msg) { return IsDialogMessageW(dialog, &msg) != FALSE; };
            bool idleMessages = !(StyleOf(dialog) & DS_NOIDLEMSG);
            options.idle = [&] {
                if (idleMessages && owner && IsWindow(owner) && IsWindow(dialog))
                    SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
            };
            user::RunModalLoop(ended, options);
        }
        // The owner first: hidden while it was still disabled, the dialog left no window to
        // activate, and the program was deactivated and activated again.
        scope.EnableOwner();
        if (IsWindow(dialog))
            ShowWindow(dialog, SW_HIDE);
    }
    // Read before DestroyWindow, as WM_NCDESTROY erases the state. A dialog that was already
    // destroyed has none left and gives 0.
    INT_PTR result = WithState(dialog, [](DialogState& s) { return s.result; });
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init)
{
    std::vector<WORD> tmpl = FindTemplate(name);
    if (tmpl.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), parent, proc, init);
}

// Marks the dialog as finished and returns; no window is destroyed here. On a modeless dialog the
// flag closes nothing, so the program has to call DestroyWindow.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    bool found = WithState(dialog, [&](DialogState& s) {
        s.ended = true;
        s.result = result;
        return true;
    });
    if (!found) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostMessageW(dialog, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

// Answers FALSE only for null arguments or a message outside the dialog. Otherwise it has acted on
// the key or dispatched the message, so the caller must not dispatch it again.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    HWND target = msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN: {
        LRESULT code = DlgCode(target, msg);
        // `break` here and in the cases below leads to the dispatch at the end, so the control
        // gets the key as usual.
        if (code & DLGC_WANTMESSAGE)
            break;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, FALSE);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back);
            if (next && next != GetFocus()) {
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                // Arrows in a group of radio buttons select as well as move, so the newly focused
                // one is clicked.
                if (DlgCode(next) & DLGC_RADIOBUTTON)
                    SendMessageW(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            HWND focus = GetFocus();
            // A focused push button answers Enter itself, ahead of the default one.
            if (focus && IsChild(dialog, focus) && (DlgCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                SendCommand(dialog, GetDlgCtrlID(focus));
                return TRUE;
            }
            LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            SendCommand(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE: SendCommand(dialog, IDCANCEL); return TRUE;
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        LRESULT code = DlgCode(target, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        // Tab, Enter and Escape were handled as keys.
        if (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 0x1B)
            return TRUE;
        if (Mnemonic(dialog, static_cast<WCHAR>(msg->wParam)))
            return TRUE;
        break;
    }
    // WM_GETDLGCODE is not asked here, so Alt with a letter works even from a control that wants
    // characters.
    case WM_SYSCHAR:
        if (Mnemonic(dialog, static_cast<WCHAR>(msg->wParam)))
            return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

// 8 in the low word and 16 in the high one, 0x00100008. A dialog with its own font has other
// units; MapDialogRect uses those.
LONG GetDialogBaseUnits()
{
    return MAKELONG(kSystemBaseX, kSystemBaseY);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect)
        return FALSE;
    std::lock_guard g(StateLock());
    auto it = States().find(dialog);
    if (it == States().end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DialogState& s = it->second;
    // With base units 6 by 13, 50 units across become 75 pixels, and 14 down become 22.75, rounded
    // to 23.
    rect->left = MulDiv(rect->left, s.baseX, 4);
    rect->right = MulDiv(rect->right, s.baseX, 4);
    rect->top = MulDiv(rect->top, s.baseY, 8);
    rect->bottom = MulDiv(rect->bottom, s.baseY, 8);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> list;
    Collect(dialog, list, 0);
    auto candidate = [](HWND c) { return Usable(c) && (StyleOf(c) & WS_TABSTOP); };
    ptrdiff_t n = static_cast<ptrdiff_t>(list.size());
    if (n == 0)
        return nullptr;
    ptrdiff_t at = control ? IndexOf(list, control) : -1;
    ptrdiff_t step = previous ? -1 : 1;
    // A start outside the list lies just before the first entry or just after the last, so one
    // step lands on an end: with three controls, -1 goes to 0 and, backwards, 3 goes to 2.
    ptrdiff_t i = at < 0 ? (previous ? n : -1) : at;
    for (ptrdiff_t k = 0; k < n; ++k) {
        // Adding n after the first remainder keeps the index from going negative: stepping back
        // from 0 with n = 3 gives -1, then 2.
        i = ((i + step) % n + n) % n;
        if (candidate(list[static_cast<size_t>(i)]))
            return list[static_cast<size_t>(i)];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!control || !IsChild(dialog, control))
        control = GetWindow(dialog, GW_CHILD);
    if (!control)
        return nullptr;
    HWND parent = GetParent(control);
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    auto at = std::find(siblings.begin(), siblings.end(), control) - siblings.begin();
    // The group: from the last WS_GROUP at or before the control to the next WS_GROUP.
    ptrdiff_t first = at;
    while (first > 0 && !(StyleOf(siblings[static_cast<size_t>(first)]) & WS_GROUP))
        --first;
    ptrdiff_t end = at + 1;
    while (end < static_cast<ptrdiff_t>(siblings.size()) && !(StyleOf(siblings[static_cast<size_t>(end)]) & WS_GROUP))
        ++end;
    // If siblings 1 to 3 form a group and the control is 3, `first` is 1, `size` 3 and `i` 2, so
    // forward wraps to sibling 1 and backward goes to 2.
    ptrdiff_t size = end - first;
    ptrdiff_t i = at - first;
    for (ptrdiff_t k = 1; k < size; ++k) {
        ptrdiff_t j = ((i + (previous ? -k : k)) % size + size) % size;
        HWND c = siblings[static_cast<size_t>(first + j)];
        if (Usable(c))
            return c;
    }
    // Alone in its group, or with no other usable member, the control itself is the answer.
    return control;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // Leaves the caller an empty string, not old contents, when the control is missing.
        if (buffer && maxCount > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// Accepts spaces, a minus when signed, digits and spaces again, and nothing else. `translated`
// turns TRUE only at the end; it tells a real 0 from a failure.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    WCHAR text[64] {};
    if (!GetDlgItem(dialog, id))
        return 0;
    GetDlgItemTextW(dialog, id, text, 64);
    const WCHAR* p = text;
    while (*p == u' ')
        ++p;
    bool negative = false;
    if (isSigned && *p == u'-') {
        negative = true;
        ++p;
    }
    if (*p < u'0' || *p > u'9')
        return 0;
    unsigned long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - u'0');
        // Checked after each digit: a value that passed is below 2^32, so ten times it plus 9
        // cannot overflow 64 bits.
        if (value > 0xFFFFFFFFull)
            return 0; // overflow
    }
    while (*p == u' ')
        ++p;
    if (*p)
        return 0;
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

// ---- Template builder --------------------------------------------------------------------

namespace user {

// Gathers a dialog's description, in dialog units, for Build and BuildEx to write out in the two
// layouts Parse reads. A null title counts as empty.
DialogTemplateBuilder::DialogTemplateBuilder(
    DWORD style, short x, short y, short cx, short cy, LPCWSTR title, DWORD exStyle)
    : m_style(style)
    , m_exStyle(exStyle)
    , m_x(x)
    , m_y(y)
    , m_cx(cx)
    , m_cy(cy)
    , m_title(title ? title : u"")
{
}

DialogTemplateBuilder& DialogTemplateBuilder::Font(WORD points, LPCWSTR face, WORD weight, BYTE italic, BYTE charset)
{
    m_font = true;
    // The style bit and the font fields must go together, as Parse reads them only when it finds
    // the bit.
    m_style |= DS_SETFONT;
    m_points = points;
    m_face = face ? face : u"";
    m_weight = weight;
    m_italic = italic;
    m_charset = charset;
    return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::Class(LPCWSTR className)
{
    m_class = className ? className : u"";
    return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::Item(
    LPCWSTR className, LPCWSTR text, WORD id, DWORD style, short x, short y, short cx, short cy, DWORD exStyle)
{
    // Items keep the order of the calls, which is the order in which the controls are created.
    m_items.push_back({ className ? className : u"", text ? text : u"", id, style, exStyle, x, y, cx, cy });
    return *this;
}

namespace {

// Low word first, which on a little-endian machine is how Reader::Dword finds the value.
void PutDword(std::vector<WORD>& out, DWORD v)
{
    out.push_back(LOWORD(v));
    out.push_back(HIWORD(v));
}

void PutString(std::vector<WORD>& out, const std::u16string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// A predefined class is stored as 0xFFFF and its ordinal, so "button" in any case becomes 0xFFFF,
// 0x0080; other names are written out.
void PutClass(std::vector<WORD>& out, const std::u16string& cls)
{
    for (const auto& p : user::detail::kPredefined) {
        std::u16string_view name(p.name);
        if (name.size() == cls.size() && std::equal(name.begin(), name.end(), cls.begin(), [](char16_t a, char16_t b) {
                return user::detail::Upper(a) == user::detail::Upper(b);
            })) {
            out.push_back(0xFFFF);
            out.push_back(p.ordinal);
            return;
        }
    }
    PutString(out, cls);
}

} // namespace

// Writes the classic form, which has room for the font's size and face but not its weight, italics
// or charset; BuildEx keeps those.
std::vector<WORD> DialogTemplateBuilder::Build() const
{
    std::vector<WORD> out;
    PutDword(out, m_style);
    PutDword(out, m_exStyle);
    out.push_back(static_cast<WORD>(m_items.size()));
    for (short v : { m_x, m_y, m_cx, m_cy })
        out.push_back(static_cast<WORD>(v));
    out.push_back(0); // no menu
    PutString(out, m_class);
    PutString(out, m_title);
    if (m_style & DS_SETFONT) {
        out.push_back(m_points);
        PutString(out, m_face);
    }
    for (const Entry& e : m_items) {
        // Pads to a DWORD, as Parse expects. Without class and font, the title "Hi" makes the
        // header 14 words, which needs none; "Hey" makes 15, and one zero follows.
        if (out.size() % 2)
            out.push_back(0);
        PutDword(out, e.style);
        PutDword(out, e.exStyle);
        for (short v : { e.x, e.y, e.cx, e.cy })
            out.push_back(static_cast<WORD>(v));
        out.push_back(e.id);
        PutClass(out, e.cls);
        PutString(out, e.text);
        out.push_back(0); // no creation data
    }
    return out;
}

// Writes the extended form, whose field order differs: the help id comes first, and the extended
// style goes before the style.
std::vector<WORD> DialogTemplateBuilder::BuildEx() const
{
    std::vector<WORD> out;
    out.push_back(1);
    out.push_back(0xFFFF);
    PutDword(out, 0);
    PutDword(out, m_exStyle);
    PutDword(out, m_style);
    out.push_back(static_cast<WORD>(m_items.size()));
    for (short v : { m_x, m_y, m_cx, m_cy })
        out.push_back(static_cast<WORD>(v));
    out.push_back(0);
    PutString(out, m_class);
    PutString(out, m_title);
    if (m_style & DS_SETFONT) {
        out.push_back(m_points);
        out.push_back(m_weight);
        // Two bytes in one word: italic 1 and charset 2 give 0x0201, which Parse reads back as 1,
        // then 2.
        out.push_back(static_cast<WORD>(m_italic | (m_charset << 8)));
        PutString(out, m_face);
    }
    for (const Entry& e : m_items) {
        if (out.size() % 2)
            out.push_back(0);
        PutDword(out, 0);
        PutDword(out, e.exStyle);
        PutDword(out, e.style);
        for (short v : { e.x, e.y, e.cx, e.cy })
            out.push_back(static_cast<WORD>(v));
        PutDword(out, e.id);
        PutClass(out, e.cls);
        PutString(out, e.text);
        out.push_back(0);
    }
    return out;
}

void RegisterDialogResource(LPCWSTR name, std::vector<WORD> tmpl)
{
    auto& r = user::detail::DialogResources();
    std::lock_guard g(r.lock);
    // A second registration under the same key replaces the first; FindTemplate's copies are not
    // affected.
    r.templates[user::detail::ResourceKey(name)] = std::move(tmpl);
}

} // namespace user
