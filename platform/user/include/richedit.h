/*
 * Gives programs the messages, structures and flags for formatted text on top of the plain edit
 * control. A caller picks characters by sending EM_EXSETSEL with a CHARRANGE, then sends
 * EM_SETCHARFORMAT with an SCF_ scope in wParam and a CHARFORMATW in lParam. The EN_ notifications
 * reach the parent according to the mask set with EM_SETEVENTMASK.
 */
#pragma once

// The rich-edit window classes ("RichEdit20W", "RICHEDIT50W"): the edit control's engine with
// per-character bold, italic, underline, strike-out and colour, a background colour and an
// event mask. Text services (ITextServices) are not offered.

#include "winuser.h"

#define RICHEDIT_CLASSW u"RichEdit20W"
#define MSFTEDIT_CLASS u"RICHEDIT50W"

constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;

// cpMax lies one past the last character, so 2 to 5 covers three characters. By the Win32 contract
// 0 to -1 selects the whole text.
struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};

// EM_SETCHARFORMAT / EM_GETCHARFORMAT targets.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

// A CFM_ bit in dwMask says a field counts; the CFE_ bit of the same value in dwEffects gives its
// state. CFM_BOLD with dwEffects 0 therefore turns bold off.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;
constexpr DWORD CFE_LINK = 0x00000020;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// 92 bytes, as the callers size it.
struct CHARFORMATW {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight; // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[32];
};
// The fields before szFaceName take 26 bytes and the name 64; two bytes of padding bring 90 to 92.
static_assert(sizeof(CHARFORMATW) == 92);
using CHARFORMAT = CHARFORMATW;

// Set cbSize to this type's 116 bytes to have the added fields considered.
struct CHARFORMAT2W : CHARFORMATW {
    WORD wWeight;
    SHORT sSpacing;
    COLORREF crBackColor;
    DWORD lcid;
    DWORD dwReserved;
    SHORT sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bReserved1;
};
using CHARFORMAT2 = CHARFORMAT2W;

// EM_SETEVENTMASK bits.
constexpr LPARAM ENM_NONE = 0x00000000;
constexpr LPARAM ENM_CHANGE = 0x00000001;
constexpr LPARAM ENM_UPDATE = 0x00000002;
constexpr LPARAM ENM_SCROLL = 0x00000004;
constexpr LPARAM ENM_KEYEVENTS = 0x00010000;
constexpr LPARAM ENM_MOUSEEVENTS = 0x00020000;
constexpr LPARAM ENM_REQUESTRESIZE = 0x00040000;
constexpr LPARAM ENM_SELCHANGE = 0x00080000;
constexpr LPARAM ENM_LINK = 0x04000000;

constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_SELCHANGE = 0x0702;
