/*
 * Declares an abstract extractor with the state its callers query, a concrete class that holds the
 * minizip handle, and a factory that hands extractors out by unique_ptr. Entries can be addressed
 * in three ways: by integer key, by path, or as whatever entry is current. The handle doubles as
 * the open flag, so IsOpen is true exactly while it is non-null.
 */
#pragma once

// The zip extractor behind CZPUnzipper: minizip over one open zip file.

#include "content/archive/IZPUnzipper.h"

#include <cstdint>
#include <memory>
#include <string>

namespace content {

class CZPZIPExtractor {
public:
    // Virtual because the factory returns a pointer to this base; deleting through it has to reach
    // ~CZPUnZip.
    virtual ~CZPZIPExtractor() = default;
    virtual BOOL Open(IZPUnzipProgress* progress, LPCWSTR archivePath) = 0;
    virtual BOOL Close() = 0;
    virtual BOOL IsOpen() const = 0;
    virtual BOOL ExtractToFile(int32_t key, LPCWSTR destinationFile) = 0;
    virtual BOOL ExtractNamedToFile(LPCWSTR entryPath, LPCWSTR destinationFile) = 0;
    virtual BOOL ExtractToBuffer(int32_t key, BYTE* buffer, DWORD bufferSize) = 0;
    virtual BOOL ExtractNamedToBuffer(LPCWSTR entryPath, BYTE* buffer, DWORD bufferSize) = 0;
    virtual BOOL ReadEntries(CZPZIPFolderItem& root, BOOL flat) = 0;
    virtual BOOL TestPassword(LPCWSTR password) = 0;
    virtual BOOL ExtractCurrentToBuffer(BYTE* buffer, DWORD bufferSize) = 0;
    virtual BOOL ExtractCurrentToFile(LPCWSTR destinationFile) = 0;

    DWORD GetEntryCount() const { return m_entryCount; }
    bool IsEncrypted() const { return m_encrypted; }
    bool IsFlat() const { return m_flat; }
    const std::u16string& GetArchivePath() const { return m_archivePath; }
    // Tells that a password is stored, not that it fits the archive; an empty one counts as none.
    bool HasPassword() const { return !m_password.empty(); }

protected:
    IZPUnzipProgress* m_progress { nullptr };
    uint32_t m_entryCount { 0 };
    bool m_encrypted { false };
    std::u16string m_password;
    std::u16string m_archivePath;
    bool m_flat { false };
};

class CZPUnZip final : public CZPZIPExtractor {
public:
    CZPUnZip() = default;
    ~CZPUnZip() override;

    BOOL Open(IZPUnzipProgress* progress, LPCWSTR archivePath) override;
    BOOL Close() override;
    BOOL IsOpen() const override { return m_zip != nullptr; }
    BOOL ExtractToFile(int32_t key, LPCWSTR destinationFile) override;
    BOOL ExtractNamedToFile(LPCWSTR entryPath, LPCWSTR destinationFile) override;
    BOOL ExtractToBuffer(int32_t key, BYTE* buffer, DWORD bufferSize) override;
    BOOL ExtractNamedToBuffer(LPCWSTR entryPath, BYTE* buffer, DWORD bufferSize) override;
    BOOL ReadEntries(CZPZIPFolderItem& root, BOOL flat) override;
    BOOL TestPassword(LPCWSTR password) override;
    BOOL ExtractCurrentToBuffer(BYTE* buffer, DWORD bufferSize) override;
    BOOL ExtractCurrentToFile(LPCWSTR destinationFile) override;

private:
    BOOL SeekEntry(int32_t key);
    BOOL LocateEntry(LPCWSTR entryPath);
    // The info is taken by value, so the caller gives it up when it calls.
    void AddEntryToTree(CZPZIPFolderItem& root, std::unique_ptr<CZPZIPEntryInfo> info, const std::u16string& path);

    // Held as void* so that includers of this header need not have minizip's. As a raw handle it
    // is not closed by member destruction.
    void* m_zip { nullptr }; // unzFile
};

class CZPZipFactory {
public:
    virtual ~CZPZipFactory() = default;
    virtual std::unique_ptr<CZPZIPExtractor> CreateExtractor() = 0;
};

class CZPUnZipFactory final : public CZPZipFactory {
public:
    // Each call makes a new extractor that is not open yet and belongs to the caller.
    std::unique_ptr<CZPZIPExtractor> CreateExtractor() override { return std::make_unique<CZPUnZip>(); }
};

} // namespace content
