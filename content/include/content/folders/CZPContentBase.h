/*
 * Gives the entries of a folder one common shape: CZPContentBase holds the identity, name, times,
 * size, item id list, thumbnails in two sizes and reference count, and subclasses add what
 * differs. File contents supply the operator, parent path, refresh and type information; photos
 * add pixel dimensions, and search results the root they were found under. Disk data comes in
 * through RefreshFromDisk or TakeFileInfo, and the inline getters just return what is stored.
 * Thumbnail work goes through ThumbnailBitmapOps, so that set must be installed before a thumbnail
 * is measured or drawn.
 */
#pragma once

// The base of every content, the file contents and the shell type-information cache.

#include "content/folders/IZPContentBase.h"
#include "fileapi.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace content {

// What the content model needs of a bitmap: kept behind this seam so that the model does
// not depend on the bitmap classes. The bitmap module installs it at start-up.
struct ThumbnailBitmapOps {
    // The members start as empty std::function objects, and calling an empty one throws
    // std::bad_function_call, so fill all five before handing the set over.
    std::function<int32_t(IZPBitmap&)> width;
    std::function<int32_t(IZPBitmap&)> height;
    std::function<int32_t(IZPBitmap&)> fileWidth;
    std::function<int32_t(IZPBitmap&)> fileHeight;
    std::function<BOOL(IZPBitmap&, HDC, const RECT* source, const RECT* sourceClip, const RECT* dest,
        const RECT* destClip, DWORD flags)>
        draw;
};
void SetThumbnailBitmapOps(ThumbnailBitmapOps ops);

class CZPFileTypeInfo : public IZPFileTypeInfo {
public:
    CZPFileTypeInfo() { InitDefault(); }
    CZPFileTypeInfo(int32_t large, int32_t small, LPCWSTR typeName);
    void InitDefault();
    int32_t GetLargeIconIndex() override { return m_large; }
    int32_t GetSmallIconIndex() override { return m_small; }
    LPCWSTR GetTypeName() override { return m_typeName; }

private:
    int32_t m_large { 0 };
    int32_t m_small { 0 };
    // Room for 79 characters and the terminating zero. GetTypeName returns this buffer itself, so
    // the text lives only as long as the object.
    WCHAR m_typeName[80] {};
};

// One per process: type information by extension (case-sensitive, without the dot).
class FileTypeInfoCache : public CZPFileTypeInfo {
public:
    static FileTypeInfoCache& Instance();
    // The result stays owned by the cache: a caller must not delete it, nor use it after Clear.
    IZPFileTypeInfo* Find(LPCWSTR extension);
    void Insert(LPCWSTR extension, std::unique_ptr<CZPFileTypeInfo> info);
    void Clear();

private:
    // Guards the map, not the entries: a pointer obtained from Find is used after the lock is
    // gone.
    std::mutex m_lock;
    // Keys compare exactly, so "JPG" and "jpg" are two entries. The infos are separate heap
    // objects, so inserting another extension does not move those already handed out.
    std::map<std::u16string, std::unique_ptr<CZPFileTypeInfo>> m_map;
};

class CZPContentBase : public IZPContentBase {
public:
    CZPContentBase(int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR name);
    ~CZPContentBase() override;
    // A copy would duplicate the raw item id list pointer and the reference count, leaving two
    // objects that both claim the same list.
    CZPContentBase(const CZPContentBase&) = delete;
    CZPContentBase& operator=(const CZPContentBase&) = delete;

    // Here and below, many plain inputs are non-const references, so a caller needs a variable
    // even for a constant such as 0 or 1.
    LPCWSTR GetFullPath(LPWSTR buffer, int32_t& capacity) override;
    BOOL FindArchiveInPath(LPCWSTR path, LPWSTR out, int32_t& capacity, int32_t& byContent) override;
    // Points into m_name, so the text must be copied if it is to survive a change of the name or
    // the end of the content.
    LPCWSTR GetName() override { return m_name.c_str(); }
    int64_t GetFileSize() override { return m_size; }
    int32_t GetId() override { return m_id; }
    FILETIME GetCreationTime() override { return m_creationTime; }
    FILETIME GetLastWriteTime() override { return m_lastWriteTime; }
    LPCWSTR GetDateTimeText() override;
    int32_t IsReadOnly() override { return m_readOnly; }
    LONG AddRef() override { return ++m_refs; }
    LONG Release() override;
    BOOL Rename(LPCWSTR newName, int32_t& useOperator) override;
    BOOL MoveTo(CZPFolder* target, int32_t& useOperator) override;
    BOOL CopyTo(CZPFolder* target, int32_t& useOperator) override;
    BOOL Delete(int32_t& useOperator) override;
    DWORD GetShortPath(LPWSTR buffer, int32_t& capacity) override;
    int32_t GetKind() override { return m_kind; }
    LPCITEMIDLIST GetPidl() override { return m_pidl; }
    CZPFolder* GetParentFolder() override { return m_parent; }
    void SetThumbnail(const BitmapPtr& bitmap, int32_t& large, int32_t& ignored, int32_t& state) override;
    void ReleaseThumbnail(int32_t& large) override;
    bool HasThumbnail(int32_t& large) override;
    int32_t GetThumbnailState() override { return m_thumbnailState; }
    BOOL GetThumbnailSize(int32_t& large, int32_t& width, int32_t& height) override;
    BOOL GetThumbnailSourceSize(int32_t& large, int32_t& width, int32_t& height) override;
    bool DrawThumbnail(HDC dc, const RECT& dest, const RECT& destClip, int32_t& large, int32_t& highQuality) override;
    bool DrawThumbnailAt(const RECT& dest, HDC dc, int32_t& large, int32_t& highQuality) override;
    BOOL DrawThumbnailFit(RECT& out, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t& large,
        int32_t& highQuality, int32_t& centreIfSmaller) override;
    // Takes dest before source, the reverse of ThumbnailBitmapOps::draw. Both have the same type,
    // so a swapped call still compiles.
    bool DrawThumbnailPart(const RECT& dest, const RECT& source, HDC dc, int32_t& large, DWORD flags) override;
    void NotifyThumbnailUpdated(int32_t& large) override;

