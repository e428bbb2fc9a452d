/*
 * Stores what a user chose to keep at sign-in and reads it back. The password goes to the secret
 * store under a name made from the install folder, or into process memory if the store refuses it.
 * The id is encrypted with a key bound to machine and user and put into the settings as
 * hexadecimal text, beside the flags and the one-time-password token. SaveLoginOption writes
 * flags, id and password together, so they agree.
 */
#include "account/SavedLogin.h"

#include "account/CLoginProtocol.h"

#include "common/crypto/AesBuffer.h"
#include "common/crypto/Sha2.h"
#include "common/settings/CZPRegData.h"
#include "secretstore.h"
#include "winutf.h"

#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <vector>

using namespace common;

namespace account {

namespace {

constexpr size_t kMachineKeyBytes = 16;
// Every text EncodeId makes (at most 2048 cipher bytes) reads back.
constexpr size_t kMaxIdHexChars = 2 * SavedLogin::kMaxIdBytes;

// Kept for the run when the keyring cannot keep it.
struct RunSecrets {
    // Guards the map for all SavedLogin objects of the process. Saving and removing also hold it
    // during the store call, so store and map change together.
    std::mutex lock;
    std::map<std::u16string, std::u16string> values;
};
RunSecrets& Run()
{
    static RunSecrets secrets;
    return secrets;
}

// 32 upper-case hexadecimal digits from the machine id and the user.
const std::string& MachineKey()
{
    // Computed once per process. Another machine id, user or way of deriving gives another key,
    // and ids encoded before can no longer be read.
    static const std::string key = [] {
        std::string text;
        std::ifstream("/etc/machine-id") >> text;
        text += ":" + std::to_string(getuid());
        const std::u16string wide = win32::FromUtf8(text);
        uint8_t digest[32];
        // The digest covers the UTF-16 bytes; hashing the UTF-8 text would give a different key.
        Sha256Buffer(reinterpret_cast<const uint8_t*>(wide.data()), wide.size() * sizeof(char16_t), digest);
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string out;
        for (size_t i = 0; i < kMachineKeyBytes; ++i) {
            out += kHex[digest[i] >> 4];
            out += kHex[digest[i] & 15];
        }
        return out;
    }();
    return key;
}

// Accepts both letter cases and gives -1 for any other character: 'b' and 'B' are 11.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// For these codes CheckLoginResult leaves the kept one-time-password choice alone.
constexpr int kOtpCodes[] = { 35, 36, 37 };

} // namespace

SavedLogin::SavedLogin(ISecretStore* store)
    : m_store(store)
{
}

ISecretStore& SavedLogin::Store()
{
    return m_store ? *m_store : secret::DefaultStore();
}

std::u16string SavedLogin::PasswordName(const std::u16string& installFolder)
{
    return u"NNFS:" + installFolder;
}

bool SavedLogin::SavePassword(const std::u16string& installFolder, const std::u16string& password)
{
    if (installFolder.empty())
        return false;
    if (password.empty()) {
        // This must run before the lock is taken: RemovePassword locks the same mutex, which is
        // not recursive.
        RemovePassword(installFolder);
        return true;
    }
    const std::u16string name = PasswordName(installFolder);
    RunSecrets& run = Run();
    std::lock_guard lock(run.lock);
    if (Store().Set(kPasswordSection, name, password)) {
        // An older run copy has to go, because LoadPassword would prefer it to the password just
        // stored.
        run.values.erase(name);
        return true;
    }
    // Still a success for the caller, but this copy is lost when the process ends.
    run.values[name] = password;
    return true;
}

std::u16string SavedLogin::LoadPassword(const std::u16string& installFolder)
{
    if (installFolder.empty())
        return {};
    const std::u16string name = PasswordName(installFolder);
    RunSecrets& run = Run();
    {
        // The run copy goes first: it exists only if the store refused that password, and the
        // store may still hold an older one. The lock is released before the store is read.
        std::lock_guard lock(run.lock);
        if (auto it = run.values.find(name); it != run.values.end())
            return it->second;
    }
    std::u16string password;
    if (!Store().Get(kPasswordSection, name, password))
        return {};
    return password;
}

void SavedLogin::RemovePassword(const std::u16string& installFolder)
{
    const std::u16string name = PasswordName(installFolder);
    RunSecrets& run = Run();
    std::lock_guard lock(run.lock);
    run.values.erase(name);
    Store().Remove(kPasswordSection, name);
}

std::u16string SavedLogin::EncodeId(const std::u16string& id)
{
    const std::string utf8 = win32::ToUtf8(id);
    // An id too long to encode gives an empty text, as does an empty id.
    if (utf8.empty() || utf8.size() >= kMaxIdBytes)
        return {};
    std::vector<uint8_t> cipher(kMaxIdBytes);
    const int length = AesEncryptBuffer(MachineKey().c_str(), reinterpret_cast<const uint8_t*>(utf8.data()),
        int(utf8.size()), cipher.data(), int(cipher.size()));
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string out;
    // A length of 0 or below from the encryption skips the loop and also yields an empty text.
    for (int i = 0; i < length; ++i) {
        out += kHex[cipher[size_t(i)] >> 4];
        out += kHex[cipher[size_t(i)] & 15];
    }
    return out;
}

std::u16string SavedLogin::DecodeId(const std::u16string& text)
{
    // The even length is what makes reading text[i + 1] valid below.
    if (text.empty() || text.size() % 2 != 0 || text.size() > kMaxIdHexChars)
        return {};
    std::vector<uint8_t> cipher;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return {};
        // Two digits make a byte: "3f" is 3 * 16 + 15 = 63.
        cipher.push_back(uint8_t(high * 16 + low));
    }
    std::vector<uint8_t> plain(kMaxIdBytes + 16);
    const int length = AesDecryptBuffer(
        MachineKey().c_str(), cipher.data(), int(cipher.size()), plain.data(), int(plain.size()));
    if (length <= 0)
        return {};
    return win32::FromUtf8(std::string(reinterpret_cast<const char*>(plain.data()), size_t(length)));
}

