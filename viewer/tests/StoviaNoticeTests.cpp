/*
 * Drives the two Stovia notices through their dialogs and checks what they ask of the login
 * manager and the web page opener. The fixture replaces both with recorders, so a test reads the
 * outcome from m_login->calls and opened. DoModal blocks until the dialog ends, so a test that
 * shows one first pushes a lambda onto steps; it receives the dialog's window, reads its texts and
 * sends the button command that closes it. The registry is reset around a test because the album
 * page setting is stored there.
 */
#include "core/login/LoginSharing.h"
#include "core/app/EnvironKey.h"
#include "OwnedDialogTest.h"
#include "core/login/StoviaNotices.h"
#include "userscreen.h"
#include "winreg.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace viewer;

namespace {

using glimmora::test::WindowText;

// What the notices ask of the login manager, in order.
class RecordingLogin : public ILoginManager {
public:
    bool IsSignedIn() override { return signedIn; }
    std::u16string GetSharedLoginText() override { return u"SID=secret"; }
    std::u16string GetUserId() override { return u"kim"; }
    int ApplySharedLogin(const std::u16string&) override { return 0; }
    void NotifyListeners(int) override { }
    // Turns signedIn off, so a loop that reuses this object has to set it again before its next
    // case. The notify value goes into the recorded text, as in "logout 1".
    void Logout(int notify) override
    {
        calls.push_back("logout " + std::to_string(notify));
        signedIn = false;
    }
    int Login(HWND owner) override
    {
        calls.push_back("login");
        loginOwner = owner;
        return 0;
    }

