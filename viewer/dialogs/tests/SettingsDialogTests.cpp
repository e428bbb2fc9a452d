/*
 * Drives the settings dialog through real window messages and checks what it shows, which codes
 * and events it sends, and what ends up in the registry. A test seeds values under the current
 * user's key, loads a store from them with Running, and queues lambdas in steps before DoModal,
 * which does not return until the dialog has closed. The lambdas click elements and check the
 * pages while the dialog is up. Afterwards Stored reads the registry into a fresh store, so a
 * value that was saved is told apart from one that merely sits in the running store. File types
 * and the saved login go through in-memory fakes installed by the fixture. Click codes and change
 * events pile up in two vectors that live as long as the test, so a test clears them right before
 * the action it measures.
 */
#include "DialogFixture.h"
#include "FakeXdgOpen.h"
#include "RunningViewer.h"

#include "dialogs/pages/SettingsServices.h"
#include "dialogs/xaml/CDlgEnv.h"

#include "common/settings/CZPRegData.h"
#include "common/system/InstallInfo.h"
#include "secret/MemorySecretStore.h"

#include "core/input/ViewerInputHandlers.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/SkinToggleEx.h"
#include "xamlui/TextElements.h"

#include "winreg.h"

#include <array>
#include <map>

namespace viewer {

using namespace common;

using namespace dialogtest;
using XamlUi::FrameworkElement;
using XamlUiEx::CheckBoxEx;
using XamlUiEx::RadioButtonEx;

namespace {

// The association list as the desktop has it: a registered flag per type and the wish flags
// the dialog commits; ApplyAll makes the wish the registered state (or fails when told to).
class TestFileTypes : public IFileTypeList {
public:
    // Seeded by the tests before a dialog opens. In this class only a successful ApplyAll changes
    // it.
    std::array<int, 26> registered {};
    // A working copy that RefreshStates overwrites, so wishes that were not applied are lost at
    // the next refresh.
    std::array<int, 26> wish {};
    // Counts calls of ApplyAll, refused ones included, so 0 proves that the dialog did not even
    // try.
    int applied { 0 };
    bool failApply { false };

    int GetCount() override { return 26; }
    void RefreshStates() override { wish = registered; }
    // An index outside 0 to 25 reads as not enabled, and SetEnabledAt ignores it, so neither can
    // run past the arrays.
    int IsEnabledAt(int i) override { return i >= 0 && i < 26 ? wish[i] : 0; }
    void SetEnabledAt(int i, int on) override
    {
        if (i >= 0 && i < 26)
            wish[i] = on;
    }
    bool ApplyAll() override
    {
        ++applied;
        if (failApply)
            return false;
        // Reached only on success. After a refusal the registered flags stay as they were, while
        // the wish keeps what was asked for until the next refresh.
        registered = wish;
        return true;
    }
};

// The saved login kept in memory; the id "scrambled" by reversing it, so a stored id that
// was not scrambled shows.
class TestSavedLogin : public ISavedLoginStore {
public:
    // Keyed by folder. The login tests store under the viewer's install folder, which is where the
    // login page looks.
    std::map<std::u16string, std::u16string> passwords;
    // Refuses deletions as well as new passwords, since both go through WritePassword, so the old
    // entry survives.
    bool failWrite { false };

    bool WritePassword(const std::u16string& folder, const std::u16string& password) override
    {
        if (failWrite)
            return false;
        // An empty password is a request to delete. Erasing the entry, rather than storing an
        // empty string, lets HasAny tell whether a password is really left.
        if (password.empty())
            passwords.erase(folder);
        else
            passwords[folder] = password;
        return true;
    }
    std::u16string ReadPassword(const std::u16string& folder) override
    {
        auto it = passwords.find(folder);
        // A folder without an entry reads as an empty password; there is no separate error result.
        return it == passwords.end() ? std::u16string() : it->second;
    }
    // Reversing is its own inverse, so both directions share the same code: "me" becomes "em" and
    // then "me" again.
    std::u16string Scramble(const std::u16string& text) override { return { text.rbegin(), text.rend() }; }
    std::u16string Unscramble(const std::u16string& text) override { return { text.rbegin(), text.rend() }; }
    bool HasAny() const { return !passwords.empty(); }
};

// Puts the fakes in place of the desktop's file types and login store for one test, and gives the
// tests helpers to seed the registry, find elements and read their state.
class SettingsDialog : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The dialog code is handed the addresses of fixture members, so TearDown has to take them
        // back before the fixture is destroyed.
        SetFileTypeList(&types);
        SetSavedLoginStore(&login);
        // Folds the two parts of a click code into one number that is easy to compare: kind 9 with
        // entry 13 is recorded as 913.
        SetClickCodeSender([this](int kind, int entry) { clicks.push_back(kind * 100 + entry); });
    }
    void TearDown() override
    {
        // The sender captures this fixture, so it is removed along with the two fakes before the
        // base class is torn down.
        SetClickCodeSender(nullptr);
        SetFileTypeList(nullptr);
        SetSavedLoginStore(nullptr);
        DialogTest::TearDown();
    }

    // ASSERT_EQ needs a function that returns void. A failure leaves this helper only; the calling
    // test is marked as failed but runs on.
    static void WriteDword(RegSection section, const char16_t* name, DWORD value)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, CZPRegData::SectionKey(section).c_str(), name, REG_DWORD, &value,
                      sizeof value),
            ERROR_SUCCESS);
    }
    // The size is in bytes and counts the terminating zero: "Sunrise" has 7 code units, so (7 + 1)
    // * 2 = 16 bytes are written.
    static void WriteText(RegSection section, const char16_t* name, const std::u16string& text)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, CZPRegData::SectionKey(section).c_str(), name, REG_SZ,
                      text.c_str(), static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
    }
    // What the registry holds now, read by a store of its own.
    std::unique_ptr<CZPRegData> Stored()
    {
        // Shares the secret store with the running one, so secrets saved through one can be read
        // through the other. The store keeps to the address it is given, which is why secrets
        // belongs to the fixture.
        auto stored = std::make_unique<CZPRegData>(&secrets);
        stored->Load();
        return stored;
    }
    // The running store, loaded from the registry, counting its change events.
    std::unique_ptr<CZPRegData> Running()
    {
        auto store = Stored();
        // Hooked after the load, so events raised while loading are not recorded. The vector is
        // not cleared here; a test that makes several stores has to do that itself.
        store->OnRegDataChanged.Hook([this](int id) { events.push_back(id); });
        return store;
    }
    // Finds an element inside one page, where Main searches the dialog's frame. The page matters
    // because names repeat: BtnAllCancel clears the types on the Files page but is the help button
    // on the Login page. A missing name fails the test and still returns null, which Visible and
    // Enabled report as false and Checked as -1.
    template <class T = FrameworkElement> static T* In(PageDocument& page, const char16_t* name)
    {
        T* element = page.Find<T>(name);
        // Each code unit is narrowed to one char for the message, which keeps the ASCII element
        // names readable.
        EXPECT_NE(element, nullptr) << std::string(name, name + std::char_traits<char16_t>::length(name));
        return element;
    }
    template <class T = FrameworkElement> static T* Main(CDlgEnv& dialog, const char16_t* name)
    {
        T* element = dialog.GetLoader().FindElementByPathAs<T>(name);
        EXPECT_NE(element, nullptr) << std::string(name, name + std::char_traits<char16_t>::length(name));
        return element;
    }
    // IsWindowVisible also asks the parent windows, so an element inside a hidden area counts as
    // not visible even if its own style says otherwise.
    static bool Visible(FrameworkElement* e) { return e && IsWindowVisible(e->GetHwnd()); }
    static bool Enabled(FrameworkElement* e) { return e && e->GetIsEnabled() == 1; }
    // -1 differs from both box states, so a missing box cannot pass for a cleared one.
    static int Checked(CheckBoxEx* box) { return box ? box->GetIsChecked() : -1; }
    // Counts whole saves: the event comes once per save, however many pages were written.
    int Count47() const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), CDlgEnv::kSettingsSavedEvent));
    }

    MemorySecretStore secrets;
    TestFileTypes types;
    TestSavedLogin login;
    // Codes in the order they were sent, folded as in SetUp.
    std::vector<int> clicks;
    // Ids of the change events raised by stores made with Running, in order.
    std::vector<int> events;
};

} // namespace

