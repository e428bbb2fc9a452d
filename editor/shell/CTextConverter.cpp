/*
 * Converts in two passes: the first asks for the length, the second fills a string of that size.
 * Each public method has its own member string and returns a pointer into it, so one operation
 * leaves the others' results alone. Null, empty or unconvertible text gives an empty string, not a
 * null pointer.
 */
#include "CTextConverter.h"

#include "stringapiset.h"

namespace editor {
namespace {

const char16_t* ToWide(UINT codePage, const char* text, std::u16string& out)
{
    out.clear();
    if (text && *text) {
        // Asked with −1: the lengths include the terminator.
        const int units = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
        // For "abc" this is 4: the string is sized to 4, filled, then cut to 3 to drop the
        // terminator. A failure gives 0.
        if (units > 1) {
            out.resize(size_t(units));
            if (MultiByteToWideChar(codePage, 0, text, -1, reinterpret_cast<LPWSTR>(out.data()), units) != units)
                out.clear();
            else
                out.resize(size_t(units) - 1);
        }
    }
    return out.c_str();
}

const char* ToNarrow(UINT codePage, const char16_t* text, std::string& out)
{
    out.clear();
    if (text && *text) {
        const LPCWSTR wide = reinterpret_cast<LPCWSTR>(text);
        const int bytes = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        // In UTF-8 "é" counts 3 bytes here and ends as 2.
        if (bytes > 1) {
            out.resize(size_t(bytes));
            if (WideCharToMultiByte(codePage, 0, wide, -1, out.data(), bytes, nullptr, nullptr) != bytes)
                out.clear();
            else
                out.resize(size_t(bytes) - 1);
        }
    }
    return out.c_str();
}

} // namespace

const char16_t* CTextConverter::FromUtf8(const char* text) { return ToWide(CP_UTF8, text, m_fromUtf8); }
const char* CTextConverter::ToUtf8(const char16_t* text) { return ToNarrow(CP_UTF8, text, m_toUtf8); }
const char16_t* CTextConverter::FromAnsi(const char* text) { return ToWide(CP_ACP, text, m_fromAnsi); }
const char* CTextConverter::ToAnsi(const char16_t* text) { return ToNarrow(CP_ACP, text, m_toAnsi); }

} // namespace editor
