/*
 * Models one item of a folder with its name, parent, shell item list, file data and two
 * thumbnails. Paths are built on demand from the parent and the name. Rename, MoveTo, CopyTo and
 * Delete go to a file operator when the caller passes 1; with other values they touch at most the
 * object itself. Thumbnails are measured and drawn through functions installed by
 * SetThumbnailBitmapOps, and one lock is held while these are replaced or used. Changes are
 * reported through CZPContentObserver, and icons and type names are cached once per extension.
 */
#include "content/folders/CZPContentBase.h"

#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPContentObserver.h"
#include "common/sync/CZPCriticalSection.h"
#include "common/files/CZPFileUtil.h"
#include "content/folders/CZPFolder.h"
#include "common/sync/CZPLock.h"
#include "content/folders/IZPFileOperator.h"
#include "content/folders/PidlUtil.h"

#include "fileapi.h"
#include "win32/ComPtr.h"
#include "shlwapi.h"
#include "winlocale.h"
#include "winstring.h"
#include "wintime.h"

#include <ctime>
#include <mutex>

using namespace common;

namespace content {

namespace {

ThumbnailBitmapOps& BitmapOps()
{
    static ThumbnailBitmapOps ops;
    return ops;
}

// One lock over the thumbnails of every content.
CZPCriticalSection& ThumbnailLock()
{
    static CZPCriticalSection section;
    return section;
}

// A function that is not installed counts as a result of 0.
int32_t Call(const std::function<int32_t(IZPBitmap&)>& op, IZPBitmap& bitmap)
{
    return op ? op(bitmap) : 0;
}

// The capacity includes the terminator: "photo" with 5 gives "phot" and a zero. A null buffer or a
// capacity of 0 or less writes nothing.
void CopyTruncated(LPWSTR buffer, int32_t capacity, std::u16string_view text)
{
    if (!buffer || capacity <= 0)
        return;
    const size_t length = std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
}

// Folder part (no trailing separator) and name part of a path.
void SplitFolderAndName(std::u16string_view path, std::u16string& folder, std::u16string& name)
{
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos) {
        folder.clear();
        name = path;
        return;
    }
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
}

} // namespace

void SetThumbnailBitmapOps(ThumbnailBitmapOps ops)
{
    // Windows install them again while the cache manager's threads set thumbnails.
    CZPLock lock(&ThumbnailLock());
    BitmapOps() = std::move(ops);
}

// The case is kept and the dot left out: "a.JPG" gives "JPG", and a name without a dot gives an
// empty text.
std::u16string ExtensionOf(LPCWSTR name)
{
    if (!name)
        return {};
    const std::u16string_view text(name);
    const size_t dot = text.find_last_of(u'.');
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(dot + 1));
}

// --- type information ---

CZPFileTypeInfo::CZPFileTypeInfo(int32_t large, int32_t small, LPCWSTR typeName)
    : m_large(large)
    , m_small(small)
{
    CopyTruncated(m_typeName, 80, typeName ? typeName : u"");
}

void CZPFileTypeInfo::InitDefault()
{
    m_large = 0;
    m_small = 0;
    CopyTruncated(m_typeName, 80, u"file");
}

FileTypeInfoCache& FileTypeInfoCache::Instance()
{
    static FileTypeInfoCache cache;
    return cache;
}

// No extension gives the cache itself, which serves as the default entry. An unknown one gives
// null, which tells SetShellIcon to load it. The result belongs to the cache.
IZPFileTypeInfo* FileTypeInfoCache::Find(LPCWSTR extension)
{
    if (!extension || !*extension)
        return this;
    std::lock_guard lock(m_lock);
    const auto found = m_map.find(extension);
    return found == m_map.end() ? nullptr : found->second.get();
}

void FileTypeInfoCache::Insert(LPCWSTR extension, std::unique_ptr<CZPFileTypeInfo> info)
{
    // Loader threads meet new extensions too; the first entry for an extension stays, so
    // pointers handed out remain valid.
    std::lock_guard lock(m_lock);
    m_map.try_emplace(extension ? extension : u"", std::move(info));
}

// Destroys the entries, so pointers that Find gave out must not be used after this.
void FileTypeInfoCache::Clear()
{
    std::lock_guard lock(m_lock);
    m_map.clear();
}

// --- content base ---

CZPContentBase::CZPContentBase(int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR name)
    : m_id(id)
    , m_parent(parent)
    , m_name(name ? name : u"")
{
    SetPidl(item);
}