TEST_F(SettingsDialog, OpensOnTheGeneralPageWithStoredValuesAndApplyDisabled)
{
    // Both values are the opposite of their defaults, 0 for AutoUpdate and 1 for
    // SaveAlertAfterEdit, so the boxes prove that the registry was read.
    WriteDword(RegSection::Environ, u"AutoUpdate", 1);
    WriteDword(RegSection::Environ, u"SaveAlertAfterEdit", 0);
    auto store = Running();
    CDlgEnv dialog(store.get());
    // The lambda may capture locals by reference because it runs inside DoModal, while they are
    // all still alive.
    steps = { [&](HWND hwnd) {
        Pump();
        EXPECT_EQ(dialog.GetCurrentPage(), CDlgEnv::PageGeneral);
        EXPECT_EQ(Main<RadioButtonEx>(dialog, u"RbMenuNormal")->GetIsChecked(), 1);
        // The General area must be the one visible; the three others exist in the frame but stay
        // hidden until chosen.
        EXPECT_TRUE(Visible(Main(dialog, u"Grid_Normal")));
        for (const char16_t* hidden : { u"Grid_View", u"Grid_Photo", u"Grid_Login" })
            EXPECT_FALSE(Visible(Main(dialog, hidden)));
        EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
        PageDocument& page = dialog.General().Document();
        EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbAutoUpdate")), 1);
        EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbConfirmChangeImage")), 0);
        EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbRightClickView")), 1);
        // No file type is registered in the fake list, so the viewer is not shown as the default
        // one.
        EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbDefaultViewer")), 0);
        RECT r {};
        GetClientRect(hwnd, &r);
        EXPECT_EQ(r.right, 560);
        EXPECT_EQ(r.bottom, 420);
        Shot(hwnd, "Settings_General");
        // The page's labels and the menu are drawn: dark glyphs in the label, blue title.
        EXPECT_GT(Count(In(page, u"TbAutoUpdate")->GetHwnd(), Dark), 60);
        // The pixel counts are lower bounds, so a font that draws slightly differently still
        // passes. Only the unchecked box below needs an exact count, namely no accent pixel at
        // all.
        EXPECT_GT(Count(In(page, u"TbTitleNormal")->GetHwnd(), Blue), 20);
        // A checked box shows the accent, an unchecked one does not.
        EXPECT_GT(Count(In(page, u"CbAutoUpdate")->GetHwnd(), Blue), 40);
        EXPECT_EQ(Count(In(page, u"CbConfirmChangeImage")->GetHwnd(), Blue), 0);
    } };
    // The step clicks no closing button, and a dialog closed without one reports IDCANCEL.
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    // The steps are used up as they run. One left over would mean that its expectations were
    // skipped without a failure.
    EXPECT_TRUE(steps.empty());
    // Its pages were built into the first window, which is gone: no second, empty showing.
    EXPECT_EQ(dialog.DoModal(owner), -1);
}

TEST_F(SettingsDialog, EachPageIsDrawnInItsAreaWhenChosenFromTheMenu)
{
    auto store = Running();
    CDlgEnv dialog(store.get());
    struct Case {
        const char16_t* menu;
        const char16_t* area;
        int page;
        const char* shot;
    };
    // Two rows click the menu's radio button and two its label, so both ways of choosing a page
    // are covered. The last row returns to the General page, which shows that a page can be shown
    // a second time.
    const Case cases[] = {
        { u"RbMenuView", u"Grid_View", CDlgEnv::PageView, "Settings_View" },
        { u"TbMenuFile", u"Grid_Photo", CDlgEnv::PageFiles, "Settings_Files" },
        { u"RbMenuLogin", u"Grid_Login", CDlgEnv::PageLogin, "Settings_Login" },
        { u"TbMenuNormal", u"Grid_Normal", CDlgEnv::PageGeneral, "Settings_General_again" },
    };
    for (const auto& c : cases) {
        // The row is copied into each lambda, because the lambdas run in DoModal after this loop
        // has ended. The dialog itself is captured by reference.
        steps.push_back([&, c](HWND hwnd) {
            SCOPED_TRACE(c.shot);
            Click(Main(dialog, c.menu));
            EXPECT_EQ(dialog.GetCurrentPage(), c.page);
            // Exactly one of the four areas may be visible. Wrapping one side in a string makes
            // the comparison go by text rather than by pointer.
            for (const char16_t* area : { u"Grid_Normal", u"Grid_View", u"Grid_Photo", u"Grid_Login" })
                EXPECT_EQ(Visible(Main(dialog, area)), area == std::u16string(c.area));
            Shot(hwnd, c.shot);
            // The area shows the page: dark text inside it.
            EXPECT_GT(Count(Main(dialog, c.area)->GetHwnd(), Dark), 300);
        });
    }
    dialog.DoModal(owner);
    EXPECT_TRUE(steps.empty());
}

TEST_F(SettingsDialog, OkSavesEveryLoadedPageWhateverPageIsInFront)
{
    // Each value is flipped on its own page: AutoUpdate goes from 0 to 1 on the General page and
    // HoldFocus from 1 to 0 on the View page. OK is clicked with the View page in front, so the
    // first change must be saved from a page that is hidden by then.
    WriteDword(RegSection::Environ, u"AutoUpdate", 0);
    WriteDword(RegSection::Environ, u"HoldFocus", 1);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = {
        [&](HWND) {
            Click(In(dialog.General().Document(), u"CbAutoUpdate"));
            EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
            Click(Main(dialog, u"RbMenuView"));
            Click(In(dialog.View().Document(), u"TbMiniMapFocusHold"));
        },
        [&](HWND) {
            EXPECT_EQ(dialog.GetCurrentPage(), CDlgEnv::PageView);
            // Drops the events raised so far, so the count after DoModal belongs to OK alone.
            events.clear();
            Click(Main(dialog, u"BtnOk"));
        },
    };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_TRUE(steps.empty());
    auto stored = Stored();
    EXPECT_EQ(stored->GetAutoUpdate(), 1);
    EXPECT_EQ(stored->GetHoldFocus(), 0);
    // Two pages were written, yet the save reports itself once.
    EXPECT_EQ(Count47(), 1);
}

