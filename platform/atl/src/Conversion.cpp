/*
 * Converts strings between UTF-16 and a code page with one call to measure and one to fill, and
 * keeps a null source apart from an empty one through m_null.
 */
#include "atlconv.h"

CW2A::CW2A(LPCWSTR text, UINT codePage)
    : m_null(text == nullptr)
{
    if (!text || !*text)
        return;
    int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return;
    m_text.resize(static_cast<size_t>(n));
    n = WideCharToMultiByte(codePage, 0, text, -1, m_text.data(), n, nullptr, nullptr);
    // With length -1 the count includes the terminator: u"abc" gives 4 in a single-byte code page,
    // and 3 are kept.
    m_text.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
}

CA2W::CA2W(LPCSTR text, UINT codePage)
    : m_null(text == nullptr)
{
    if (!text || !*text)
        return;
    int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return;
    m_text.resize(static_cast<size_t>(n));
    n = MultiByteToWideChar(codePage, 0, text, -1, m_text.data(), n);
    m_text.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
}

CW2W::CW2W(LPCWSTR text, UINT)
    : m_null(text == nullptr)
{
    if (text)
        m_text = text;
}
