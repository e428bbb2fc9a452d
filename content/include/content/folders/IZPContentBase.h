/*
 * Sets the contract through which lists handle any item without knowing its concrete class.
 * Contents are reference counted: the loader hands out a new one with a count of 1, and
 * ContentRefPtr or direct AddRef and Release calls carry it from there. Rename, move, copy and
 * delete pass a `useOperator` flag, and GetFileOperator gives access to the operator for such
 * work. Thumbnails are set, queried, drawn and released here too, with `large` choosing between
 * two sizes.
 */
#pragma once

// The interface of every item the lists show: folders, photos, archives, archive entries.

#include "content/bitmap/BitmapPtr.h"
#include "shlobj.h"
#include "wintypes.h"

#include <cstdint>

namespace content {

class CZPFolder;
class CZPZIPBaseItem;
class IZPFileOperator;
class IZPFileTypeInfo;

// Content kinds; 1 is not used.
enum ContentKind : int32_t {
    kKindFolder = 0,
    kKindPhoto = 2,
    kKindArchive = 3,
    kKindArchivePhoto = 4,
    kKindTifFolder = 5,
    kKindTifPage = 6,
    kKindOther = 7,
};
// One more than the highest kind, not the number of kinds: seven are named, but an array indexed
// by kind needs 8 slots because 1 is skipped.
constexpr int kKindCount = 8;

class IZPContentBase {
public:
    virtual ~IZPContentBase() = default;
    virtual IZPFileOperator* GetFileOperator() = 0;
    // `capacity` is a non-const reference, so callers must pass a variable and not count on it
    // keeping its value; the same holds for the int32_t& flags below.
    virtual LPCWSTR GetFullPath(LPWSTR buffer, int32_t& capacity) = 0;
    virtual BOOL FindArchiveInPath(LPCWSTR path, LPWSTR out, int32_t& capacity, int32_t& byContent) = 0;
    virtual std::u16string GetParentPath() = 0;
    virtual LPCWSTR GetName() = 0;
    virtual int64_t GetFileSize() = 0;
    virtual int32_t GetId() = 0;
    virtual FILETIME GetCreationTime() = 0;
    virtual FILETIME GetLastWriteTime() = 0;
    virtual LPCWSTR GetDateTimeText() = 0;
    virtual int32_t IsReadOnly() = 0;
    virtual LONG AddRef() = 0;
    virtual LONG Release() = 0;
    virtual BOOL Rename(LPCWSTR newName, int32_t& useOperator) = 0;
    virtual BOOL MoveTo(CZPFolder* target, int32_t& useOperator) = 0;
    virtual BOOL CopyTo(CZPFolder* target, int32_t& useOperator) = 0;
    virtual BOOL Delete(int32_t& useOperator) = 0;
    virtual DWORD GetShortPath(LPWSTR buffer, int32_t& capacity) = 0;
    virtual BOOL RefreshFileInfo(int32_t& notify) = 0;
    virtual int32_t GetKind() = 0;
    virtual IZPFileTypeInfo* GetFileTypeInfo() = 0;
    virtual LPCITEMIDLIST GetPidl() = 0;
    virtual CZPFolder* GetParentFolder() = 0;
    virtual void SetThumbnail(const BitmapPtr& bitmap, int32_t& large, int32_t& ignored, int32_t& state) = 0;
    virtual void ReleaseThumbnail(int32_t& large) = 0;
    virtual bool HasThumbnail(int32_t& large) = 0;
    virtual int32_t GetThumbnailState() = 0;
    virtual BOOL GetThumbnailSize(int32_t& large, int32_t& width, int32_t& height) = 0;
    virtual BOOL GetThumbnailSourceSize(int32_t& large, int32_t& width, int32_t& height) = 0;
    // This default answers true without painting, so true from a class that does not override it
    // does not mean pixels were drawn.
    virtual bool DrawThumbnail(HDC, const RECT&, const RECT&, int32_t&, int32_t&) { return true; }
    virtual bool DrawThumbnailAt(const RECT&, HDC, int32_t&, int32_t&) { return true; }
    // Pure, unlike the other drawing methods, so a concrete content has to implement it.
    virtual BOOL DrawThumbnailFit(RECT& out, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
        int32_t& large, int32_t& highQuality, int32_t& centreIfSmaller)
        = 0;
    virtual bool DrawThumbnailPart(const RECT&, const RECT&, HDC, int32_t&, DWORD) { return true; }
    virtual void NotifyThumbnailUpdated(int32_t& large) = 0;
};

// Shell type information of a file kind: icon positions in the system image list, type name.
class IZPFileTypeInfo {
public:
    virtual int32_t GetLargeIconIndex() = 0;
    virtual int32_t GetSmallIconIndex() = 0;
    virtual LPCWSTR GetTypeName() = 0;
    virtual ~IZPFileTypeInfo() = default;
};

} // namespace content