// A page that was not shown has not read its values, so writing its boxes would replace the stored
// settings with whatever the boxes happen to hold. The seeds include values that differ from the
// defaults, such as correction 2 instead of 1 and login flags 3 instead of 0, so such a write
// would be noticed.
TEST_F(SettingsDialog, PagesNeverShownLeaveTheStoredSettingsAlone)
{
    WriteDword(RegSection::Environ, u"ThumbRound", 0);
    WriteDword(RegSection::Environ, u"ShowThumbNail", 0);
    WriteDword(RegSection::Environ, u"HoldFocus", 0);
    WriteDword(RegSection::Environ, u"ImgProcessingAtPlusMinus", 2);
    WriteDword(RegSection::Environ, u"OptLoginInfo", 3);
    WriteText(RegSection::Environ, u"OptLoginId", login.Scramble(u"photographer"));
    WriteDword(RegSection::Environ, u"KeepOtp", 1);
    login.passwords[u"kept"] = u"secret";
    auto store = Running();
    CDlgEnv dialog(store.get());
    // OK is clicked at once, with only the General page having been in front.
    steps = { [&](HWND) { Click(Main(dialog, u"BtnOk")); } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    auto stored = Stored();
    EXPECT_EQ(stored->GetThumbRound(), 0);
    EXPECT_EQ(stored->GetShowThumbNail(), 0);
    EXPECT_EQ(stored->GetHoldFocus(), 0);
    EXPECT_EQ(stored->GetImgProcessingAtPlusMinus(), 2);
    EXPECT_EQ(stored->GetOptLoginInfo(), 3);
    // The reversed form of "photographer", written out here so that the check does not lean on
    // Scramble. It shows that the id is still stored scrambled, and once only.
    EXPECT_EQ(stored->GetOptLoginId(), u"rehpargotohp");
    EXPECT_EQ(stored->GetKeepOtp(), 1);
    EXPECT_TRUE(login.HasAny());
    // No change event of the View page either.
    EXPECT_EQ(std::count(events.begin(), events.end(), 4), 0);
    // Event 4 goes with a changed correction and 58 with changed thumbnail settings; OK must raise
    // neither for a page it does not save.
    EXPECT_EQ(std::count(events.begin(), events.end(), 58), 0);
}

// Runs the dialog twice on the same seeds. Cancel after restoring must leave the registry and the
// store as they were; OK after restoring must write the defaults.
TEST_F(SettingsDialog, RestoredDefaultsStayInThePagesUntilOk)
{
    WriteDword(RegSection::Environ, u"AutoUpdate", 1);
    WriteDword(RegSection::Environ, u"ImgProcessingAtPlusMinus", 2);
    WriteDword(RegSection::Environ, u"OptLoginInfo", 1);
    WriteText(RegSection::Environ, u"OptLoginId", login.Scramble(u"me"));
    {
        // The inner block ends this store and its dialog before the second run makes its own pair
        // from the registry.
        auto store = Running();
        CDlgEnv dialog(store.get());
        steps = { [&](HWND) {
            // Loading a page can send codes too, so they are dropped before the button is clicked.
            clicks.clear();
            Click(Main(dialog, u"BtnInitialization"));
            // Its own code first; the boxes it sets send theirs as they change.
            ASSERT_FALSE(clicks.empty());
            EXPECT_EQ(clicks.front(), 913);
            EXPECT_EQ(Checked(In<CheckBoxEx>(dialog.General().Document(), u"CbAutoUpdate")), 0);
            EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
            Click(Main(dialog, u"BtnCancel"));
        } };
        // The defaults were visible in the boxes, but Cancel throws them away with the window.
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
        // Neither the registry nor the running store took the defaults.
        EXPECT_EQ(store->GetImgProcessingAtPlusMinus(), 2);
        EXPECT_EQ(std::count(events.begin(), events.end(), 4), 0);
    }
    auto stored = Stored();
    EXPECT_EQ(stored->GetAutoUpdate(), 1);
    EXPECT_EQ(stored->GetImgProcessingAtPlusMinus(), 2);
    EXPECT_EQ(stored->GetOptLoginInfo(), 1);

    // Restore and OK: the defaults of every page are saved, the never-shown ones included.
    auto store = Running();
    CDlgEnv dialog(store.get());
    // No page other than the General one is shown in this run. Restoring fills the others all the
    // same, which is what makes OK write them, unlike in
    // PagesNeverShownLeaveTheStoredSettingsAlone.
    steps = { [&](HWND) {
        Click(Main(dialog, u"BtnInitialization"));
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    stored = Stored();
    EXPECT_EQ(stored->GetAutoUpdate(), 0);
    // Correction goes from 2 to its default 1, the login flags go from 1 to 0, and with no flag
    // left the stored id is emptied as well.
    EXPECT_EQ(stored->GetImgProcessingAtPlusMinus(), 1);
    EXPECT_EQ(stored->GetOptLoginInfo(), 0);
    EXPECT_EQ(stored->GetOptLoginId(), u"");
    EXPECT_EQ(stored->GetKeepOtp(), 0);
}

TEST_F(SettingsDialog, WithoutASettingsStoreThePagesAreDisabledAndNothingIsSaved)
{
    // A null store is a supported state: the dialog opens and can be looked through, but has
    // nothing to load from or save to.
    CDlgEnv dialog(nullptr);
    steps = {
        [&](HWND hwnd) {
            Pump();
            EXPECT_FALSE(Enabled(Main(dialog, u"BtnOk")));
            EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
            EXPECT_FALSE(Enabled(Main(dialog, u"BtnInitialization")));
            // One box per page stands for the page. The documents can be read here although three
            // of the pages have not been shown yet.
            EXPECT_FALSE(Enabled(In(dialog.General().Document(), u"CbAutoUpdate")));
            EXPECT_FALSE(Enabled(In(dialog.Files().Document(), u"CbJPG")));
            EXPECT_FALSE(Enabled(In(dialog.View().Document(), u"CbThumbRound")));
            EXPECT_FALSE(Enabled(In(dialog.Login().Document(), u"CbSaveId")));
            Shot(hwnd, "Settings_NoStore");
            // Enter and the OK command keep it open; the pages still switch.
            SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
            Click(Main(dialog, u"RbMenuLogin"));
            EXPECT_EQ(dialog.GetCurrentPage(), CDlgEnv::PageLogin);
        },
        [&](HWND hwnd) {
            // Checked in a step of its own, so the modal loop has had its chance to end after the
            // OK command sent in the step before.
            EXPECT_TRUE(IsWindow(hwnd));
            // The close button is neither OK nor Cancel, but ends the dialog with IDCANCEL too. It
            // has to keep working while OK is disabled.
            Click(Main(dialog, u"BtnClose"));
        },
    };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(steps.empty());
    auto stored = Stored();
    // The OK command must not reach the file types either, although their list does not depend on
    // the settings store.
    EXPECT_EQ(types.applied, 0);
}

// A value of the wrong type or size counts as missing: it is shown as its default, and OK then
// replaces it with a proper one.
TEST_F(SettingsDialog, DamagedValuesShowTheirDefaultsAndAreWrittenBackWhole)
{
    // Text is not converted to a number. Read as one, this would tick the box; the test expects it
    // clear.
    WriteText(RegSection::Environ, u"AutoUpdate", u"1");
    // Three bytes of a four-byte number are written as binary data, so both the type and the size
    // are wrong.
    DWORD bytes = 0x01020304;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, CZPRegData::SectionKey(RegSection::Environ).c_str(),
                  u"SaveAlertAfterEdit", REG_BINARY, &bytes, 3),
        ERROR_SUCCESS);
    // Taken as a number this would tick all three login boxes, so a clear CbSaveId shows that it
    // was refused.
    WriteText(RegSection::Environ, u"OptLoginInfo", u"7");
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        PageDocument& page = dialog.General().Document();
        EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbAutoUpdate")), 0);
        EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbConfirmChangeImage")), 1);
        Click(Main(dialog, u"RbMenuLogin"));
        EXPECT_EQ(Checked(In<CheckBoxEx>(dialog.Login().Document(), u"CbSaveId")), 0);
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    // Read directly, because a store's getter would give 1 for a damaged value as well. RRF_RT_ANY
    // accepts whatever type is there, so the type check below shows that the binary value was
    // really replaced.
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, CZPRegData::SectionKey(RegSection::Environ).c_str(),
                  u"SaveAlertAfterEdit", RRF_RT_ANY, &type, &value, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // The default that the box showed, now stored as a full number.
    EXPECT_EQ(value, 1u);
    auto stored = Stored();
    EXPECT_EQ(stored->GetAutoUpdate(), 0);
    EXPECT_EQ(stored->GetOptLoginInfo(), 0);
}

TEST_F(SettingsDialog, LoginPageKeepsThePasswordOnlyWhileAskedTo)
{
    struct Case {
        const char* name;
        bool untickPassword;
        bool untickId;
        bool failWrite;
        int flags;
        bool passwordKept;
    };
    // The flags add up: 1 keeps the id, 2 the password and 4 logs in automatically, so 7 is all
    // three. Automatic login cannot stand without the password, so unticking the password turns 7
    // into 1 rather than 5. The password in turn needs the id, so unticking the id leaves 0.
    const Case cases[] = {
        { "unchanged", false, false, false, 7, true },
        { "password unticked", true, false, false, 1, false },
        { "id unticked", false, true, false, 0, false },
        // Nothing can be written: the settings stop pointing at the old password.
        { "keyring refuses", false, false, true, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // OK in the round before has overwritten the settings, so each round seeds them again.
        WriteDword(RegSection::Environ, u"OptLoginInfo", 7);
        WriteText(RegSection::Environ, u"OptLoginId", login.Scramble(u"사진가"));
        login.failWrite = false;
        login.passwords.clear();
        WCHAR folder[MAX_PATH] {};
        // The call fills the buffer and returns the length. Both arguments are evaluated before
        // the string is built, so the string sees the finished path.
        login.passwords[std::u16string(folder, GetViewerInstallDir(folder, MAX_PATH))] = u"pa55word";
        auto store = Running();
        CDlgEnv dialog(store.get());
        steps = { [&](HWND) {
            Click(Main(dialog, u"RbMenuLogin"));
            PageDocument& page = dialog.Login().Document();
            EXPECT_EQ(In<XamlUi::TextBox>(page, u"TbId")->GetText(), u"사진가");
            // The password sits in a native edit window rather than in a page element, so it is
            // read through that window's handle.
            EXPECT_EQ(glimmora::test::WindowText(dialog.Login().GetPasswordEdit()), u"pa55word");
            // Asks the edit control for its mask character, so the password is held as text but
            // not drawn as such.
            EXPECT_EQ(SendMessageW(dialog.Login().GetPasswordEdit(), EM_GETPASSWORDCHAR, 0, 0), u'*');
            for (const char16_t* box : { u"CbSaveId", u"CbSavePw", u"CbAutoLogin" })
                EXPECT_EQ(Checked(In<CheckBoxEx>(page, box)), 1);
            if (c.untickPassword)
                Click(In(page, u"CbSavePw"));
            // The id is unticked through its label and the password through its box, so either way
            // must have the same effect on the save.
            if (c.untickId)
                Click(In(page, u"TbSaveId"));
            // Set right before OK, so opening the page and filling it happens with a working login
            // store in each round.
            login.failWrite = c.failWrite;
            Click(Main(dialog, u"BtnOk"));
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDOK);
        auto stored = Stored();
        EXPECT_EQ(stored->GetOptLoginInfo(), c.flags);
        // The id stays as long as any flag is left, and is stored scrambled. With flags 0 it must
        // be gone, not just ignored.
        EXPECT_EQ(stored->GetOptLoginId(), c.flags ? login.Scramble(u"사진가") : u"");
        login.failWrite = false;
        EXPECT_EQ(login.HasAny(), c.passwordKept);
    }
}

// What the stored flags show, and what OK makes of the boxes: automatic login alone fills the
// id and password without ticking a box; a kept id needs an id to keep.
TEST_F(SettingsDialog, LoginFlagsOnTheirEdges)
{
    struct Case {
        const char* name;
        // The stored sum of 1 for the id, 2 for the password and 4 for automatic login.
        DWORD flags;
        bool passwordStored;
        bool clearId; // the id typed away before OK
        // The id and password expected in the fields right after the page is shown, before the
        // test changes anything.
        const char16_t* shownId;
        const char16_t* shownPassword;
        int boxes[3]; // CbSaveId, CbSavePw, CbAutoLogin as shown
        int savedFlags;
    };
    // Flag 4 without flag 1 shows no ticked box, and OK saves what the boxes say, so it ends as 0.
    // Flags 3 without a stored password tick the id box only, so 3 becomes 1. An emptied id takes
    // the other two flags with it: three ticked boxes still save 0.
    const Case cases[] = {
        { "automatic alone with id and password", 4, true, false, u"사진가", u"pa55word", { 0, 0, 0 }, 0 },
        { "automatic alone without a password", 4, false, false, u"", u"", { 0, 0, 0 }, 0 },
        { "id kept, no password asked", 1, true, false, u"사진가", u"", { 1, 0, 0 }, 1 },
        { "password asked but none stored", 3, false, false, u"사진가", u"", { 1, 0, 0 }, 1 },
        { "all three", 7, true, false, u"사진가", u"pa55word", { 1, 1, 1 }, 7 },
        { "id box ticked, id typed away", 7, true, true, u"사진가", u"pa55word", { 1, 1, 1 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDword(RegSection::Environ, u"OptLoginInfo", c.flags);
        WriteText(RegSection::Environ, u"OptLoginId", login.Scramble(u"사진가"));
        login.passwords.clear();
        WCHAR folder[MAX_PATH] {};
        // In rows without a password the map stays empty, and the page reads an empty string for
        // the folder.
        if (c.passwordStored)
            login.passwords[std::u16string(folder, GetViewerInstallDir(folder, MAX_PATH))] = u"pa55word";
        auto store = Running();
        CDlgEnv dialog(store.get());
        steps = { [&](HWND) {
            Click(Main(dialog, u"RbMenuLogin"));
            PageDocument& page = dialog.Login().Document();
            auto* id = In<XamlUi::TextBox>(page, u"TbId");
            EXPECT_EQ(id->GetText(), c.shownId);
            EXPECT_EQ(glimmora::test::WindowText(dialog.Login().GetPasswordEdit()), c.shownPassword);
            const char16_t* names[] = { u"CbSaveId", u"CbSavePw", u"CbAutoLogin" };
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Checked(In<CheckBoxEx>(page, names[i])), c.boxes[i]) << i;
            // Done after the fields were compared, so the shown columns describe the load and this
            // affects the save alone.
            if (c.clearId)
                id->SetText(u"");
            Click(Main(dialog, u"BtnOk"));
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDOK);
        auto stored = Stored();
        EXPECT_EQ(stored->GetOptLoginInfo(), c.savedFlags);
        // Follows the saved flags rather than the shown id: in the first row the id was shown, yet
        // it is erased because no box asked to keep it.
        EXPECT_EQ(stored->GetOptLoginId(), c.savedFlags ? login.Scramble(u"사진가") : u"");
    }
}

// Each login label toggles its own box and enables Apply; typing the password does not; the
// page's help button opens the portal's question page.
TEST_F(SettingsDialog, LoginLabelsEnableApplyTypingDoesNotAndHelpOpensItsPage)
{
    FakeXdgOpen browser(tempDir());
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        Click(Main(dialog, u"RbMenuLogin"));
        clicks.clear();
        PageDocument& page = dialog.Login().Document();
        // A hard stop, since the checks on typing mean nothing if Apply is already enabled.
        ASSERT_FALSE(Enabled(Main(dialog, u"BtnApply")));
        // Characters are sent straight to the edit window, so the test does not depend on which
        // window has the focus.
        for (char16_t c : std::u16string(u"pw1"))
            SendMessageW(dialog.Login().GetPasswordEdit(), WM_CHAR, c, 0);
        EXPECT_EQ(glimmora::test::WindowText(dialog.Login().GetPasswordEdit()), u"pw1");
        EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply"))) << "typing runs no handler";

        const std::pair<const char16_t*, const char16_t*> rows[] = {
            { u"TbSaveId", u"CbSaveId" },
            { u"TbSavePw", u"CbSavePw" },
            { u"TbAutoLogin", u"CbAutoLogin" },
            { u"TbKeepOtp", u"CbKeepOtp" },
        };
        for (const auto& [label, box] : rows) {
            SCOPED_TRACE(std::string(label, label + std::char_traits<char16_t>::length(label)));
            // The states are taken anew in each round, so the check does not rest on what earlier
            // clicks and saves left behind.
            std::vector<int> before;
            for (const auto& row : rows)
                before.push_back(Checked(In<CheckBoxEx>(page, row.second)));
            Click(In(page, label));
            // Looks at all four boxes: the one belonging to the label must flip, 1 - before, and
            // the other three must stay. Comparing the name pointers is enough because both come
            // from the same table.
            for (size_t i = 0; i < std::size(rows); ++i)
                EXPECT_EQ(
                    Checked(In<CheckBoxEx>(page, rows[i].second)), rows[i].second == box ? 1 - before[i] : before[i])
                    << i;
            EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
            // Disables Apply again, so the next row shows that its own label enables it.
            Click(Main(dialog, u"BtnApply"));
            EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
        }
        EXPECT_TRUE(clicks.empty()) << "the page sends no click codes";
        Click(In(page, u"BtnAllCancel"));
        // The whole record is compared, with its line end, so a second opened page would fail as
        // well.
        EXPECT_EQ(browser.Opened(), "https://member.tessaly.com/ops/step2/faq.tessaly?faqId=21140\n");
        Click(Main(dialog, u"BtnCancel"));
    } };
    // Cancel decides the result even though Apply was used several times before.
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

TEST_F(SettingsDialog, AnEmptyMusicFolderKeepsTheStoredMusicName)
{
    WriteText(RegSection::Environ, u"MusicNameInternal", u"Sunrise");
    WriteDword(RegSection::Etc, u"SlideshowMusicType", 1);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        // Changes an unrelated setting, so OK has something to save on the General page while the
        // music name must come through unchanged.
        Click(In(dialog.General().Document(), u"CbAutoUpdate"));
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(Stored()->GetMusicNameInternal(), std::u16string(u"Sunrise"));
}

TEST_F(SettingsDialog, BuiltInMusicNamesAreMp3FilesWithContentInCodeUnitOrder)
{
    auto folder = tempDir() / "BGM";
    // The files differ in one respect at a time: the extension in capitals still counts, while an
    // empty file, another extension and a directory with a matching name do not. The extension is
    // cut from the names that remain.
    glimmora::test::WriteFile(folder / "sunrise.mp3", "ID3");
    glimmora::test::WriteFile(folder / "Alpha.MP3", "ID3");
    glimmora::test::WriteFile(folder / "empty.mp3", "");
    glimmora::test::WriteFile(folder / "notes.txt", "text");
    glimmora::test::WriteFile(folder / "바다.mp3", "ID3");
    std::filesystem::create_directories(folder / "folder.mp3");
    // Capital A (0x41) sorts before small s (0x73), and both before the Hangul syllable. The order
    // goes by these numbers, not by a language's rules.
    EXPECT_EQ(CDlgEnvGeneral::BuiltInMusicNames(folder.u16string()),
        (std::vector<std::u16string> { u"Alpha", u"sunrise", u"바다" }));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(CDlgEnvGeneral::BuiltInMusicNames((tempDir() / "missing").u16string()).empty());
}

// Needs no dialog or registry, because the lookup works on its arguments alone; hence a plain test
// without the fixture.
TEST(SettingsMusic, TheStoredNameSelectsItsEntryIgnoringCase)
{
    const std::vector<std::u16string> names { u"Alpha", u"alpha", u"Sunrise", u"바다" };
    struct Case {
        const char16_t* stored;
        int index;
    };
    // 0 stands both for the first entry and for "not found", so a caller cannot tell the two
    // apart. The whole name must match: one letter more or less, "Sunrise2" or "Sunris", falls
    // back to 0.
    const Case cases[] = {
        { u"Sunrise", 2 },
        { u"SUNRISE", 2 },
        { u"sunrise", 2 },
        { u"ALPHA", 1 }, // the last of two equal ones
        { u"바다", 3 },
        { u"Sunrise2", 0 },
        { u"Sunris", 0 },
        { u"", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)));
        EXPECT_EQ(CDlgEnvGeneral::MusicIndexOf(names, c.stored), c.index);
    }
    // With an empty list the result is still 0, which is then not a usable index.
    EXPECT_EQ(CDlgEnvGeneral::MusicIndexOf({}, u"Sunrise"), 0);
}

TEST_F(SettingsDialog, EveryLabelOfTheGeneralAndViewPagesSendsItsOwnCodeAndEnablesApply)
{
    WriteDword(RegSection::Environ, u"SlideshowMusicType", 1);
    // Starting from no correction makes both correction labels in the table real changes, and only
    // a changed choice enables Apply. The label of the choice already set is left to
    // CorrectionChoiceEnablesApplyOnlyWhenItChanges.
    WriteDword(RegSection::Environ, u"ImgProcessingAtPlusMinus", 0);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        struct Case {
            bool view;
            const char16_t* label;
            std::vector<int> codes;
        };
        // The rows of the General page come first, so the page is switched once. The two thumbnail
        // labels have an empty list: they send no code but must enable Apply like the rest.
        const Case cases[] = {
            { false, u"TbRightClickView", { 900 } },
            { false, u"TbAutoUpdate", { 901 } },
            { false, u"TbConfirmChangeImage", { 902 } },
            { false, u"TbDefaultViewer", { 903 } },
            { false, u"TbAlertDefaultViewer", { 904 } },
            { false, u"TbMyPCMusic", { 906 } },
            { false, u"TbDefaultMusic", { 905 } },
            { true, u"TbMiniMapHide", { 908 } },
            { true, u"TbAutoRotate", { 909 } },
            { true, u"TBThumbRound", { 914 } },
            { true, u"TbMiniMapFocus", { 915 } },
            { true, u"TbMiniMapFocusHold", { 916 } },
            { true, u"TbUseMinimapCursor", { 917 } },
            { true, u"TbShowThumbNail", {} },
            { true, u"TbUseThumbNailStamp", {} },
            { true, u"TbReviseOnly", { 911 } },
            { true, u"TbReviseAndClear", { 912 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label, c.label + std::char_traits<char16_t>::length(c.label)));
            if (c.view && dialog.GetCurrentPage() != CDlgEnv::PageView)
                Click(Main(dialog, u"RbMenuView"));
            clicks.clear();
            // Set directly instead of clicking Apply, so nothing is saved between the rows and
            // each label has to enable the button by itself.
            dialog.SetApplyEnabled(false);
            Click(In(c.view ? dialog.View().Document() : dialog.General().Document(), c.label));
            // Compares the whole list, so a code sent twice, or one from another box, fails too.
            EXPECT_EQ(clicks, c.codes);
            EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
        }
        Click(Main(dialog, u"BtnCancel"));
    } };
    dialog.DoModal(owner);
}

