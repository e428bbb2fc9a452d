#include "content/thumbcache/ThumbCacheFolder.h"

#include "common/log/CLogEntry.h"
#include "thumbcache/ThumbCacheFileIo.h"

#include "fileapi.h"
#include "synchapi.h"
#include "sysinfoapi.h"
#include "wformat.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

using namespace common;

namespace content {

namespace {

constexpr char16_t kDataFilePrefix[] = u"zp_cache_";
constexpr char16_t kLargeSuffix[] = u"_L.dat";
constexpr char16_t kSmallSuffix[] = u"_S.dat";
// The most bytes one thumbnail record may take in a data file.
constexpr int64_t kMostRecordBytes = kThumbRecordHeaderSize + kThumbInfoSize + kThumbImageMaxBytes;

std::u16string DataFileName(const std::u16string& cacheDir, int64_t counter, const char16_t* suffix)
{
    return cacheDir + kDataFilePrefix + win32::FormatW(u"%I64d", static_cast<long long>(counter)) + suffix;
}

// A name NewDataFiles could have made in this cache folder.
bool IsOwnDataFile(std::u16string_view path, std::u16string_view cacheDir, std::u16string_view suffix)
{
    if (cacheDir.empty() || path.size() <= cacheDir.size() || path.substr(0, cacheDir.size()) != cacheDir)
        return false;
    std::u16string_view name = path.substr(cacheDir.size());
    const std::u16string_view prefix(kDataFilePrefix);
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix
        || name.substr(name.size() - suffix.size()) != suffix)
        return false;
    std::u16string_view number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!number.empty() && number.front() == u'-')
        number.remove_prefix(1);
    if (number.empty())
        return false;
    for (char16_t c : number)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool Exists(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t WrittenSize(const CThumbnailDataObj& record)
{
    return kThumbRecordHeaderSize + kThumbInfoSize + static_cast<int64_t>(record.GetImageByteCount());
}

} // namespace

ThumbCacheFolder::ThumbCacheFolder()
{
    Init();
}

ThumbCacheFolder::ThumbCacheFolder(std::unique_ptr<CFolderDataObj> record)
    : m_record(std::move(record))
{
    if (!m_record)
        Init();
}

ThumbCacheFolder::~ThumbCacheFolder() = default;

void ThumbCacheFolder::Init()
{
    m_record = std::make_unique<CFolderDataObj>();
    m_small.map.clear();
    m_large.map.clear();
    m_small.dirty = m_large.dirty = false;
}

void ThumbCacheFolder::Free()
{
    m_small.map.clear();
    m_large.map.clear();
    m_record.reset();
}

void ThumbCacheFolder::SetPath(std::u16string_view folderPath)
{
    m_record->SetKind(kThumbRecordKind);
    m_record->SetKey(0);
    m_record->SetPath(folderPath);
    m_record->SetLargeCount(0);
    m_record->SetLargeBytes(0);
    m_record->SetSmallCount(0);
    m_record->SetSmallBytes(0);
    m_pathFits = folderPath.size() < static_cast<size_t>(kThumbRecordPathChars);
}

void ThumbCacheFolder::SetCacheDir(std::u16string_view cacheDir)
{
    m_cacheDir = cacheDir;
    // The index is read from disk: a folder record naming files elsewhere must not make the
    // cache read, overwrite or delete them.
    const bool own = IsOwnDataFile(m_record->GetLargeFile(), m_cacheDir, kLargeSuffix)
        && IsOwnDataFile(m_record->GetSmallFile(), m_cacheDir, kSmallSuffix);
    const bool named = !m_record->GetLargeFile().empty() || !m_record->GetSmallFile().empty();
    if (named && !own) {
        m_record->SetLargeFile(u"");
        m_record->SetSmallFile(u"");
        SetTotals(m_large, 0, 0);
        SetTotals(m_small, 0, 0);
    }
}

BOOL ThumbCacheFolder::EnsureDir()
{
    if (m_cacheDir.empty())
        return FALSE;
    const DWORD attributes = GetFileAttributesW(m_cacheDir.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
    return CreateDirectoryW(m_cacheDir.c_str(), nullptr);
}

void ThumbCacheFolder::NewDataFiles()
{
    LARGE_INTEGER frequency {}, counter {};
    int64_t value = 0;
    if (QueryPerformanceFrequency(&frequency) && QueryPerformanceCounter(&counter))
        value = counter.QuadPart;
    else
        value = static_cast<int64_t>(GetTickCount());
    // Another folder, or the other program, may hold the number already.
    while (
        Exists(DataFileName(m_cacheDir, value, kLargeSuffix)) || Exists(DataFileName(m_cacheDir, value, kSmallSuffix)))
        ++value;
    const std::u16string large = DataFileName(m_cacheDir, value, kLargeSuffix);
    const std::u16string small = DataFileName(m_cacheDir, value, kSmallSuffix);
    if (large.size() >= static_cast<size_t>(kThumbRecordPathChars))
        return; // a cut name would be another file: leave the folder without files
    m_record->SetLargeFile(large);
    m_record->SetSmallFile(small);
}

void ThumbCacheFolder::DeleteFiles()
{
    for (const std::u16string& file : { m_record->GetSmallFile(), m_record->GetLargeFile() })
        if (!file.empty())
            DeleteFileW(file.c_str());
}

BOOL ThumbCacheFolder::Load()
{
    if (!m_pathFits || !EnsureDir())
        return FALSE;
    if (m_record->GetSmallFile().empty() || m_record->GetLargeFile().empty())
        NewDataFiles();
    if (m_record->GetSmallFile().empty())
        return FALSE;
    // The sides are files of their own, each parsed into its own map (and its own totals in
    // the folder record): a long large one on a thread beside the small one, since nothing of
    // the folder is shown before both are in. A short one is parsed here: starting a thread and
    // waiting for a busy machine to give it a core costs more than its few records.
    std::thread large;
    if (ParsesLargeSideApart(m_record->GetLargeCount())) {
        try {
            large = std::thread([this] { LoadSide(m_large); });
        } catch (const std::system_error&) {
        }
    }
    LoadSide(m_small);
    if (large.joinable())
        large.join();
    else
        LoadSide(m_large);
    if (m_record->GetKind() != kThumbRecordKind) {
        m_record->SetKind(kThumbRecordKind);
        m_small.dirty = m_large.dirty = true;
    }
    return TRUE;
}

void ThumbCacheFolder::LoadSide(Side& side)
{
    side.map.clear();
    // Mapped, not read: the records view their image bytes in the system's file cache, so a
    // reopen costs neither a copy nor fresh memory. The suite replaces data files by renaming
    // over them (ReplaceThumbCacheFile), which leaves a mapped file's bytes as they were.
    // Only the bytes the folder record lists are mapped: anything beyond them is damage, and
    // the file is written anew at the next save.
    const int64_t listed = BytesOf(side);
    // Bytes the listed records could fill are all read, so they are mapped at once. More than
    // that is damage: only the records' headers are read, stepping over the rest.
    const int32_t count = side.large ? m_record->GetLargeCount() : m_record->GetSmallCount();
    const win32::FileReading reading = listed <= int64_t(std::max(count, 0)) * kMostRecordBytes
        ? win32::FileReading::kWhole
        : win32::FileReading::kSparse;
    const std::shared_ptr<const win32::MappedFile> loaded = win32::MapRegularFile(
        FileOf(side).c_str(), static_cast<uint64_t>(std::clamp<int64_t>(listed, 0, INT32_MAX)), reading);
    if (!loaded) {
        SetTotals(side, 0, 0);
        return;
    }
    bool clean = loaded->fileSize() > 0 && loaded->fileSize() == static_cast<uint64_t>(std::max<int64_t>(listed, 0));
    const int64_t end = static_cast<int64_t>(loaded->size());
    const BYTE* const bytes = loaded->data();
    int64_t total = 0;
    for (int64_t at = 0; at < end;) {
        // A length running past the listed bytes cannot be trusted to step over.
        const int64_t extent = StoredRecordExtent(bytes + at, static_cast<size_t>(end - at));
        if (extent <= 0) {
            clean = false;
            break;
        }
        const BYTE* const start = bytes + at;
        at += extent;
        if (extent > kMostRecordBytes) {
            clean = false;
            continue;
        }
        // The record views its image bytes in the mapping, which it keeps alive.
        auto record = std::make_unique<CThumbnailDataObj>();
        const int64_t used = record->ReadShared(start, static_cast<size_t>(extent), loaded);
        const std::u16string name = record->GetPath();
        const int64_t recordSize = record->RecordTotalSize();
        if (used <= 0 || name.empty() || total + recordSize > INT32_MAX) {
            clean = false;
            continue;
        }
        // An upgraded record is larger in memory than on disk: the file needs writing again.
        if (recordSize != used)
            clean = false;
        auto found = side.map.find(name);
        if (found != side.map.end()) {
            total -= found->second->RecordTotalSize();
            found->second = std::move(record);
            clean = false;
        } else {
            side.map.emplace(name, std::move(record));
        }
        total += recordSize;
    }
    if (!clean)
        side.dirty = true;
    SetTotals(side, static_cast<int32_t>(side.map.size()), static_cast<int32_t>(total));
}

BOOL ThumbCacheFolder::Save()
{
    const std::u16string oldSmall = m_record->GetSmallFile();
    const std::u16string oldLarge = m_record->GetLargeFile();
    const BOOL small = SaveSide(m_small);
    const BOOL large = SaveSide(m_large);
    if (small && large)
        return ClearSides(TRUE);
    // A data file that cannot be written (its place taken by a folder, say) would fail the
    // same way at every save: the folder takes new names, as a new folder would, the side
    // that was written moves along under its new name and the other is written there now.
    NewDataFiles();
    const std::u16string newSmall = m_record->GetSmallFile();
    const std::u16string newLarge = m_record->GetLargeFile();
    ZP_LOG() << u"thumbnail cache: saving " << GetPath() << u" failed; its data files are now " << newSmall << u" and "
             << newLarge;
    struct Moved {
        Side& side;
        BOOL saved;
        const std::u16string& from;
        const std::u16string& to;
    };
    BOOL healed = TRUE;
    for (const Moved& m :
        { Moved { m_small, small, oldSmall, newSmall }, Moved { m_large, large, oldLarge, newLarge } }) {
        if (m.from == m.to) {
            healed = healed && m.saved;
            continue;
        }
        if (!m.saved) {
            if (!m.from.empty())
                DeleteFileW(m.from.c_str());
            healed = healed && SaveSide(m.side);
            continue;
        }
        const bool kept = BytesOf(m.side) > 0 && !m.to.empty()
            && MoveFileExW(m.from.c_str(), m.to.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!kept) {
            if (!m.from.empty())
                DeleteFileW(m.from.c_str());
            SetTotals(m.side, 0, 0);
        }
    }
    return ClearSides(healed);
}

BOOL ThumbCacheFolder::ClearSides(BOOL result)
{
    for (Side* side : { &m_small, &m_large }) {
        side->map.clear();
        side->dirty = false;
    }
    return result;
}

// On failure the side keeps its records, for Save to write them under new names.
BOOL ThumbCacheFolder::SaveSide(Side& side)
{
    if (!side.dirty)
        return TRUE;
    const std::u16string file = FileOf(side);
    int64_t total = 0;
    for (const auto& [name, record] : side.map)
        total += WrittenSize(*record);
    if (side.map.empty() || file.empty()) {
        if (!file.empty())
            DeleteFileW(file.c_str());
        SetTotals(side, 0, 0);
        return file.empty() && !side.map.empty() ? FALSE : TRUE;
    }
    std::vector<BYTE> buffer;
    try {
        buffer.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
        buffer.clear();
    }
    int64_t written = 0;
    if (!buffer.empty())
        for (const auto& [name, record] : side.map)
            written += record->Write(buffer.data() + written);
    if (written > 0 && written == total && ReplaceThumbCacheFile(file, buffer.data(), static_cast<size_t>(written))) {
        SetTotals(side, static_cast<int32_t>(side.map.size()), static_cast<int32_t>(written));
        return TRUE;
    }
    // The old file stays; with totals of 0 the next load sees that it disagrees.
    SetTotals(side, 0, 0);
    return FALSE;
}

BOOL ThumbCacheFolder::AddLarge(std::unique_ptr<CThumbnailDataObj>& record)
{
    return Add(m_large, record);
}

BOOL ThumbCacheFolder::AddSmall(std::unique_ptr<CThumbnailDataObj>& record)
{
    return Add(m_small, record);
}

BOOL ThumbCacheFolder::Add(Side& side, std::unique_ptr<CThumbnailDataObj>& record)
{
    if (!record)
        return TRUE;
    const std::u16string name = record->GetPath();
    if (record->GetImageByteCount() <= 0 || record->GetImageByteCount() > kThumbImageMaxBytes || side.map.count(name))
        return FALSE;
    const int64_t size = WrittenSize(*record);
    // A data file's size is kept in a signed 32-bit number.
    if (BytesOf(side) + size > INT32_MAX)
        return FALSE;
    record->SetKey(static_cast<int32_t>(m_small.map.size()) + 1000 * m_record->GetKey());
    record->SetKind(kThumbRecordKind);
    record->SetPayloadLength(kThumbInfoSize + record->GetImageByteCount());
    const int32_t count = side.large ? m_record->GetLargeCount() : m_record->GetSmallCount();
    SetTotals(side, count + 1, static_cast<int32_t>(BytesOf(side) + size));
    side.map.emplace(name, std::move(record));
    side.dirty = true;
    return TRUE;
}

CThumbnailDataObj* ThumbCacheFolder::FindLarge(std::u16string_view name) const
{
    auto found = m_large.map.find(std::u16string(name));
    return found == m_large.map.end() ? nullptr : found->second.get();
}

CThumbnailDataObj* ThumbCacheFolder::FindSmall(std::u16string_view name) const
{
    auto found = m_small.map.find(std::u16string(name));
    return found == m_small.map.end() ? nullptr : found->second.get();
}

BOOL ThumbCacheFolder::RemoveLarge(std::u16string_view name)
{
    return Remove(m_large, name);
}

BOOL ThumbCacheFolder::RemoveSmall(std::u16string_view name)
{
    return Remove(m_small, name);
}

BOOL ThumbCacheFolder::Remove(Side& side, std::u16string_view name)
{
    auto found = side.map.find(std::u16string(name));
    if (found == side.map.end())
        return FALSE;
    const int32_t count = side.large ? m_record->GetLargeCount() : m_record->GetSmallCount();
    SetTotals(side, count, static_cast<int32_t>(BytesOf(side) - found->second->RecordTotalSize()));
    side.map.erase(found);
    // Written again at save, or the removed thumbnail would come back from the file.
    side.dirty = true;
    return TRUE;
}

BOOL ThumbCacheFolder::RenameEntry(std::u16string_view oldName, std::u16string_view newName)
{
    bool foundLarge = false;
    bool foundSmall = false;
    for (Side* side : { &m_large, &m_small }) {
        auto found = side->map.find(std::u16string(oldName));
        if (found == side->map.end())
            continue;
        (side->large ? foundLarge : foundSmall) = true;
        std::unique_ptr<CThumbnailDataObj> record = std::move(found->second);
        side->map.erase(found);
        record->SetFileName(newName);
        const std::u16string key = record->GetPath();
        // A thumbnail already under the new name belongs to a file that is gone now.
        if (auto existing = side->map.find(key); existing != side->map.end()) {
            const int32_t count = side->large ? m_record->GetLargeCount() : m_record->GetSmallCount();
            SetTotals(*side, count, static_cast<int32_t>(BytesOf(*side) - existing->second->RecordTotalSize()));
            side->map.erase(existing);
        }
        side->map.emplace(key, std::move(record));
        side->dirty = true;
    }
    return foundLarge ? TRUE : (foundSmall ? TRUE : FALSE);
}

void ThumbCacheFolder::SetUseTime(DWORD low, DWORD high)
{
    m_record->SetUseTime(low, high);
}

bool ThumbCacheFolder::ParsesLargeSideApart(int32_t largeCount)
{
    return largeCount >= kThumbCacheApartParseRecords;
}

bool ThumbCacheFolder::IsUsable(const CThumbnailDataObj& record, const FILETIME& sourceTime, bool applyOrientation)
{
    const FILETIME stored = record.GetSourceTime();
    if (stored.dwLowDateTime != sourceTime.dwLowDateTime || stored.dwHighDateTime != sourceTime.dwHighDateTime)
        return false;
    const int32_t flag = record.GetOrientationFlag();
    return flag == kThumbOrientationNormal
        || flag == (applyOrientation ? kThumbOrientationApplied : kThumbOrientationNotApplied);
}

std::u16string ThumbCacheFolder::FileOf(const Side& side) const
{
    return side.large ? m_record->GetLargeFile() : m_record->GetSmallFile();
}

int64_t ThumbCacheFolder::BytesOf(const Side& side) const
{
    return side.large ? m_record->GetLargeBytes() : m_record->GetSmallBytes();
}

void ThumbCacheFolder::SetTotals(const Side& side, int32_t count, int32_t bytes)
{
    if (side.large) {
        m_record->SetLargeCount(count);
        m_record->SetLargeBytes(bytes);
    } else {
        m_record->SetSmallCount(count);
        m_record->SetSmallBytes(bytes);
    }
}

} // namespace content
