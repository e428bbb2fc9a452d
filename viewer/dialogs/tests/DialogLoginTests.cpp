/*
 * Checks the login dialog's input rules and code-to-text keys as plain functions, then runs the
 * dialog against loopback ports to see which message each attempt ends in. LegacyLogin replaces
 * the outside world: questions go to a sink that records them and returns `answer`, secrets live
 * in memory, and the portal address is pointed at a LoopbackPort. A test prepares the store,
 * constructs the dialog on it, drives it from `steps`, and afterwards compares `asked` and the
 * store. The portal address, text source, sink and default secret store are global, so TearDown
 * resets them.
 */
#include "DialogFixture.h"

#include "dialogs/xaml/CDlgLogin.h"
#include "dialogs/xaml/DialogMessages.h"

#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"

#include "core/app/UiTextTable.h"

#include "xamlui/ZipManager.h"

#include "winreg.h"
#include "winuserctl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace viewer {

using namespace common;

using namespace dialogtest;
using glimmora::test::WindowText;

namespace {

// A loopback port that accepts connections while the object lives (or refuses them when
// `listening` is false: the port was free a moment ago).
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port field is still zero, which lets the system pick a free port; getsockname then
        // reads back which one it was.
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        if (listening) {
            // Nothing here calls accept or sends a byte: the system itself completes connections
            // and keeps them queued, so a client connects but gets no reply. The queue length of 4
            // limits how many can wait.
            listen(m_socket, 4);
        } else {
            // Once closed, nothing listens on the number, so connecting to it is refused.
            close(m_socket);
            // Keeps the destructor from closing the same descriptor number again, which may by
            // then belong to something else.
            m_socket = -1;
        }
    }
    ~LoopbackPort()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    int Port() const { return m_port; }

private:
    int m_socket { -1 };
    int m_port { 0 };
};

class LegacyLogin : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        UiTextTable::SetTextSource(
            [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });
        // The returned value stands for the button pressed. It is read from the member at each
        // question, so a step can change `answer` while the dialog is open.
        SetDialogQuestionSink([this](HWND, std::u16string_view text, std::u16string_view, UINT flags) {
            asked.emplace_back(text);
            askedFlags.push_back(flags);
            return answer;
        });
        // Set before the store is created and loaded, so that both the default store and the store
        // under test use the same in-memory secrets.
        secret::SetDefaultStoreForTests(&secrets);
        store = std::make_unique<CZPRegData>(&secrets);
        store->Load();
    }
    void TearDown() override
    {
        SetDialogQuestionSink(nullptr);
        UiTextTable::SetTextSource(nullptr);
        // The address is static in the dialog class; left alone, the loopback port of one test
        // would still be in force for the next.
        CDlgLogin::SetPortalHost("www.tessaly.com", 80);
        store.reset();
        secret::SetDefaultStoreForTests(nullptr);
        DialogTest::TearDown();
    }
    static std::u16string Text(const char16_t* key) { return UiTextTable::GetInstance()->GetText(key); }
    static void TypeAndLogin(HWND dialog, const char16_t* id, const char16_t* password)
    {
        SetDlgItemTextW(dialog, kLoginIdBox, id);
        SetDlgItemTextW(dialog, kLoginPassword, password);
        // Sent, not posted: the click has been handled when this returns. Callers rely on that
        // when they switch the portal port between two attempts and when they compare the order of
        // messages.
        SendMessageW(GetDlgItem(dialog, kLoginButton), BM_CLICK, 0, 0);
    }

    // Declared before `store`, which is given its address, so that it is destroyed after it.
    MemorySecretStore secrets;
    std::unique_ptr<CZPRegData> store;
    std::vector<std::u16string> asked;
    std::vector<UINT> askedFlags;
    int answer { IDOK };
};

} // namespace

TEST(LegacyLoginRules, IdsAndPasswordsTheDialogSendsOn)
{
    struct Case {
        const char16_t* text;
        bool id;
        bool password;
    };
    // The id rule is the stricter one: "Photo" fails on its capital and "p@ss!~" on its signs, yet
    // both pass as passwords. A blank, a tab or Korean letters fail both.
    const Case cases[] = {
        { u"photo_fan.01", true, true },
        { u"Photo", false, true },
        { u"a b", false, false },
        { u"사진", false, false },
        { u"p@ss!~", false, true },
        { u"tab\t", false, false },
        { u"", true, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDlgLogin::IsValidId(c.text), c.id);
        EXPECT_EQ(CDlgLogin::IsValidPassword(c.text), c.password);
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(CDlgLogin::LoginCodeKey(6)), reinterpret_cast<const char*>(u""));
    EXPECT_EQ(std::u16string(CDlgLogin::LoginCodeKey(11)), u"");
    // Wrapped in a string so that the characters are compared and not the pointers.
    EXPECT_EQ(std::u16string(CDlgLogin::LoginCodeKey(14)), u"WEB_LOGIN_AUTH_FAIL");
    EXPECT_EQ(std::u16string(CDlgLogin::LoginCodeKey(28)), u"WEB_LOGIN_UNCONFIRM_MINOR");
    EXPECT_EQ(std::u16string(CDlgLogin::LoginCodeKey(9898)), u"WEB_LOGIN_NOT_BETA_USER");
    EXPECT_EQ(std::u16string(CDlgLogin::LoginCodeKey(0)), u"WEB_LOGIN_FAIL");
    // Codes without a text of their own, such as 0 and 7, end in the general failure key.
    EXPECT_EQ(std::u16string(CDlgLogin::LoginCodeKey(7)), u"WEB_LOGIN_FAIL");
}

