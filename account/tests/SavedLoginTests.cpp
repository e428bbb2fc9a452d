/*
 * Checks how a login is remembered: the id in encoded form, the password and the one-time password
 * token in the secret store. The tests write through SavedLogin and m_settings, then read through
 * Reloaded, a second CZPRegData over the same store, so they see what was persisted and not what
 * m_settings still holds in memory. Password entries are separate for each install folder.
 */
#include "account/CLoginProtocol.h"
#include "account/SavedLogin.h"

#include "TempEnv.h"

#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "secret/MemorySecretStore.h"
#include "winreg.h"

#include <gtest/gtest.h>

using namespace common;

using namespace glimmora::test;
using account::SavedLogin;

namespace {

const std::u16string kFolder = u"/opt/glimmora";

class SavedLoginTest : public TempEnvTest {
protected:
    SavedLoginTest() { m_settings.Load(); }
    // This body runs before the members are destroyed, so m_store can still be used. The removal
    // also covers a password that was kept only for the run, which emptying the store would not
    // reach.
    ~SavedLoginTest() override { SavedLogin(&m_store).RemovePassword(kFolder); }

    // What a later run reads from the registry and the keyring.
    std::unique_ptr<CZPRegData> Reloaded()
    {
        auto settings = std::make_unique<CZPRegData>(&m_store);
        settings->Load();
        return settings;
    }
    static bool RegistryHasText(const char16_t* name)
    {
        std::u16string text;
        const std::u16string key = CZPRegData::SectionKey(RegSection::Environ);
        return CRegistry(HKEY_CURRENT_USER).ReadString(key.c_str(), name, text) && !text.empty();
    }

