/*
 * Checks which addresses count as portal pages and what reaches the command line when a page is
 * opened. A shell script named xdg-open, put first on PATH, takes the place of the system's opener
 * and logs its arguments. It runs as a separate process, so the tests read the log through
 * Opened(), which waits for it to appear.
 */
#include "DialogsTestSupport.h"

#include "core/net/CVeloraWebLauncher.h"

#include "common/web/WebUtil.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

using namespace common;

namespace {

namespace fs = std::filesystem;

class WebLauncherTest : public DialogsRegistryTest {
protected:
    void SetUp() override
    {
        DialogsRegistryTest::SetUp();
        SetPortalHomeUrl(u"http://www.velora.example/");
        const fs::path bin = tempDir() / "bin";
        // The arguments go to a .part file that is then renamed, so the log exists only once it is
        // complete and Opened() cannot read half of it.
        glimmora::test::WriteFile(bin / "xdg-open",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OPENED_LOG.part\"\n"
            "mv \"$OPENED_LOG.part\" \"$OPENED_LOG\"\n");
        chmod((bin / "xdg-open").c_str(), 0755);
        m_log = tempDir() / "opened.log";
        const char* path = getenv("PATH");
        m_savedPath = path ? path : "";
        setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
        setenv("OPENED_LOG", m_log.c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so later tests would otherwise still find
        // the script.
        setenv("PATH", m_savedPath.c_str(), 1);
        unsetenv("OPENED_LOG");
        SetPortalHomeUrl(nullptr);
        DialogsRegistryTest::TearDown();
    }

    // What xdg-open was given (it runs as a child of ours).
    std::string Opened()
    {
        for (int i = 0; i < 500 && !fs::exists(m_log); ++i)
            usleep(10000); // safety net only
        std::string opened = fs::exists(m_log) ? glimmora::test::ReadFile(m_log) : std::string();
        // With the log gone, the next Opened() waits for the next launch instead of reading this
        // one again.
        fs::remove(m_log);
        return opened;
    }

    fs::path m_log;
    std::string m_savedPath;
};

TEST_F(WebLauncherTest, PortalPagesAreToldByTheirHostOnly)
{
    struct Case {
        const char16_t* url;
        bool portal;
    };
    const Case cases[] = {
        { u"http://velora.example/photo", true },
        { u"https://album.VELORA.example:8443/a?b=c", true },
        { u"album.velora.example/x", true },
        { u"http://user@velora.example./", true },
        { u"http://evil.test/?next=velora.example", false },
        { u"http://velora.example.evil.test/", false },
        { u"http://notvelora.example/", false },
        { u"http://evil.test/velora.example/", false },
        { u"http://velora.example@evil.test/", false },
        { u"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.url));
        EXPECT_EQ(CVeloraWebLauncher::IsPortalUrl(c.url), c.portal);
    }
}

TEST_F(WebLauncherTest, PagesOpenInTheBrowserWithoutTheLogin)
{
    EXPECT_EQ(CVeloraWebLauncher_OpenPage(u"velora.example/album?id=3", nullptr, nullptr, u"VSID=secret", 0), 1);
    EXPECT_EQ(Opened(), "http://velora.example/album?id=3\n") << "the cookie never reaches a command line";
    // The script prints one argument per line, so a single line shows that the address with a
    // space arrived as one argument.
    EXPECT_EQ(CVeloraWebLauncher_OpenPage(u"https://other.test/a b", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Opened(), "https://other.test/a b\n");
    EXPECT_EQ(CVeloraWebLauncher_OpenPage(nullptr, nullptr, nullptr, nullptr, 0), 0);
}

} // namespace

} // namespace viewer