TEST(LegacyLoginRules, EveryLoginCodeHasItsKey)
{
    struct Case {
        int code;
        const char16_t* key;
    };
    const Case cases[] = {
        { 1, u"WEB_LOGIN_AUTH_FAIL" },
        { 2, u"WEB_LOGIN_INVALID_ID" },
        { 3, u"WEB_LOGIN_INVALID_PWD" },
        { 4, u"WEB_LOGIN_FOREIGNER" },
        { 5, u"WEB_LOGIN_REALNAME" },
        { 6, u"" },
        { 8, u"WEB_LOGIN_FAIL" },
        { 9, u"WEB_LOGIN_ABUSER" },
        { 10, u"WEB_LOGIN_PARENT_AGREE" },
        { 11, u"" },
        { 12, u"WEB_LOGIN_RESTRICT_IP" },
        { 13, u"WEB_LOGIN_FAIL" },
        { 15, u"WEB_LOGIN_ETC" },
        { 16, u"WEB_LOGIN_DANGEROUS_IP" },
        { 17, u"WEB_LOGIN_UMATCH_NM_IN_DIP" },
        { 21, u"WEB_LOGIN_SKEY_EXPIRE" },
        { 24, u"WEB_LOGIN_MUST_ALT_PW" },
        { 25, u"" },
        { 26, u"WEB_LOGIN_WAIT_GRPID" },
        { 27, u"WEB_LOGIN_NO_AUTH_GRPID" },
        { 29, u"WEB_LOGIN_FAIL" },
        { -1, u"WEB_LOGIN_FAIL" },
    };
    for (const Case& c : cases) {
        // Names the code in a failure report, since several codes share a key and the key alone
        // would not tell them apart.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(std::u16string(CDlgLogin::LoginCodeKey(c.code)), c.key);
    }
}

TEST_F(LegacyLogin, EveryAttemptEndsInAMessageAndTheDialogStaysOpen)
{
    LoopbackPort portal(true);
    LoopbackPort closed(false);
    // Switched off beforehand, so the checked box and the stored 1 at the end must come from
    // opening the dialog.
    store->SetUseSSL(0, 0);
    CDlgLogin dialog(store.get());
    bool open = false;
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(IsDlgButtonChecked(hwnd, kLoginSecureBox), static_cast<UINT>(BST_CHECKED));
        // No recent id: the id box is empty and has the focus.
        HWND idBox = GetDlgItem(hwnd, kLoginIdBox);
        EXPECT_EQ(WindowText(idBox), u"");
        // A combo box with an edit field gives the focus to that inner child, so a child of the
        // box counts as well.
        EXPECT_TRUE(GetFocus() == idBox || IsChild(idBox, GetFocus()));
        // Too short, a capital letter, a password with a blank: asked to enter them again.
        TypeAndLogin(hwnd, u"ab", u"secret1");
        TypeAndLogin(hwnd, u"Abc", u"secret1");
        TypeAndLogin(hwnd, u"abc", u"sec ret1");
        TypeAndLogin(hwnd, u"abc", u"secret가");
        TypeAndLogin(hwnd, u"abc", u"12345");
        EXPECT_EQ(SendMessageW(GetDlgItem(hwnd, kLoginPassword), EM_GETLIMITTEXT, 0, 0), 16);
        // Valid, but the portal does not answer.
        CDlgLogin::SetPortalHost("127.0.0.1", closed.Port());
        TypeAndLogin(hwnd, u"abc", u"secret1");
        // The portal answers; the legacy login refuses everything.
        CDlgLogin::SetPortalHost("127.0.0.1", portal.Port());
        TypeAndLogin(hwnd, u"abc", u"secret1");
        // Three characters of id and six of password are enough.
        TypeAndLogin(hwnd, u"a.1", u"!~abcd");
        // IDOK is a login attempt too, never a success of its own.
        SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
        // Read before the cancel click, after all nine attempts; later the window is gone whatever
        // happened.
        open = IsWindow(hwnd);
        SendMessageW(GetDlgItem(hwnd, IDCANCEL), BM_CLICK, 0, 0);
    } };
    RegisterLoginTemplate();
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(open);
    std::u16string enter = Text(u"ENTER_USERID"), network = Text(u"NETWORK_CONNECTION_FAIL"),
                   fail = Text(u"WEB_LOGIN_FAIL");
    // Guards the comparison below: if the texts failed to load, an empty one could match another
    // empty one.
    ASSERT_FALSE(fail.empty());
    // Five inputs are turned down before any connection, one meets the refused port, and three
    // reach the listening one: "abc", "a.1" and the IDOK command, which reuses what the boxes
    // still hold.
    EXPECT_EQ(asked, (std::vector<std::u16string> { enter, enter, enter, enter, enter, network, fail, fail, fail }));
    EXPECT_EQ(askedFlags.back(), static_cast<UINT>(MB_OK));
    // Opening set the secure connection on, cancelled or not.
    EXPECT_EQ(store->GetUseSSL(), 1);
}

