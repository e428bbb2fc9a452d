/*
 * Loads bitmaps for photo files, pages of TIF files and photos inside archives, at full size or as
 * thumbnails. MakeLoader picks the loader by the content's kind; each resolves a path, has the
 * bitmap decode it and turns the result into a LoadOutcome, so callers can tell nothing to load,
 * not found, locked and failed decodes apart. The file and TIF loaders share one thumbnail helper.
 * The archive loader keeps its reader open between calls and unpacks each entry into a temporary
 * folder that lasts for one load.
 */
#include "suitelists/BitmapLoaders.h"

#include "ltkrn.h"

#include "content/processing/CLTImageProcessor.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/archive/CZPArkLib.h"
#include "suitelists/ContentPath.h"
#include "content/folders/CZPFolder.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/IZPContentBase.h"
#include "content/archive/ZipItems.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "winstring.h"
#include "winutf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

using namespace content;

namespace suitelists {

namespace {

// In characters, terminator included: the size of the buffers for the temp path and the archive
// path.
constexpr int kPathChars = 260;

// A fresh folder only this process can use, removed with everything in it on destruction.
class PrivateTempFolder {
public:
    // mkdtemp fills in the six X's in place and creates the folder for the current user only. When
    // it fails m_path stays empty, which is what IsValid reports, so callers must test that before
    // using Path.
    PrivateTempFolder()
    {
        WCHAR temp[kPathChars] {};
        GetTempPathW(kPathChars, temp);
        std::string pattern = win32::NativePath(temp);
        if (pattern.empty() || pattern.back() != '/')
            pattern += '/';
        pattern += "kelvo-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateTempFolder()
    {
        // Only a folder that was really created is removed. The error_code form keeps a failed
        // removal from throwing out of the destructor.
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    // A copy would delete the folder while the other object still relies on it.
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

SIZE FitArchiveThumbnail(int width, int height, int boxWidth, int boxHeight)
{
    // A small photo keeps its size, as a file's thumbnail does: enlarged here it would reach the
    // cell as a mosaic of its pixels.
    if (width > 0 && height > 0 && width <= boxWidth && height <= boxHeight)
        return { width, height };
    // Also reached when just one side is too large, such as 400 x 100 for a 340 x 340 box, and
    // when a side is zero or negative.
    return CZPLeadBitmap::FitInto(width, height, boxWidth, boxHeight);
}

// Gives null for null content and for kinds without a loader, so the result has to be tested. The
// password matters to archive photos only.
std::unique_ptr<ILoadBitmap> MakeLoader(IZPContentBase* content, const std::u16string& password)
{
    if (!content)
        return nullptr;
    switch (content->GetKind()) {
    case kKindArchivePhoto: return std::make_unique<CLoadBitmapZipFile>(password);
    case kKindPhoto: return std::make_unique<CLoadBitmapFile>();
    case kKindTifPage: return std::make_unique<CLoadBitmapTifFile>();
    default: return nullptr;
    }
}

namespace {

LoadOutcome Decoded(BOOL loaded)
{
    return loaded ? LoadOutcome::Loaded : LoadOutcome::DecodeFailed;
}

// The bitmap's thumbnail load of page `page` of `file` (0: a single-picture file).
ThumbnailResult LoadFileThumbnail(const BitmapPtr& bitmap, LPCWSTR file, int page, const ThumbnailOptions& options)
{
    // Passed by address and read again after the call: 1 asks for the embedded picture, and a 0
    // left there is taken to mean that none was found. noEmbedded therefore stays false when no
    // embedded picture was asked for.
    int embedded = options.embeddedFirst ? 1 : 0;
    ThumbnailResult result;
    result.outcome = Decoded(bitmap->LoadFileAsThumbnail(file, &embedded, page, options.width, options.height,
        options.background, options.resample, options.resizeFlags, options.autoRotate ? 1 : 0));
    result.noEmbedded = options.embeddedFirst && embedded == 0;
    return result;
}

} // namespace

// The file comes from options.path, not from the content, which this loader ignores here.
ThumbnailResult CLoadBitmapFile::LoadThumbnail(IZPContentBase*, const BitmapPtr& bitmap, const ThumbnailOptions& options)
{
    if (!bitmap || !options.path)
        return {};
    // A photo cut short shows the rows it holds in its cell, as it does in the photo window.
    bitmap->SetAllowPartial(1);
    return LoadFileThumbnail(bitmap, options.path, 0, options);
}

LoadOutcome CLoadBitmapFile::LoadFull(IZPContentBase* content, const BitmapPtr& bitmap, const DecodeOptions& options)
{
    if (!content || !bitmap || content->GetKind() != kKindPhoto)
        return LoadOutcome::NothingToLoad;
    const std::u16string path = ContentFullPath(content);
    // Shown to the user: a damaged photo shows what it holds rather than nothing.
    bitmap->SetAllowPartial(1);
    if (options.progress)
        return Decoded(
            bitmap->LoadFileWithCallback(path.c_str(), options.progress, options.user, options.autoRotate, 1));
    return Decoded(bitmap->LoadFile(path.c_str(), 1));
}

// Without a positive box the fitted decode is skipped. Loaded can thus also mean a full-size
// bitmap, so callers must read the size from the bitmap rather than assume the box.
LoadOutcome CLoadBitmapFile::LoadFitted(IZPContentBase* content, const BitmapPtr& bitmap, const DecodeOptions& options)
{
    if (!content || !bitmap || content->GetKind() != kKindPhoto)
        return LoadOutcome::NothingToLoad;
    const std::u16string path = ContentFullPath(content);
    bitmap->SetAllowPartial(1);
    // The DCT-scaled decode is fast enough that it needs no stop test; a failed one (a format
    // without a fitted path) falls back to the full decode.
    if (options.boxWidth > 0 && options.boxHeight > 0
        && bitmap->LoadFileFitted(path.c_str(), options.autoRotate, options.boxWidth, options.boxHeight, SIZE_RESAMPLE))
        return LoadOutcome::Loaded;
    return LoadFull(content, bitmap, options);
}

// The page number is the leading digits of the last part of the content's name: "7" gives 7. A
// name that starts with no number gives 0, as null content does.
int CLoadBitmapTifFile::PageOf(IZPContentBase* content)
{
    return content ? _wtoi(PathFindFileNameW(content->GetName())) : 0;
}

// A page's parent folder stands for the TIF file itself. The folder's own path is preferred and
// the composed full path is the fallback; an empty result makes both loads return without
// decoding.
std::u16string CLoadBitmapTifFile::FileOf(IZPContentBase* content)
{
    CZPFolder* folder = content ? content->GetParentFolder() : nullptr;
    if (!folder)
        return {};
    return folder->GetPath() && *folder->GetPath() ? std::u16string(folder->GetPath()) : ContentFullPath(folder);
}

ThumbnailResult CLoadBitmapTifFile::LoadThumbnail(
    IZPContentBase* content, const BitmapPtr& bitmap, const ThumbnailOptions& options)
{
    const std::u16string file = FileOf(content);
    if (!bitmap || file.empty())
        return {};
    return LoadFileThumbnail(bitmap, file.c_str(), PageOf(content), options);
}

LoadOutcome CLoadBitmapTifFile::LoadPage(IZPContentBase* content, const BitmapPtr& bitmap, const DecodeOptions& options)
{
    const std::u16string file = FileOf(content);
    if (!bitmap || file.empty())
        return LoadOutcome::NothingToLoad;
    return Decoded(bitmap->LoadFileWithCallback(
        file.c_str(), options.progress, options.user, options.autoRotate, PageOf(content)));
}

CLoadBitmapZipFile::CLoadBitmapZipFile(std::u16string password)
    : m_password(std::move(password))
{
}

// ExtractAndLoad leaves the last archive open for the next entry, so it is closed here.
CLoadBitmapZipFile::~CLoadBitmapZipFile()
{
    if (m_reader)
        m_reader->Close();
}

// Tells whether loading this content would switch to another archive than the last one asked for,
// without opening anything. Null content or a path with no archive in it gives 0.
int CLoadBitmapZipFile::NeedsReopen(IZPContentBase* content)
{
    if (!content)
        return 0;
    const std::u16string path = ContentFullPath(content);
    WCHAR archive[kPathChars] {};
    int32_t capacity = kPathChars;
    int32_t byContent = 0;
    if (!content->FindArchiveInPath(path.c_str(), archive, capacity, byContent))
        return 0;
    return m_openPath != archive ? 1 : 0;
}

// One encrypted entry holds back the whole archive until a password is set. Only the presence of a
// password is tested, not whether it fits.
int CLoadBitmapZipFile::IsReady()
{
    return m_reader && m_reader->IsOpen() && (!m_reader->HasEncryptedEntries() || m_reader->HasPassword()) ? 1 : 0;
}

LoadOutcome CLoadBitmapZipFile::ExtractAndLoad(IZPContentBase* content, const BitmapPtr& bitmap)
{
    if (!content || !bitmap || content->GetKind() != kKindArchivePhoto)
        return LoadOutcome::NothingToLoad;
    const std::u16string path = ContentFullPath(content);
    WCHAR archive[kPathChars] {};
    int32_t capacity = kPathChars;
    int32_t byContent = 0;
    // An empty archive path would equal an m_openPath not yet set and skip creating the reader,
    // which is used below without a null test.
    if (!content->FindArchiveInPath(path.c_str(), archive, capacity, byContent) || !archive[0])
        return LoadOutcome::NotFound;
    if (m_openPath != archive) {
        // Set before the open, so an archive that failed to open is not tried again on each of its
        // entries; they fail at the IsOpen test until another archive is asked for.
        m_openPath = archive;
        if (m_reader)
            m_reader->Close();
        m_reader = std::make_unique<CZPArkLib>();
        m_reader->Open(nullptr, archive, FALSE);
        if (m_reader->IsOpen() && m_reader->HasEncryptedEntries() && !m_reader->HasPassword() && !m_password.empty())
            m_reader->SetPassword(m_password.c_str());
    }
    if (!m_reader->IsOpen())
        return LoadOutcome::DecodeFailed;
    if (!IsReady())
        return LoadOutcome::Locked;
    CZPZIPBaseItem* entry = m_reader->FindItem(path.c_str());
    if (!entry || entry->GetKind() != kZipItemFile)
        return LoadOutcome::NotFound;
    uint32_t compressed = 0;
    uint32_t size = 0;
    entry->GetSizes(compressed, size);
    if (size == 0)
        return LoadOutcome::DecodeFailed;
    // The entry's path inside the archive, where the extraction puts it.
    std::u16string inside;
    // Walks from the entry up to the root, putting each parent's name in front: for a.jpg in the
    // folder trip, "a.jpg" becomes "trip/a.jpg". The root's own name is left out.
    for (const CZPZIPBaseItem* item = entry; item && item->GetKind() != kZipItemRoot; item = item->GetParent())
        inside = inside.empty() ? item->Name() : item->Name() + u"/" + inside;
    // Must live until LoadFile has read the extracted file; every return from here on removes the
    // folder and its contents.
    PrivateTempFolder folder;
    if (!folder.IsValid())
        return LoadOutcome::DecodeFailed;
    const std::u16string destination = win32::FromUtf8(folder.Path());
    if (!m_reader->ExtractToFile(entry->GetKey(), destination.c_str()))
        return LoadOutcome::DecodeFailed;
    std::u16string extracted = destination + u"/" + inside;
    // Entry names may hold backslashes, while the extracted file is looked up with forward
    // slashes.
    std::replace(extracted.begin(), extracted.end(), u'\\', u'/');
    // The extraction never writes outside the folder, so the file is where its name says.
    return bitmap->LoadFile(extracted.c_str(), 1) ? LoadOutcome::Loaded : LoadOutcome::DecodeFailed;
}

// The entry is decoded at full size and then reduced, so of the options only width and height
// count. If the bitmap has no processor it keeps its full size and the result is still Loaded.
ThumbnailResult CLoadBitmapZipFile::LoadThumbnail(
    IZPContentBase* content, const BitmapPtr& bitmap, const ThumbnailOptions& options)
{
    ThumbnailResult result;
    result.outcome = ExtractAndLoad(content, bitmap);
    if (!result.Loaded())
        return result;
    const SIZE fitted = FitArchiveThumbnail(bitmap->GetWidth(), bitmap->GetHeight(), options.width, options.height);
    if (CLTImageProcessor* processor = bitmap->GetProcessor())
        processor->Resize(fitted.cx, fitted.cy, SIZE_RESAMPLE);
    return result;
}

// The options are not used: no progress calls, rotation choice or box apply to archive photos.
LoadOutcome CLoadBitmapZipFile::LoadFull(IZPContentBase* content, const BitmapPtr& bitmap, const DecodeOptions&)
{
    return ExtractAndLoad(content, bitmap);
}

} // namespace suitelists