    CZPZIPBaseItem* GetArchiveEntry() const { return m_archiveEntry; }
    // Only stores the pointer: no reference is taken on the new parent or given back on the old
    // one.
    void SetParentFolder(CZPFolder* parent) { m_parent = parent; }

protected:
    // Reads times, size and the read-only flag of `path`; raises OnContentModified when asked.
    BOOL RefreshFromDisk(LPCWSTR path, bool withSize, int32_t notify);
    // The same from what was read already.
    void TakeFileInfo(const WIN32_FILE_ATTRIBUTE_DATA& data, bool withSize, int32_t notify);
    void SetPidl(LPCITEMIDLIST item);

    int32_t m_kind { kKindOther };
    int32_t m_id;
    // GetPidl hands out this very pointer, not a copy, so callers must not free it or keep it
    // across a SetPidl.
    LPITEMIDLIST m_pidl { nullptr };
    CZPFolder* m_parent;
    std::u16string m_name;
    // Zero until filled in. As a FILETIME, zero is a real moment, the start of 1601, so it does
    // not read as "no date" by itself.
    FILETIME m_creationTime {};
    FILETIME m_lastWriteTime {};
    // Starts null, which tells a text not made yet from an empty one.
    std::unique_ptr<std::u16string> m_dateTimeText;
    // Windows reports a size as two 32-bit halves, hence 64 bits: high 1 and low 5 mean 4294967301
    // bytes.
    int64_t m_size { 0 };
    // Starts at 1, the reference of whoever made the content, so the first AddRef answers 2. Being
    // atomic protects the count alone, not the other fields.
    std::atomic<LONG> m_refs { 1 };
    int32_t m_readOnly { 0 };
    int32_t m_smallPresent { 0 };
    int32_t m_largePresent { 0 };
    // One state for both sizes, unlike the bitmaps and their present flags, which exist once for
    // small and once for large.
    int32_t m_thumbnailState { 0 };
    BitmapPtr m_small;
    BitmapPtr m_large;
    CZPZIPBaseItem* m_archiveEntry { nullptr };
};

// Fills in the four members the base leaves open; CZPFolder has its own versions of the same four.
class CZPFileContent : public CZPContentBase {
public:
    // `known`: the file's attributes when the caller has just read them (a folder listing).
    CZPFileContent(int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR name,
        const WIN32_FILE_ATTRIBUTE_DATA* known = nullptr);
    IZPFileOperator* GetFileOperator() override;
    std::u16string GetParentPath() override;
    BOOL RefreshFileInfo(int32_t& notify) override;
    IZPFileTypeInfo* GetFileTypeInfo() override;
    // Virtual, but a call made while the CZPFileContent constructor runs would not reach a
    // subclass's override.
    virtual void SetShellIcon(LPCITEMIDLIST item, LPCWSTR name);
};

class CZPPhotoContent : public CZPFileContent {
public:
    CZPPhotoContent(int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR name,
        const WIN32_FILE_ATTRIBUTE_DATA* known = nullptr);
    void SetImageInfo(int32_t& width, int32_t& height, int32_t& bitsPerPixel, int32_t value);
    int32_t GetImageWidth() const { return m_imageWidth; }
    int32_t GetImageHeight() const { return m_imageHeight; }
    int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    int32_t GetImageValue() const { return m_imageValue; }

protected:
    // -1 means not known yet, so these must be checked before any arithmetic: an unchecked width
    // times height gives -1 * -1 = 1, a plausible pixel count. m_imageValue starts at 1 instead
    // and gives no such sign.
    int32_t m_imageWidth { -1 };
    int32_t m_imageHeight { -1 };
    int32_t m_bitsPerPixel { -1 };
    int32_t m_imageValue { 1 };
};

class CZPSearchPhotoContent : public CZPPhotoContent {
public:
    CZPSearchPhotoContent(int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR searchRoot, LPCWSTR name);
    // The capacity is passed by value here, unlike in GetFullPath, so nothing can be reported back
    // through it.
    virtual BOOL GetFoundPath(LPWSTR buffer, int32_t capacity);

private:
    std::u16string m_searchRoot;
};

// The extension of a name (after the last dot), empty when there is none.
std::u16string ExtensionOf(LPCWSTR name);
// Short date and time texts by the user's locale pictures.
std::u16string FormatLocalDate(const SYSTEMTIME& time);
// Contents keep their times as FILETIME, which has to be converted to SYSTEMTIME before this or
// FormatLocalDate can take it.
std::u16string FormatLocalTime(const SYSTEMTIME& time);

} // namespace content
