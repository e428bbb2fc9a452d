/*
 * Looks up texts by key along two separate routes. The loader reads them from an .ini file chosen
 * by language, while the manager takes them from ZipManager and turns written-out line breaks into
 * real ones. Init and Release only create and drop the manager's loader, which LoadLocalizedString
 * does not consult.
 */
#include "common/text/CStringResourceMgr.h"

#include "common/files/AppFolders.h"

#include "winprofile.h"
#include "xamlui/ZipManager.h"

namespace common {

namespace {

constexpr size_t kPathCapacity = 520;
constexpr DWORD kValueCapacity = 8192;
// Four literal characters, not control codes; the 4 in LoadLocalizedString is this length. Each
// replacement shortens the text by two, so that loop ends.
constexpr char16_t kLineBreakEscape[] = u"\\r\\n";
constexpr char16_t kLineBreak[] = u"\r\n";

} // namespace

CStringResourceMgr* CStringResourceLoader::GetInstance()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static CStringResourceMgr manager;
    return &manager;
}

std::u16string CStringResourceLoader::GetFilePath() const
{
    std::u16string path = GetAppFolder() + u"/Language/" + GetLanguage() + u".ini";
    if (path.size() >= kPathCapacity)
        path.resize(kPathCapacity - 1);
    return path;
}

std::u16string CStringResourceLoader::GetString(const std::u16string& key) const
{
    return ReadMessage(GetFilePath(), key);
}

std::u16string CStringResourceLoader::ReadMessage(const std::u16string& iniPath, const std::u16string& key)
{
    std::u16string buffer(kValueCapacity, u'\0');
    // The default is empty, so a missing key and an empty value both give length 0. Longer values
    // are cut to fit the buffer.
    DWORD length = GetPrivateProfileStringW(
        GetSection().c_str(), key.c_str(), u"", buffer.data(), kValueCapacity, iniPath.c_str());
    if (length == 0)
        return {};
    buffer.resize(length);
    return buffer;
}

void CStringResourceMgr::Init(int flag)
{
    // A second call keeps the loader already there until Release drops it.
    if (flag == 0 && !m_loader)
        m_loader = std::make_unique<CKoreaStringResourceLoader>();
}

void CStringResourceMgr::Release()
{
    m_loader.reset();
}

std::u16string CStringResourceMgr::LoadLocalizedString(const std::u16string& key) const
{
    std::u16string text = XamlUi::ZipManager::GetInstance()->GetString(key);
    // Each replacement searches from the start again, so a break made of pieces still counts.
    for (size_t at; (at = text.find(kLineBreakEscape)) != std::u16string::npos;)
        text.replace(at, 4, kLineBreak);
    return text;
}

} // namespace common
