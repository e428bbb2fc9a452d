#pragma once

// Dialog boxes: templates, the dialog class "#32770" and its default procedure, dialog
// keyboard navigation and the dialog item helpers.
// Included from winuser.h.
//
// Dialog "resources" are templates registered in code (user::RegisterDialogResource), built
// with user::DialogTemplateBuilder in the binary layout of DLGTEMPLATE or DLGTEMPLATEEX.

#include <string>
#include <vector>

// Dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Template records; the variable parts (menu, class, title, font, item class and text) follow
// each record as WORD arrays, items start on DWORD boundaries.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
// The extended layout: dlgVer 1, signature 0xFFFF.
struct DLGTEMPLATEEX {
    WORD dlgVer;
    WORD signature;
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    WORD cDlgItems;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATEEX {
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    short x;
    short y;
    short cx;
    short cy;
    DWORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using LPCDLGTEMPLATE = LPCDLGTEMPLATEW;

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM init);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM init);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init);
inline HWND CreateDialogIndirectW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc)
{
    return CreateDialogIndirectParamW(instance, tmpl, parent, proc, 0);
}
inline INT_PTR DialogBoxIndirectW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc)
{
    return DialogBoxIndirectParamW(instance, tmpl, parent, proc, 0);
}
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND dialog, LPRECT rect);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);

// Message boxes: a dialog of "#32770" with a Static (id 0xFFFF) for the text, an owner-drawn
// Static (id 20) for the icon and one push button per answer, with Korean captions.
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_USERICON = 0x00000080;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;
constexpr UINT MB_NOFOCUS = 0x00008000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_DEFAULT_DESKTOP_ONLY = 0x00020000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;
constexpr UINT MB_RTLREADING = 0x00100000;
constexpr UINT MB_SERVICE_NOTIFICATION = 0x00200000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_MODEMASK = 0x00003000;
constexpr UINT MB_MISCMASK = 0x0000C000;

using MSGBOXCALLBACK = void (*)(struct tagHELPINFO*);
struct MSGBOXPARAMSW {
    UINT cbSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpszText;
    LPCWSTR lpszCaption;
    DWORD dwStyle;
    LPCWSTR lpszIcon;
    DWORD_PTR dwContextHelpId;
    MSGBOXCALLBACK lpfnMsgBoxCallback;
    DWORD dwLanguageId;
};
using LPMSGBOXPARAMSW = MSGBOXPARAMSW*;
using LPCMSGBOXPARAMSW = const MSGBOXPARAMSW*;

// 0 with ERROR_INVALID_PARAMETER for an unknown button set. A null caption reads "오류".
// Escape and the close box answer IDCANCEL when there is a Cancel button, IDOK for MB_OK and
// nothing otherwise. MB_TOPMOST and MB_SYSTEMMODAL make the box topmost, MB_TASKMODAL without an
// owner disables the thread's other top-level windows; MB_HELP has no button.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD languageId);
int MessageBoxIndirectW(LPCMSGBOXPARAMSW params);

namespace user {

// Writes a dialog template in code: the dialog, its font and its items, in dialog units.
// Class names "Button", "Edit", "Static", "ListBox", "ScrollBar" and "ComboBox" are written
// as the ordinals resource compilers use.
class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(DWORD style, short x, short y, short cx, short cy, LPCWSTR title = u"", DWORD exStyle = 0);

    // Sets DS_SETFONT.
    DialogTemplateBuilder& Font(WORD points, LPCWSTR face, WORD weight = 400, BYTE italic = 0, BYTE charset = 1);
    DialogTemplateBuilder& Class(LPCWSTR className);
    DialogTemplateBuilder& Item(
        LPCWSTR className, LPCWSTR text, WORD id, DWORD style, short x, short y, short cx, short cy, DWORD exStyle = 0);

    std::vector<WORD> Build() const; // DLGTEMPLATE
    std::vector<WORD> BuildEx() const; // DLGTEMPLATEEX

private:
    struct Entry {
        std::u16string cls;
        std::u16string text;
        WORD id;
        DWORD style;
        DWORD exStyle;
        short x, y, cx, cy;
    };
    DWORD m_style;
    DWORD m_exStyle;
    short m_x, m_y, m_cx, m_cy;
    std::u16string m_title;
    std::u16string m_class;
    bool m_font { false };
    WORD m_points { 0 };
    WORD m_weight { 400 };
    BYTE m_italic { 0 };
    BYTE m_charset { 1 };
    std::u16string m_face;
    std::vector<Entry> m_items;
};

// Makes a template loadable by DialogBoxParamW/CreateDialogParamW under `name`
// (MAKEINTRESOURCEW(id) or a string); the words are copied.
void RegisterDialogResource(LPCWSTR name, std::vector<WORD> tmpl);

} // namespace user
