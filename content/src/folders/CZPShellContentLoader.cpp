/*
 * Lists the items of one shell folder and turns them into folder, photo or archive contents,
 * passing over whatever is none of these. Begin binds the folder and opens the enumeration, and
 * without it both ways of reading return null at once. Next works through batches whose names and
 * attributes are read ahead, while NextNotIn takes single items and compares them with contents
 * the caller already has. Both draw on the same batch and the same enumerator, so an item is
 * handed out once per Begin. End drops what is left, and Begin calls it first.
 */
#include "content/folders/IZPContentLoader.h"

#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/PidlUtil.h"

#include "content/folders/HelperThreads.h"

#include "fileapi.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace content {

namespace {

// Batches double from 8 up to 4096. The first five hold 248 items together, so the sixth, of 256,
// is the first that can reach kParallelFrom and use helpers.
constexpr size_t kFirstBatch = 8;
constexpr size_t kLargestBatch = 4096;
// Below this many items a batch is read on the loading thread alone: waking helpers would
// cost more than they save.
constexpr size_t kParallelFrom = 256;
constexpr unsigned kMostHelpers = 7;

unsigned HelperCount()
{
    // One core is left for the calling thread, which shares the work: 4 cores give 3 helpers, 16
    // give 7. The count may also be reported as 0 when unknown, which gives no helpers.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min(cores > 1 ? cores - 1 : 0u, kMostHelpers);
}

} // namespace

CZPShellContentLoader::CZPShellContentLoader() = default;

CZPShellContentLoader::~CZPShellContentLoader()
{
    End();
}

BOOL CZPShellContentLoader::Begin(CZPFolder* folder, int32_t filesOnly, int32_t includeHidden)
{
    // Ending first lets one loader be used again: items of the former folder are freed and the
    // batch size starts over.
    End();
    m_folder = folder;
    if (!folder || !BindFolder(folder->GetAbsolutePidl(), m_shell.Put()))
        return FALSE;
    SHCONTF flags = SHCONTF_NONFOLDERS;
    if (includeHidden)
        flags |= SHCONTF_INCLUDEHIDDEN;
    // Only the exact value 1 leaves folders out; another nonzero value still lists them.
    if (filesOnly != 1)
        flags |= SHCONTF_FOLDERS;
    // The test is for S_OK and not for mere success, because EnumObjects can return S_FALSE, a
    // success code, without giving an enumerator.
    return m_shell->EnumObjects(nullptr, flags, m_enum.Put()) == S_OK && m_enum;
}

void CZPShellContentLoader::End()
{
    DropBatch();
    m_batchSize = 0;
    m_helpers.reset();
    m_enum.Release();
    m_shell.Release();
}

// Returns null for a file that is neither image nor archive. The id is taken before that is known,
// so ids stay distinct but have gaps. A name that passes both tests becomes a photo, as images are
// asked about first.
IZPContentBase* CZPShellContentLoader::MakeFile(
    LPCITEMIDLIST item, LPCWSTR name, const WIN32_FILE_ATTRIBUTE_DATA* known)
{
    CSupportFileFormat& formats = GetSupportFileFormat();
    int32_t id = NextContentId();
    if (formats.IsSupportedImage(name))
        return new CZPPhotoContent(id, item, m_folder, name, known);
    if (formats.IsArchiveFile(name, FALSE))
        return new CZPZipFolder(id, item, m_folder, m_folder->GetPath(), name, nullptr, 0);
    return nullptr;
}

bool CZPShellContentLoader::ReadAttributes(LPCITEMIDLIST item, LPCWSTR name, WIN32_FILE_ATTRIBUTE_DATA& data) const
{
    // A name holding the model's separator cannot be addressed by a path of the model.
    if (std::u16string_view(name).find(u'\\') != std::u16string_view::npos)
        return false;
    // The find data held in the item itself is tried first; the path is built and looked up only
    // when the shell cannot supply it.
    WIN32_FIND_DATAW found {};
    if (SUCCEEDED(SHGetDataFromIDListW(m_shell.Get(), item, SHGDFIL_FINDDATA, &found, sizeof found))) {
        data.dwFileAttributes = found.dwFileAttributes;
        data.ftCreationTime = found.ftCreationTime;
        data.ftLastAccessTime = found.ftLastAccessTime;
        data.ftLastWriteTime = found.ftLastWriteTime;
        data.nFileSizeHigh = found.nFileSizeHigh;
        data.nFileSizeLow = found.nFileSizeLow;
        return true;
    }
    std::u16string path = m_folder->GetPath();
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\')
        path += u'\\';
    path += name;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != FALSE;
}

// May run on several threads at once, so it writes to nothing but its own entry. A failed step
// leaves named or read false, and MakeContent later skips the entry.
void CZPShellContentLoader::ReadListed(Listed& listed) const
{
    WCHAR name[MAX_PATH];
    listed.named = PidlGetDisplayName(m_shell.Get(), SHGDN_FORPARSING | SHGDN_INFOLDER, listed.item, name, MAX_PATH);
    if (!listed.named)
        return;
    listed.name = name;
    // One look at the disk per entry, in the folder the shell holds open: the photo takes its
    // times and size from it.
    listed.read = ReadAttributes(listed.item, name, listed.data);
}