CZPContentBase::~CZPContentBase()
{
    PidlFree(m_pidl);
}

// Keeps a clone, so the caller still owns item; null just drops the current list.
void CZPContentBase::SetPidl(LPCITEMIDLIST item)
{
    PidlFree(m_pidl);
    m_pidl = item ? PidlClone(item) : nullptr;
}

LONG CZPContentBase::Release()
{
    // The count is held in a local because the object may be gone by the return.
    const LONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

// Adds a separator only if the parent's path lacks one, so "C:\" and "a.jpg" give "C:\a.jpg".
// Without a parent path the name stands alone. A result that does not fit is cut.
LPCWSTR CZPContentBase::GetFullPath(LPWSTR buffer, int32_t& capacity)
{
    std::u16string path = GetParentPath();
    if (!path.empty()) {
        if (path.back() != u'\\' && path.back() != u'/')
            path += u'\\';
        path += m_name;
    } else {
        path = m_name;
    }
    CopyTruncated(buffer, capacity, path);
    return buffer;
}

// Looks for the innermost archive on the way up. With the test by extension, "C:\x\a.zip\in\b.jpg"
// fails, then "C:\x\a.zip\in" fails, and "C:\x\a.zip" matches and is written to out. byContent
// selects the library's test instead.
BOOL CZPContentBase::FindArchiveInPath(LPCWSTR path, LPWSTR out, int32_t& capacity, int32_t& byContent)
{
    if (!path)
        return FALSE;
    CSupportFileFormat& formats = GetSupportFileFormat();
    if (formats.IsArchiveFile(path, byContent)) {
        CopyTruncated(out, capacity, path);
        return TRUE;
    }
    std::u16string current = path;
    // Each pass drops one component, so the walk ends with the path.
    while (!current.empty()) {
        std::u16string folder, name;
        SplitFolderAndName(current, folder, name);
        // A trailing separator or a bare root such as "C:\" ends the search.
        if (name.empty())
            return FALSE;
        if (!folder.empty() && formats.IsArchiveFile(folder.c_str(), byContent)) {
            CopyTruncated(out, capacity, folder);
            return TRUE;
        }
        current = folder;
    }
    return FALSE;
}

LPCWSTR CZPContentBase::GetDateTimeText()
{
    if (m_dateTimeText)
        return m_dateTimeText->c_str();
    auto text = std::make_unique<std::u16string>();
    FILETIME local {};
    SYSTEMTIME time {};
    // A zero file time lies in 1601. It gives an empty text, as a failed conversion does, and that
    // empty text is kept as well.
    if (FileTimeToLocalFileTime(&m_lastWriteTime, &local) && FileTimeToSystemTime(&local, &time) && time.wYear >= 1900
        && (m_lastWriteTime.dwLowDateTime || m_lastWriteTime.dwHighDateTime)) {
        *text = FormatLocalDate(time) + u" " + FormatLocalTime(time);
    }
    m_dateTimeText = std::move(text);
    return m_dateTimeText->c_str();
}

// With useOperator 1 the file is renamed first and the object follows only on success; with other
// values only the object changes.
BOOL CZPContentBase::Rename(LPCWSTR newName, int32_t& useOperator)
{
    if (!newName)
        return FALSE;
    BOOL result = TRUE;
    if (useOperator == 1) {
        IZPFileOperator* op = GetFileOperator();
        result = op ? op->Rename(this, newName) : FALSE;
    }
    if (result != TRUE)
        return result;
    m_name = newName;
    // The old list names the old item. The new name is parsed in the parent folder to get a new
    // list; if that fails, the content stays without one.
    PidlFree(m_pidl);
    m_pidl = nullptr;
    ComPtr<IShellFolder> folder;
    LPCITEMIDLIST parentPidl = m_parent ? m_parent->GetAbsolutePidl() : nullptr;
    if (!parentPidl || !BindFolder(parentPidl, folder.Put()))
        return FALSE;
    LPITEMIDLIST item = nullptr;
    if (PidlParseInFolder(folder.Get(), newName, &item))
        m_pidl = item;
    return result;
}

BOOL CZPContentBase::MoveTo(CZPFolder* target, int32_t& useOperator)
{
    if (!target)
        return FALSE;
    BOOL result = TRUE;
    if (useOperator == 1) {
        IZPFileOperator* op = GetFileOperator();
        result = op ? op->Move(this, target->GetPath()) : FALSE;
    }
    // The parent changes only after success, because file contents take their path from it.
    if (result == TRUE)
        m_parent = target;
    return result;
}

BOOL CZPContentBase::CopyTo(CZPFolder* target, int32_t& useOperator)
{
    // Copying changes nothing in this object, so without the operator there is nothing to do.
    if (useOperator != 1)
        return TRUE;
    IZPFileOperator* op = GetFileOperator();
    return target && op ? op->Copy(this, target->GetPath()) : FALSE;
}

BOOL CZPContentBase::Delete(int32_t& useOperator)
{
    if (useOperator != 1)
        return TRUE;
    IZPFileOperator* op = GetFileOperator();
    return op ? op->Delete(this) : FALSE;
}

DWORD CZPContentBase::GetShortPath(LPWSTR buffer, int32_t& capacity)
{
    WCHAR path[MAX_PATH];
    int32_t size = MAX_PATH;
    GetFullPath(path, size);
    return CZPFileUtil::GetShortPathOfLongPath(path, buffer, static_cast<DWORD>(capacity));
}

// On failure the stored values stay as they were.
BOOL CZPContentBase::RefreshFromDisk(LPCWSTR path, bool withSize, int32_t notify)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return FALSE;
    TakeFileInfo(data, withSize, notify);
    return TRUE;
}

