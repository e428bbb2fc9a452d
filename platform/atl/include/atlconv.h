#pragma once

// ATL's conversion classes: a temporary holding one text in the other width, for passing to
// a call. CW2A/CA2W convert through a code page (the thread's ANSI code page unless one is
// given, CP_UTF8 for UTF-8); TCHAR is WCHAR, so the T forms of wide text copy without
// conversion. A null pointer stays null. The object must outlive every use of its pointer.

#include "stringapiset.h"
#include "wintypes.h"

#include <string>

class CW2A {
public:
    explicit CW2A(LPCWSTR text, UINT codePage = CP_THREAD_ACP);
    CW2A(const CW2A&) = delete;
    CW2A& operator=(const CW2A&) = delete;
    operator LPSTR() const { return m_null ? nullptr : const_cast<LPSTR>(m_text.c_str()); }

private:
    std::string m_text;
    bool m_null;
};

class CA2W {
public:
    explicit CA2W(LPCSTR text, UINT codePage = CP_THREAD_ACP);
    CA2W(const CA2W&) = delete;
    CA2W& operator=(const CA2W&) = delete;
    operator LPWSTR() const { return m_null ? nullptr : const_cast<LPWSTR>(m_text.c_str()); }

private:
    std::u16string m_text;
    bool m_null;
};

// A modifiable copy of wide text.
class CW2W {
public:
    explicit CW2W(LPCWSTR text, UINT codePage = CP_THREAD_ACP);
    CW2W(const CW2W&) = delete;
    CW2W& operator=(const CW2W&) = delete;
    operator LPWSTR() const { return m_null ? nullptr : const_cast<LPWSTR>(m_text.c_str()); }

private:
    std::u16string m_text;
    bool m_null;
};

using CW2T = CW2W;
using CT2W = CW2W;
using CT2A = CW2A;
using CA2T = CA2W;
using CW2CT = CW2W;
using CT2CW = CW2W;
using CT2CA = CW2A;
using CA2CT = CA2W;