// The choices build on each other: the password is kept only with the id, and automatic login only
// with the password.
void SavedLogin::SaveLoginOption(CZPRegData& settings, const std::u16string& installFolder, const std::u16string& id,
    const std::u16string& password, bool saveId, bool savePassword, bool autoLogin)
{
    int flags = 0;
    std::u16string storedId;
    bool passwordKept = false;
    if (saveId && !id.empty()) {
        flags = kSaveId;
        storedId = EncodeId(id);
        if (savePassword && !password.empty() && SavePassword(installFolder, password)) {
            passwordKept = true;
            flags |= kSavePassword;
            if (autoLogin)
                flags |= kAutoLogin;
        }
    }
    // Whenever the password is not kept, a former one is removed, so unticking the box also
    // forgets it.
    if (!passwordKept)
        RemovePassword(installFolder);
    settings.SetOptLoginInfo(0, flags);
    settings.SetOptLoginId(0, storedId.c_str());
    settings.Save(0);
}

void SavedLogin::SaveOtpChoice(CZPRegData& settings, bool keep, const std::string& token)
{
    settings.SetKeepOtp(0, keep ? 1 : 0);
    // Keeping the choice with an empty token leaves the stored token unchanged.
    if (!keep)
        settings.SetKeepOtpInfo(0, u"");
    else if (!token.empty())
        settings.SetKeepOtpInfo(0, win32::FromUtf8(token).c_str());
    settings.Save(0);
}

std::string SavedLogin::OtpToken(const CZPRegData& settings)
{
    if (!settings.GetKeepOtp())
        return {};
    return win32::ToUtf8(settings.GetKeepOtpInfo());
}

// Only kSignedIn gives true. A failure outside kOtpCodes also drops the kept choice and its token,
// and saves that.
bool SavedLogin::CheckLoginResult(CZPRegData& settings, int code)
{
    if (code == CLoginProtocol::kSignedIn)
        return true;
    for (int kept : kOtpCodes)
        if (code == kept)
            return false;
    settings.SetKeepOtp(0, 0);
    settings.SetKeepOtpInfo(0, u"");
    settings.Save(0);
    return false;
}

} // namespace account