// Compares before it stores, so that at most one event goes out, and only for a real change in
// times or size; the read-only flag alone raises none. With withSize false, m_size is left alone.
void CZPContentBase::TakeFileInfo(const WIN32_FILE_ATTRIBUTE_DATA& data, bool withSize, int32_t notify)
{
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        m_readOnly = 1;
    bool changed = false;
    if (CompareFileTime(&data.ftCreationTime, &m_creationTime) != 0) {
        m_creationTime = data.ftCreationTime;
        changed = true;
    }
    if (CompareFileTime(&data.ftLastWriteTime, &m_lastWriteTime) != 0) {
        m_lastWriteTime = data.ftLastWriteTime;
        changed = true;
    }
    // The high half is widened before the shift, which would be undefined on 32 bits: high 1 and
    // low 0 make 4294967296.
    const int64_t size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    if (withSize && size != m_size) {
        m_size = size;
        changed = true;
    }
    if (changed && notify == 1)
        CZPContentObserver::Instance().RaiseContentModified(m_parent, this);
}

// An empty slot takes what it is given. A filled one is replaced only if width and height both
// differ, so 320x240 replaces 160x120, while another 160x120 bitmap is dropped and raises no
// event. The presence flag and the state are set in each case.
void CZPContentBase::SetThumbnail(const BitmapPtr& bitmap, int32_t& large, int32_t&, int32_t& state)
{
    CZPLock lock(&ThumbnailLock());
    BitmapPtr& slot = large == 1 ? m_large : m_small;
    bool changed = false;
    if (!slot) {
        slot = bitmap;
        changed = true;
    } else if (bitmap) {
        auto& ops = BitmapOps();
        if (Call(ops.height, *bitmap) != Call(ops.height, *slot)
            && Call(ops.width, *bitmap) != Call(ops.width, *slot)) {
            slot = bitmap;
            changed = true;
        }
    }
    (large == 1 ? m_largePresent : m_smallPresent) = 1;
    m_thumbnailState = state;
    if (changed)
        CZPContentObserver::Instance().RaiseThumbNailUpdated(m_parent, this, large);
}

// One state serves both sizes, so releasing either resets it, even if the slot was empty.
void CZPContentBase::ReleaseThumbnail(int32_t& large)
{
    CZPLock lock(&ThumbnailLock());
    BitmapPtr& slot = large == 1 ? m_large : m_small;
    if (slot) {
        slot.reset();
        (large == 1 ? m_largePresent : m_smallPresent) = 0;
    }
    m_thumbnailState = 0;
}

bool CZPContentBase::HasThumbnail(int32_t& large)
{
    return static_cast<bool>(large == 1 ? m_large : m_small);
}

// Returns TRUE in each case; a width and height of 0 are the sign of no thumbnail.
BOOL CZPContentBase::GetThumbnailSize(int32_t& large, int32_t& width, int32_t& height)
{
    width = height = 0;
    CZPLock lock(&ThumbnailLock());
    BitmapPtr& slot = large == 1 ? m_large : m_small;
    if ((large == 1 ? m_largePresent : m_smallPresent) == 1 && slot) {
        width = Call(BitmapOps().width, *slot);
        height = Call(BitmapOps().height, *slot);
    }
    return TRUE;
}

