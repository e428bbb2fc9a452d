#include "content/folders/IZPContentLoader.h"

#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/PidlUtil.h"

#include "fileapi.h"

#include <algorithm>

BOOL CZPShellContentLoader::Begin(CZPFolder* folder, int32_t filesOnly, int32_t includeHidden)
{
    End();
    m_folder = folder;
    if (!folder || !BindFolder(folder->GetAbsolutePidl(), m_shell.Put()))
        return FALSE;
    SHCONTF flags = SHCONTF_NONFOLDERS;
    if (includeHidden)
        flags |= SHCONTF_INCLUDEHIDDEN;
    if (filesOnly != 1)
        flags |= SHCONTF_FOLDERS;
    return m_shell->EnumObjects(nullptr, flags, m_enum.Put()) == S_OK && m_enum;
}

void CZPShellContentLoader::End()
{
    m_enum.Release();
    m_shell.Release();
}

IZPContentBase* CZPShellContentLoader::MakeFile(
    LPCITEMIDLIST item, LPCWSTR name, const WIN32_FILE_ATTRIBUTE_DATA* known)
{
    CSupportFileFormat& formats = GetSupportFileFormat();
    int32_t id = NextContentId();
    if (formats.IsSupportedImage(name))
        return new CZPPhotoContent(id, item, m_folder, name, known);
    if (formats.IsArchiveFile(name, FALSE))
        return new CZPZipFolder(id, item, m_folder, m_folder->GetPath(), name, nullptr, 0);
    return nullptr;
}

bool CZPShellContentLoader::ReadAttributes(LPCITEMIDLIST item, LPCWSTR name, WIN32_FILE_ATTRIBUTE_DATA& data) const
{
    // A name holding the model's separator cannot be addressed by a path of the model.
    if (std::u16string_view(name).find(u'\\') != std::u16string_view::npos)
        return false;
    WIN32_FIND_DATAW found {};
    if (SUCCEEDED(SHGetDataFromIDListW(m_shell.Get(), item, SHGDFIL_FINDDATA, &found, sizeof found))) {
        data.dwFileAttributes = found.dwFileAttributes;
        data.ftCreationTime = found.ftCreationTime;
        data.ftLastAccessTime = found.ftLastAccessTime;
        data.ftLastWriteTime = found.ftLastWriteTime;
        data.nFileSizeHigh = found.nFileSizeHigh;
        data.nFileSizeLow = found.nFileSizeLow;
        return true;
    }
    std::u16string path = m_folder->GetPath();
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\')
        path += u'\\';
    path += name;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != FALSE;
}

IZPContentBase* CZPShellContentLoader::Next(int32_t skipFolders)
{
    if (!m_enum)
        return nullptr;
    LPITEMIDLIST item = nullptr;
    while (m_enum->Next(1, &item, nullptr) == S_OK) {
        WCHAR name[MAX_PATH];
        IZPContentBase* content = nullptr;
        if (PidlGetDisplayName(m_shell.Get(), SHGDN_FORPARSING | SHGDN_INFOLDER, item, name, MAX_PATH)) {
            // One look at the disk per entry, in the folder the shell holds open: the photo takes
            // its times and size from it.
            WIN32_FILE_ATTRIBUTE_DATA data {};
            const DWORD attributes = ReadAttributes(item, name, data) ? data.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                if (!skipFolders) {
                    LPITEMIDLIST absolute = ILCombine(m_folder->GetAbsolutePidl(), item);
                    int32_t id = NextContentId();
                    content = new CZPFolder(id, absolute, item, m_folder, name);
                    ILFree(absolute);
                }
            } else if (attributes != INVALID_FILE_ATTRIBUTES) {
                content = MakeFile(item, name, &data);
            }
        }
        ILFree(item);
        if (content)
            return content;
    }
    return nullptr;
}

IZPContentBase* CZPShellContentLoader::NextNotIn(std::vector<IZPContentBase*>& existing)
{
    if (!m_enum)
        return nullptr;
    LPITEMIDLIST item = nullptr;
    while (m_enum->Next(1, &item, nullptr) == S_OK) {
        const auto known = std::find_if(existing.begin(), existing.end(), [&](IZPContentBase* content) {
            return content->GetPidl() && m_shell->CompareIDs(0, content->GetPidl(), item) == 0;
        });
        IZPContentBase* made = nullptr;
        if (known != existing.end()) {
            existing.erase(known);
        } else {
            SFGAOF attributes = SFGAO_FILESYSTEM | SFGAO_FOLDER;
            LPCITEMIDLIST items[] = { item };
            WCHAR name[MAX_PATH];
            if (SUCCEEDED(m_shell->GetAttributesOf(1, items, &attributes))) {
                if ((attributes & SFGAO_FOLDER)
                    && PidlGetDisplayName(m_shell.Get(), SHGDN_INFOLDER | SHGDN_FORPARSING, item, name, MAX_PATH)) {
                    LPITEMIDLIST absolute = ILCombine(m_folder->GetAbsolutePidl(), item);
                    int32_t id = NextContentId();
                    made = new CZPFolder(id, absolute, item, m_folder, name);
                    ILFree(absolute);
                } else if ((attributes & SFGAO_FILESYSTEM)
                    && PidlGetDisplayName(m_shell.Get(), SHGDN_FORPARSING | SHGDN_INFOLDER, item, name, MAX_PATH)) {
                    made = MakeFile(item, name);
                }
            }
        }
        ILFree(item);
        if (made)
            return made;
    }
    return nullptr;
}
