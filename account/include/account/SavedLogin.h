#pragma once

// The remembered login. The id is kept in the settings ("OptLoginId", scrambled with a key of
// this machine and user: it keeps the id from being read at a glance, it is not a secret);
// the password and the one-time-password approval token are kept only in the user's keyring
// (platform/secret). Without a keyring they are kept in memory for the current run only.
// Unticking "remember" deletes them.

#include <string>

namespace common { class CZPRegData; }
class ISecretStore;

namespace account {

// The saved-login flags of "OptLoginInfo".
constexpr int kSaveId = 1;
constexpr int kSavePassword = 2;
constexpr int kAutoLogin = 4;

class SavedLogin {
public:
    // Keyring section of the password; the name carries the install folder.
    static constexpr const char16_t* kPasswordSection
        = u"Software\\AppDataLow\\Software\\Tessaly Corporation\\VeloraToolbar\\Profile\\UserInfo";
    static constexpr size_t kMaxIdBytes = 2048;

    // Null: the process-wide keyring (secret::DefaultStore()).
    explicit SavedLogin(ISecretStore* store = nullptr);

    // True once the password is kept (in the keyring, or for this run without one). An
    // empty password removes the saved one.
    bool SavePassword(const std::u16string& installFolder, const std::u16string& password);
    std::u16string LoadPassword(const std::u16string& installFolder);
    void RemovePassword(const std::u16string& installFolder);

    // Lower-case hexadecimal of the id's UTF-8 under this machine's key; "" for an empty id
    // or one of kMaxIdBytes or more.
    static std::u16string EncodeId(const std::u16string& id);
    // "" when the text is not one EncodeId made here.
    static std::u16string DecodeId(const std::u16string& text);

    // What the login dialog keeps when it closes: the id when "save id" is ticked, the
    // password when "save password" is too (automatic login only with a kept password).
    // Whatever is unticked is deleted.
    void SaveLoginOption(common::CZPRegData& settings, const std::u16string& installFolder, const std::u16string& id,
        const std::u16string& password, bool saveId, bool savePassword, bool autoLogin);

    // After a successful one-time-password step: keeps the approval token when asked to,
    // deletes it otherwise.
    static void SaveOtpChoice(common::CZPRegData& settings, bool keep, const std::string& token);
    // The kept approval token (UTF-8) while "KeepOtp" is set; "".
    static std::string OtpToken(const common::CZPRegData& settings);
    // The login's result decides whether a kept approval stays: only success and the
    // one-time-password codes (35, 36, 37) keep it. True for success (11).
    static bool CheckLoginResult(common::CZPRegData& settings, int code);

private:
    ISecretStore& Store();
    static std::u16string PasswordName(const std::u16string& installFolder);

    ISecretStore* m_store;
};

} // namespace account
