#include "content/archive/IZPUnzipper.h"

#include "winstring.h"

#include <algorithm>
#include <atomic>
#include <string_view>

namespace content {

namespace {

// One value for the whole process, as callers expect; atomic only so that two readers on two
// threads do not race on it.
std::atomic<DWORD> g_lastError { kUnzipOk };

constexpr size_t kMaxPartLength = 259;

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

} // namespace

DWORD SetUnZipLastError(DWORD code)
{
    return g_lastError.exchange(code);
}

DWORD GetUnZipLastError()
{
    return g_lastError.load();
}

CZPZIPBaseItem* FindZipItem(CZPZIPFolderItem* root, LPCWSTR archivePath, LPCWSTR fullPath, bool flat)
{
    if (!root || !archivePath || !fullPath || !*fullPath)
        return nullptr;
    if (lstrcmpiW(fullPath, archivePath) == 0)
        return root;
    std::u16string_view full(fullPath);
    std::u16string_view archive(archivePath);
    if (full.size() <= archive.size() || full.substr(0, archive.size()) != archive)
        return nullptr;
    std::u16string_view rest = full.substr(archive.size());
    // "a.zipx\..." is not inside "a.zip".
    if (!IsSeparator(rest.front()))
        return nullptr;
    rest.remove_prefix(1);

    if (flat) {
        std::u16string name(rest);
        for (auto& c : name)
            if (c == u'/')
                c = u'\\';
        return rest.empty() ? nullptr : root->FindChild(name);
    }

    CZPZIPBaseItem* current = root;
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        std::u16string_view part = rest.substr(start, std::min(end - start, kMaxPartLength));
        start = end + 1;
        if (part.empty())
            continue;
        if (!current->IsFolder())
            continue; // parts after a file are passed over
        auto* folder = dynamic_cast<CZPZIPFolderItem*>(current);
        current = folder ? folder->FindChild(part) : nullptr;
        if (!current)
            return nullptr;
    }
    return current == root ? nullptr : current;
}

} // namespace content
