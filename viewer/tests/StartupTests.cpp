/*
 * Checks what the viewer does about updates when it starts, how it addresses the common updater
 * and how it reads the import switch. The fixture hands over a fake update check that takes its
 * answers from an UpdateLog and writes the started modes back to it, and prompts that count their
 * calls and return a preset answer. A test therefore fills the log and g_answer, calls the
 * start-up function and compares the log and counters afterwards.
 */
#include "core/app/UiTextTable.h"
#include "core/app/EnvironKey.h"
#include "core/app/ViewerStartup.h"
#include "ViewerTestSupport.h"
#include "winuserdlg.h"

#include <gtest/gtest.h>

using namespace viewer;

namespace {

using namespace viewertest;

struct UpdateLog {
    int due { 1 };
    int available { 1 };
    int kind { 2 };
    int startResult { 0 };
    std::vector<int> started;
};

class FakeUpdateCheck : public IUpdateCheck {
public:
    // Keeps a reference, so the log must outlive the fake. The fixture owns the log and TearDown
    // takes the fake out before the fixture goes.
    explicit FakeUpdateCheck(UpdateLog& log)
        : m_log(log)
    {
    }
    int IsCheckDue() override { return m_log.due; }
    int QueryUpdateRemoteInfo(int& available, int& kind) override
    {
        available = m_log.available;
        kind = m_log.kind;
        return 0;
    }
    int StartUpgrade(int mode) override
    {
        m_log.started.push_back(mode);
        // Anything but 0 counts as a failed start: the user is told and the viewer carries on.
        return m_log.startResult;
    }

private:
    UpdateLog& m_log;
};

// Not reset by SetUp, unlike the two counters, so a test that reaches the question has to set it.
int g_answer = IDCANCEL;
int g_asked = 0;
int g_failures = 0;

class StartupTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LoadFormatSettings();
        SetUpdateCheck(std::make_unique<FakeUpdateCheck>(m_log));
        g_asked = 0;
        g_failures = 0;
        m_prompts.askUpdate = [](const std::u16string&, const std::u16string&) {
            ++g_asked;
            return g_answer;
        };
        m_prompts.tellUpdateFailed = [](int) { ++g_failures; };
    }
    void TearDown() override
    {
        SetUpdateCheck(nullptr);
        ViewerTest::TearDown();
    }
    // RegCreateKeyExW opens the key if it exists, so each call simply overwrites the value. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void SetAutoUpdate(DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueExW(key, u"AutoUpdate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    UpdateLog m_log;
    StartupPrompts m_prompts;
};

