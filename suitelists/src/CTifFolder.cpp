/*
 * Presents one multi-page TIF as a folder: the constructor derives name and parent path from the
 * file's path, and Load fills the folder with one item per page, each carrying the file's write
 * time.
 */
#include "suitelists/CTifFolder.h"

#include "content/folders/ContentId.h"
#include "common/sync/CZPLock.h"
#include "shlwapi.h"

#include <memory>
#include <string>

using namespace common;

using namespace content;

namespace suitelists {

namespace {

// Null becomes an empty string, a lone separator is kept, and the result is cut to 259 characters.
std::u16string WithoutTrailingSeparator(LPCWSTR path)
{
    std::u16string text = path ? path : u"";
    while (text.size() > 1 && (text.back() == u'\\' || text.back() == u'/'))
        text.pop_back();
    return text.substr(0, 259);
}

int32_t NewId()
{
    static thread_local int32_t id;
    id = NextContentId();
    return id;
}

} // namespace

CTifPhotoContent::CTifPhotoContent(int32_t& id, CZPFolder* parent, LPCWSTR name, FILETIME lastWrite)
    : CZPPhotoContent(id, nullptr, parent, name)
{
    m_kind = kKindTifPage;
    m_lastWriteTime = lastWrite;
}

// The separator is stripped first because PathFindFileNameW keeps a trailing one: "C:\pics\a.tif\"
// would give "a.tif\".
CTifFolder::CTifFolder(CZPFolder* parent, LPCWSTR path, int pageCount, DWORD timeLow, DWORD timeHigh)
    : CZPFolder(NoShell {}, *std::make_unique<int32_t>(NextContentId()), parent,
        PathFindFileNameW(WithoutTrailingSeparator(path).c_str()))
    , m_pageCount(pageCount)
    , m_tifPath(WithoutTrailingSeparator(path))
    , m_lastWrite { timeLow, timeHigh }
{
    m_kind = kKindTifFolder;
    m_fullPath = m_tifPath;
    // "C:\pics\a.tif" gives the parent "C:\pics"; a bare "a.tif" gives an empty one.
    const size_t slash = m_tifPath.find_last_of(u"\\/");
    m_parentPath = slash == std::u16string::npos ? std::u16string() : m_tifPath.substr(0, slash);
    m_lastWriteTime = m_lastWrite;
}

BOOL CTifFolder::Load(int32_t&)
{
    CZPLock lock(&m_lock);
    // Old pages go first, so a second Load does not list them twice.
    ReleaseAll();
    for (int page = 1; page <= m_pageCount; ++page) {
        int32_t id = NewId();
        const std::u16string name = [page] {
            std::u16string text;
            for (char c : std::to_string(page))
                text += static_cast<char16_t>(c);
            return text;
        }();
        int32_t notify = 0;
        AddContent(new CTifPhotoContent(id, this, name.c_str(), m_lastWrite), notify);
    }
    m_loaded = 1;
    return TRUE;
}

} // namespace suitelists
