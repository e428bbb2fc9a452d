#pragma once

// The archive reader interface, implemented over the Ark library (CZPArkLib) and over minizip
// (CZPUnzipper), and the process-wide last archive error both of them set.

#include "content/archive/ZipItems.h"
#include "wintypes.h"

#include <cstdint>

namespace content {

// Last archive error codes.
enum UnzipError : DWORD {
    kUnzipOk = 0,
    kUnzipFileMissing = 1,
    kUnzipNotArchive = 2,
    kUnzipCancelled = 3,
    kUnzipOpenFailed = 4,
    kUnzipReadListFailed = 5,
    kUnzipEntryMissing = 6,
    kUnzipBadPassword = 7,
    kUnzipBadParameter = 8, // also: the caller's buffer is smaller than the entry
    kUnzipDamaged = 9,
    kUnzipInternal = 10, // library not loaded, first entry unreachable, password open failed
    kUnzipCreateFailed = 11,
    kUnzipNoMemory = 12,
    kUnzipReadFailed = 13,
    kUnzipWriteFailed = 14,
    kUnzipEntryFailed = 15, // checksum mismatch, or stopped early
    kUnzipPasswordNeeded = 16,
    kUnzipAlreadyOpen = 17,
};

// Sets the process-wide code; returns the previous one.
DWORD SetUnZipLastError(DWORD code);
DWORD GetUnZipLastError();

// Told of every block an extraction reads; set *cancel to 1 to stop.
class IZPUnzipProgress {
public:
    virtual ~IZPUnzipProgress() = default;
    virtual void OnProgress(LPCWSTR entryName, uint64_t done, uint64_t total, BYTE* cancel) = 0;
};

class IZPUnzipper {
public:
    virtual ~IZPUnzipper() = default;
    virtual BOOL Open(IZPUnzipProgress* progress, LPCWSTR archivePath, BOOL flat) = 0;
    virtual BOOL Close() = 0;
    virtual BOOL ExtractToFile(int32_t key, LPCWSTR destination) = 0;
    virtual BOOL ExtractNamedToFile(LPCWSTR entryPath, LPCWSTR destinationFile) = 0;
    virtual BOOL ExtractToBuffer(int32_t key, BYTE* buffer, DWORD bufferSize) = 0;
    virtual BOOL ExtractNamedToBuffer(LPCWSTR entryPath, BYTE* buffer, DWORD bufferSize) = 0;
    virtual BOOL IsOpen() = 0;
    virtual DWORD GetEntryCount() = 0;
    virtual CZPZIPFolderItem* GetRootItem() = 0;
    virtual DWORD GetLastError() = 0;
    virtual BOOL HasEncryptedEntries() = 0;
    virtual BOOL SetPassword(LPCWSTR password) = 0;
    // `fullPath` is the archive path, a backslash and the path inside the archive.
    virtual CZPZIPBaseItem* FindItem(LPCWSTR fullPath) = 0;
    virtual LPCWSTR GetArchivePath() = 0;
    virtual BOOL HasPassword() = 0;
};

// The item lookup both readers share. In flat mode the rest of the path is one child name of
// the root.
CZPZIPBaseItem* FindZipItem(CZPZIPFolderItem* root, LPCWSTR archivePath, LPCWSTR fullPath, bool flat);

} // namespace content