    bool signedIn { true };
    HWND loginOwner { nullptr };
    std::vector<std::string> calls;
};

class StoviaNoticeTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        win32::ResetRegistryForTests();
        auto login = std::make_unique<RecordingLogin>();
        // The raw pointer is taken before the move, which leaves login empty. The object belongs
        // to the login manager from then on, so m_login is usable only until TearDown replaces it.
        m_login = login.get();
        SetLoginManager(std::move(login));
        SetWebPageOpener([this](const std::u16string& address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener's lambda captures this fixture, so it has to go before the fixture does.
        SetWebPageOpener(nullptr);
        SetLoginManager(nullptr);
        win32::ResetRegistryForTests();
        OwnedDialogTest::TearDown();
    }

    RecordingLogin* m_login { nullptr };
    std::vector<std::u16string> opened;
};

TEST_F(StoviaNoticeTest, AccountTextKeepsFourCharacters)
{
    struct Case {
        std::u16string account, shown;
    };
    // Four UTF-16 units stay and each further one becomes a star: five letters give one star,
    // eight give four. Texts of up to four units are shown unchanged.
    const Case cases[] = {
        { u"abcdefgh", u"abcd****" },
        { u"abcde", u"abcd*" },
        { u"abcd", u"abcd" },
        { u"abc", u"abc" },
        { u"", u"" },
        { u"김철수영희", u"김철수영*" },
    };
    for (const Case& c : cases) {
        CDlgNotUseStovia dialog;
        dialog.SetAccountText(c.account);
        EXPECT_EQ(dialog.AccountText(), c.shown);
    }
}

TEST_F(StoviaNoticeTest, NotUseShowsTheMaskedAccountInBoldAndLogsInAgain)
{
    CDlgNotUseStovia dialog;
    dialog.SetLoginOwner(owner);
    dialog.SetAccountText(u"velorauser");
    std::u16string caption, label, hint;
    int bold = 0;
    // The captures by reference hold because the step runs inside DoModal, while these locals
    // still exist.
    steps.push_back([&](HWND box) {
        caption = WindowText(box);
        label = WindowText(GetDlgItem(box, kNotUseAccountLabel));
        hint = WindowText(GetDlgItem(box, kNotUseHintText));
        bold = dialog.AccountLabel().GetLogFont().lfWeight >= FW_BOLD;
        // Only with this variable set is a picture of the dialog written, into the folder it
        // names; the checks do not depend on it.
        if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
            user::WriteWindowPng(box, std::string(keep) + "/stovia-not-use.png");
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // DoModal returns IDCANCEL even after the OK command, so the result cannot tell the two
    // buttons apart; the recorded calls do.
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(caption, u"로그인");
    // The ten-letter id keeps four letters and gets six stars; the label adds the brackets.
    EXPECT_EQ(label, u"[velo******]");
    EXPECT_EQ(hint, u"아이디로 로그인해서 이용해주세요.");
    EXPECT_TRUE(bold);
    // The order matters: the old session is signed out before the new login starts.
    EXPECT_EQ(m_login->calls, (std::vector<std::string> { "logout 1", "login" }));
    EXPECT_EQ(m_login->loginOwner, owner);
}

// The login's refusal codes pick the notice; the account is the signed-in id, masked.
TEST_F(StoviaNoticeTest, ARefusedDriveSignInShowsItsNotice)
{
    struct Case {
        int detail;
        bool shown;
        int templateId;
        std::u16string label;
    };
    // Code 5 brings up one notice and code 1 the other; 7 and 0 show nothing and make the function
    // return false.
    const Case cases[] = {
        { 5, true, kDlgNotiStovia, u"" },
        { 1, true, kDlgNotUseStovia, u"[velo******]" },
        { 7, false, 0, u"" },
        { 0, false, 0, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        m_login->calls.clear();
        // The code 1 case signs the shared recorder out, so the state is restored for the case
        // that follows.
        m_login->signedIn = true;
        int seen = 0;
        std::u16string label;
        // A step is queued only where a dialog is expected; a leftover one would run in a later
        // case's dialog.
        if (c.shown)
            steps.push_back([&](HWND box) {
                // The account label exists in only one of the two templates, so finding it tells
                // which notice is open.
                seen = GetDlgItem(box, kNotUseAccountLabel) ? kDlgNotUseStovia : kDlgNotiStovia;
                if (seen == kDlgNotUseStovia)
                    label = WindowText(GetDlgItem(box, kNotUseAccountLabel));
                SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        EXPECT_EQ(ShowDriveRefusalNotice(c.detail, u"velorauser", owner), c.shown);
        EXPECT_EQ(seen, c.templateId);
        EXPECT_EQ(label, c.label);
        EXPECT_TRUE(steps.empty());
        if (c.templateId == kDlgNotUseStovia) {
            EXPECT_EQ(m_login->calls, (std::vector<std::string> { "logout 1", "login" }));
            EXPECT_EQ(m_login->loginOwner, owner) << "the new login runs over the login's owner";
        }
    }
}

// The notice goes over the active window, not over the login's owner when another is active.
TEST_F(StoviaNoticeTest, TheNoticeGoesOverTheActiveWindow)
{
    HWND loginOwner = CreateWindowExW(0, u"DialogTestOwner", u"login owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
        10, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(loginOwner, nullptr);
    // Another visible window has just been created, so the fixture's owner is made active
    // explicitly and that is confirmed before the notice is shown.
    SetActiveWindow(owner);
    ASSERT_EQ(GetActiveWindow(), owner);
    HWND over = nullptr;
    steps.push_back([&over](HWND box) {
        // The owner has to be read while the dialog is still open.
        over = GetWindow(box, GW_OWNER);
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_TRUE(ShowDriveRefusalNotice(5, u"velorauser", loginOwner));
    EXPECT_EQ(over, owner);
    DestroyWindow(loginOwner);
}

TEST_F(StoviaNoticeTest, ClosingTheNoticesChangesNothing)
{
    steps.push_back([](HWND box) { SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    CDlgNotUseStovia notUse;
    EXPECT_EQ(notUse.DoModal(owner), IDCANCEL);
    steps.push_back([](HWND box) { SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    CDlgNotiStovia noti;
    EXPECT_EQ(noti.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(m_login->calls.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(m_login->signedIn);
}

TEST_F(StoviaNoticeTest, UseStoviaOpensTheAlbumPageWithoutTheLoginAndSignsOut)
{
    struct Case {
        const char* name;
        bool signedIn;
        const char16_t* setting; // null: the default page
        std::vector<std::u16string> opened;
        std::vector<std::string> calls;
    };
    // Signing out does not depend on the page being opened: "/bin/sh" is refused, yet "logout 1"
    // is still recorded. When already signed out, OK does neither.
    const Case cases[] = {
        { "signed in, default page", true, nullptr, { StoviaAlbumPageAddress() }, { "logout 1" } },
        { "signed in, configured page", true, u"https://drive.example/album", { u"https://drive.example/album" },
            { "logout 1" } },
        { "a page that is no web page is not opened", true, u"/bin/sh", {}, { "logout 1" } },
        { "signed out: nothing", false, nullptr, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fixture's record of opened pages; c.opened holds the expected ones.
        opened.clear();
        m_login->calls.clear();
        m_login->signedIn = c.signedIn;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, nullptr, 0,
                      KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The registry value outlives a loop pass, so it is overwritten or deleted each time;
        // otherwise "/bin/sh" would remain for the last case. The size is in bytes and includes
        // the terminator: 7 characters give (7 + 1) * 2 = 16.
        if (c.setting)
            RegSetValueExW(key, u"StoviaAlbumPage", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.setting),
                static_cast<DWORD>((std::char_traits<char16_t>::length(c.setting) + 1) * 2));
        else
            RegDeleteValueW(key, u"StoviaAlbumPage");
        RegCloseKey(key);
        std::u16string caption;
        steps.push_back([&](HWND box) {
            caption = WindowText(box);
            if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
                user::WriteWindowPng(box, std::string(keep) + "/stovia-noti.png");
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        CDlgNotiStovia dialog;
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
        EXPECT_EQ(caption, u"로그인");
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(m_login->calls, c.calls);
    }
}

} // namespace