// The music radio buttons choose which music value a save writes.
TEST_F(SettingsDialog, TheMusicLabelsChooseTheMusicKind)
{
    WriteDword(RegSection::Environ, u"SlideshowMusicType", 1);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        PageDocument& page = dialog.General().Document();
        EXPECT_EQ(dialog.General().GetMusicKind(), 1);
        Click(In(page, u"TbMyPCMusic"));
        EXPECT_EQ(dialog.General().GetMusicKind(), 0);
        Click(In(page, u"TbDefaultMusic"));
        EXPECT_EQ(dialog.General().GetMusicKind(), 1);
        // Leaves the choice at 0, different from the stored 1, so the value read after OK can only
        // come from this choice.
        Click(In(page, u"TbMyPCMusic"));
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(Stored()->GetSlideshowMusicType(), 0);
}

TEST_F(SettingsDialog, ViewPageSavesThumbnailChoicesWithoutAThumbnailWindow)
{
    // All three values are seeded so that the clicks below change them: the two thumbnail settings
    // go from 1 to 0 and correction from 2 to 0.
    WriteDword(RegSection::Environ, u"ThumbRound", 1);
    WriteDword(RegSection::Environ, u"ShowThumbNail", 1);
    WriteDword(RegSection::Environ, u"ImgProcessingAtPlusMinus", 2);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        // Cleared before the page is chosen, because showing it is what sends the code checked
        // below.
        clicks.clear();
        Click(Main(dialog, u"RbMenuView"));
        PageDocument& page = dialog.View().Document();
        // Loading 2 checks the third button by code, which sends its code.
        EXPECT_EQ(In<RadioButtonEx>(page, u"RbReviseAndClear")->GetIsChecked(), 1);
        EXPECT_EQ(In<RadioButtonEx>(page, u"RbReviseOnly")->GetIsChecked(), 0);
        EXPECT_EQ(In<RadioButtonEx>(page, u"RbNoRevise")->GetIsChecked(), 0);
        ASSERT_FALSE(clicks.empty());
        EXPECT_EQ(clicks.front(), 912);
        Click(In(page, u"TBThumbRound"));
        Click(In(page, u"CbShowThumbNail"));
        Click(In(page, u"TbNoRevise"));
        EXPECT_EQ(dialog.View().GetCorrection(), 0);
        // The load and the clicks are over, so the list compared at the end holds the events of OK
        // alone.
        events.clear();
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    auto stored = Stored();
    EXPECT_EQ(stored->GetThumbRound(), 0);
    EXPECT_EQ(stored->GetShowThumbNail(), 0);
    EXPECT_EQ(stored->GetImgProcessingAtPlusMinus(), 0);
    // Correction first, thumbnails next, the whole save last.
    EXPECT_EQ(events, (std::vector<int> { 4, 58, 47 }));
}

