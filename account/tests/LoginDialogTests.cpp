/*
 * Checks the login dialog in two layers: its rules as plain functions, then the real dialog run
 * modally against fake servers. In a dialog test the lambda pushed to `steps` gets the dialog's
 * window while Run blocks in DoModal; it types, clicks and inspects, and its input has to end the
 * dialog by Esc, the close button or a result that closes it. Settings, secret store and protocol
 * belong to the fixture and outlive the dialog, so a test prepares them before Run and reads them
 * back after it.
 */
#include "PortalFixture.h"

#include "account/AccountSettings.h"
#include "account/CLoginDlg.h"
#include "account/CTallyoManager.h"
#include "account/LoginDialogRules.h"
#include "account/LoginWindows.h"
#include "account/SavedLogin.h"

#include "FakeXdgOpen.h"
#include "MarkupDialogTest.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "common/text/CStringResourceMgr.h"
#include "secret/MemorySecretStore.h"
#include "usertest_paint.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace common;


using namespace account;
using glimmora::test::FakeAlbumServer;
using glimmora::test::FakeReply;
using glimmora::test::PortalTest;

namespace {

// ---- the rules ------------------------------------------------------------------------------

TEST(LoginDialogRules, CheckBoxesFollowEachOther)
{
    struct Case {
        const char* name;
        int clicked;
        LoginChecks before; // with the clicked box already in its new state
        LoginChecks after;
    };
    // The flags are save id, save password and automatic login, and each needs the ones before it.
    // Ticking pulls in those before and unticking clears those after: automatic login ticked in {
    // false, false, true } gives all three, while save password unticked in { true, false, true }
    // leaves only the id.
    const Case cases[] = {
        { "unticking save id clears the others", loginid::kSaveId, { false, true, true }, { false, false, false } },
        { "ticking save id alone", loginid::kSaveId, { true, false, false }, { true, false, false } },
        { "ticking save password ticks save id", loginid::kSavePassword, { false, true, false }, { true, true, false } },
        { "unticking save password clears automatic login", loginid::kSavePassword, { true, false, true },
            { true, false, false } },
        { "ticking automatic login ticks all", loginid::kAutoLogin, { false, false, true }, { true, true, true } },
        { "unticking automatic login alone", loginid::kAutoLogin, { true, true, false }, { true, true, false } },
        { "another control changes nothing", loginid::kLogin, { false, true, true }, { false, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyCheckRule(c.clicked, c.before), c.after);
    }
    // The numbers fit the rows of the click table of kind 13, which starts with log.login at 0 and
    // ends with log.auto at 3; -1 marks a control without a row.
    EXPECT_EQ(LoginClickEntry(loginid::kLogin), 0);
    EXPECT_EQ(LoginClickEntry(loginid::kSaveId), 1);
    EXPECT_EQ(LoginClickEntry(loginid::kSavePassword), 2);
    EXPECT_EQ(LoginClickEntry(loginid::kAutoLogin), 3);
    EXPECT_EQ(LoginClickEntry(loginid::kJoin), -1);
}

TEST(LoginDialogRules, EveryResultHasItsMessageAndFollowUp)
{
    struct Case {
        int code;
        bool captchaAddress;
        const char16_t* key;
        // The panel code the dialog gets when the message is closed, 0 for no switch. 36 and 37
        // show the same text, but 37 leads back to the login panel.
        int panelAfterClose;
        bool otp;
        const char16_t* dormant;
    };
    // Codes without a text of their own, such as 7, 8 or -2, share LOGIN_ERROR_0. 14 leads to the
    // captcha panel only if an address came with it. 35 has no key at all, because it opens the
    // one-time password panel without a message.
    const Case cases[] = {
        { 1, false, u"LOGIN_ERROR_1", 0, false, u"" },
        { 2, false, u"LOGIN_ERROR_2", 0, false, u"" },
        { 3, false, u"LOGIN_ERROR_3", 0, false, u"" },
        { 4, false, u"LOGIN_ERROR_4", 0, false, u"" },
        { 5, false, u"LOGIN_ERROR_5", 0, false, u"" },
        { 6, false, u"LOGINDLG_MSG_WARNINGID", 0, false, u"" },
        { 7, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 8, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 9, false, u"LOGIN_ERROR_9", 0, false, u"" },
        { 10, false, u"LOGIN_ERROR_10", 0, false, u"" },
        { 11, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 12, false, u"LOGIN_ERROR_12", 0, false, u"" },
        { 13, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 15, false, u"LOGIN_ERROR_15", 0, false, u"" },
        { 16, false, u"LOGIN_ERROR_16", 0, false, u"" },
        { 17, false, u"LOGIN_ERROR_17", 0, false, u"" },
        { 18, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 23, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 24, false, u"LOGIN_ERROR_24", 0, false, u"" },
        { 25, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 26, false, u"LOGIN_ERROR_26", 0, false, u"" },
        { 27, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 28, false, u"LOGIN_ERROR_28", 0, false, u"" },
        { 29, false, u"LOGIN_ERROR_0", 0, false, u"" },
        { 14, true, u"LOGINDLG_MSG_NEEDCAPTCHA", kPanelCaptcha, false, u"" },
        { 14, false, u"LOGINDLG_MSG_NEEDCAPTCHA", kPanelLogin, false, u"" },
        { 32, false, u"LOGIN_ERROR_0", 0, false, u"LOGIN_SLEEPID_6MONTH" },
        { 33, false, u"LOGIN_ERROR_0", 0, false, u"LOGIN_SLEEPID_1YEAR" },
        { 35, true, u"", 0, true, u"" },
        { 36, false, u"LOGINDLG_MSG_WRONGOTP", 0, false, u"" },
        { 37, false, u"LOGINDLG_MSG_WRONGOTP", kPanelLogin, false, u"" },
        { 38, false, u"LOGINDLG_MSG_WRONG1MIN", 0, false, u"" },
        { 99998, false, u"LOGIN_ERROR_FAIL_2000K", 0, false, u"" },
        { 99999, false, u"LOGIN_ERROR_FAIL", 0, false, u"" },
        { -2, false, u"LOGIN_ERROR_0", 0, false, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const LoginMessage m = LoginMessageFor(c.code, c.captchaAddress);
        EXPECT_EQ(m.key, c.key);
        EXPECT_EQ(m.panelAfterClose, c.panelAfterClose);
        EXPECT_EQ(m.openOtpPanel, c.otp);
        EXPECT_EQ(m.dormantKey, c.dormant);
        // Worked out from the inputs instead of a column of its own: the hint belongs to code 14
        // with an address and to no other row.
        EXPECT_EQ(m.appendCaptchaHint, c.code == 14 && c.captchaAddress);
    }
}

TEST(LoginDialogRules, MessageTextsCarryTheirDetails)
{
    // Fixed texts make the expected strings independent of the string resources. They contain
    // "\r\n" so that the results can show each break reduced to a single "\n".
    const auto text = [](const std::u16string& key) {
        if (key == u"LOGIN_ERROR_0")
            return std::u16string(u"실패했습니다.\r\n다시 시도하세요.");
        if (key == u"LOGINDLG_MSG_NEEDCAPTCHA")
            return std::u16string(u"문자를 입력하세요.");
        if (key == u"LOGINDLG_MSG_NEEDCAPTCHA1")
            return std::u16string(u"\r\n보이는 대로");
        return key;
    };
    // The generic text gets a line with the code. For 0 the detail follows the number, as in
    // (0-connect); for -2 the detail given is left out.
    EXPECT_EQ(LoginMessageText(LoginMessageFor(0, false), 0, u"connect", text),
        u"실패했습니다.\n다시 시도하세요.\nErrorCode(0-connect)");
    EXPECT_EQ(LoginMessageText(LoginMessageFor(-2, false), -2, u"ignored", text),
        u"실패했습니다.\n다시 시도하세요.\nErrorCode(-2)");
    EXPECT_EQ(LoginMessageText(LoginMessageFor(14, true), 14, u"", text), u"문자를 입력하세요.\n보이는 대로");
    EXPECT_EQ(LoginMessageText(LoginMessageFor(14, false), 14, u"", text), u"문자를 입력하세요.");
    // An empty key gives an empty text, without even the line for the code.
    EXPECT_EQ(LoginMessageText(LoginMessageFor(35, true), 35, u"", text), u"");
}

TEST(LoginDialogRules, AnchoredRectanglesResolveAgainstTheClient)
{
    // The size of the dialog on its login panel.
    const LayoutBox client { 0, 0, 279, 272 };
    struct Case {
        const char* name;
        UILayoutRect rect;
        LayoutBox expected;
    };
    // Without anchors the last two numbers are width and height: 5 + 10 = 15 and 6 + 20 = 26. With
    // kRight and kBottom they are margins: 279 - 16 = 263 and 272 - 18 = 254. With kRightX and
    // kBottomY the first two count from the far edges: 279 - 30 = 249 and 272 - 40 = 232, and the
    // size of 10 is added to that.
    const Case cases[] = {
        { "no anchors: as given", { 5, 6, 10, 20, 0 }, { 5, 6, 15, 26 } },
        { "the message panel", { 16, 45, 16, 18, anchor::kRight | anchor::kBottom }, { 16, 45, 263, 254 } },
        { "from the right and bottom edges", { 30, 40, 10, 10, anchor::kRightX | anchor::kBottomY },
            { 249, 232, 259, 242 } },
        { "left and top anchored to the client", { 3, 4, 7, 8, anchor::kLeft | anchor::kTop }, { 3, 4, 10, 12 } },
        { "right and bottom as offsets from the client's left and top",
            { 3, 4, 100, 50, anchor::kLeftRight | anchor::kTopBottom }, { 3, 4, 100, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveLayoutRect(c.rect, client), c.expected);
    }
    // A client that does not start at 0 shows offsets the cases above cannot: 10 + 16 = 26, 20 +
    // 45 = 65, 289 - 16 = 273 and 292 - 18 = 274.
    const LayoutBox moved { 10, 20, 289, 292 };
    EXPECT_EQ(ResolveLayoutRect({ 16, 45, 16, 18, anchor::kLeft | anchor::kTop | anchor::kRight | anchor::kBottom }, moved),
        (LayoutBox { 26, 65, 273, 274 }));
}

TEST(LoginDialogRules, MessageLayoutMovesWithItsLines)
{
    struct Case {
        int breaks;
        int offset;
        MessageLayout expected;
    };
    // Two line breaks lift picture and text by 16 and lower the button by 16, which makes room for
    // the longer text on both sides. The offset moves all three alike: 102, 141 and 169 become
    // 147, 186 and 214.
    const Case cases[] = {
        { 0, 0, { 102, 141, 169 } },
        { 2, 0, { 86, 125, 185 } },
        { 0, 45, { 147, 186, 214 } },
    };
    for (const Case& c : cases) {
        const MessageLayout m = MessageLayoutFor(c.breaks, c.offset);
        EXPECT_EQ(m.pictureY, c.expected.pictureY);
        EXPECT_EQ(m.textY, c.expected.textY);
        EXPECT_EQ(m.buttonY, c.expected.buttonY);
    }
}

TEST(LoginDialogRules, SavedInfoAndPlaceholders)
{
    // The result is a set of bits: 1 for the id, 2 for the password, 4 for automatic login. The
    // second argument says that there is no id, which gives 0 whatever is ticked; the third says
    // whether the password was really stored, and without it 7 shrinks to 1.
    EXPECT_EQ(SavedLoginInfo({ true, true, true }, false, true), 7);
    EXPECT_EQ(SavedLoginInfo({ true, true, false }, false, true), 3);
    EXPECT_EQ(SavedLoginInfo({ true, true, true }, false, false), 1) << "a password that was not kept";
    EXPECT_EQ(SavedLoginInfo({ true, false, false }, false, true), 1);
    EXPECT_EQ(SavedLoginInfo({ true, true, true }, true, true), 0) << "no id to keep";
    EXPECT_EQ(SavedLoginInfo({ false, true, true }, false, true), 0);

    // A field that shows its placeholder holds that text like any other, so it is recognised by
    // comparison. An empty field is not a placeholder.
    EXPECT_TRUE(IsPlaceholderText(u"아이디", u"아이디"));
    EXPECT_FALSE(IsPlaceholderText(u"kim", u"아이디"));
    EXPECT_FALSE(IsPlaceholderText(u"", u"아이디"));
    // Only the first nine characters count.
    EXPECT_TRUE(IsPlaceholderText(u"123456789abc", u"123456789xyz"));
    // Eight characters against nine differ at the ninth place, so a mere beginning of the
    // placeholder does not count as one.
    EXPECT_FALSE(IsPlaceholderText(u"12345678", u"123456789"));
}

// ---- the dialog -----------------------------------------------------------------------------

const std::u16string kDialogFolder = u"/opt/glimmora";

// A 2x2 24-bit BMP, enough for the captcha picture.
std::string TinyBmp()
{
    std::string b = "BM";
    // Writes the lowest bytes of `v`, low byte first, as the BMP format stores its numbers:
    // put(70, 4) gives 46 00 00 00 in hexadecimal.
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The file size: 14 bytes of file header and 40 of info header make 54, and two rows of 8
    // bytes add 16.
    put(54 + 16, 4);
    put(0, 4);
    // The pixels begin right behind the two headers.
    put(54, 4);
    // The info header starts here: its own size, width 2, height 2, one plane, 24 bits, no
    // compression and 16 bytes of pixels. The four zeros after that leave resolution and colour
    // table unset.
    put(40, 4);
    put(2, 4);
    put(2, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(16, 4);
    put(0, 4);
    put(0, 4);
    put(0, 4);
    put(0, 4);
    for (int row = 0; row < 2; ++row) {
        // A pixel is stored as blue, green, red, so 0x0000FF written low byte first is FF 00 00, a
        // pure blue.
        put(0x0000FF, 3);
        put(0x0000FF, 3);
        // Rows are padded to a multiple of four bytes: two pixels take 6, so 2 more follow.
        put(0, 2);
    }
    return b;
}

// Runs the dialog against fresh fake servers and a secret store in memory, so that a test can read
// back both what was sent and what was kept.
class LoginDialogTest : public glimmora::test::MarkupDialogTest {
protected:
    void SetUp() override
    {
        glimmora::test::MarkupDialogTest::SetUp();
        // A fatal failure in the base returns from the base's SetUp only, so it has to be asked
        // for here before anything is built on it.
        if (HasFatalFailure())
            return;
        glimmora::test::StartPortalFakes(m_id, m_static, m_toolbar);
        m_settings.Load();
        // The keys page is fetched before each login form, so it is answered for all tests; a test
        // then sets just the form's answer.
        m_id->Answer(CLoginProtocol::kKeysPath, FakeReply { 200, PortalTest::KeysPage(), {}, {} });
    }
    void TearDown() override
    {
        SavedLogin(&m_store).RemovePassword(kDialogFolder);
        glimmora::test::MarkupDialogTest::TearDown();
    }

    static std::u16string Text(const char16_t* key)
    {
        return CStringResourceLoader::GetInstance()->LoadLocalizedString(key);
    }
    static bool Checked(HWND dialog, int id)
    {
        return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static std::u16string Field(HWND window)
    {
        return glimmora::test::WindowText(window);
    }
    void AnswerForm(FakeReply reply) { m_id->Answer(CLoginProtocol::kLoginPath, std::move(reply)); }
    // Counts by path alone: the query is cut, so /captcha/img?k=1 counts as /captcha/img. A target
    // without a query is compared whole, since find then gives npos.
    size_t Requests(const std::string& path) const
    {
        size_t n = 0;
        for (const auto& r : m_id->Requests())
            n += r.target.substr(0, r.target.find('?')) == path;
        return n;
    }
    // Puts a saved login in place before the dialog opens. `flags` are the bits of SavedLoginInfo,
    // and the id is stored in its encoded form.
    void SaveLogin(int flags, const std::u16string& id, const std::u16string& password)
    {
        m_settings.SetOptLoginInfo(0, flags);
        m_settings.SetOptLoginId(0, SavedLogin::EncodeId(id).c_str());
        // An empty password writes nothing and does not remove one saved earlier in the same test.
        if (!password.empty()) {
            ASSERT_TRUE(SavedLogin(&m_store).SavePassword(kDialogFolder, password));
        }
    }
    // Types into a control of the dialog as the user would.
    static void Type(HWND field, const std::u16string& text)
    {
        // The focus comes first and is pumped through, because gaining it clears a placeholder.
        // Then all the text is selected, so the first character typed replaces what the field
        // held.
        SetFocus(field);
        Pump();
        SendMessageW(field, EM_SETSEL, 0, -1);
        // Typed one by one so that the field's own filter sees each character: "12a34" leaves
        // "1234" in the one-time password field.
        for (char16_t c : text)
            user::test::TypeChar(c);
        Pump();
    }
    INT_PTR Run(CLoginDlg& dialog) { return dialog.DoModal(owner); }

    std::unique_ptr<FakeAlbumServer> m_id;
    std::unique_ptr<FakeAlbumServer> m_static;
    std::unique_ptr<FakeAlbumServer> m_toolbar;
    // Declared before m_settings, which is built on its address and so has to be destroyed first.
    MemorySecretStore m_store;
    CZPRegData m_settings { &m_store };
    CLoginProtocol m_protocol;
};

TEST_F(LoginDialogTest, OpensWithTheSavedLogin)
{
    struct Case {
        const char* name;
        int flags;
        bool saveId, savePassword, autoLogin;
        const char16_t* idText; // null: the placeholder
        int passwordLength; // -1: the placeholder's
        char16_t passwordChar;
        int focus;
    };
    // The focus goes to what the user has to do next: the login button when id and password are
    // known, the password field when only the id is, and the id field otherwise.
    const Case cases[] = {
        { "everything kept", 7, true, true, true, u"kim", 6, u'*', loginid::kLogin },
        { "id and password kept", 3, true, true, false, u"kim", 6, u'*', loginid::kLogin },
        // The password field takes the focus, which clears its placeholder.
        { "only the id", 1, true, false, false, u"kim", 0, u'*', loginid::kPassword },
        { "nothing", 0, false, false, false, nullptr, -1, 0, loginid::kId },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Id and password are stored in all four cases, so it is the flags that decide what the
        // dialog shows and not whether the data exists.
        SaveLogin(c.flags, u"kim", u"pw1234");
        CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
        // Shows that the step ran at all; without it a dialog that ended at once would pass with
        // nothing checked.
        bool ran = false;
        steps.push_back([&](HWND dlg) {
            ran = true;
            EXPECT_EQ(Checked(dlg, loginid::kSaveId), c.saveId);
            EXPECT_EQ(Checked(dlg, loginid::kSavePassword), c.savePassword);
            EXPECT_EQ(Checked(dlg, loginid::kAutoLogin), c.autoLogin);
            HWND id = GetDlgItem(dlg, loginid::kId);
            HWND pw = GetDlgItem(dlg, loginid::kPassword);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
            EXPECT_EQ(Field(id), c.idText ? c.idText : u"") << "an id field with the focus has no placeholder";
            // The password field answers nobody's WM_GETTEXT; the length tells what it holds.
            EXPECT_EQ(Field(pw), u"");
            EXPECT_EQ(GetWindowTextLengthW(pw), c.passwordLength < 0 ? int(Text(u"LOGINDLG_PW").size()) : c.passwordLength);
            // While the placeholder is shown the field has no password character, so that its
            // words can be read; a real password is masked by "*".
            EXPECT_EQ(SendMessageW(pw, EM_GETPASSWORDCHAR, 0, 0), c.passwordChar);
            RECT r {};
            GetWindowRect(dlg, &r);
            EXPECT_EQ(r.right - r.left, 279);
            EXPECT_EQ(r.bottom - r.top, 272);
            glimmora::test::Press(VK_ESCAPE);
        });
        EXPECT_EQ(Run(dialog), 0);
        EXPECT_TRUE(ran);
        // The step changed nothing by hand, so this also catches a dialog that rewrites the flags
        // merely by opening and closing.
        EXPECT_EQ(m_settings.GetOptLoginInfo(), c.flags) << "Esc keeps the saved login as it was";
        EXPECT_EQ(Requests(CLoginProtocol::kLoginPath), 0u);
    }
}

TEST_F(LoginDialogTest, ClickedBoxesPullTheOthersAlong)
{
    SaveLogin(0, u"", u"");
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        ClickWindow(GetDlgItem(dlg, loginid::kAutoLogin));
        EXPECT_TRUE(Checked(dlg, loginid::kSaveId));
        EXPECT_TRUE(Checked(dlg, loginid::kSavePassword));
        EXPECT_TRUE(Checked(dlg, loginid::kAutoLogin));
        ClickWindow(GetDlgItem(dlg, loginid::kSavePassword));
        EXPECT_TRUE(Checked(dlg, loginid::kSaveId));
        EXPECT_FALSE(Checked(dlg, loginid::kSavePassword));
        EXPECT_FALSE(Checked(dlg, loginid::kAutoLogin));
        ClickWindow(GetDlgItem(dlg, loginid::kSaveId));
        EXPECT_FALSE(Checked(dlg, loginid::kSaveId));
        // Everything ticked and typed, then the close button: nothing is kept.
        ClickWindow(GetDlgItem(dlg, loginid::kAutoLogin));
        Type(GetDlgItem(dlg, loginid::kId), u"lee");
        Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
        ClickWindow(GetDlgItem(dlg, loginid::kClose));
    });
    EXPECT_EQ(Run(dialog), 0);
    EXPECT_EQ(m_settings.GetOptLoginInfo(), 0);
    EXPECT_EQ(std::u16string(m_settings.GetOptLoginId()), u"");
    // Counts all the secrets in the store, so a password saved under another folder would show as
    // well.
    EXPECT_EQ(m_store.Count(), 0u);
    EXPECT_TRUE(steps.empty()) << "the close button ended the dialog";
}

TEST_F(LoginDialogTest, MissingIdOrPasswordIsToldAndNothingIsSent)
{
    SaveLogin(0, u"", u"");
    struct Case {
        const char* name;
        // Null leaves the field alone, so it shows its placeholder when the login button is
        // pressed.
        const char16_t* id;
        const char16_t* password;
        const char16_t* key;
        int focus;
    };
    const Case cases[] = {
        { "placeholder id", nullptr, u"secret", u"LOGIN_ENTER_ID", loginid::kId },
        { "placeholder password", u"kim", nullptr, u"LOGIN_ENTER_PW", loginid::kPassword },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
        steps.push_back([&](HWND dlg) {
            if (c.password)
                Type(GetDlgItem(dlg, loginid::kPassword), c.password);
            if (c.id)
                Type(GetDlgItem(dlg, loginid::kId), c.id);
            SetFocus(GetDlgItem(dlg, loginid::kSavePassword)); // the fields show their placeholders again
            Pump();
            // The login has to take a placeholder for a missing entry; otherwise the placeholder's
            // words would be sent as an id or a password.
            ClickWindow(GetDlgItem(dlg, loginid::kLogin));
            Pump();
            ASSERT_NE(dialog.MessageWindow(), nullptr);
            EXPECT_EQ(dialog.MessageWindow()->Text(), Text(c.key));
            // The message has the keyboard; once it is closed the field to mend has it.
            glimmora::test::Press(VK_RETURN);
            Pump();
            // The message object stays after its window has gone, so a closed message is seen by
            // IsWindow and not by a null pointer.
            EXPECT_FALSE(dialog.MessageWindow()->IsWindow());
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
            glimmora::test::Press(VK_ESCAPE);
        });
        Run(dialog);
        EXPECT_EQ(Requests(CLoginProtocol::kLoginPath), 0u);
        // Not even the keys were fetched: the fields are checked before the first request.
        EXPECT_EQ(Requests(CLoginProtocol::kKeysPath), 0u);
    }
}

TEST_F(LoginDialogTest, ASuccessfulLoginEndsWithOkAndKeepsTheChoices)
{
    SaveLogin(0, u"", u"");
    // The answer 11 with a cookie is a completed login, which ends the dialog without a further
    // key or click.
    AnswerForm(FakeReply { 200, "11", { { "Set-Cookie", "qid_a=1; Path=/" } }, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        Type(GetDlgItem(dlg, loginid::kId), u"kim");
        Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
        ClickWindow(GetDlgItem(dlg, loginid::kSavePassword));
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
    });
    EXPECT_EQ(Run(dialog), IDOK);
    EXPECT_EQ(m_protocol.GetCookie(), "qid_a=1");
    // Each part of the decrypted text has its length in front: 4 for "otk1", 3 for the id and 6
    // for the password. Three length bytes and 13 characters make the 16 given here.
    EXPECT_EQ(PortalTest::Decrypt(PortalTest::Field(m_id->Requests().back().body, "encpw")),
        std::string("\x04otk1\x03kim\x06pw1234", 16));
    // Only save password was clicked, but it ticks save id as well: 1 + 2 = 3.
    EXPECT_EQ(m_settings.GetOptLoginInfo(), 3);
    EXPECT_EQ(SavedLogin::DecodeId(m_settings.GetOptLoginId()), u"kim");
    EXPECT_EQ(SavedLogin(&m_store).LoadPassword(kDialogFolder), u"pw1234");
}

// Closing a message by its button, Enter or Esc hands the same follow-up to the dialog: the
// captcha panel after code 14, the login panel after a wrong one-time password (37).
TEST_F(LoginDialogTest, EveryWayOfClosingAMessageDeliversItsFollowUp)
{
    // The id is saved in advance, so the step only has to type a password.
    SaveLogin(1, u"kim", u"");
    m_id->Answer("/captcha/img", FakeReply { 200, TinyBmp(), {}, {} });
    enum class Way { Button, Enter, Esc };
    for (Way way : { Way::Button, Way::Enter, Way::Esc }) {
        SCOPED_TRACE(int(way));
        // Closes the message in the way under test. The Pump at the end lets the follow-up reach
        // the dialog before the caller looks at the panel.
        const auto close = [&](CLoginDlg& dialog) {
            ASSERT_NE(dialog.MessageWindow(), nullptr);
            if (way == Way::Button)
                ClickWindow(dialog.MessageWindow()->OkButton());
            else
                glimmora::test::Press(way == Way::Enter ? VK_RETURN : VK_ESCAPE);
            Pump();
            EXPECT_FALSE(dialog.MessageWindow()->IsWindow());
        };
        // The answer 14 names the picture in its Captcha header; without that address the message
        // would lead to the login panel instead.
        AnswerForm(FakeReply { 200, "14", { { "Captcha", m_id->Base() + "/captcha/img?k=1" } }, {} });
        CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
        steps.push_back([&](HWND dlg) {
            Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
            ClickWindow(GetDlgItem(dlg, loginid::kLogin));
            Pump();
            close(dialog);
            // Panel() counts 0 for login, 1 for the captcha and 2 for the one-time password.
            EXPECT_EQ(dialog.Panel(), 1);
            // The captcha answered with a wrong one-time password: back to the login panel.
            AnswerForm(FakeReply { 200, "37", {}, {} });
            Type(dialog.CaptchaEdit(), u"x7k");
            ClickWindow(GetDlgItem(dlg, loginid::kLogin));
            Pump();
            ASSERT_NE(dialog.MessageWindow(), nullptr);
            EXPECT_EQ(dialog.MessageWindow()->Text(), Text(u"LOGINDLG_MSG_WRONGOTP"));
            // The message is open but the panel has not changed yet: the switch waits until the
            // message is closed.
            EXPECT_EQ(dialog.Panel(), 1);
            close(dialog);
            EXPECT_EQ(dialog.Panel(), 0);
            glimmora::test::Press(VK_ESCAPE);
        });
        EXPECT_EQ(Run(dialog), 0);
    }
}

TEST_F(LoginDialogTest, CaptchaPanelAfterTheMessageAndBackToLogin)
{
    SaveLogin(1, u"kim", u"");
    const std::string captcha = m_id->Base() + "/captcha/img?k=1";
    AnswerForm(FakeReply { 200, "14", { { "Captcha", captcha } }, {} });
    m_id->Answer("/captcha/img", FakeReply { 200, TinyBmp(), {}, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        HWND id = GetDlgItem(dlg, loginid::kId);
        // The place of the id field before any switch, in client coordinates; the later places are
        // measured against it.
        const RECT recorded = dialog.RecordedRect(id);
        Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        EXPECT_EQ(dialog.MessageWindow()->Text(),
            LoginMessageText(LoginMessageFor(14, true), 14, u"", [](const std::u16string& k) { return Text(k.c_str()); }));
        EXPECT_EQ(dialog.Panel(), 0) << "the panel changes when the message is closed";
        ClickWindow(dialog.MessageWindow()->OkButton());
        Pump();
        EXPECT_EQ(dialog.Panel(), 1);
        EXPECT_TRUE(IsWindowVisible(dialog.CaptchaEdit()));
        EXPECT_TRUE(dialog.HasCaptchaPicture());
        RECT r {};
        GetWindowRect(id, &r);
        // GetWindowRect gives screen coordinates, while the recorded place counts from the
        // dialog's client area.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.top, recorded.top + 127);
        // A second switch does not move the fields again, but fetches a new picture.
        PostMessageW(dlg, WM_USER, kPanelCaptcha, 0);
        Pump();
        GetWindowRect(id, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.top, recorded.top + 127);
        // One fetch came with the first switch and one with the second, even though the panel was
        // already showing.
        EXPECT_EQ(Requests("/captcha/img"), 2u);
        // A failed fetch keeps the picture; one that comes but cannot be read empties the view,
        // as the old captcha's answer no longer holds.
        m_id->Answer("/captcha/img", FakeReply { 500, TinyBmp(), {}, {} });
        ClickWindow(GetDlgItem(dlg, loginid::kCaptchaRefresh));
        EXPECT_EQ(Requests("/captcha/img"), 3u);
        EXPECT_TRUE(dialog.HasCaptchaPicture());
        m_id->Answer("/captcha/img", FakeReply { 200, "not a picture", {}, {} });
        ClickWindow(GetDlgItem(dlg, loginid::kCaptchaRefresh));
        EXPECT_EQ(Requests("/captcha/img"), 4u);
        EXPECT_FALSE(dialog.HasCaptchaPicture());
        // A good picture after the unreadable one shows that an emptied view recovers with the
        // next refresh.
        m_id->Answer("/captcha/img", FakeReply { 200, TinyBmp(), {}, {} });
        ClickWindow(GetDlgItem(dlg, loginid::kCaptchaRefresh));
        EXPECT_TRUE(dialog.HasCaptchaPicture());
        // An empty captcha field is told, not sent.
        const size_t sent = Requests(CLoginProtocol::kLoginPath);
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        EXPECT_EQ(Requests(CLoginProtocol::kLoginPath), sent);
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        EXPECT_EQ(dialog.MessageWindow()->Text(), Text(u"LOGINDLG_MSG_EMPTYCAPTCHA"));
        dialog.MessageWindow()->Close();
        PostMessageW(dlg, WM_USER, kPanelLogin, 0);
        Pump();
        EXPECT_EQ(dialog.Panel(), 0);
        EXPECT_FALSE(IsWindowVisible(dialog.CaptchaEdit()));
        GetWindowRect(id, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        // Exactly the old place: the shift of 127 is taken back once, although the captcha panel
        // was asked for twice.
        EXPECT_EQ(r.top, recorded.top);
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
}

TEST_F(LoginDialogTest, OneTimePasswordPanelAndItsApproval)
{
    SaveLogin(1, u"kim", u"");
    // The answer 35 brings the address of the second step. It ends in "otp=", so the digits typed
    // can be put straight behind it.
    AnswerForm(FakeReply { 200, "35", { { "Redirect_url", m_id->Base() + "/second?key=K1&otp=" } }, {} });
    m_id->Answer("/second", FakeReply { 200, "11", { { "Set-Cookie", "qid_b=2" }, { "Auto", "tok9" } }, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        EXPECT_EQ(dialog.MessageWindow(), nullptr) << "the one-time password needs no message";
        EXPECT_EQ(dialog.Panel(), 2);
        EXPECT_TRUE(IsWindowVisible(dialog.OtpEdit()));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, loginid::kId)));
        HWND keep = GetDlgItem(dlg, loginid::kKeepOtp);
        // The user may choose here because automatic login is off; with it on, the box is ticked
        // and locked, as AutomaticLoginForcesTheApprovalToBeKept shows.
        EXPECT_TRUE(IsWindowEnabled(keep));
        EXPECT_FALSE(SendMessageW(keep, BM_GETCHECK, 0, 0));
        // An empty field is told, not sent.
        ClickWindow(GetDlgItem(dlg, loginid::kOtpConfirm));
        Pump();
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        EXPECT_EQ(dialog.MessageWindow()->Text(), Text(u"LOGINDLG_MSG_EMPTYOTP"));
        // The message is closed before the typing starts, since an open message has the keyboard.
        dialog.MessageWindow()->Close();
        Pump();
        Type(dialog.OtpEdit(), u"12a34");
        EXPECT_EQ(Field(dialog.OtpEdit()), u"1234") << "digits only";
        ClickWindow(keep);
        // Enter on this panel confirms the one-time password, not the login.
        // The key is left to the dialog's own loop.
        SetFocus(dialog.OtpEdit());
        glimmora::test::Press(VK_RETURN);
    });
    EXPECT_EQ(Run(dialog), IDOK);
    // The ticked box adds "&auto=init" to the address. The server answers that with a token in its
    // Auto header, which is then kept for later logins.
    EXPECT_EQ(m_id->Requests().back().target, "/second?key=K1&otp=1234&auto=init");
    EXPECT_EQ(m_settings.GetKeepOtp(), 1);
    EXPECT_EQ(SavedLogin::OtpToken(m_settings), "tok9");
}

// A whole sign-in as a user makes it: id and password typed, the server asks for a captcha,
// the answer typed under the picture, then a one-time password, then signed in. Every request
// the dialog sent, the frames it drew around the fields of each panel, and the clicks it
// counted are checked; the screenshots are kept under $GLIMMORA_DIALOG_SHOTS when set.
TEST_F(LoginDialogTest, ASignInThroughTheCaptchaAndTheOneTimePassword)
{
    SaveLogin(0, u"", u"");
    // The dialog counts its clicks through the process-wide CTallyoManager, which takes its
    // address from the settings. This server therefore has to be named there before the first
    // click.
    FakeAlbumServer statistics;
    CRegistry(HKEY_CURRENT_USER)
        .WriteString(settings::kSettingsKey, settings::kStatisticsValue, win32::FromUtf8(statistics.Base()).c_str());
    m_id->Answer("/captcha/img", FakeReply { 200, TinyBmp(), {}, {} });
    AnswerForm(FakeReply { 200, "14", { { "Captcha", m_id->Base() + "/captcha/img?k=c1" } }, {} });
    m_id->Answer("/second", FakeReply { 200, "11", { { "Set-Cookie", "qid_final=3; Secure" } }, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    // The left edge of the frame drawn 5 pixels left of a field, half-way down it.
    const auto frameAt = [](HWND dlg, HWND field) {
        RECT r {};
        GetWindowRect(field, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        return Pixel(dlg, r.left - 5, (r.top + r.bottom) / 2);
    };
    constexpr uint32_t kFrame = 0x9FB7D3;
    // Colours are 0xRRGGBB, so this asks for strong blue and weak red. White and the greys fail,
    // as their red equals their blue.
    const auto Accent = [](uint32_t c) { return (c & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) < 0x90; };
    std::vector<std::string> shots;
    // The first step ends with an Enter and not with the end of the dialog: the dialog's loop
    // handles that key and then calls the second step.
    steps.push_back([&](HWND dlg) {
        HWND id = GetDlgItem(dlg, loginid::kId);
        EXPECT_EQ(frameAt(dlg, id), kFrame);
        EXPECT_EQ(frameAt(dlg, GetDlgItem(dlg, loginid::kPassword)), kFrame);
        Type(id, u"kim");
        Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
        ClickWindow(GetDlgItem(dlg, loginid::kSaveId));
        shots.push_back(Shot(dlg, "login-1-typed"));
        // The boxes paint their ground in the panel's own paper: no strip of another grey.
        for (int box : { loginid::kSaveId, loginid::kSavePassword, loginid::kAutoLogin })
            EXPECT_EQ(Count(GetDlgItem(dlg, box), [](uint32_t c) { return c == 0xF1F3F6; }), 0) << box;
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        shots.push_back(Shot(dialog.MessageWindow()->m_hWnd, "login-2-needs-captcha"));
        // The hint goes on a line of its own: no letter reaches the darkened margin beside the
        // white panel (16 pixels on each side).
        HWND message = dialog.MessageWindow()->m_hWnd;
        // The white panel runs from 16 to 263 of the 279 pixels across, so the columns tested, 0
        // to 12 and 266 to 278, lie in the two margins. The rows cover the height where the text
        // and its hint stand.
        int inMargin = 0;
        for (int y = 100; y < 200; ++y)
            for (int x : { 0, 4, 8, 12, 266, 270, 274, 278 })
                inMargin += Dark(Pixel(message, x, y));
        EXPECT_EQ(inMargin, 0);
        // The message's mark: the package's round accent picture, not a dot.
        EXPECT_GT(Count(message, Accent), 200);
        ClickWindow(dialog.MessageWindow()->OkButton());
        Pump();
        ASSERT_EQ(dialog.Panel(), 1);
        EXPECT_TRUE(dialog.HasCaptchaPicture());
        EXPECT_EQ(frameAt(dlg, id), kFrame) << "the frame moved down with the field";
        EXPECT_EQ(frameAt(dlg, dialog.CaptchaEdit()), kFrame);
        // The captcha's answer goes with the second form; then the one-time password.
        AnswerForm(FakeReply { 200, "35", { { "Redirect_url", m_id->Base() + "/second?key=K%2B1&otp=" } }, {} });
        Type(dialog.CaptchaEdit(), u"x7&k");
        shots.push_back(Shot(dlg, "login-3-captcha"));
        // The find-id and join buttons are text links on the panel's paper, not button faces.
        for (int link : { loginid::kFindId, loginid::kJoin }) {
            HWND button = GetDlgItem(dlg, link);
            RECT r {};
            GetClientRect(button, &r);
            // Client rectangles start at 0, so right times bottom is the whole area. More than
            // half of it has to be bare paper, which a drawn button face would cover.
            EXPECT_GT(Count(button, [](uint32_t c) { return c == 0xF4F6F8; }), r.right * r.bottom / 2) << link;
            EXPECT_GT(Count(button, Dark), 10) << "its text";
        }
        // The refresh button shows its circling arrow in the accent colour.
        EXPECT_GT(Count(GetDlgItem(dlg, loginid::kCaptchaRefresh), Accent), 20);
        // Enter is left to the dialog's own loop, which turns it into the login button.
        glimmora::test::Press(VK_RETURN);
    });
    // By now the Enter has sent the second form and its answer 35 has opened this panel, so there
    // is no message to close first.
    steps.push_back([&](HWND dlg) {
        ASSERT_EQ(dialog.Panel(), 2);
        EXPECT_FALSE(dialog.MessageWindow()->IsWindow()) << "the one-time password needs no message";
        EXPECT_FALSE(IsWindowVisible(dialog.CaptchaEdit()));
        EXPECT_EQ(frameAt(dlg, dialog.OtpEdit()), kFrame);
        Type(dialog.OtpEdit(), u"482915");
        shots.push_back(Shot(dlg, "login-4-one-time-password"));
        EXPECT_EQ(Count(GetDlgItem(dlg, loginid::kKeepOtp), [](uint32_t c) { return c == 0xF1F3F6; }), 0);
        // The help and other-login buttons are text links on the panel's paper.
        for (int link : { loginid::kOtpHelp, loginid::kOtherAuth }) {
            HWND button = GetDlgItem(dlg, link);
            RECT r {};
            GetClientRect(button, &r);
            EXPECT_GT(Count(button, [](uint32_t c) { return c == 0xF4F6F8; }), r.right * r.bottom / 2);
            EXPECT_GT(Count(button, Dark), 10) << "its text";
        }
        // The hint button shows a question mark: a hook from the frame's top, wider than the
        // dot apart below it (a plain dot in the middle before).
        std::vector<int> left, right;
        // Notes the leftmost and rightmost accent pixel of each of the 14 rows. A row without any
        // keeps 14 and -1, which no real column can have.
        for (int y = 0; y < 14; ++y) {
            left.push_back(14);
            right.push_back(-1);
            for (int x = 0; x < 14; ++x)
                if (Accent(Pixel(GetDlgItem(dlg, loginid::kOtpHint), x, y))) {
                    left.back() = std::min(left.back(), x);
                    right.back() = std::max(right.back(), x);
                }
        }
        const auto inked = [&](int y) { return right[y] >= 0; };
        const auto first = std::find_if(left.begin(), left.end(), [](int x) { return x < 14; }) - left.begin();
        // base() of a reverse iterator points one past the element found, so 1 is taken off: ink
        // that ends in row 12 gives a base of 13 and `last` 12.
        const auto last = std::find_if(right.rbegin(), right.rend(), [](int x) { return x >= 0; }).base() - right.begin() - 1;
        EXPECT_LE(first, 2) << "the hook starts at the top";
        EXPECT_GE(last, 10) << "the dot sits at the bottom";
        // Ends as the lowest empty row between hook and dot. It stays at -1 when the ink has no
        // break, and the check below then fails.
        int gap = -1;
        for (int y = static_cast<int>(first); y < last; ++y)
            if (!inked(y))
                gap = y;
        EXPECT_GT(gap, 6) << "the dot stands apart from the stem, below the middle";
        EXPECT_GE(right[first + 2] - left[first + 2], 3) << "the hook is wide";
        EXPECT_LE(right[last] - left[last], 2) << "the dot is narrow";
        ClickWindow(GetDlgItem(dlg, loginid::kOtpConfirm));
    });
    EXPECT_EQ(Run(dialog), IDOK);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(shots.size(), 4u);

    std::vector<std::string> sent;
    for (const auto& r : m_id->Requests())
        sent.push_back(r.method + " " + r.target.substr(0, r.target.find('?')));
    // The keys page appears twice because each login form fetches it afresh; the picture's request
    // lies between the two forms.
    EXPECT_EQ(sent,
        (std::vector<std::string> { "GET " + std::string(CLoginProtocol::kKeysPath),
            "POST " + std::string(CLoginProtocol::kLoginPath), "GET /captcha/img",
            "GET " + std::string(CLoginProtocol::kKeysPath), "POST " + std::string(CLoginProtocol::kLoginPath),
            "GET /second" }));
    const auto forms = m_id->Requests();
    // Fatal, because the entries 1, 2 and 4 are read by index below.
    ASSERT_EQ(forms.size(), 6u);
    EXPECT_EQ(PortalTest::Field(forms[1].body, "ca"), "") << "no captcha with the first form";
    EXPECT_EQ(PortalTest::Field(forms[4].body, "ca"), "x7%26k") << "the answer percent-encoded, one field";
    // The second form repeats id and password, although the user typed them only once, on the
    // login panel.
    EXPECT_EQ(PortalTest::Decrypt(PortalTest::Field(forms[4].body, "encpw")),
        std::string("\x04otk1\x03kim\x06pw1234", 16));
    EXPECT_EQ(forms[2].target, "/captcha/img?k=c1");
    // The %2B of the redirect address is passed on as it came. No "&auto=init" follows the digits,
    // as the box for keeping the approval was left alone.
    EXPECT_EQ(forms.back().target, "/second?key=K%2B1&otp=482915");
    // Attributes such as Secure are cut off; what is kept is the name and the value.
    EXPECT_EQ(m_protocol.GetCookie(), "qid_final=3");
    EXPECT_EQ(m_settings.GetOptLoginInfo(), 1) << "only the id was to be kept";
    EXPECT_EQ(SavedLogin::DecodeId(m_settings.GetOptLoginId()), u"kim");
    EXPECT_EQ(m_store.Count(), 0u) << "no password kept";

    // The remember-id box and the two presses of the login button (the captcha's by Enter).
    CTallyoManager::GetInstance().WaitUntilIdle();
    std::vector<std::string> clicks;
    for (const auto& r : statistics.Requests())
        clicks.push_back(r.target.substr(r.target.find("&a=") + 3));
    // The message's button and the one-time password's confirm button are not counted. Reading the
    // list is meaningful only after the wait above, since clicks leave on another thread.
    EXPECT_EQ(clicks, (std::vector<std::string> { "log.id", "log.login", "log.login" }));
}

TEST_F(LoginDialogTest, AutomaticLoginForcesTheApprovalToBeKept)
{
    // With id and password both saved, pressing the login button is enough and nothing has to be
    // typed.
    SaveLogin(7, u"kim", u"pw1234");
    AnswerForm(FakeReply { 200, "35", { { "Redirect_url", m_id->Base() + "/second?key=K1&otp=" } }, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        ASSERT_EQ(dialog.Panel(), 2);
        HWND keep = GetDlgItem(dlg, loginid::kKeepOtp);
        EXPECT_FALSE(IsWindowEnabled(keep));
        EXPECT_TRUE(SendMessageW(keep, BM_GETCHECK, 0, 0));
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
}

// The help and sign-up links open the ID service's pages in the user's browser (a fake
// xdg-open that writes what it was given).
TEST_F(LoginDialogTest, TheLinksOpenTheServicesPagesInTheBrowser)
{
    FakeXdgOpen browser(root());
    std::string opened;
    SaveLogin(1, u"kim", u"");
    AnswerForm(FakeReply { 200, "35", { { "Redirect_url", m_id->Base() + "/second?key=K%2B1&otp=" } }, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        ClickWindow(GetDlgItem(dlg, loginid::kFindId));
        // Added up after each click, so `opened` holds the four addresses in the order of the
        // clicks.
        opened += browser.Opened();
        ClickWindow(GetDlgItem(dlg, loginid::kJoin));
        opened += browser.Opened();
        Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        ASSERT_EQ(dialog.Panel(), 2);
        ClickWindow(GetDlgItem(dlg, loginid::kOtpHelp));
        opened += browser.Opened();
        ClickWindow(GetDlgItem(dlg, loginid::kOtherAuth));
        opened += browser.Opened();
        glimmora::test::Press(VK_ESCAPE);
    });
    Run(dialog);
    const std::string base = m_id->Base();
    // The key stays as it came in the redirect address, K%2B1, and is encoded as a value of the
    // new query: its % becomes %25, which gives K%252B1.
    EXPECT_EQ(opened,
        base + "/help/work.php?work=idinquiry\n" + base + "/join.html\n" + base + "/ops/step2/faq.tessaly?faqId=21136\n"
            + base + "/login/ext/extsecondAuth.tessaly?key=K%252B1\n");
}

// The slot of the box's strip: under the mouse (1) before ticked (2), disabled (3) before
// both, else plain (0); each is drawn.
TEST_F(LoginDialogTest, CheckBoxesDrawTheirStripsSlotByHoverTickAndEnable)
{
    // No dialog runs in this test: a plain check box is made on the owner and handed to
    // CSkinCheckbox, which takes over its drawing.
    HWND window = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 76, 13, owner,
        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CSkinCheckbox box;
    ASSERT_TRUE(box.SubclassWindow(window));
    // Moves the mouse onto the box or well away from it. The box covers 10 to 86 across and 10 to
    // 23 down in the owner, so (300, 300) lies outside.
    const auto hover = [&](bool over) {
        POINT at = over ? POINT { 5, 5 } : POINT { 300, 300 };
        ClientToScreen(over ? window : owner, &at);
        user::test::MouseMove(at.x, at.y);
        Pump();
    };
    struct Case {
        const char* name;
        bool ticked;
        bool over;
        bool enabled;
        int slot;
    };
    // The order matters, as the pictures are compared by index below: 0 plain, 1 plain under the
    // mouse, 2 and 3 ticked, 4 and 5 disabled, of which 4 is the ticked one.
    const Case cases[] = {
        { "plain", false, false, true, 0 },
        { "plain under the mouse", false, true, true, 1 },
        { "ticked", true, false, true, 2 },
        { "ticked under the mouse", true, true, true, 1 },
        { "disabled", true, false, false, 3 },
        { "disabled under the mouse", false, true, false, 3 },
    };
    // The box picture (the strip's 13 by 13 slot), pixel by pixel.
    std::vector<std::vector<uint32_t>> corner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mouse leaves before the state changes, so every case starts from the same point and
        // a hover is a real entry into the box.
        hover(false);
        box.SetChecked(c.ticked);
        EnableWindow(window, c.enabled);
        hover(c.over);
        EXPECT_EQ(box.StateIndex(), c.slot);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        std::vector<uint32_t> picture;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                picture.push_back(Pixel(window, x, y));
        corner.push_back(picture);
    }
    // Each slot its own picture: plain, under the mouse, ticked and disabled all differ.
    EXPECT_NE(corner[0], corner[1]);
    EXPECT_NE(corner[0], corner[2]);
    EXPECT_NE(corner[1], corner[2]);
    EXPECT_NE(corner[0], corner[4]);
    // Disabled, a ticked box still shows its tick.
    EXPECT_NE(corner[4], corner[5]);
    // Both boxes are ticked, so the difference comes from the mouse alone: slot 1 wins over slot
    // 2.
    EXPECT_NE(corner[2], corner[3]);
    DestroyWindow(window);
}

TEST_F(LoginDialogTest, APendingResultIsShownWhenTheDialogOpens)
{
    SaveLogin(1, u"kim", u"");
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    // Given before Run, because the dialog shows it as part of opening; no login is sent in this
    // test.
    dialog.SetPendingResult(5);
    steps.push_back([&](HWND) {
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        std::u16string expected = Text(u"LOGIN_ERROR_5");
        ASSERT_NE(expected.find(u"\r\n"), std::u16string::npos) << "a two-line text";
        // Removes one character, the "\r", so that "\r\n" becomes the single "\n" that the message
        // window holds.
        expected.erase(expected.find(u"\r\n"), 1);
        EXPECT_EQ(dialog.MessageWindow()->Text(), expected) << "line breaks are single";
        // Closing a message without a panel code leaves the panel as it is.
        glimmora::test::Press(VK_RETURN);
        Pump();
        EXPECT_EQ(dialog.Panel(), 0);
        glimmora::test::Press(VK_ESCAPE);
    });
    Run(dialog);
}

// A message box the dialog opens runs its own loop, which reports idle to its owner, the dialog:
// the dialog's procedure is wrapped so the box's texts are kept and the box is answered by
// Enter, as a user would.
struct SeenBox {
    std::u16string caption, text;
    bool icon;
};
// Globals, because a window procedure gets no pointer to the test. A test clears g_boxes before
// each case and sets g_dialogProc to the procedure it replaces, so one wrapped dialog can be open
// at a time.
std::vector<SeenBox> g_boxes;
WNDPROC g_dialogProc = nullptr;

// True when the message was a box's idle report: its texts are kept and it is answered.
bool KeptAndAnswered(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog or message box that waits for input sends this to its owner with its own window in
    // lParam. Idle reports of another kind, such as a menu's, are left to the normal procedure.
    if (message != WM_ENTERIDLE || wParam != MSGF_DIALOGBOX)
        return false;
    HWND box = reinterpret_cast<HWND>(lParam);
    // The text is read from the control with id 0xFFFF, and an icon shows as a control with id 20.
    // Both are read before the Enter below, which closes the box.
    g_boxes.push_back({ glimmora::test::WindowText(box), glimmora::test::WindowText(GetDlgItem(box, 0xFFFF)),
        GetDlgItem(box, 20) != nullptr });
    glimmora::test::Press(VK_RETURN);
    return true;
}

LRESULT CALLBACK AnswerBoxes(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Everything that is not a box's idle report goes to the procedure that was there before, so
    // the dialog works as usual under the wrapper.
    return KeptAndAnswered(message, wParam, lParam) ? 0 : CallWindowProcW(g_dialogProc, hwnd, message, wParam, lParam);
}

// Codes 32 and 33 (a dormant id): the generic message, then the dormant notice in a message box
// of the dialog with the information icon; closing it ends the dialog with 0, the choices kept.
TEST_F(LoginDialogTest, ADormantIdIsToldAndEndsTheDialog)
{
    const struct {
        const char* code;
        const char16_t* key;
    } cases[] = { { "32", u"LOGIN_SLEEPID_6MONTH" }, { "33", u"LOGIN_SLEEPID_1YEAR" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Set back for each code, because the first pass leaves the id and the flag 1 in the
        // settings.
        SaveLogin(0, u"", u"");
        AnswerForm(FakeReply { 200, c.code, {}, {} });
        g_boxes.clear();
        CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
        std::u16string behind;
        steps.push_back([&](HWND dlg) {
            // Done inside the step because the window does not exist earlier. It is not put back,
            // as the window goes away with the dialog.
            g_dialogProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(dlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnswerBoxes)));
            Type(GetDlgItem(dlg, loginid::kId), u"sleeper");
            Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
            ClickWindow(GetDlgItem(dlg, loginid::kSaveId));
            ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        });
        // The step presses neither Esc nor close; it is the answered box that ends the dialog.
        EXPECT_EQ(Run(dialog), 0);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, Text(u"TITLE"));
        EXPECT_EQ(g_boxes[0].text, Text(c.key));
        EXPECT_FALSE(g_boxes[0].text.empty());
        EXPECT_TRUE(g_boxes[0].icon);
        EXPECT_TRUE(steps.empty()) << "the dialog ended without another step";
        // The result is 0 as after Esc, but here the choices are written: save id was ticked, so
        // the flag is 1.
        EXPECT_EQ(m_settings.GetOptLoginInfo(), 1) << "the choices are saved";
        EXPECT_EQ(SavedLogin::DecodeId(m_settings.GetOptLoginId()), u"sleeper");
    }
}

// A window standing in for the editor's main window: the boxes it owns are kept and answered.
LRESULT CALLBACK BoxOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return KeptAndAnswered(message, wParam, lParam) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
}

// The default services (the editor's) tell a refused drive sign-in in a box over the owner:
// not in use (5) and not allowed (1); a code that is no refusal shows nothing.
TEST_F(LoginDialogTest, ARefusedDriveSignInIsToldInABoxOverTheOwner)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = BoxOwnerProc;
    wc.lpszClassName = u"RefusalOwnerTest";
    RegisterClassW(&wc);
    // This window takes the place of the fixture's owner within the test. The boxes report idle to
    // the window that owns them, so its procedure is the one that answers them.
    HWND owner = CreateWindowExW(0, wc.lpszClassName, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
        200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    DialogLoginServices services(m_settings, kDialogFolder, &m_store);
    // A null text stands for a code that shows no box. Without the answering owner a box shown by
    // mistake would wait for input, so those cases use the same window.
    const struct {
        int detail;
        const char16_t* text;
    } cases[] = {
        { kDriveCodeNotUsed, u"Stovia 서비스를 사용하고 있지 않습니다." },
        { kDriveCodeRefused, u"현재 로그인한 아이디로는\r\nStovia를 사용할 수 없습니다." },
        { 0, nullptr },
        { 2, nullptr },
        { 4, nullptr },
        { 6, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        g_boxes.clear();
        services.ShowDriveRefusal(c.detail, u"velorauser", owner);
        if (!c.text) {
            EXPECT_TRUE(g_boxes.empty());
            // The text and the box go together: where the text is empty, ShowDriveRefusal shows
            // nothing.
            EXPECT_EQ(DialogLoginServices::DriveRefusalText(c.detail), u"");
            continue;
        }
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, u"로그인");
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_TRUE(g_boxes[0].icon);
    }
    DestroyWindow(owner);
}

// Without the panel pictures (a package that lacks them) the boxes keep the dialog's own colour.
TEST_F(LoginDialogTest, WithoutThePanelPicturesTheBoxesKeepTheDialogsColour)
{
    // The package in use has to be released before another can take its place, and that has to
    // happen before the dialog loads its pictures.
    XamlUi::UninitXamlUiEx();
    // An empty zip archive: the end of its central directory and nothing else.
    static const char kEmptyPackage[22] = { 'P', 'K', 5, 6 };
    ASSERT_EQ(XamlUi::InitXamlUiExFromMemory(nullptr, &fonts, kEmptyPackage, sizeof kEmptyPackage), 1);
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        // The same colour that the whole sign-in test must not find in these boxes; there the
        // panel pictures give the boxes their ground, here they are absent.
        for (int box : { loginid::kSaveId, loginid::kSavePassword, loginid::kAutoLogin })
            EXPECT_GT(Count(GetDlgItem(dlg, box), [](uint32_t c) { return c == 0xF1F3F6; }), 0) << box;
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
    EXPECT_TRUE(steps.empty());
}

// The corners are cut: each corner pixel shows what lies behind the dialog, its neighbours
// along the edge show the dialog.
TEST_F(LoginDialogTest, TheDialogsCornersAreCut)
{
    SaveLogin(0, u"", u"");
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        Pump();
        RECT r {};
        GetWindowRect(dlg, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        // GetWindowRgn copies into a region that exists already, so an empty one is made for it
        // and deleted at the end.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // ERROR would mean that the window has no region of its own, and then no corner could be
        // cut.
        ASSERT_NE(GetWindowRgn(dlg, region), ERROR);
        const struct {
            int x, y, dx, dy; // the corner and the step inwards along the top or bottom edge
        } corners[] = { { 0, 0, 1, 0 }, { w - 1, 0, -1, 0 }, { 0, h - 1, 1, 0 }, { w - 1, h - 1, -1, 0 } };
        for (const auto& c : corners) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
            EXPECT_FALSE(PtInRegion(region, c.x, c.y));
            EXPECT_TRUE(PtInRegion(region, c.x + c.dx, c.y));
            // The neighbour up or down: one row lower for the top corners, one row higher for the
            // bottom ones.
            EXPECT_TRUE(PtInRegion(region, c.x, c.y + (c.y == 0 ? 1 : -1)));
            // Taken from the screen one pixel outside the dialog, beside the corner: x - 1 for the
            // left corners and x + 1 for the right ones, where `dx` is negative.
            const uint32_t behind = user::test::ScreenPixel(r.left + c.x - (c.dx > 0 ? 1 : -1), r.top + c.y);
            const uint32_t own = user::test::ShownPixel(dlg, c.x + c.dx, c.y) & 0xFFFFFF;
            // With equal colours the two comparisons below would hold for a corner that was not
            // cut.
            ASSERT_NE(own, behind & 0xFFFFFF) << "the dialog differs from what is behind it";
            EXPECT_EQ(user::test::ScreenPixel(r.left + c.x, r.top + c.y) & 0xFFFFFF, behind & 0xFFFFFF);
            EXPECT_EQ(user::test::ScreenPixel(r.left + c.x + c.dx, r.top + c.y) & 0xFFFFFF, own);
        }
        EXPECT_TRUE(PtInRegion(region, w / 2, h / 2));
        // The columns run from 0 to w - 1, so `w` is the first one outside.
        EXPECT_FALSE(PtInRegion(region, w, h / 2));
        DeleteObject(region);
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
}

// A press where no control lies is a press on the caption, which the window system turns into
// a move of the dialog (the screen's side: seen on a real display); a press on a field is the
// field's own.
std::vector<WPARAM> g_ncPresses;
LRESULT CALLBACK RecordNcPresses(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only notes the press and passes it on, so the dialog still acts on it. It uses the same
    // g_dialogProc as AnswerBoxes.
    if (message == WM_NCLBUTTONDOWN)
        g_ncPresses.push_back(wParam);
    return CallWindowProcW(g_dialogProc, hwnd, message, wParam, lParam);
}

TEST_F(LoginDialogTest, APressOnTheBackgroundIsAPressOnTheCaption)
{
    SaveLogin(0, u"", u"");
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        g_ncPresses.clear();
        g_dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(dlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordNcPresses)));
        const POINT background { 6, 136 };
        // ChildWindowFromPoint returns the parent itself where no child lies. A layout change that
        // puts a control there fails here and not in the click below.
        ASSERT_EQ(ChildWindowFromPoint(dlg, background), dlg) << "no control there";
        ClickWindow(dlg, background);
        // The wParam of this message is the result of the hit test, so HTCAPTION shows that the
        // dialog reports its background as caption.
        EXPECT_EQ(g_ncPresses, std::vector<WPARAM> { HTCAPTION });
        g_ncPresses.clear();
        HWND id = GetDlgItem(dlg, loginid::kId);
        ClickWindow(id, { 5, 5 });
        EXPECT_TRUE(g_ncPresses.empty());
        EXPECT_EQ(GetFocus(), id);
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
}

// Asks the window in wParam for its text into the string at lParam.
LRESULT CALLBACK AskForText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The question is sent from within this window's procedure, so that it comes from a window
    // other than the dialog.
    if (message == WM_APP) {
        auto* into = reinterpret_cast<std::u16string*>(lParam);
        WCHAR buffer[64] {};
        // The buffer takes 63 characters and the NUL. The result is the number copied, so `into`
        // becomes empty when the field gives nothing away.
        const LRESULT n = SendMessageW(reinterpret_cast<HWND>(wParam), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
        *into = std::u16string(buffer, static_cast<size_t>(n));
        return n;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Another window asking the password field for its text gets nothing, also after the dialog's
// own read for a login attempt; the dialog itself still reads it when it saves the password.
TEST_F(LoginDialogTest, AnotherWindowCannotReadThePassword)
{
    // A static is initialised once, so running the test again in the same process does not
    // register the name a second time.
    static const bool registered = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = AskForText;
        wc.lpszClassName = u"PasswordAsker";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND asker = CreateWindowExW(
        0, u"PasswordAsker", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(asker, nullptr);
    SaveLogin(0, u"", u"");
    // The answer 3 refuses the login and leaves the dialog open, so the field can be asked again
    // after the dialog has read it.
    AnswerForm(FakeReply { 200, "3", {}, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        HWND pw = GetDlgItem(dlg, loginid::kPassword);
        Type(GetDlgItem(dlg, loginid::kId), u"kim");
        Type(pw, u"pw1234");
        // Starts with a text the field could not give, so an empty string afterwards shows that
        // the question was really answered.
        std::u16string seen = u"unread";
        EXPECT_EQ(SendMessageW(asker, WM_APP, reinterpret_cast<WPARAM>(pw), reinterpret_cast<LPARAM>(&seen)), 0);
        EXPECT_EQ(seen, u"");
        ClickWindow(GetDlgItem(dlg, loginid::kSavePassword));
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        ASSERT_EQ(Requests(CLoginProtocol::kLoginPath), 1u) << "the dialog read the password and sent it";
        // Set back so that the second question cannot pass on the result of the first.
        seen = u"unread";
        EXPECT_EQ(SendMessageW(asker, WM_APP, reinterpret_cast<WPARAM>(pw), reinterpret_cast<LPARAM>(&seen)), 0);
        EXPECT_EQ(seen, u"") << "the guard is back after the dialog's own read";
        // The password is still in the field: its length can be asked for, though its text cannot.
        EXPECT_EQ(GetWindowTextLengthW(pw), 6);
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        glimmora::test::Press(VK_RETURN);
        Pump();
        // The second attempt succeeds with the password still in the field, and so saves it.
        AnswerForm(FakeReply { 200, "11", { { "Set-Cookie", "qid_a=1; Path=/" } }, {} });
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
    });
    EXPECT_EQ(Run(dialog), IDOK);
    EXPECT_EQ(SavedLogin(&m_store).LoadPassword(kDialogFolder), u"pw1234") << "the dialog's own read";
    DestroyWindow(asker);
}

} // namespace

namespace {

// Each control of each panel at its place (client coordinates), and the dialog's size on each
// panel. The buttons sized by the package take one frame of their strip: the refresh arrow
// 96x24 in 4 frames, confirm 280x54, help and other-login 184x16.
TEST_F(LoginDialogTest, EveryControlStandsWhereItsPanelPutsIt)
{
    SaveLogin(0, u"", u"");
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        // Returned as a vector because a RECT has no comparison of its own, while vectors can be
        // compared and are printed when they differ.
        const auto rectOf = [&](HWND control) {
            RECT r {};
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
            return std::vector<LONG> { r.left, r.top, r.right, r.bottom };
        };
        // The outer size of the window, unlike the controls' places, which count from the client
        // area.
        const auto sizeOf = [&] {
            RECT r {};
            GetWindowRect(dlg, &r);
            return std::pair<LONG, LONG>(r.right - r.left, r.bottom - r.top);
        };
        HWND view = FindWindowExW(dlg, nullptr, u"GlimmoraCaptchaView", nullptr);
        ASSERT_NE(view, nullptr);
        struct Place {
            const char* name;
            HWND control;
            std::vector<LONG> login; // also on the captcha panel, 127 lower, when `shifted`
            bool shifted;
        };
        const Place shared[] = {
            { "id", GetDlgItem(dlg, loginid::kId), { 21, 151, 187, 166 }, true },
            { "password", GetDlgItem(dlg, loginid::kPassword), { 21, 179, 187, 194 }, true },
            { "login", GetDlgItem(dlg, loginid::kLogin), { 193, 145, 263, 199 }, true },
            { "save id", GetDlgItem(dlg, loginid::kSaveId), { 16, 208, 92, 221 }, true },
            { "save password", GetDlgItem(dlg, loginid::kSavePassword), { 100, 208, 186, 221 }, true },
            { "automatic login", GetDlgItem(dlg, loginid::kAutoLogin), { 193, 208, 269, 221 }, true },
            { "find id", GetDlgItem(dlg, loginid::kFindId), { 102, 249, 205, 260 }, true },
            { "join", GetDlgItem(dlg, loginid::kJoin), { 216, 249, 263, 260 }, true },
            { "close", GetDlgItem(dlg, loginid::kClose), { 245, 4, 268, 27 }, false },
        };
        for (const Place& p : shared) {
            SCOPED_TRACE(p.name);
            ASSERT_NE(p.control, nullptr);
            EXPECT_EQ(rectOf(p.control), p.login);
            EXPECT_TRUE(IsWindowVisible(p.control));
        }
        EXPECT_EQ(sizeOf(), (std::pair<LONG, LONG>(279, 272)));

        PostMessageW(dlg, WM_USER, kPanelCaptcha, 0);
        Pump();
        ASSERT_EQ(dialog.Panel(), 1);
        // 272 + 127 = 399: the dialog grows by as much as the fields move down.
        EXPECT_EQ(sizeOf(), (std::pair<LONG, LONG>(279, 399)));
        for (const Place& p : shared) {
            SCOPED_TRACE(p.name);
            std::vector<LONG> expected = p.login;
            // The id field, for example, goes from 151 and 166 to 278 and 293. The close button is
            // not shifted and stays in the top corner.
            if (p.shifted) {
                expected[1] += 127;
                expected[3] += 127;
            }
            EXPECT_EQ(rectOf(p.control), expected);
        }
        const std::pair<const char*, std::pair<HWND, std::vector<LONG>>> captcha[] = {
            { "captcha field", { dialog.CaptchaEdit(), { 156, 189, 266, 203 } } },
            { "captcha picture", { view, { 16, 184, 145, 243 } } },
            { "refresh", { GetDlgItem(dlg, loginid::kCaptchaRefresh), { 151, 219, 175, 243 } } },
        };
        for (const auto& [name, place] : captcha) {
            SCOPED_TRACE(name);
            EXPECT_EQ(rectOf(place.first), place.second);
            EXPECT_TRUE(IsWindowVisible(place.first));
        }

        PostMessageW(dlg, WM_USER, kPanelOtp, 0);
        Pump();
        ASSERT_EQ(dialog.Panel(), 2);
        // The switch comes from the taller captcha panel, so this also shows that the height is
        // set anew and not added to the 399.
        EXPECT_EQ(sizeOf(), (std::pair<LONG, LONG>(279, 300)));
        const std::pair<const char*, std::pair<HWND, std::vector<LONG>>> otp[] = {
            { "one-time password field", { dialog.OtpEdit(), { 21, 191, 187, 205 } } },
            { "keep the approval", { GetDlgItem(dlg, loginid::kKeepOtp), { 16, 219, 130, 231 } } },
            { "hint", { GetDlgItem(dlg, loginid::kOtpHint), { 135, 219, 149, 233 } } },
            { "confirm", { GetDlgItem(dlg, loginid::kOtpConfirm), { 193, 184, 263, 238 } } },
            { "help", { GetDlgItem(dlg, loginid::kOtpHelp), { 162, 260, 208, 276 } } },
            { "other login", { GetDlgItem(dlg, loginid::kOtherAuth), { 212, 260, 258, 276 } } },
        };
        for (const auto& [name, place] : otp) {
            SCOPED_TRACE(name);
            EXPECT_EQ(rectOf(place.first), place.second);
            EXPECT_TRUE(IsWindowVisible(place.first));
        }
        for (HWND hidden : { dialog.CaptchaEdit(), view, GetDlgItem(dlg, loginid::kId) })
            EXPECT_FALSE(IsWindowVisible(hidden));
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
    // A step that did not run would still be queued here, with none of its checks made.
    EXPECT_TRUE(steps.empty());
}

// The captcha picture fills its view: the 2x2 blue picture, stretched, is blue to each corner.
TEST_F(LoginDialogTest, TheCaptchaPictureFillsItsView)
{
    SaveLogin(1, u"kim", u"");
    AnswerForm(FakeReply { 200, "14", { { "Captcha", m_id->Base() + "/captcha/img?k=1" } }, {} });
    m_id->Answer("/captcha/img", FakeReply { 200, TinyBmp(), {}, {} });
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        Type(GetDlgItem(dlg, loginid::kPassword), u"pw1234");
        ClickWindow(GetDlgItem(dlg, loginid::kLogin));
        Pump();
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        ClickWindow(dialog.MessageWindow()->OkButton());
        Pump();
        ASSERT_EQ(dialog.Panel(), 1);
        ASSERT_TRUE(dialog.HasCaptchaPicture());
        HWND view = FindWindowExW(dlg, nullptr, u"GlimmoraCaptchaView", nullptr);
        ASSERT_NE(view, nullptr);
        // Forces a full repaint first, so that the pixels read below do not come from an earlier
        // state of the view.
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Pump();
        // The view is 129 wide and 59 high (16 to 145 and 184 to 243), so its last column is 128
        // and its last row 58.
        for (const POINT p : { POINT { 0, 0 }, POINT { 128, 0 }, POINT { 0, 58 }, POINT { 128, 58 }, POINT { 64, 29 } })
            EXPECT_EQ(Pixel(view, p.x, p.y) & 0xFFFFFF, 0x0000FFu) << p.x << "," << p.y;
        // All 7611 pixels have to be blue, which also rules out a border or a smoothed edge.
        EXPECT_EQ(Count(view, [](uint32_t c) { return (c & 0xFFFFFF) == 0x0000FF; }), 129 * 59);
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
    EXPECT_TRUE(steps.empty());
}

// The buttons carry the dialog's own control ids, found here by their captions.
TEST_F(LoginDialogTest, TheButtonsCarryTheirControlIds)
{
    SaveLogin(0, u"", u"");
    CLoginDlg dialog(m_settings, kDialogFolder, m_protocol, &m_store);
    steps.push_back([&](HWND dlg) {
        // The ids are written as numbers and not taken from `loginid`, so a change of those
        // constants is noticed here.
        const std::pair<const char16_t*, int> buttons[] = {
            { u"로그인", 1216 },
            { u"아이디 저장", 1224 },
            { u"비밀번호 저장", 1218 },
            { u"자동 로그인", 1217 },
            { u"아이디 찾기", 1221 },
            { u"회원가입", 1222 },
        };
        for (const auto& [caption, id] : buttons) {
            HWND button = FindWindowExW(dlg, nullptr, u"BUTTON", caption);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(GetDlgCtrlID(button), id);
        }
        glimmora::test::Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(dialog), 0);
    EXPECT_TRUE(steps.empty());
}

// A box without its label picture writes its text in grey, and in a lighter grey once disabled.
// The letters are smoothed against the white ground, so the darkest grey of the text is the
// text's colour or a little lighter: 134 enabled, 195 disabled.
TEST_F(LoginDialogTest, ABoxWithoutItsLabelPictureWritesItsTextGreyAndLighterWhenDisabled)
{
    HWND window = CreateWindowExW(0, u"BUTTON", u"WWWW", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 120, 16, owner,
        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CSkinCheckbox box;
    ASSERT_TRUE(box.SubclassWindow(window));
    // The darkest grey right of the box picture (which ends at 13).
    const auto darkest = [&] {
        // 256 lies above every grey, so if no grey pixel is found the upper bound below fails.
        int least = 256;
        for (int y = 0; y < 16; ++y)
            for (int x = 16; x < 120; ++x) {
                const uint32_t c = Pixel(window, x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                // Only pixels with equal red, green and blue count. The white ground is among them
                // as 255, so any darker text pixel replaces it as the minimum.
                if (r == g && g == b)
                    least = std::min(least, g);
            }
        return least;
    };
    struct Case {
        bool enabled;
        int least, most;
    };
    // The two ranges do not meet, as 150 lies below 195. Passing both therefore also shows that
    // the disabled text is the lighter one.
    for (const Case& c : { Case { true, 134, 150 }, Case { false, 195, 205 } }) {
        SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
        EnableWindow(window, c.enabled);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        const int grey = darkest();
        EXPECT_GE(grey, c.least);
        EXPECT_LE(grey, c.most);
    }
    DestroyWindow(window);
}

} // namespace
