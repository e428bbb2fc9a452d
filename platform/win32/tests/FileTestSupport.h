/*
 * Gives file tests a scoped owner for Win32 handles and a fixture whose helpers take names
 * relative to the test's temporary folder. Names are joined to that folder and turned into UTF-16
 * for the Win32 calls, while contents are made and read through separate helpers.
 */
#pragma once

#include "TempEnv.h"
#include "fileapi.h"
#include "winutf.h"

#include <filesystem>
#include <string>

namespace filetest {

inline std::u16string Wide(const std::filesystem::path& path)
{
    return win32::FromUtf8(path.string());
}

// Closes a handle at the end of a scope.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE)
        : m_handle(h)
    {
    }
    ~Handle() { reset(); }
    // A copy would close the same handle twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return m_handle; }
    // Both values mean that nothing is held, so the result of a failed open can be stored and
    // isn't closed.
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = h;
    }

private:
    HANDLE m_handle;
};

// A fresh temporary folder per test, with short helpers for names inside it.
class FileTest : public glimmora::test::TempEnvTest {
protected:
    std::filesystem::path Path(const std::string& relative) const { return tempDir() / relative; }
    std::u16string WPath(const std::string& relative) const { return Wide(Path(relative)); }
    void Make(const std::string& relative, const std::string& bytes = {}) const
    {
        glimmora::test::WriteFile(Path(relative), bytes);
    }
    std::string Read(const std::string& relative) const { return glimmora::test::ReadFile(Path(relative)); }
    bool Exists(const std::string& relative) const
    {
        // symlink_status doesn't follow a link, so a dangling one counts as existing.
        return std::filesystem::exists(std::filesystem::symlink_status(Path(relative)));
    }

    // The caller owns the returned handle and has to close it, normally by wrapping it in Handle.
    HANDLE Open(const std::string& relative, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
        DWORD flags = FILE_ATTRIBUTE_NORMAL) const
    {
        return CreateFileW(WPath(relative).c_str(), access, share, nullptr, disposition, flags, nullptr);
    }
};

} // namespace filetest
