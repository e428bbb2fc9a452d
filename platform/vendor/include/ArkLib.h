#pragma once

// The archive library "Ark32.dll": its object comes from the export `CreateArk`. `CArkLib` is
// the kit's loader, which finds the library by name at run time, so a program runs on without
// it. Here the library is a stand-in over libarchive, registered with the module table by
// `vendor::RegisterArkLibrary()`.

#include "wintypes.h"

namespace vendor {

// Adds "Ark32.dll" with its export "CreateArk" to the module table. Safe to call often and
// from several threads; the first call registers.
void RegisterArkLibrary();

} // namespace vendor

// Version the caller was built against; CreateArk refuses another.
constexpr UINT32 kArkInterfaceVersion = 0x0001'0000;

// Format numbers from IArk::CheckFormat. Everything from kArkFormatUnknown up means "not an
// archive this library can open".
enum ArkFormat : int {
    kArkFormatZip = 0,
    kArkFormatTar = 1,
    kArkFormat7z = 2,
    kArkFormatRar = 3,
    kArkFormatCab = 4,
    kArkFormatIso = 5,
    kArkFormatLha = 6,
    kArkFormatAr = 7,
    kArkFormatCpio = 8,
    kArkFormatXar = 9,
    kArkFormatWarc = 10,
    kArkFormatCompressedFile = 11, // one file under gzip, bzip2, xz, lzma or compress
    kArkFormatOther = 20,
    kArkFormatUnknown = 255,
    kArkFormatNotFound = 256,
};

enum ArkError : int {
    kArkOk = 0,
    kArkErrNotOpened = 1,
    kArkErrCantOpenFile = 2,
    kArkErrUnknownFormat = 3,
    kArkErrCorrupted = 4,
    kArkErrPassword = 5, // missing or wrong
    kArkErrBadIndex = 6,
    kArkErrUnsafePath = 7, // would land outside the destination folder
    kArkErrCantWrite = 8,
    kArkErrStream = 9, // the output stream refused
    kArkErrTooLarge = 10, // header counts or sizes beyond the library's limits
    kArkErrUnsupported = 11, // link entries, unknown encryption
    kArkErrInvalidParam = 12,
};

constexpr UINT32 kArkAttrReadOnly = 0x01;
constexpr UINT32 kArkAttrFolder = 0x10;
constexpr UINT32 kArkAttrFile = 0x80;
constexpr UINT32 kArkAttrLink = 0x400;

// One item of the open archive. Valid until the archive is closed.
struct ArkItemRecord {
    LPCWSTR path; // path inside the archive, parts separated by '\'
    INT64 time; // modification time, seconds since 1970 (UTC)
    INT64 compressedSize;
    INT64 uncompressedSize;
    UINT32 attributes; // kArkAttr*
    BOOL encrypted;

    bool IsFolder() const { return (attributes & kArkAttrFolder) != 0; }
};

// Receives one extracted item. Open, SetSize, Write* and Close for a file; CreateFolder for a
// folder. A FALSE from any of them stops the extraction.
class IArkSimpleOutStream {
public:
    virtual BOOL Open(LPCWSTR filePath) = 0;
    virtual BOOL SetSize(INT64 size) = 0;
    virtual BOOL Write(const void* data, UINT32 size, UINT32* written) = 0;
    virtual BOOL Close() = 0;
    virtual BOOL CreateFolder(LPCWSTR folderPath) = 0;

protected:
    ~IArkSimpleOutStream() = default;
};

class IArk {
public:
    virtual void Release() = 0;

    // Judges the file by its content. Below kArkFormatUnknown: an archive Open accepts.
    virtual int CheckFormat(LPCWSTR path) = 0;
    // Reads the item list. `password` may be null.
    virtual BOOL Open(LPCWSTR path, LPCWSTR password) = 0;
    virtual void Close() = 0;
    virtual BOOL IsOpen() = 0;
    virtual LPCWSTR GetArchivePath() = 0;

    virtual int GetItemCount() = 0;
    virtual const ArkItemRecord* GetItem(int index) = 0;
    virtual BOOL IsEncrypted() = 0;

    // Used by the following extractions; null or "" clears it.
    virtual void SetPassword(LPCWSTR password) = 0;
    // Writes the item to destFolder + '/' + its path inside the archive, making folders on the
    // way. Never writes outside destFolder.
    virtual BOOL ExtractItem(int index, LPCWSTR destFolder) = 0;
    virtual BOOL ExtractItemToStream(int index, IArkSimpleOutStream* stream) = 0;

    // ArkError of the last failed call.
    virtual int GetLastError() = 0;

protected:
    ~IArk() = default;
};

using CreateArkFunction = IArk* (*)(UINT32 sdkVersion);

// Loads the library, makes its object and forwards to it. Destroy (or the destructor)
// releases the object and unloads the library.
class CArkLib {
public:
    CArkLib() = default;
    ~CArkLib();
    CArkLib(const CArkLib&) = delete;
    CArkLib& operator=(const CArkLib&) = delete;

    // TRUE when the library loaded and made its object.
    BOOL Create(LPCWSTR dllName);
    void Destroy();
    bool IsCreated() const { return m_ark != nullptr; }

    int CheckFormat(LPCWSTR path) const;
    BOOL Open(LPCWSTR path, LPCWSTR password = nullptr);
    void Close();
    BOOL IsOpen() const;
    LPCWSTR GetArchivePath() const;
    int GetItemCount() const;
    const ArkItemRecord* GetItem(int index) const;
    BOOL IsEncrypted() const;
    void SetPassword(LPCWSTR password);
    void ClearPassword() { SetPassword(nullptr); }
    BOOL ExtractItem(int index, LPCWSTR destFolder);
    BOOL ExtractItem(int index, IArkSimpleOutStream* stream);
    int GetLastError() const;

private:
    HMODULE m_module { nullptr };
    IArk* m_ark { nullptr };
};
