#pragma once

// Converts texts between UTF-8 or the ANSI code page and UTF-16. Each result is kept until the
// same operation runs again or the converter goes; results grow to the text's length (no
// fixed buffer to cut or overrun).

#include "wintypes.h"

#include <string>

namespace editor {

class CTextConverter {
public:
    const char16_t* FromUtf8(const char* text);
    const char* ToUtf8(const char16_t* text);
    const char16_t* FromAnsi(const char* text);
    const char* ToAnsi(const char16_t* text);

private:
    std::u16string m_fromUtf8;
    std::string m_toUtf8;
    std::u16string m_fromAnsi;
    std::string m_toAnsi;
};

} // namespace editor
