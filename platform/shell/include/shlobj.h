#pragma once

// The shell namespace: a desktop whose children are the home folder, the XDG user folders,
// the file system root and the mounted volumes; file-system folders below them.
//
// An item id is a 16-bit byte count followed by the item's name in UTF-16 (no terminator);
// a list ends with a zero count. The first item of an absolute list names a desktop child by
// its absolute path ("/home/ann", "/media/ann/USB", "/"); every further item is one name.

#include "shellfileop.h"
#include "fileapi.h"
#include "unknwn.h"
#include "wintypes.h"

#include <string>
#include <vector>

#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb; // bytes of this item, the count included
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PITEMID_CHILD = ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;
using PCUITEMID_CHILD_ARRAY = const ITEMIDLIST* const*;

// Enumeration flags.
using SHCONTF = DWORD;
constexpr SHCONTF SHCONTF_FOLDERS = 0x0020;
constexpr SHCONTF SHCONTF_NONFOLDERS = 0x0040;
constexpr SHCONTF SHCONTF_INCLUDEHIDDEN = 0x0080;

// Display-name flags.
using SHGDNF = DWORD;
constexpr SHGDNF SHGDN_NORMAL = 0x0000;
constexpr SHGDNF SHGDN_INFOLDER = 0x0001;
constexpr SHGDNF SHGDN_FOREDITING = 0x1000;
constexpr SHGDNF SHGDN_FORADDRESSBAR = 0x4000;
constexpr SHGDNF SHGDN_FORPARSING = 0x8000;

// Item attributes.
using SFGAOF = ULONG;
constexpr SFGAOF SFGAO_CANRENAME = 0x00000010;
constexpr SFGAOF SFGAO_CANDELETE = 0x00000020;
constexpr SFGAOF SFGAO_DROPTARGET = 0x00000100;
constexpr SFGAOF SFGAO_READONLY = 0x00040000;
constexpr SFGAOF SFGAO_HIDDEN = 0x00080000;
constexpr SFGAOF SFGAO_REMOVABLE = 0x02000000;
constexpr SFGAOF SFGAO_FILESYSANCESTOR = 0x10000000;
constexpr SFGAOF SFGAO_FOLDER = 0x20000000;
constexpr SFGAOF SFGAO_FILESYSTEM = 0x40000000;
constexpr SFGAOF SFGAO_HASSUBFOLDER = 0x80000000;

// Display names handed back by GetDisplayNameOf.
constexpr UINT STRRET_WSTR = 0x0000;
constexpr UINT STRRET_OFFSET = 0x0001;
constexpr UINT STRRET_CSTR = 0x0002;
struct STRRET {
    UINT uType;
    union {
        LPWSTR pOleStr; // task-allocated; StrRetToBufW frees it
        UINT uOffset;
        char cStr[MAX_PATH];
    };
};

inline constexpr IID IID_IShellFolder { 0x000214E6, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
inline constexpr IID IID_IEnumIDList { 0x000214F2, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
inline constexpr IID IID_IMalloc { 0x00000002, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

class IMalloc : public IUnknown {
public:
    virtual LPVOID Alloc(SIZE_T size) = 0;
    virtual LPVOID Realloc(LPVOID block, SIZE_T size) = 0;
    virtual void Free(LPVOID block) = 0;
};

class IEnumIDList : public IUnknown {
public:
    // Each list handed out is the caller's, freed with ILFree/CoTaskMemFree.
    virtual HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumIDList** copy) = 0;
};

class IShellFolder : public IUnknown {
public:
    virtual HRESULT ParseDisplayName(
        HWND owner, void* bindContext, LPWSTR name, ULONG* eaten, LPITEMIDLIST* item, ULONG* attributes)
        = 0;
    virtual HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** items) = 0;
    virtual HRESULT BindToObject(LPCITEMIDLIST item, void* bindContext, REFIID iid, void** object) = 0;
    // Low 16 bits of the result: below 0 when the first item comes first, 0 when both name
    // the same item. Folders come before files, names compare without case.
    virtual HRESULT CompareIDs(LPARAM column, LPCITEMIDLIST first, LPCITEMIDLIST second) = 0;
    virtual HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* inOut) = 0;
    virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET* name) = 0;
};

// Item id lists.
UINT ILGetSize(LPCITEMIDLIST list);
LPITEMIDLIST ILClone(LPCITEMIDLIST list);
LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second);
LPITEMIDLIST ILFindLastID(LPCITEMIDLIST list);
BOOL ILRemoveLastID(LPITEMIDLIST list);
BOOL ILIsEqual(LPCITEMIDLIST first, LPCITEMIDLIST second);
void ILFree(LPITEMIDLIST list);
LPITEMIDLIST ILCreateFromPathW(LPCWSTR path);