    // Declared before m_settings, which takes its address: the store is built first and destroyed
    // last.
    MemorySecretStore m_store;
    CZPRegData m_settings { &m_store };
};

TEST(SavedLoginId, EncodesAndDecodesOnThisMachine)
{
    struct Case {
        const char* name;
        std::u16string id;
        bool kept;
    };
    // An empty result is how EncodeId refuses an id. Each u'a' is one byte in UTF-8, so the two
    // long ids sit on either side of the limit: 2047 is kept, 2048 is not.
    const Case cases[] = {
        { "plain id", u"kim", true },
        { "Korean id", u"김사진", true },
        { "2047 bytes", std::u16string(2047, u'a'), true },
        { "2048 bytes", std::u16string(2048, u'a'), false },
        { "empty", u"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string encoded = SavedLogin::EncodeId(c.id);
        EXPECT_EQ(encoded.empty(), !c.kept);
        if (c.kept) {
            EXPECT_EQ(encoded.find_first_not_of(u"0123456789abcdef"), std::u16string::npos);
            // 6b 69 6d are the bytes of "kim": a plain hexadecimal dump of the first id would
            // start with them, at index 0.
            EXPECT_NE(encoded.find(u"6b696d"), 0u) << "not the id's bytes in hexadecimal";
            EXPECT_EQ(SavedLogin::DecodeId(encoded), c.id);
        }
    }
    const std::u16string good = SavedLogin::EncodeId(u"kim");
    EXPECT_EQ(SavedLogin::DecodeId(u"abc"), u"") << "odd length";
    // Swapping the last two digits keeps the length even, so the refusal comes from "zz" and not
    // from the length check.
    EXPECT_EQ(SavedLogin::DecodeId(good.substr(0, good.size() - 2) + u"zz"), u"") << "not hexadecimal";
    // 4098 valid digits would be 2049 bytes: an even count, so neither parity nor the digits can
    // cause the refusal.
    EXPECT_EQ(SavedLogin::DecodeId(std::u16string(4098, u'a')), u"") << "too long";
}

TEST_F(SavedLoginTest, PasswordLivesInTheKeyringOnly)
{
    SavedLogin saved(&m_store);
    const std::u16string password = u"pässwörd 비밀";
    EXPECT_TRUE(saved.SavePassword(kFolder, password));
    EXPECT_EQ(m_store.Count(), 1u);
    std::u16string kept;
    // Reads the store directly, under the entry name "NNFS:/opt/glimmora", to pin the name as well
    // as the value.
    EXPECT_TRUE(m_store.Get(SavedLogin::kPasswordSection, u"NNFS:" + kFolder, kept));
    EXPECT_EQ(kept, password);
    EXPECT_EQ(saved.LoadPassword(kFolder), password);
    EXPECT_EQ(saved.LoadPassword(u"/elsewhere"), u"") << "kept per install folder";
    EXPECT_FALSE(saved.SavePassword(u"", password));

    // Saving an empty password succeeds by deleting the entry; no empty entry is left behind.
    EXPECT_TRUE(saved.SavePassword(kFolder, u""));
    EXPECT_EQ(m_store.Count(), 0u);
    EXPECT_EQ(saved.LoadPassword(kFolder), u"");
}

TEST_F(SavedLoginTest, WithoutAKeyringThePasswordLastsForTheRun)
{
    m_store.SetAvailable(false);
    SavedLogin saved(&m_store);
    EXPECT_TRUE(saved.SavePassword(kFolder, u"pw"));
    EXPECT_EQ(saved.LoadPassword(kFolder), u"pw");
    m_store.SetAvailable(true);
    EXPECT_EQ(m_store.Count(), 0u) << "nothing was written anywhere";
    // Removal must clear the run's copy too, although the store has no entry to delete.
    saved.RemovePassword(kFolder);
    EXPECT_EQ(saved.LoadPassword(kFolder), u"");
}

TEST_F(SavedLoginTest, DialogChoicesKeepOrDeleteTheLogin)
{
    struct Case {
        const char* name;
        bool saveId, savePassword, autoLogin;
        std::u16string password;
        int flags;
        bool idKept, passwordKept;
    };
    // The flags add up: 1 for the id, 2 for the password, 4 for automatic login, so all three give
    // 7. Each choice needs the one before it: "id only" ticks automatic login but gets 1, since no
    // password is kept, and an empty password counts as none. Without the id the result is 0.
    const Case cases[] = {
        { "everything", true, true, true, u"pw", 7, true, true },
        { "id and password", true, true, false, u"pw", 3, true, true },
        { "id only", true, false, true, u"pw", 1, true, false },
        { "empty password", true, true, true, u"", 1, true, false },
        { "nothing", false, true, true, u"pw", 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedLogin saved(&m_store);
        // An old password goes in first, so that the cases that keep none must delete it; on an
        // empty store they would pass without doing anything.
        ASSERT_TRUE(saved.SavePassword(kFolder, u"old"));
        saved.SaveLoginOption(m_settings, kFolder, u"kim", c.password, c.saveId, c.savePassword, c.autoLogin);
        const auto later = Reloaded();
        EXPECT_EQ(later->GetOptLoginInfo(), c.flags);
        EXPECT_EQ(SavedLogin::DecodeId(later->GetOptLoginId()), c.idKept ? u"kim" : u"");
        EXPECT_EQ(saved.LoadPassword(kFolder), c.passwordKept ? c.password : u"") << "unticked: deleted";
    }
}

TEST_F(SavedLoginTest, OneTimePasswordApprovalStaysInTheKeyring)
{
    SavedLogin::SaveOtpChoice(m_settings, true, "tok-1");
    EXPECT_FALSE(RegistryHasText(u"KeepOtpInfo"));
    EXPECT_EQ(m_store.Count(), 1u);
    EXPECT_EQ(SavedLogin::OtpToken(*Reloaded()), "tok-1");
    // Kept again, but the service sent no new token: the old one stays.
    SavedLogin::SaveOtpChoice(m_settings, true, "");
    EXPECT_EQ(SavedLogin::OtpToken(*Reloaded()), "tok-1");
    EXPECT_EQ(Reloaded()->GetKeepOtp(), 1);

    // The new token is passed along with the unticked choice and must not be stored either.
    SavedLogin::SaveOtpChoice(m_settings, false, "tok-2");
    EXPECT_EQ(m_store.Count(), 0u) << "unticking deletes the token";
    EXPECT_EQ(SavedLogin::OtpToken(*Reloaded()), "");
}

TEST_F(SavedLoginTest, OnlySuccessAndOneTimePasswordCodesKeepTheApproval)
{
    struct Case {
        int code;
        bool success, kept;
    };
    // 11 is the success. 35 to 37 fail the login yet keep the token, and 34 and 38 pin both ends
    // of that range.
    const Case cases[] = { { 11, true, true }, { 35, false, true }, { 36, false, true }, { 37, false, true },
        { 14, false, false }, { 34, false, false }, { 38, false, false }, { 0, false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Saved again for each code, because the case before may have deleted the token.
        SavedLogin::SaveOtpChoice(m_settings, true, "tok");
        EXPECT_EQ(SavedLogin::CheckLoginResult(m_settings, c.code), c.success);
        EXPECT_EQ(SavedLogin::OtpToken(*Reloaded()), c.kept ? "tok" : "");
    }
}

} // namespace