// With the browser open, OK hands the new corners to its list before the store takes them, so
// the list repaints at once.
TEST_F(SettingsDialog, ViewPageGivesTheOpenListItsCornersBeforeTheStore)
{
    // Notes what the list was given together with what the store held at that moment, which is how
    // the order of the two becomes visible. -1 marks a call made before a store was set.
    struct RoundList : viewertest::FakeList {
        void SetThumbRound(int round) override { rounds.push_back({ round, store ? store->GetThumbRound() : -1 }); }
        CZPRegData* store { nullptr };
        std::vector<std::pair<int, int>> rounds; // (given, the store's value then)
    };
    struct RoundBrowser : viewertest::FakeBrowser {
        IBaseList* GetListObject() override { return &rounds; }
        RoundList rounds;
    };
    WriteDword(RegSection::Environ, u"ThumbRound", 1);
    RoundBrowser browser; // outlives the windows that point at it
    dialogtest::RunningViewer viewer;
    CViewerView* view = viewer.Start();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    // Gives the shown browser window the fake browser, through which the dialog reaches the fake
    // list.
    viewer.factories.windows[kWndBrowser]->browser = &browser;

    auto store = Running();
    // The list has to watch the same store that the dialog saves to; a freshly loaded one would
    // not show the moment of the change.
    browser.rounds.store = store.get();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        Click(Main(dialog, u"RbMenuView"));
        Click(In(dialog.View().Document(), u"TBThumbRound"));
        events.clear();
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    // One call, with the new value 0 while the store still said 1. Had the store been changed
    // first, the pair would read 0, 0.
    EXPECT_EQ(browser.rounds.rounds, (std::vector<std::pair<int, int>> { { 0, 1 } }));
    EXPECT_EQ(store->GetThumbRound(), 0);
    EXPECT_EQ(Stored()->GetThumbRound(), 0);
}