static std::u16string ItemText(HWND box, int index)
{
    // The reported length leaves out the terminator, which CB_GETLBTEXT writes onto the string's
    // own closing null. The index must exist: CB_ERR is -1, and cast to size_t it would ask for an
    // impossible length.
    std::u16string text(static_cast<size_t>(SendMessageW(box, CB_GETLBTEXTLEN, index, 0)), u'\0');
    SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    return text;
}

TEST_F(LegacyLogin, RecentIdsFillTheBoxAndClearAllEmptiesThem)
{
    CRegistry registry(HKEY_CURRENT_USER);
    registry.WriteString(u"SOFTWARE\\Tessaly Corporation\\Glimmora", u"recent_id1", u"older");
    registry.WriteString(u"SOFTWARE\\Tessaly Corporation\\Glimmora", u"recent_id2", u"newest");
    store->SetLoginID(0, u"newest");
    {
        CDlgLogin dialog(store.get());
        steps = { [&](HWND hwnd) {
            HWND box = GetDlgItem(hwnd, kLoginIdBox);
            // The two stored ids plus the clear-all item, which comes last at index 2.
            ASSERT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 3);
            EXPECT_EQ(ItemText(box, 0), u"older");
            EXPECT_EQ(ItemText(box, 1), u"newest");
            const std::u16string clearAll = ItemText(box, 2);
            EXPECT_EQ(WindowText(box), u"newest");
            EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, kLoginPassword)) << "the id is there: the password is next";
            // Choosing clear-all and answering No keeps what was typed.
            answer = IDNO;
            SetWindowTextW(box, u"typed");
            // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the next line sends it by
            // hand. It also puts the item's own text in the edit field, so finding "typed" there
            // later means the dialog restored it.
            SendMessageW(box, CB_SETCURSEL, 2, 0);
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kLoginIdBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
            EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 3);
            Pump();
            EXPECT_EQ(WindowText(box), u"typed");
            // Yes: only the clear-all item is left, and the stored id goes.
            answer = IDYES;
            SendMessageW(box, CB_SETCURSEL, 2, 0);
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kLoginIdBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
            EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 1);
            EXPECT_EQ(ItemText(box, 0), clearAll);
            Pump();
            EXPECT_EQ(WindowText(box), u"");
            SendMessageW(GetDlgItem(hwnd, IDCANCEL), BM_CLICK, 0, 0);
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    }
    // One question for each choice of clear-all; opening and cancelling ask nothing.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(store->GetLoginID(), u"");
    std::u16string left;
    // The registry value itself must be gone, not merely blank, so reading it has to fail.
    EXPECT_FALSE(registry.ReadString(u"SOFTWARE\\Tessaly Corporation\\Glimmora", u"recent_id1", left));
}

TEST_F(LegacyLogin, AutomaticLoginIsTriedAsSoonAsTheDialogOpens)
{
    LoopbackPort closed(false);
    CDlgLogin::SetPortalHost("127.0.0.1", closed.Port());
    // Automatic login, id and password are all stored before the dialog is constructed.
    store->SetUseAutoLogin(0, 1);
    store->SetLoginID(0, u"photo_fan");
    store->SetLoginPassword(0, u"secret1");
    CDlgLogin dialog(store.get());
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, kLoginIdBox)), u"photo_fan");
        EXPECT_EQ(IsDlgButtonChecked(hwnd, kLoginAutoBox), static_cast<UINT>(BST_CHECKED));
        SendMessageW(GetDlgItem(hwnd, IDCANCEL), BM_CLICK, 0, 0);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    // The steps never press the login button, so this single message can only come from an attempt
    // the dialog made by itself on opening.
    EXPECT_EQ(asked, std::vector<std::u16string> { Text(u"NETWORK_CONNECTION_FAIL") });
}

} // namespace viewer
