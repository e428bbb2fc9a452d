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
constexpr UINT32 ARK_SDK_VERSION = 0x0001'0000;

// Format numbers from IArk::CheckFormat. Everything from ARK_FF_UNKNOWN up means "not an
// archive this library can open".
enum ArkFormat : int {
    ARK_FF_ZIP = 0,
    ARK_FF_TAR = 1,
    ARK_FF_7Z = 2,
    ARK_FF_RAR = 3,
    ARK_FF_CAB = 4,
    ARK_FF_ISO = 5,
    ARK_FF_LHA = 6,
    ARK_FF_AR = 7,
    ARK_FF_CPIO = 8,
    ARK_FF_XAR = 9,
    ARK_FF_WARC = 10,
    ARK_FF_COMPRESSED_FILE = 11, // one file under gzip, bzip2, xz, lzma or compress
    ARK_FF_OTHER = 20,
    ARK_FF_UNKNOWN = 255,
    ARK_FF_NOTFOUND = 256,
};

enum ArkError : int {
    ARK_ERR_NONE = 0,
    ARK_ERR_NOT_OPENED = 1,
    ARK_ERR_CANT_OPEN_FILE = 2,
    ARK_ERR_UNKNOWN_FORMAT = 3,
    ARK_ERR_CORRUPTED = 4,
    ARK_ERR_PASSWORD = 5,      // missing or wrong
    ARK_ERR_BAD_INDEX = 6,
    ARK_ERR_UNSAFE_PATH = 7,   // would land outside the destination folder
    ARK_ERR_CANT_WRITE = 8,
    ARK_ERR_STREAM = 9,        // the output stream refused
    ARK_ERR_TOO_LARGE = 10,    // header counts or sizes beyond the library's limits
    ARK_ERR_UNSUPPORTED = 11,  // link entries, unknown encryption
    ARK_ERR_INVALID_PARAM = 12,
};

constexpr UINT32 ARK_FILEATTR_READONLY = 0x01;
constexpr UINT32 ARK_FILEATTR_DIRECTORY = 0x10;
constexpr UINT32 ARK_FILEATTR_FILE = 0x80;
constexpr UINT32 ARK_FILEATTR_LINK = 0x400;

// One item of the open archive. Valid until the archive is closed.
struct SArkFileItem {
    LPCWSTR fileNameW; // path inside the archive, parts separated by '\'
    INT64 fileTime;    // modification time, seconds since 1970 (UTC)
    INT64 compressedSize;
    INT64 uncompressedSize;
    UINT32 attrib; // ARK_FILEATTR_*
    BOOL isEncrypted;

    bool IsFolder() const { return (attrib & ARK_FILEATTR_DIRECTORY) != 0; }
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

    // Judges the file by its content. Below ARK_FF_UNKNOWN: an archive Open accepts.
    virtual int CheckFormat(LPCWSTR path) = 0;
    // Reads the item list. `password` may be null.
    virtual BOOL Open(LPCWSTR path, LPCWSTR password) = 0;
    virtual void Close() = 0;
    virtual BOOL IsOpened() = 0;
    virtual LPCWSTR GetFilePathName() = 0;

    virtual int GetFileItemCount() = 0;
    virtual const SArkFileItem* GetFileItem(int index) = 0;
    virtual BOOL IsEncrypted() = 0;

    // Used by the following extractions; null or "" clears it.
    virtual void SetPassword(LPCWSTR password) = 0;
    // Writes the item to destFolder + '/' + its path inside the archive, making folders on the
    // way. Never writes outside destFolder.
    virtual BOOL ExtractOneTo(int index, LPCWSTR destFolder) = 0;
    virtual BOOL ExtractOneToStream(int index, IArkSimpleOutStream* stream) = 0;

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
    BOOL IsOpened() const;
    LPCWSTR GetFilePathName() const;
    int GetFileItemCount() const;
    const SArkFileItem* GetFileItem(int index) const;
    BOOL IsEncrypted() const;
    void SetPassword(LPCWSTR password);
    void ClearPassword() { SetPassword(nullptr); }
    BOOL ExtractOneTo(int index, LPCWSTR destFolder);
    BOOL ExtractOneTo(int index, IArkSimpleOutStream* stream);
    int GetLastError() const;

private:
    HMODULE m_module { nullptr };
    IArk* m_ark { nullptr };
};