// Loading "no correction" checks its button by code without its click code (the boxes checked
// by the load send theirs); its label sends the code each time but enables Apply only when the
// choice changes.
TEST_F(SettingsDialog, CorrectionChoiceEnablesApplyOnlyWhenItChanges)
{
    WriteDword(RegSection::Environ, u"ImgProcessingAtPlusMinus", 0);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        // Emptied before the page is shown, so a code sent by the load would be counted.
        clicks.clear();
        Click(Main(dialog, u"RbMenuView"));
        PageDocument& page = dialog.View().Document();
        EXPECT_EQ(In<RadioButtonEx>(page, u"RbNoRevise")->GetIsChecked(), 1);
        EXPECT_EQ(std::count(clicks.begin(), clicks.end(), 910), 0) << "checked by code, no handler";
        // Brings the button to its disabled state whatever the load did to it, so the checks that
        // follow start from a known point.
        Click(Main(dialog, u"BtnApply"));
        EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
        clicks.clear();
        Click(In(page, u"TbNoRevise"));
        EXPECT_EQ(clicks, std::vector<int> { 910 });
        EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply"))) << "the same choice again";
        Click(In(page, u"TbReviseOnly"));
        // The list was not cleared in between, so it holds the code of the repeated choice and
        // then that of the new one.
        EXPECT_EQ(clicks, (std::vector<int> { 910, 911 }));
        EXPECT_EQ(dialog.View().GetCorrection(), 1);
        EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
        Click(Main(dialog, u"BtnCancel"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(Stored()->GetImgProcessingAtPlusMinus(), 0) << "Apply wrote 0, Cancel kept it";
}

TEST_F(SettingsDialog, FileTypeBoxesFollowTheRegisteredTypesAndOnlyAChosenBoxGivesThemBack)
{
    // The place of JPG in the list's order, where BMP is 0.
    constexpr int kJpg = 1;
    // Three dialogs follow one after another on the same file types and store, each starting from
    // what the one before left registered.
    types.registered[kJpg] = 1;
    auto store = Running();
    {
        CDlgEnv dialog(store.get());
        steps = { [&](HWND) {
            Click(Main(dialog, u"RbMenuFile"));
            PageDocument& page = dialog.Files().Document();
            for (int i = 0; i < CDlgEnvFiles::kTypeCount; ++i)
                EXPECT_EQ(Checked(dialog.Files().BoxAt(i)), i == kJpg ? 1 : 0) << i;
            // The default-viewer box stands for all types together, so one registered type is not
            // enough to tick it.
            EXPECT_EQ(Checked(In<CheckBoxEx>(dialog.General().Document(), u"CbDefaultViewer")), 0);
            EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
            // A box ticked and unticked again: nothing to apply, but Apply stays enabled.
            Click(In(page, u"TBBmp"));
            EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbBMP")), 1);
            EXPECT_EQ(dialog.GetFileTypesChanged(), 1);
            Click(In(page, u"CbBMP"));
            // Ticking and unticking brings the boxes back to the registered state, so the change
            // flag falls back to 0, while Apply does not follow it.
            EXPECT_EQ(dialog.GetFileTypesChanged(), 0);
            EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
            // OK is clicked from the General page, with the Files page loaded but hidden.
            Click(Main(dialog, u"RbMenuNormal"));
            Click(Main(dialog, u"BtnOk"));
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDOK);
        // OK on the General page did not give JPG back.
        EXPECT_EQ(types.applied, 0);
        EXPECT_EQ(types.registered[kJpg], 1);
        EXPECT_EQ(types.registered[0], 0);
    }
    {
        CDlgEnv dialog(store.get());
        steps = { [&](HWND) {
            // Ticking the default-viewer box on the General page ticks every box on the Files
            // page, which has not been shown in this dialog.
            Click(In(dialog.General().Document(), u"TbDefaultViewer"));
            Click(Main(dialog, u"BtnApply"));
            EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
            // Applied and shown again from the registered state.
            EXPECT_TRUE(dialog.Files().AreAllChecked());
            Click(Main(dialog, u"BtnCancel"));
        } };
        // Cancel after Apply closes the dialog but takes nothing back: the 26 types stay
        // registered.
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
        EXPECT_EQ(types.applied, 1);
        EXPECT_EQ(std::count(types.registered.begin(), types.registered.end(), 1), 26);
        EXPECT_TRUE(dialog.GetLastApplyResult());
    }
    {
        // The list now refuses, starting from the state with every type registered.
        types.failApply = true;
        CDlgEnv dialog(store.get());
        steps = { [&](HWND) {
            Click(Main(dialog, u"RbMenuFile"));
            Click(In(dialog.Files().Document(), u"BtnAllCancel"));
            // Clearing the types also clears the default-viewer box on the other page.
            EXPECT_EQ(Checked(In<CheckBoxEx>(dialog.General().Document(), u"CbDefaultViewer")), 0);
            Click(Main(dialog, u"BtnOk"));
        } };
        // The dialog closes with IDOK even though the types were refused. The failure can be told
        // only from GetLastApplyResult.
        EXPECT_EQ(dialog.DoModal(owner), IDOK);
        EXPECT_FALSE(dialog.GetLastApplyResult());
    }
}

// Each file type's label toggles its own box, the boxes in the list's order.
TEST_F(SettingsDialog, EachFileTypeLabelTogglesItsOwnBox)
{
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        Click(Main(dialog, u"RbMenuFile"));
        PageDocument& page = dialog.Files().Document();
        struct Row {
            const char16_t* box;
            const char16_t* label;
        };
        // The order matters: row i is compared with BoxAt(i), so a type added to the list needs
        // its row at the same place here.
        const Row rows[] = {
            { u"CbBMP", u"TBBmp" },
            { u"CbJPG", u"TBJPG" },
            { u"CbTIFF", u"TBTIFF" },
            { u"CbGIF", u"TBGIF" },
            { u"CbPCX", u"TBPCX" },
            { u"CbJPE", u"TBJPE" },
            { u"CbPNG", u"TBPNG" },
            { u"CbJPEG", u"TBJPEG" },
            { u"CbTIF", u"TBTIF" },
            { u"CbPSD", u"TBPSD" },
            { u"CbTGA", u"TBTGA" },
            { u"CbPSP", u"TBPSP" },
            { u"CbCUR", u"TBCUR" },
            { u"CbICO", u"TBICO" },
            { u"CbANI", u"TBANI" },
            { u"CbCAL", u"TBCAL" },
            { u"CbFAX", u"TBFAX" },
            { u"CbHDP", u"TBHDP" },
            { u"CbMAC", u"TBMAC" },
            { u"CbPBM", u"TBPBM" },
            { u"CbPCD", u"TBPCD" },
            { u"CbPCT", u"TBPCT" },
            { u"CbPGM", u"TBPGM" },
            { u"CbPPM", u"TBPPM" },
            { u"CbRAS", u"TBRAS" },
            { u"CbWMF", u"TBWMF" },
        };
        // A hard stop, because the loop below reads the table up to the list's count.
        ASSERT_EQ(std::size(rows), static_cast<size_t>(CDlgEnvFiles::kTypeCount));
        for (int i = 0; i < CDlgEnvFiles::kTypeCount; ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(std::string(row.label, row.label + std::char_traits<char16_t>::length(row.label)));
            // Compares the elements themselves, so the name and the index must lead to the same
            // control.
            EXPECT_EQ(In<CheckBoxEx>(page, row.box), dialog.Files().BoxAt(i));
            Click(In(page, row.label));
            // No type is registered in this test, so after one click exactly one of the boxes may
            // be ticked.
            for (int j = 0; j < CDlgEnvFiles::kTypeCount; ++j)
                EXPECT_EQ(Checked(dialog.Files().BoxAt(j)), j == i ? 1 : 0) << j;
            // A second click clears the box again, so the next row starts from an empty page.
            Click(In(page, row.label));
        }
        Click(Main(dialog, u"BtnCancel"));
    } };
    dialog.DoModal(owner);
}

// "All", and restoring the defaults, tick every box and the default-viewer box and enable
// Apply; only boxes they really changed count as a change of the file types, and only such a
// change gives them to OK.
TEST_F(SettingsDialog, SelectingAllFileTypesChangesOnlyWhatWasNotRegistered)
{
    struct Case {
        const char* name;
        bool allRegistered; // else JPG only
        // A flag rather than a count: with only JPG registered, 25 boxes change and the value is
        // still 1.
        int changed;
        int applied;
        bool restore; // the defaults button rather than "all"
    };
    const Case cases[] = {
        { "all registered already", true, 0, 0, false },
        { "JPG only registered", false, 1, 1, false },
        { "defaults, all registered already", true, 0, 0, true },
        { "defaults, JPG only registered", false, 1, 1, true },
    };
    constexpr int kJpg = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The types live as long as the test and the round before may have registered them all, so
        // each round sets them again.
        types.registered.fill(c.allRegistered ? 1 : 0);
        types.registered[kJpg] = 1;
        types.applied = 0;
        auto store = Running();
        CDlgEnv dialog(store.get());
        steps = { [&](HWND) {
            Click(Main(dialog, u"RbMenuFile"));
            // Shows that it is the click below that enables the button, even in the rows where no
            // box changes.
            EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
            if (c.restore)
                Click(Main(dialog, u"BtnInitialization"));
            else
                Click(In(dialog.Files().Document(), u"BtnAllSelect"));
            EXPECT_TRUE(dialog.Files().AreAllChecked());
            EXPECT_EQ(Checked(In<CheckBoxEx>(dialog.General().Document(), u"CbDefaultViewer")), 1);
            EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
            EXPECT_EQ(dialog.GetFileTypesChanged(), c.changed);
            Click(Main(dialog, u"BtnOk"));
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDOK);
        EXPECT_EQ(types.applied, c.applied);
        // Either the types were all there before or the apply added the 25 missing ones, so in
        // each of the four rows the result is 26.
        EXPECT_EQ(
            std::count(types.registered.begin(), types.registered.end(), 1), c.allRegistered || c.applied ? 26 : 1);
    }
}

// Showing a page reads it again: a file-type box changed and left shows the registered state
// when the page comes back, the change is forgotten and Apply is disabled.
TEST_F(SettingsDialog, AFileTypeBoxLeftAndShownAgainShowsTheRegisteredState)
{
    constexpr int kJpg = 1;
    types.registered.fill(0);
    types.registered[kJpg] = 1;
    types.applied = 0;
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        Click(Main(dialog, u"RbMenuFile"));
        // JPG is the registered type, so this click asks to give it up. If the change outlived the
        // switch of pages, OK would do so.
        Click(In(dialog.Files().Document(), u"CbJPG"));
        EXPECT_EQ(Checked(dialog.Files().BoxAt(kJpg)), 0);
        EXPECT_EQ(dialog.GetFileTypesChanged(), 1);
        EXPECT_TRUE(Enabled(Main(dialog, u"BtnApply")));
        Click(Main(dialog, u"RbMenuView"));
        Click(Main(dialog, u"RbMenuFile"));
        EXPECT_EQ(Checked(dialog.Files().BoxAt(kJpg)), 1);
        EXPECT_EQ(dialog.GetFileTypesChanged(), 0);
        EXPECT_FALSE(Enabled(Main(dialog, u"BtnApply")));
        // With the change forgotten, OK has no types to apply and JPG stays registered.
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(types.applied, 0);
    EXPECT_EQ(types.registered[kJpg], 1);
}

TEST_F(SettingsDialog, LabelsToggleTheirBoxAndSendTheBoxCodeOnce)
{
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        clicks.clear();
        PageDocument& page = dialog.General().Document();
        // Taken first, so the check holds whichever value the box starts with.
        int before = Checked(In<CheckBoxEx>(page, u"CbAutoUpdate"));
        Click(In(page, u"TbAutoUpdate"));
        EXPECT_EQ(Checked(In<CheckBoxEx>(page, u"CbAutoUpdate")), 1 - before);
        // The label acts through its box, but the click counts once, not once for the label and
        // again for the box.
        EXPECT_EQ(clicks, std::vector<int> { 901 });
        // Toggling the context-menu box twice leaves nothing to apply.
        Click(In(page, u"CbRightClickView"));
        // The context-menu box is on the General page, yet it counts as a change of the file
        // types. It is toggled once through the box and once through its label, and both must work
        // on the same state.
        EXPECT_EQ(dialog.GetFileTypesChanged(), 1);
        Click(In(page, u"TbRightClickView"));
        EXPECT_EQ(dialog.GetFileTypesChanged(), 0);
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(types.applied, 0);
}

// Keys typed into the dialog go through its modal loop: Enter is OK, Escape is Cancel.
TEST_F(SettingsDialog, EnterSavesAndClosesAndEscapeClosesWithoutSaving)
{
    struct Case {
        int key;
        INT_PTR result;
        DWORD stored;
        int saved;
    };
    // Both rows tick AutoUpdate first. Enter must store the 1 and report one save; Escape must
    // leave the 0 and report none.
    const Case cases[] = {
        { VK_RETURN, IDOK, 1, 1 },
        { VK_ESCAPE, IDCANCEL, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WriteDword(RegSection::Environ, u"AutoUpdate", 0);
        // The events outlive a round, so without this the save made by Enter would be counted in
        // the Escape round.
        events.clear();
        auto store = Running();
        CDlgEnv dialog(store.get());
        steps = { [&](HWND hwnd) {
            Click(In(dialog.General().Document(), u"CbAutoUpdate"));
            // Keys go to the window that has the focus, and the click may have left it elsewhere.
            SetFocus(hwnd);
            user::test::Key(c.key, true);
            user::test::Key(c.key, false);
        } };
        EXPECT_EQ(dialog.DoModal(owner), c.result);
        EXPECT_EQ(Stored()->GetAutoUpdate(), c.stored);
        EXPECT_EQ(Count47(), c.saved);
    }
}

TEST_F(SettingsDialog, EscapeClosesWithoutSavingAndKeyDownsAreSwallowed)
{
    WriteDword(RegSection::Environ, u"AutoUpdate", 0);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND hwnd) {
        Click(In(dialog.General().Document(), u"CbAutoUpdate"));
        // Sends the messages straight to the window, past the modal loop. The result 1 says that
        // the window has dealt with the key itself.
        EXPECT_EQ(SendMessageW(hwnd, WM_KEYDOWN, 'A', 0), 1);
        // The same message with another key must not close the dialog, so the close below is due
        // to Escape alone.
        SendMessageW(hwnd, WM_SYSKEYUP, 'A', 0);
        EXPECT_TRUE(IsWindow(hwnd));
        SendMessageW(hwnd, WM_SYSKEYUP, VK_ESCAPE, 0);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(Stored()->GetAutoUpdate(), 0);
    // The ticked box enabled Apply, but closing this way asks for no save.
    EXPECT_EQ(Count47(), 0);
}

// A stored choice of correction and clearing: showing the page checks that button alone, and
// checking it runs its handler, which counts its code once.
TEST_F(SettingsDialog, StoredCorrectionAndClearingIsShownByItsButtonAlone)
{
    WriteDword(RegSection::Environ, u"ImgProcessingAtPlusMinus", 2);
    auto store = Running();
    CDlgEnv dialog(store.get());
    steps = { [&](HWND) {
        clicks.clear();
        Click(Main(dialog, u"RbMenuView"));
        PageDocument& page = dialog.View().Document();
        EXPECT_EQ(In<RadioButtonEx>(page, u"RbNoRevise")->GetIsChecked(), 0);
        EXPECT_EQ(In<RadioButtonEx>(page, u"RbReviseOnly")->GetIsChecked(), 0);
        EXPECT_EQ(In<RadioButtonEx>(page, u"RbReviseAndClear")->GetIsChecked(), 1);
        EXPECT_EQ(dialog.View().GetCorrection(), 2);
        // Looks at the exact number, where ViewPageSavesThumbnailChoicesWithoutAThumbnailWindow
        // looks only at the first code sent.
        EXPECT_EQ(std::count(clicks.begin(), clicks.end(), 912), 1);
        EXPECT_EQ(std::count(clicks.begin(), clicks.end(), 910), 0);
        EXPECT_EQ(std::count(clicks.begin(), clicks.end(), 911), 0);
        Click(Main(dialog, u"BtnOk"));
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    // The page was shown and saved without a change, so the stored 2 must come back out as it went
    // in.
    EXPECT_EQ(Stored()->GetImgProcessingAtPlusMinus(), 2);
}

} // namespace viewer
