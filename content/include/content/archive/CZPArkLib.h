#pragma once

// The archive reader over the Ark library ("Ark32.dll"), which lists and extracts every
// archive format it knows.

#include "ArkLib.h"
#include "content/archive/IZPUnzipper.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// Decodes an item without keeping anything: lets a password be tried.
class CZPNullArkOutStream final : public IArkSimpleOutStream {
public:
    BOOL Open(LPCWSTR) override { return TRUE; }
    BOOL SetSize(INT64) override { return TRUE; }
    BOOL Write(const void*, UINT32 size, UINT32* written) override
    {
        if (written)
            *written = size;
        return TRUE;
    }
    BOOL Close() override { return TRUE; }
    BOOL CreateFolder(LPCWSTR) override { return TRUE; }
};

class CZPArkLib final : public IZPUnzipper {
public:
    CZPArkLib();
    ~CZPArkLib() override;

    BOOL Open(IZPUnzipProgress* progress, LPCWSTR archivePath, BOOL flat) override;
    BOOL Close() override;
    // `destination` is a folder; the item lands at its path inside the archive below it.
    BOOL ExtractToFile(int32_t key, LPCWSTR destination) override;
    BOOL ExtractNamedToFile(LPCWSTR, LPCWSTR) override { return FALSE; }
    BOOL ExtractToBuffer(int32_t, BYTE*, DWORD) override { return FALSE; }
    BOOL ExtractNamedToBuffer(LPCWSTR, BYTE*, DWORD) override { return FALSE; }
    BOOL IsOpen() override;
    DWORD GetEntryCount() override { return 0; }
    CZPZIPFolderItem* GetRootItem() override { return m_root.get(); }
    DWORD GetLastError() override { return GetUnZipLastError(); }
    BOOL HasEncryptedEntries() override;
    BOOL SetPassword(LPCWSTR password) override;
    CZPZIPBaseItem* FindItem(LPCWSTR fullPath) override;
    LPCWSTR GetArchivePath() override;
    BOOL HasPassword() override { return !m_password.empty(); }

    // Splits at backslashes, dropping empty parts.
    static std::vector<std::u16string> SplitPath(std::u16string_view path);
    // An extension (leading dots allowed) of the archive extension list, without case.
    static bool IsArchiveExtension(LPCWSTR extension);

private:
    void BuildItemTree();

    std::unique_ptr<CZPZIPFolderItem> m_root;
    std::unique_ptr<CArkLib> m_ark;
    std::u16string m_password;
};

// Seconds since 1970 to FILETIME, without zone change.
FILETIME UnixTimeToFileTime(int32_t seconds);

} // namespace content