void CZPShellContentLoader::DropBatch()
{
    // Items already handed out were replaced by null in the batch, so only those still owned here
    // are freed.
    for (Listed& listed : m_batch)
        ILFree(listed.item);
    m_batch.clear();
    m_taken = 0;
}

bool CZPShellContentLoader::FillBatch()
{
    DropBatch();
    if (!m_enum)
        return false;
    // Small at first, so that a load stopping after a few items reads little more than those.
    m_batchSize = m_batchSize == 0 ? kFirstBatch : std::min(m_batchSize * 2, kLargestBatch);
    LPITEMIDLIST item = nullptr;
    // The enumerator is read on the calling thread alone, and the batch is complete before any
    // attributes are read. Growing the vector later would move entries that helpers are writing
    // to.
    while (m_batch.size() < m_batchSize && m_enum->Next(1, &item, nullptr) == S_OK)
        m_batch.emplace_back().item = item;
    if (m_batch.empty())
        return false;
    const auto read = [this](size_t i) { ReadListed(m_batch[i]); };
    // The helpers are started by the first large batch and kept for later ones until End. A last
    // batch cut short by the end of the folder can fall below the limit again and is then read
    // here.
    if (m_batch.size() >= kParallelFrom && !m_helpers)
        m_helpers = std::make_unique<HelperThreads>(HelperCount());
    if (m_batch.size() >= kParallelFrom && m_helpers->Count() > 0) {
        m_helpers->ForEach(m_batch.size(), read);
    } else {
        for (size_t i = 0; i < m_batch.size(); ++i)
            read(i);
    }
    return true;
}

// The caller owns the returned item and must free it. What is left of the batch goes first, since
// the enumerator has already moved past those items and would not deliver them again.
LPITEMIDLIST CZPShellContentLoader::TakeItem()
{
    if (m_taken < m_batch.size())
        return std::exchange(m_batch[m_taken++].item, nullptr);
    LPITEMIDLIST item = nullptr;
    return m_enum && m_enum->Next(1, &item, nullptr) == S_OK ? item : nullptr;
}

IZPContentBase* CZPShellContentLoader::MakeContent(const Listed& listed, int32_t skipFolders)
{
    if (!listed.named || !listed.read || listed.data.dwFileAttributes == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    if (listed.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (skipFolders)
            return nullptr;
        // The absolute list is needed only while the folder is constructed, so it is freed
        // straight after.
        LPITEMIDLIST absolute = ILCombine(m_folder->GetAbsolutePidl(), listed.item);
        int32_t id = NextContentId();
        auto* content = new CZPFolder(id, absolute, listed.item, m_folder, listed.name.c_str());
        ILFree(absolute);
        return content;
    }
    return MakeFile(listed.item, listed.name.c_str(), &listed.data);
}

IZPContentBase* CZPShellContentLoader::Next(int32_t skipFolders)
{
    while (m_taken < m_batch.size() || FillBatch()) {
        Listed& listed = m_batch[m_taken++];
        IZPContentBase* content = MakeContent(listed, skipFolders);
        // The item is freed whether or not a content came of it, and the null left behind keeps
        // DropBatch from freeing it a second time.
        ILFree(std::exchange(listed.item, nullptr));
        if (content)
            return content;
    }
    return nullptr;
}

// Each item found in existing is struck from it, and the first new one that yields a content is
// returned. Once the result is null, existing holds what the folder no longer lists, plus contents
// without an item list. With a and b existing and b and c on disk, b is struck, c is returned, and
// the next call gives null with a left over. Striking removes only the pointer; the content itself
// is not released.
IZPContentBase* CZPShellContentLoader::NextNotIn(std::vector<IZPContentBase*>& existing)
{
    while (LPITEMIDLIST item = TakeItem()) {
        const auto known = std::find_if(existing.begin(), existing.end(), [&](IZPContentBase* content) {
            return content->GetPidl() && m_shell->CompareIDs(0, content->GetPidl(), item) == 0;
        });
        IZPContentBase* made = nullptr;
        if (known != existing.end()) {
            existing.erase(known);
        } else {
            SFGAOF attributes = SFGAO_FILESYSTEM | SFGAO_FOLDER;
            LPCITEMIDLIST items[] = { item };
            WCHAR name[MAX_PATH];
            if (SUCCEEDED(m_shell->GetAttributesOf(1, items, &attributes))) {
                // Folders are recognised here by shell attributes, not by file attributes as in
                // MakeContent, and are tested first because an item can carry both flags.
                if ((attributes & SFGAO_FOLDER)
                    && PidlGetDisplayName(m_shell.Get(), SHGDN_INFOLDER | SHGDN_FORPARSING, item, name, MAX_PATH)) {
                    LPITEMIDLIST absolute = ILCombine(m_folder->GetAbsolutePidl(), item);
                    int32_t id = NextContentId();
                    made = new CZPFolder(id, absolute, item, m_folder, name);
                    ILFree(absolute);
                } else if ((attributes & SFGAO_FILESYSTEM)
                    && PidlGetDisplayName(m_shell.Get(), SHGDN_FORPARSING | SHGDN_INFOLDER, item, name, MAX_PATH)) {
                    made = MakeFile(item, name);
                }
            }
        }
        ILFree(item);
        if (made)
            return made;
    }
    return nullptr;
}

} // namespace content