BOOL CZPContentBase::GetThumbnailSourceSize(int32_t& large, int32_t& width, int32_t& height)
{
    width = height = 0;
    CZPLock lock(&ThumbnailLock());
    BitmapPtr& slot = large == 1 ? m_large : m_small;
    if ((large == 1 ? m_largePresent : m_smallPresent) == 1 && slot) {
        width = Call(BitmapOps().fileWidth, *slot);
        height = Call(BitmapOps().fileHeight, *slot);
    }
    return TRUE;
}

namespace {
constexpr DWORD kDrawHighQuality = 512;
}

// False means that there is no thumbnail. With no draw function installed nothing is painted, yet
// the result is still true.
bool CZPContentBase::DrawThumbnail(HDC dc, const RECT& dest, const RECT& destClip, int32_t& large, int32_t& highQuality)
{
    CZPLock lock(&ThumbnailLock());
    BitmapPtr bitmap = (large == 1 ? m_largePresent : m_smallPresent) == 1 ? (large == 1 ? m_large : m_small) : nullptr;
    if (!bitmap)
        return false;
    if (BitmapOps().draw)
        BitmapOps().draw(*bitmap, dc, nullptr, nullptr, &dest, &destClip, highQuality ? kDrawHighQuality : 0);
    return true;
}

bool CZPContentBase::DrawThumbnailAt(const RECT& dest, HDC dc, int32_t& large, int32_t& highQuality)
{
    CZPLock lock(&ThumbnailLock());
    BitmapPtr bitmap = (large == 1 ? m_largePresent : m_smallPresent) == 1 ? (large == 1 ? m_large : m_small) : nullptr;
    if (!bitmap)
        return false;
    if (BitmapOps().draw)
        BitmapOps().draw(*bitmap, dc, nullptr, nullptr, &dest, nullptr, highQuality ? kDrawHighQuality : 0);
    return true;
}

// Paints one area of the thumbnail and hands the caller's flags on, where its siblings derive them
// from highQuality.
bool CZPContentBase::DrawThumbnailPart(const RECT& dest, const RECT& source, HDC dc, int32_t& large, DWORD flags)
{
    CZPLock lock(&ThumbnailLock());
    BitmapPtr bitmap = (large == 1 ? m_largePresent : m_smallPresent) == 1 ? (large == 1 ? m_large : m_small) : nullptr;
    if (!bitmap)
        return false;
    if (BitmapOps().draw)
        BitmapOps().draw(*bitmap, dc, &source, nullptr, &dest, nullptr, flags);
    return true;
}

// Stretches over the whole box, whatever the proportions, unless centreIfSmaller is set and the
// bitmap is smaller both ways: 60x40 in a 100x100 box at 0,0 goes to 20,30,80,70. out receives the
// rectangle used and is left alone if there is no thumbnail. The result is the draw function's
// own, or FALSE without one.
BOOL CZPContentBase::DrawThumbnailFit(RECT& out, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
    int32_t& large, int32_t& highQuality, int32_t& centreIfSmaller)
{
    CZPLock lock(&ThumbnailLock());
    BitmapPtr bitmap = (large == 1 ? m_largePresent : m_smallPresent) == 1 ? (large == 1 ? m_large : m_small) : nullptr;
    if (!bitmap)
        return FALSE;
    RECT dest { x, y, x + width, y + height };
    const int32_t bw = Call(BitmapOps().width, *bitmap);
    const int32_t bh = Call(BitmapOps().height, *bitmap);
    if (centreIfSmaller && bw < width && bh < height) {
        dest.left = x + (width - bw) / 2;
        dest.top = y + (height - bh) / 2;
        dest.right = dest.left + bw;
        dest.bottom = dest.top + bh;
    }
    out = dest;
    return BitmapOps().draw
        ? BitmapOps().draw(*bitmap, dc, nullptr, nullptr, &dest, nullptr, highQuality ? kDrawHighQuality : 0)
        : FALSE;
}

void CZPContentBase::NotifyThumbnailUpdated(int32_t& large)
{
    CZPContentObserver::Instance().RaiseThumbNailUpdated(m_parent, this, large);
}

// --- file contents ---

