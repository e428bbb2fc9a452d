/*
 * Gives the other cloud code its service addresses and the gateway's signing key. The address
 * getters go through ReadSetting to ReadAddressSetting, which takes the registry value or the
 * fallback, and IsServiceHost tests a host against the domain read at that moment. The signing key
 * takes its own path: ConfigFile picks the file and SigningKey scans it line by line. The only
 * state kept between calls is the test file's path, under g_fileLock.
 */
#include "api/config/CloudSettings.h"

#include "common/files/AppFolders.h"
#include "common/registry/CRegistry.h"

#include "winreg.h"
#include "winutf.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>

using namespace common;

namespace cloud {

namespace CloudSettings {

namespace {

constexpr size_t kSigningKeyLength = 64;

std::mutex g_fileLock;
std::string g_configFile;

std::string ReadSetting(const char16_t* name, const char* fallback)
{
    return ReadAddressSetting(kSettingsKey, name, fallback);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string ConfigFile()
{
    std::lock_guard lock(g_fileLock);
    if (!g_configFile.empty())
        return g_configFile;
    return win32::ToUtf8(GetAppFolder()) + "/" + kConfigFileName;
}

bool IsWellFormedKey(const std::string& key)
{
    return key.size() == kSigningKeyLength
        && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

} // namespace

std::string AlbumApiBase()
{
    return ReadSetting(kAlbumApiBaseValue, kDefaultAlbumApiBase);
}

std::string ApiGatewayBase()
{
    return ReadSetting(kApiGatewayBaseValue, kDefaultApiGatewayBase);
}

std::string ServiceDomain()
{
    // HostInDomain lower-cases only the host, so a domain typed with capitals would match nothing
    // unless lowered here.
    return Lower(ReadSetting(kServiceDomainValue, kDefaultServiceDomain));
}

bool IsServiceHost(std::string_view host)
{
    return HostInDomain(host, ServiceDomain());
}

std::string ReadAddressSetting(const char16_t* key, const char16_t* name, const char* fallback)
{
    CRegistry registry(HKEY_CURRENT_USER);
    std::u16string text;
    if (!registry.ReadString(key, name, text) || text.empty())
        return fallback;
    std::string value = win32::ToUtf8(text);
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    return value;
}

bool HostInDomain(std::string_view host, std::string_view domain)
{
    const std::string name = Lower(host);
    if (domain.empty() || name.empty())
        return false;
    if (name == domain)
        return true;
    // With "example.com" (11 characters), "a.example.com" passes because the character at 13 - 11
    // - 1 = 1 is the dot; "badexample.com" has a 'd' there and fails.
    return name.size() > domain.size() + 1 && name.compare(name.size() - domain.size(), domain.size(), domain) == 0
        && name[name.size() - domain.size() - 1] == '.';
}

std::string SigningKey()
{
    std::ifstream file(ConfigFile());
    std::string line;
    while (std::getline(file, line)) {
        // A '\r' left from a CRLF line ending would make the key 65 characters long and fail the
        // length check.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, kSigningKeyName.size(), kSigningKeyName) != 0 || line.size() <= kSigningKeyName.size()
            || line[kSigningKeyName.size()] != '=')
            continue;
        std::string key = line.substr(kSigningKeyName.size() + 1);
        // The first key line decides: a malformed one gives an empty key, and later lines are not
        // tried.
        return IsWellFormedKey(key) ? key : std::string();
    }
    return {};
}

void SetConfigFileForTests(const std::string& path)
{
    std::lock_guard lock(g_fileLock);
    g_configFile = path;
}

} // namespace CloudSettings

} // namespace cloud
