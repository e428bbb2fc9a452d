#pragma once

#include "wininet.h"

#include <string>

namespace glimmora::test {

// Owns one internet handle for the length of a test.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle = nullptr)
        : m_handle(handle)
    {
    }
    ~InternetHandle()
    {
        if (m_handle)
            InternetCloseHandle(m_handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HINTERNET m_handle;
};

inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Reads the body to its end in small pieces. Returns the last error (0 for an orderly end).
inline DWORD ReadAll(HINTERNET request, std::string& out, DWORD chunk = 7)
{
    std::string buffer(chunk, '\0');
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request, buffer.data(), chunk, &read))
            return GetLastError();
        if (read == 0)
            return 0;
        out.append(buffer.data(), read);
    }
}

} // namespace glimmora::test