TEST_F(StartupTest, UpdateDecisions)
{
    struct Case {
        const char* name;
        std::u16string commandLine;
        int due, available, kind, autoUpdate, answer, startResult;
        // The expected return value: 1 when an upgrade was started and StartUpgrade gave 0,
        // otherwise 0.
        int ends;
        std::vector<int> started;
        int asked, failures;
    };
    // A photo on the command line comes before everything else. Kinds 0 and 1 start at once with
    // their own number as the mode. Kinds 2 and 3 start in mode 2 if AutoUpdate is set, and
    // otherwise ask first. For example, kind 3 with AutoUpdate 0 and IDOK asks once and starts
    // mode 3; if that start returns 43002, one failure is told and the result is 0.
    const Case cases[] = {
        { "a photo from the shell is never delayed", u"\"/p/a.jpg\"", 1, 1, 2, 1, IDOK, 0, 0, {}, 0, 0 },
        { "no check due", u"", 0, 1, 2, 0, IDOK, 0, 0, {}, 0, 0 },
        { "nothing available", u"", 1, 0, 2, 0, IDOK, 0, 0, {}, 0, 0 },
        { "automatic update", u"", 1, 1, 2, 1, IDOK, 0, 1, { 2 }, 0, 0 },
        { "automatic update that fails to start", u"", 1, 1, 2, 1, IDOK, 1006, 0, { 2 }, 0, 1 },
        { "forced kind", u"/Init", 1, 1, 1, 0, IDOK, 0, 1, { 1 }, 0, 0 },
        { "silent kind", u"", 1, 1, 0, 0, IDCANCEL, 0, 1, { 0 }, 0, 0 },
        { "automatic update of the asking kind", u"", 1, 1, 3, 1, IDCANCEL, 0, 1, { 2 }, 0, 0 },
        { "the asking kind refused", u"", 1, 1, 3, 0, IDCANCEL, 0, 0, {}, 1, 0 },
        { "a photo of another type is no reason to wait", u"/p/notes.txt", 1, 1, 1, 0, IDOK, 0, 1, { 1 }, 0, 0 },
        { "offered and refused", u"", 1, 1, 2, 0, IDCANCEL, 0, 0, {}, 1, 0 },
        { "offered and accepted", u"", 1, 1, 3, 0, IDOK, 0, 1, { 3 }, 1, 0 },
        { "accepted but the upgrader fails", u"", 1, 1, 3, 0, IDOK, 43002, 0, { 3 }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the fake's reference stays good, and the list of started modes is
        // emptied for the next case.
        m_log = UpdateLog { c.due, c.available, c.kind, c.startResult, {} };
        SetAutoUpdate(c.autoUpdate);
        g_answer = c.answer;
        g_asked = 0;
        g_failures = 0;
        EXPECT_EQ(CheckForUpdateAtStart(c.commandLine, m_prompts), c.ends);
        EXPECT_EQ(m_log.started, c.started);
        EXPECT_EQ(g_asked, c.asked);
        EXPECT_EQ(g_failures, c.failures);
    }
}

TEST_F(StartupTest, WithoutTheUpdatePartNoUpdateIsDue)
{
    SetUpdateCheck(nullptr);
    EXPECT_EQ(CheckForUpdateAtStart(u"", m_prompts), 0);
    EXPECT_EQ(g_asked, 0);
}

TEST(Startup, CommonUpdaterCommandLine)
{
    // An empty postrun text gives norun, the same as the keyword.
    EXPECT_EQ(CommonUpdaterParameters(kViewerUpdaterGuid, u"", u""),
        u"/cmd=update /guid=5810EC30-EF1B-47b3-A671-3C6255678EC3 /postrun=norun");
    EXPECT_EQ(CommonUpdaterPostrunArgument(u"NoRun", u""), u"/postrun=norun");
    EXPECT_EQ(CommonUpdaterPostrunArgument(u"DEFAULT", u""), u"/postrun=default");
    // The keywords are matched in either case and written in lower case, but a program path is
    // wrapped. Without the C++ escapes the result is "/postrun=\"/opt/app\" -x": one quoted
    // argument with the inner quotes escaped.
    EXPECT_EQ(CommonUpdaterPostrunArgument(u"/opt/app", u"-x"), u"\"/postrun=\\\"/opt/app\\\" -x\"");
}

TEST_F(StartupTest, NoCommonUpdaterInstalled)
{
    EXPECT_EQ(GetCommonUpdaterFolder(), u"");
    EXPECT_EQ(RequestCommonUpdate(), 0);
}

TEST_F(StartupTest, ARunningCommonUpdaterIsOnlyToldToUpdate)
{
    // Static, because a lambda used as a window procedure cannot capture. It is initialised only
    // once per process, hence the separate reset for repeated runs.
    static int s_told = 0;
    s_told = 0;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER)
            ++s_told;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = u"CommonUpdaterProbe";
    RegisterClassExW(&wc);
    // The class name is the test's own, so the running updater has to be recognised by this title.
    const std::u16string title = std::u16string(u"updater_") + kViewerUpdaterGuid;
    // A message-only window is not listed by EnumWindows; a search must name HWND_MESSAGE as the
    // parent.
    HWND updater = CreateWindowExW(
        0, u"CommonUpdaterProbe", title.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(updater);
    // No updater is installed: telling the running one is all there is to do.
    EXPECT_EQ(RequestCommonUpdate(), 1);
    // No message loop runs here, so the message must have been handled before RequestCommonUpdate
    // returned.
    EXPECT_EQ(s_told, 1);
    DestroyWindow(updater);
    EXPECT_EQ(RequestCommonUpdate(), 0);
    EXPECT_EQ(s_told, 1);
}

TEST(Startup, ImportSwitchFollowsTheSource)
{
    // The source is returned without its quotes. With the switch ahead of the path, or with no
    // switch, the result is empty.
    EXPECT_EQ(ImportSourceOf(u"\"/media/card\" -import"), u"/media/card");
    EXPECT_EQ(ImportSourceOf(u"-import /media/card"), u"");
    EXPECT_EQ(ImportSourceOf(u"/media/card -Import"), u"");
    EXPECT_EQ(ImportSourceOf(u"/media/card"), u"");
}

} // namespace