HRESULT SHGetDesktopFolder(IShellFolder** folder);
HRESULT SHGetMalloc(IMalloc** allocator);
HRESULT SHParseDisplayName(LPCWSTR name, void* bindContext, LPITEMIDLIST* list, SFGAOF query, SFGAOF* attributes);
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
HRESULT StrRetToBufW(STRRET* name, LPCITEMIDLIST item, LPWSTR buffer, UINT capacity);

// Shows items selected in the desktop's file manager (FileManager1.ShowItems on the session
// bus); with no file manager on the bus, opens the folder that holds them instead. With no
// items, `folder` itself is the item to show. Every item must exist.
HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items, DWORD flags);

// The find data (attributes, times, size, name) of an item of a folder; only SHGDFIL_FINDDATA.
// Items of a file-system folder are looked up in the folder's open directory: a listing asks
// once per entry without walking the folder's path again.
constexpr int SHGDFIL_FINDDATA = 1;
HRESULT SHGetDataFromIDListW(IShellFolder* folder, LPCITEMIDLIST item, int format, void* data, int size);

// Special folders. Those without a Linux counterpart (control panel, printers...) have no
// item id list and no path: E_FAIL.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_CONTROLS = 0x0003;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_DRIVES = 0x0011;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

using KNOWNFOLDERID = GUID;
using REFKNOWNFOLDERID = const KNOWNFOLDERID&;
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppData { 0xF1B32785, 0x6FBA, 0x4FCF,
    { 0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91 } };
inline constexpr KNOWNFOLDERID FOLDERID_RoamingAppData { 0x3EB685DB, 0x65F9, 0x4CF6,
    { 0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D } };
inline constexpr KNOWNFOLDERID FOLDERID_Pictures { 0x33E28130, 0x4E1E, 0x4676,
    { 0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB } };
inline constexpr KNOWNFOLDERID FOLDERID_Documents { 0xFDD39AD0, 0x238F, 0x46AF,
    { 0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7 } };
inline constexpr KNOWNFOLDERID FOLDERID_Desktop { 0xB4BFCC3A, 0xDB2C, 0x424C,
    { 0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41 } };
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppDataLow { 0xA520A1A4, 0x1780, 0x4FF6,
    { 0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16 } };
// *path is task-allocated; the caller frees it with CoTaskMemFree even on failure.
HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, LPWSTR* path);

// File information.
constexpr UINT SHGFI_ICON = 0x000000100;
constexpr UINT SHGFI_DISPLAYNAME = 0x000000200;
constexpr UINT SHGFI_TYPENAME = 0x000000400;
constexpr UINT SHGFI_ATTRIBUTES = 0x000000800;
constexpr UINT SHGFI_SYSICONINDEX = 0x000004000;
constexpr UINT SHGFI_LARGEICON = 0x000000000;
constexpr UINT SHGFI_SMALLICON = 0x000000001;
constexpr UINT SHGFI_OPENICON = 0x000000002;
constexpr UINT SHGFI_PIDL = 0x000000008;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000000010;

struct SHFILEINFOW {
    HICON hIcon; // always none here: callers keep only the index
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

// With SHGFI_PIDL `path` is an absolute item id list. With SHGFI_SYSICONINDEX the result
// is a non-zero stand-in for the system image list, else 1 on success; 0 on failure.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);

namespace shell {

// One mounted volume as the desktop lists it.
struct Volume {
    std::string mountPoint;
    std::string label;
    bool removable { false };
};

// The mount table read from /proc/self/mountinfo, or the file given here (tests).
void SetMountInfoPath(std::string path);
std::vector<Volume> MountedVolumes();

// The shared MIME database folder (default: the first XDG data folder holding "mime").
void SetMimeDirectory(std::string path);
// The type of a file name by its glob patterns; empty when none matches.
std::string MimeTypeOfName(const std::string& name);
// The type's description ("JPEG image"), in the user's language when the database has it.
std::u16string MimeTypeDescription(const std::string& mimeType);
// The icon name of a system image-list index, as the icon theme names it.
std::string IconNameOfIndex(int index);

// An item id of one name, and the name of an item id.
std::vector<BYTE> MakeItemId(std::u16string_view name);
std::u16string ItemIdName(LPCITEMIDLIST item);
// The path an absolute list stands for; empty for the desktop and for bad lists.
std::string PathOfIdList(LPCITEMIDLIST list);

} // namespace shell

#include "shbrowse.h"
