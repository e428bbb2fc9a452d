#pragma once

// What the viewer's tests share: a fresh environment and registry, an in-memory keyring, a
// window to receive posted messages, and files in a temporary folder.

#include "secret/MemorySecretStore.h"
#include "TempEnv.h"
#include "secretstore.h"
#include "winreg.h"
#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace viewer {

namespace viewertest {

class ViewerTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
    }
    void TearDown() override
    {
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    std::filesystem::path Make(const std::string& relative, const std::string& bytes = "x")
    {
        const auto path = tempDir() / relative;
        glimmora::test::WriteFile(path, bytes);
        return path;
    }
    static std::u16string W(const std::filesystem::path& path) { return win32::FromUtf8(path.string()); }

    MemorySecretStore m_secrets;
};

// A plain top-level window of its own class.
inline HWND MakeTestWindow()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"ViewerTestWindow";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, u"ViewerTestWindow", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

} // namespace viewertest

} // namespace viewer