CZPFileContent::CZPFileContent(
    int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR name, const WIN32_FILE_ATTRIBUTE_DATA* known)
    : CZPContentBase(id, item, parent, name)
{
    // Without an item list nothing is read from disk and no icon is looked up. notify is 0, so
    // construction raises no event, and data the caller already has saves a query. Virtual calls
    // would not reach a derived override from here, so the class is named.
    if (item) {
        int32_t notify = 0;
        if (known)
            TakeFileInfo(*known, true, notify);
        else
            CZPFileContent::RefreshFileInfo(notify);
        CZPFileContent::SetShellIcon(item, name);
    }
}

// Null without a builder; Rename, MoveTo, CopyTo and Delete then answer FALSE if asked to use the
// operator.
IZPFileOperator* CZPFileContent::GetFileOperator()
{
    IZPOperatorBuilder* builder = GetGlobalOperatorBuilder();
    return builder ? builder->GetOperatorForFiles() : nullptr;
}

std::u16string CZPFileContent::GetParentPath()
{
    return m_parent ? std::u16string(m_parent->GetPath()) : std::u16string();
}

BOOL CZPFileContent::RefreshFileInfo(int32_t& notify)
{
    WCHAR path[MAX_PATH];
    int32_t capacity = MAX_PATH;
    GetFullPath(path, capacity);
    return RefreshFromDisk(path, true, notify);
}

// Never null: an extension that is not loaded yet gets the cache's default entry.
IZPFileTypeInfo* CZPFileContent::GetFileTypeInfo()
{
    const std::u16string extension = ExtensionOf(m_name.c_str());
    FileTypeInfoCache& cache = FileTypeInfoCache::Instance();
    IZPFileTypeInfo* info = cache.Find(extension.c_str());
    return info ? info : &cache;
}

// Loads once per extension: the first file met with it supplies the icons and type name for later
// ones. A name without an extension stops at the test below, as Find gives the default entry for
// it.
void CZPFileContent::SetShellIcon(LPCITEMIDLIST item, LPCWSTR name)
{
    const std::u16string extension = ExtensionOf(name);
    FileTypeInfoCache& cache = FileTypeInfoCache::Instance();
    if (!item || cache.Find(extension.c_str()))
        return;
    // The absolute list of the item: the parent's list followed by the item.
    LPCITEMIDLIST parentPidl = m_parent ? m_parent->GetAbsolutePidl() : nullptr;
    LPITEMIDLIST absolute = parentPidl ? ILCombine(parentPidl, item) : ILClone(item);
    SHFILEINFOW large {};
    SHFILEINFOW small {};
    // SHGFI_PIDL makes the shell read the first argument as an item list, hence the cast. The list
    // is freed only after both calls have used it.
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &large, sizeof large, SHGFI_ICON | SHGFI_PIDL);
    SHGetFileInfoW(
        reinterpret_cast<LPCWSTR>(absolute), 0, &small, sizeof small, SHGFI_TYPENAME | SHGFI_PIDL | SHGFI_SMALLICON);
    ILFree(absolute);
    cache.Insert(extension.c_str(), std::make_unique<CZPFileTypeInfo>(large.iIcon, small.iIcon, small.szTypeName));
}

CZPPhotoContent::CZPPhotoContent(
    int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR name, const WIN32_FILE_ATTRIBUTE_DATA* known)
    : CZPFileContent(id, item, parent, name, known)
{
    m_kind = kKindPhoto;
}

void CZPPhotoContent::SetImageInfo(int32_t& width, int32_t& height, int32_t& bitsPerPixel, int32_t value)
{
    m_imageWidth = width;
    m_imageHeight = height;
    m_bitsPerPixel = bitsPerPixel;
    m_imageValue = value;
}

CZPSearchPhotoContent::CZPSearchPhotoContent(
    int32_t& id, LPCITEMIDLIST item, CZPFolder* parent, LPCWSTR searchRoot, LPCWSTR name)
    : CZPPhotoContent(id, item, parent, name)
    , m_searchRoot(searchRoot ? searchRoot : u"")
{
}

// Joins the name to the search root, where GetFullPath uses the parent's path.
BOOL CZPSearchPhotoContent::GetFoundPath(LPWSTR buffer, int32_t capacity)
{
    std::u16string path = m_searchRoot;
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/')
        path += u'\\';
    path += m_name;
    CopyTruncated(buffer, capacity, path);
    return TRUE;
}

} // namespace content
