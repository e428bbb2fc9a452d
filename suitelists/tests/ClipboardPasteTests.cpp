/*
 * Tests cutting files to the clipboard and pasting them into a folder where some of them already
 * lie. The fixture makes real files in a temporary folder and collects the failure notices; the
 * test sets a cut, pastes, then compares folder listings, the clipboard's file count and the
 * notices. Clipboard and notice are reached through static calls, so both are reset around each
 * test.
 */
#include "suitelists/CZPClipboardUtil.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace suitelists;

namespace {

namespace fs = std::filesystem;

class ClipboardPaste : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        CZPClipboardUtil::Clear(nullptr);
        // Each file holds its own name, so one overwritten by the other would show in its
        // contents.
        for (const char* name : { "a.jpg", "b.jpg" })
            glimmora::test::WriteFile(tempDir() / "photos" / name, name);
        fs::create_directories(tempDir() / "target");
        CZPClipboardUtil::SetFailureNotice([this](HWND, const std::u16string& text) { m_notices.push_back(text); });
    }
    void TearDown() override
    {
        // The notice captures this fixture, so it has to go before the fixture is destroyed.
        CZPClipboardUtil::SetFailureNotice(nullptr);
        CZPClipboardUtil::Clear(nullptr);
    }
    std::u16string P(const char* relative) const { return win32::FromUtf8((tempDir() / relative).string()); }
    std::vector<std::string> Files(const char* folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tempDir() / folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::u16string> m_notices;
};

// Cut files pasted into their own folder have arrived already: nothing moves, nothing is
// renamed, and the cut is used up; the others of the same cut go on to the target.
TEST_F(ClipboardPaste, CutFilesPastedWhereTheyAreStayAsTheyAre)
{
    CZPClipboardUtil::SetFiles({ P("photos/a.jpg"), P("photos/b.jpg") }, true);
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("photos")), 1);
    EXPECT_EQ(Files("photos"), (std::vector<std::string> { "a.jpg", "b.jpg" }));
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "photos" / "a.jpg"), "a.jpg");
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(nullptr), 0);
    EXPECT_TRUE(m_notices.empty());

    glimmora::test::WriteFile(tempDir() / "target" / "c.jpg", "c.jpg");
    CZPClipboardUtil::SetFiles({ P("photos/a.jpg"), P("target/c.jpg") }, true);
    // The result is no count of moved files: it is 1 here, where only c.jpg moves, and was 1
    // above, where none did.
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("photos")), 1);
    EXPECT_EQ(Files("photos"), (std::vector<std::string> { "a.jpg", "b.jpg", "c.jpg" }));
    EXPECT_TRUE(Files("target").empty());
    EXPECT_TRUE(m_notices.empty());
}

} // namespace
