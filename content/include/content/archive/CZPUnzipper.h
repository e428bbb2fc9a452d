/*
 * Presents a zip archive as a tree of items and extracts entries by key or by path. One object
 * owns both the tree and the extractor, and lookups hand out plain pointers.
 */
#pragma once

// The archive reader for zip files that needs no outside library.

#include "content/archive/IZPUnzipper.h"

#include <memory>

namespace content {

class CZPZIPExtractor;

class CZPUnzipper final : public IZPUnzipper {
public:
    CZPUnzipper();
    // Defined out of line because CZPZIPExtractor is incomplete here and unique_ptr needs the full
    // type to delete it.
    ~CZPUnzipper() override;

    BOOL Open(IZPUnzipProgress* progress, LPCWSTR archivePath, BOOL flat) override;
    BOOL Close() override;
    BOOL ExtractToFile(int32_t key, LPCWSTR destinationFile) override;
    BOOL ExtractNamedToFile(LPCWSTR entryPath, LPCWSTR destinationFile) override;
    BOOL ExtractToBuffer(int32_t key, BYTE* buffer, DWORD bufferSize) override;
    BOOL ExtractNamedToBuffer(LPCWSTR entryPath, BYTE* buffer, DWORD bufferSize) override;
    BOOL IsOpen() override;
    DWORD GetEntryCount() override;
    // Borrowed pointer, null while there is no tree; it dangles once m_root is reset or replaced.
    CZPZIPFolderItem* GetRootItem() override { return m_root.get(); }
    // The code is process-wide, so another reader can overwrite it; read it right after the
    // failing call.
    DWORD GetLastError() override { return GetUnZipLastError(); }
    BOOL HasEncryptedEntries() override;
    BOOL SetPassword(LPCWSTR password) override;
    CZPZIPBaseItem* FindItem(LPCWSTR fullPath) override;
    LPCWSTR GetArchivePath() override;
    BOOL HasPassword() override;

    // A local-file signature at the start and the extension ".zip".
    static BOOL IsZipFile(LPCWSTR path);

private:
    BOOL BuildTree(BOOL flat);

    std::unique_ptr<CZPZIPFolderItem> m_root;
    // Declared after m_root, so it is destroyed first, while the tree still exists.
    std::unique_ptr<CZPZIPExtractor> m_extractor;
};

} // namespace content
