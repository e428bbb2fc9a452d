/*
 * Holds the contents of a folder and loads, refreshes, sorts, renames and removes them. A
 * constructor given an absolute item list calls AttachShellItem, which sets up the loader that
 * Load, LoadKind and Refresh draw from. AddContent and Remove keep m_contents, m_kindCounts,
 * m_addedSizes and m_size in step, while ReleaseAll and Clear empty the list without events.
 * Methods working on the list call one another with m_lock held, so the lock has to be reentrant.
 * Events are raised under it too, so a handler must not wait for another thread that needs this
 * folder.
 */
#include "content/folders/CZPFolder.h"

#include "content/folders/CZPContentObserver.h"
#include "common/sync/CZPLock.h"
#include "content/folders/IZPContentLoader.h"
#include "content/folders/IZPFileOperator.h"
#include "content/folders/PidlUtil.h"

#include "shell/ItemIdList.h"
#include "shlwapi.h"
#include "win32/ComPtr.h"
#include "winstring.h"
#include "wintime.h"

#include <algorithm>
#include <string_view>

using namespace common;

namespace content {

namespace {

// Adds a separator unless the folder already ends in one: "C:\" and "a" give "C:\a", and so do
// "C:" and "a". An empty folder still gets one, so "" and "a" give "\a". A null name counts as
// empty.
std::u16string JoinPath(std::u16string folder, LPCWSTR name)
{
    if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/'))
        folder += u'\\';
    return folder + (name ? name : u"");
}

// Compares instead of subtracting, because a 64-bit difference does not fit the int result: sizes
// 4294967296 and 0 give 1 here, while their difference cut to 32 bits would be 0.
template <typename T> int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// True for a list of exactly one item. The cb test rules out the empty list, which is only a
// terminator.
bool IsOneItem(LPCITEMIDLIST item)
{
    return item && item->mkid.cb != 0 && ILFindLastID(item) == item;
}

// The shell's order of two entries of one kind in a folder on disk, by their names (without
// case, digit runs as numbers). One kind is all folders or all files, so the shell's
// folders-first rule never parts them; asking the shell instead costs paths and a disk lookup
// per comparison.
int FileNameOrder(LPCWSTR a, LPCWSTR b)
{
    return StrCmpLogicalW(a, b);
}

// Joins the halves so that plain unsigned comparison orders times as CompareFileTime does: high 1,
// low 0 becomes 4294967296 and comes after high 0, low 4294967295.
uint64_t FileTimeValue(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// What a sort compares of one content, read once rather than at each of the n log n
// comparisons. The comparisons give what CompareContents gives for the same two contents,
// so the sort makes the very same moves.
struct SortEntry {
    int32_t kind { 0 };
    bool byFileName { false }; // the name order of a folder on disk decides between two such
    uint32_t position { 0 }; // in the list before the sort
    uint64_t value { 0 }; // size (as its bits) or time, by the key
    // Both views own nothing: this one points into the text FoldNames fills, the next into the
    // content's own name, so both must stay unchanged until the sort is done.
    std::u16string_view folded; // the name with each unit lowered, as FileNameOrder sees it
    std::u16string_view name;
};

// Names and their case-folded text for the name key. `onDisk`: the folder is one on disk and
// its shell folder is bound, so that CompareContents orders one-item ids by FileNameOrder.
void FoldNames(const std::vector<CZPFolder::Holder>& contents, bool onDisk, std::vector<SortEntry>& entries,
    std::u16string& folded)
{
    size_t total = 0;
    for (const CZPFolder::Holder& content : contents)
        total += std::char_traits<char16_t>::length(content->GetName());
    folded.reserve(total);
    for (size_t i = 0; i < contents.size(); ++i) {
        IZPContentBase* content = contents[i].Get();
        entries[i].name = content->GetName();
        entries[i].byFileName = onDisk && content->GetPidl() && IsOneItem(content->GetPidl());
        // Lowering gives one unit for one unit, so a folded name is as long as the original and
        // the offsets below fit. "Ab" and "C" make "abc", with views at 0 for 2 units and at 2 for
        // 1.
        for (char16_t unit : entries[i].name)
            folded += win32::ToLowerChar(unit);
    }
    // Views only once the text is complete.
    size_t start = 0;
    for (SortEntry& entry : entries) {
        entry.folded = std::u16string_view(folded).substr(start, entry.name.size());
        start += entry.name.size();
    }
}

} // namespace

// Builds a folder without a parent object, keeping the parent's path as text for GetParentPath.
// With a null absolute list it stops after the base setup, without paths, loader or file details.
CZPFolder::CZPFolder(int32_t& id, LPCITEMIDLIST absolute, LPCITEMIDLIST last, LPCWSTR parentPath, LPCWSTR name)
    : CZPFolder(NoShell {}, id, last, nullptr, name)
{
    if (!absolute)
        return;
    m_parentPath = parentPath ? parentPath : u"";
    // With neither parent path nor name the path stays empty; JoinPath would make it "\", and
    // RefreshFileInfo would then look that up instead of returning FALSE.
    m_fullPath = m_parentPath.empty() && (!name || !*name) ? std::u16string() : JoinPath(m_parentPath, name);
    AttachShellItem(absolute);
}

CZPFolder::CZPFolder(int32_t& id, LPCITEMIDLIST absolute, LPCITEMIDLIST relative, CZPFolder* parent, LPCWSTR name)
    : CZPFolder(NoShell {}, id, relative, parent, name)
{
    if (!absolute)
        return;
    m_fullPath = JoinPath(parent ? parent->GetPath() : u"", name);
    AttachShellItem(absolute);
}

CZPFolder::CZPFolder(NoShell, int32_t& id, CZPFolder* parent, LPCWSTR name)
    : CZPFolder(NoShell {}, id, nullptr, parent, name)
{
}

CZPFolder::CZPFolder(NoShell, int32_t& id, LPCITEMIDLIST relative, CZPFolder* parent, LPCWSTR name)
    : CZPContentBase(id, relative, parent, name)
{
    m_kind = kKindFolder;
    ResetFields();
}

// m_fullPath must be set before this call, since RefreshFileInfo returns at once on an empty path.
// The item list is cloned first because CreateFileTypeInfo reads the clone.
void CZPFolder::AttachShellItem(LPCITEMIDLIST absolute)
{
    m_absolutePidl = PidlClone(absolute);
    m_loader = std::make_unique<CZPShellContentLoader>();
    CreateFileTypeInfo();
    int32_t notify = 0;
    CZPFolder::RefreshFileInfo(notify);
}

CZPFolder::~CZPFolder()
{
    ReleaseAll();
    m_loader.reset();
    PidlFree(m_absolutePidl);
}

IZPFileOperator* CZPFolder::GetFileOperator()
{
    IZPOperatorBuilder* builder = GetGlobalOperatorBuilder();
    return builder ? builder->GetOperatorForFolders() : nullptr;
}

std::u16string CZPFolder::GetParentPath()
{
    return m_parent ? std::u16string(m_parent->GetPath()) : m_parentPath;
}

// The base class renames first, and on any result but TRUE the path and item list stay as they
// were. Afterwards the absolute list is rebuilt as the parent's list plus m_pidl, so it can only
// be made when both the parent and m_pidl exist.
BOOL CZPFolder::Rename(LPCWSTR newName, int32_t& useOperator)
{
    const BOOL result = CZPContentBase::Rename(newName, useOperator);
    if (result != TRUE)
        return result;
    m_fullPath = JoinPath(GetParentPath(), newName);
    PidlFree(m_absolutePidl);
    m_absolutePidl = nullptr;
    if (m_parent && m_pidl)
        m_absolutePidl = ILCombine(m_parent->GetAbsolutePidl(), m_pidl);
    return result;
}

BOOL CZPFolder::RefreshFileInfo(int32_t& notify)
{
    if (m_fullPath.empty())
        return FALSE;
    return RefreshFromDisk(m_fullPath.c_str(), false, notify);
}

void CZPFolder::ResetFields()
{
    m_loaded = 0;
    m_sortKey = kSortNone;
    m_sortAscending = 1;
    m_kindCounts.fill(0);
    m_size = 0;
}

// SHGFI_PIDL makes the shell read the first argument as an item list, hence the casts. Without an
// absolute list the zeroed structures yield icon index 0 and an empty type name. m_typeInfo owns
// the result, so a further call invalidates the pointer returned earlier.
IZPFileTypeInfo* CZPFolder::CreateFileTypeInfo()
{
    SHFILEINFOW large {};
    SHFILEINFOW small {};
    if (m_absolutePidl) {
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(m_absolutePidl), 0, &large, sizeof large,
            SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_PIDL);
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(m_absolutePidl), 0, &small, sizeof small,
            SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_PIDL | SHGFI_SMALLICON);
    }
    m_typeInfo = std::make_unique<CZPFileTypeInfo>(large.iIcon, small.iIcon, small.szTypeName);
    return m_typeInfo.get();
}

CZPFolder::Holder CZPFolder::ContentAt(size_t position)
{
    CZPLock lock(&m_lock);
    return position < m_contents.size() ? Holder(m_contents[position]) : Holder();
}

// The Holder is made under the lock, so the content stays alive even if it is removed right after.
// The index itself holds only until the next add, removal or sort.
CZPFolder::Holder CZPFolder::GetAt(int32_t index)
{
    CZPLock lock(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_contents.size())
        return {};
    return Holder(m_contents[static_cast<size_t>(index)]);
}

CZPFolder::Holder CZPFolder::FindById(int32_t id)
{
    CZPLock lock(&m_lock);
    for (const Holder& content : m_contents) {
        if (content->GetId() == id)
            return content;
    }
    return {};
}

int32_t CZPFolder::IndexOfName(LPCWSTR name)
{
    CZPLock lock(&m_lock);
    for (size_t i = 0; i < m_contents.size(); ++i) {
        if (lstrcmpiW(m_contents[i]->GetName(), name) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CZPFolder::GetCount()
{
    CZPLock lock(&m_lock);
    return static_cast<int32_t>(m_contents.size());
}

// A kind outside 0 to kKindCount - 1 gives 0. AddContent does not tally such contents either, so
// they show up only in GetCount.
int32_t CZPFolder::GetCountOfKind(int32_t kind)
{
    CZPLock lock(&m_lock);
    return kind >= 0 && kind < kKindCount ? m_kindCounts[static_cast<size_t>(kind)] : 0;
}

// Returns a bare pointer that the folder's own reference keeps alive. Use FindByNameRef when the
// content may be removed while the pointer is in use.
IZPContentBase* CZPFolder::FindByName(LPCWSTR name)
{
    CZPLock lock(&m_lock);
    for (const Holder& content : m_contents) {
        if (_wcsicmp(content->GetName(), name) == 0)
            return content.Get();
    }
    return nullptr;
}

CZPFolder::Holder CZPFolder::FindByNameRef(LPCWSTR name)
{
    // Held across both the search and the making of the Holder; otherwise another thread could
    // remove the content in between.
    CZPLock lock(&m_lock);
    return Holder(FindByName(name));
}

// Takes over the caller's reference, so the caller must not release the content afterwards. It
// goes to the end of the list without a check for duplicates or a new sort, and an event is raised
// only when notify is 1.
IZPContentBase* CZPFolder::AddContent(IZPContentBase* content, int32_t& notify)
{
    if (!content)
        return nullptr;
    CZPLock lock(&m_lock);
    m_contents.push_back(Holder::Adopt(content));
    const int32_t kind = content->GetKind();
    if (kind >= 0 && kind < kKindCount)
        ++m_kindCounts[static_cast<size_t>(kind)];
    // The size is stored as it was when added, so that removal takes off the same amount. A file
    // added at 100 bytes that later reports 150 still lowers m_size by 100.
    if (AddsSizeOf(kind)) {
        m_addedSizes.emplace_back(content, content->GetFileSize());
        m_size += content->GetFileSize();
    }
    if (notify == 1)
        CZPContentObserver::Instance().RaiseContentAdded(this, content);
    return content;
}

BOOL CZPFolder::Remove(size_t position, int32_t& deleteFile)
{
    CZPLock lock(&m_lock);
    if (position >= m_contents.size())
        return FALSE;
    const Holder content = m_contents[position]; // kept alive past its removal, for the event
    if (deleteFile == 1)
        content->Delete(deleteFile);
    m_contents.erase(m_contents.begin() + static_cast<std::ptrdiff_t>(position));
    const int32_t kind = content->GetKind();
    if (kind >= 0 && kind < kKindCount)
        --m_kindCounts[static_cast<size_t>(kind)];
    const auto added = std::find_if(m_addedSizes.begin(), m_addedSizes.end(),
        [&](const std::pair<const IZPContentBase*, int64_t>& entry) { return entry.first == content.Get(); });
    // The order of m_addedSizes carries no meaning, so the last entry fills the gap instead of
    // shifting the rest: removing A from A, B, C leaves C, B.
    if (added != m_addedSizes.end()) {
        m_size -= added->second;
        *added = m_addedSizes.back();
        m_addedSizes.pop_back();
    }
    // Raised after the list and totals are updated, so a handler that asks the folder no longer
    // finds the content there.
    CZPContentObserver::Instance().RaiseContentRemoved(this, content.Get());
    return TRUE;
}

BOOL CZPFolder::RemoveById(int32_t id, int32_t& deleteFile)
{
    CZPLock lock(&m_lock);
    const auto found
        = std::find_if(m_contents.begin(), m_contents.end(), [id](const Holder& c) { return c->GetId() == id; });
    // An unknown id leaves found at the end, which makes the position equal to the size, and
    // Remove answers that with FALSE.
    return Remove(static_cast<size_t>(found - m_contents.begin()), deleteFile);
}

void CZPFolder::ForgetAddedSizes()
{
    // Only what the contents added goes: a reload must not count them twice, and an archive
    // keeps its own size.
    for (const auto& added : m_addedSizes)
        m_size -= added.second;
    m_addedSizes.clear();
}

// The sort key and direction survive, which lets ChangePidl sort the reloaded contents as before.
void CZPFolder::ReleaseAll()
{
    CZPLock lock(&m_lock);
    std::vector<Holder> contents;
    contents.swap(m_contents);
    ForgetAddedSizes();
    m_kindCounts.fill(0);
    m_loaded = 0;
    contents.clear(); // released in order, with the folder already empty
}

// Unlike ReleaseAll, this leaves m_loaded as it is.
void CZPFolder::Clear()
{
    CZPLock lock(&m_lock);
    // Forgets the contents without releasing them: the caller has taken their references.
    for (Holder& content : m_contents)
        content.Detach();
    m_contents.clear();
    ForgetAddedSizes();
    m_kindCounts.fill(0);
}

// Empties the folder before asking the loader, so a failed Begin leaves it empty and not loaded.
// Contents stay in the loader's order until Sort is called, and no events are raised for them.
BOOL CZPFolder::Load(int32_t& includeHidden)
{
    CZPLock lock(&m_lock);
    ReleaseAll();
    if (!m_loader || m_loader->Begin(this, 0, includeHidden) != TRUE)
        return FALSE;
    int32_t notify = 0;
    while (IZPContentBase* content = m_loader->Next(0))
        AddContent(content, notify);
    m_loader->End();
    m_loaded = 1;
    return TRUE;
}

BOOL CZPFolder::LoadKind(int32_t kind, int32_t maximum)
{
    CZPLock lock(&m_lock);
    ReleaseAll();
    const bool photos = kind == PhotoKind();
    if (!m_loader || m_loader->Begin(this, photos ? 1 : 0, 0) != TRUE)
        return FALSE;
    int32_t count = 0;
    int32_t notify = 0;
    // A maximum of 0 or less means no limit, and only contents of the wanted kind count. Testing
    // before Next avoids fetching one too many: with maximum 2 and the kinds photo, folder, photo,
    // photo, the last is never fetched when photos are wanted.
    while (!(maximum > 0 && count >= maximum)) {
        IZPContentBase* content = m_loader->Next(photos ? 1 : 0);
        if (!content)
            break;
        if (content->GetKind() == kind) {
            AddContent(content, notify);
            ++count;
        } else {
            // Next hands over a reference. AddContent takes it for a match, so a content that is
            // passed over has to be released here.
            content->Release();
        }
    }
    m_loader->End();
    m_loaded = 1;
    CZPContentObserver::Instance().RaiseFolderLoaded(this);
    return TRUE;
}

BOOL CZPFolder::Refresh(int32_t& removeMissing, int32_t& resort)
{
    CZPLock lock(&m_lock);
    std::vector<IZPContentBase*> missing;
    missing.reserve(m_contents.size());
    // Starts as the whole list. Whatever is still in it after the NextNotIn loop is what
    // removeMissing drops from the folder.
    for (const Holder& content : m_contents)
        missing.push_back(content.Get());
    bool changed = false;
    if (m_loader && m_loader->Begin(this, 0, 0) == TRUE) {
        int32_t notify = 1;
        while (IZPContentBase* content = m_loader->NextNotIn(missing)) {
            AddContent(content, notify);
            changed = true;
        }
        m_loader->End();
    }
    if (removeMissing == 1) {
        // Ids, not pointers: a removal may release the content.
        std::vector<int32_t> ids;
        for (auto* content : missing)
            ids.push_back(content->GetId());
        // Only the folder's list is changed; with 0 here Remove does not call Delete on the
        // content.
        int32_t deleteFile = 0;
        // RemoveById must stand on the left of the ||. The other way round, the first change would
        // short-circuit the test and the remaining ids would never be removed.
        for (int32_t id : ids)
            changed = RemoveById(id, deleteFile) == TRUE || changed;
    }
    if (resort == 1)
        Sort(m_sortKey, m_sortAscending);
    return changed ? TRUE : FALSE;
}

// Gives a negative, zero or positive order for ascending use; Sort handles the direction and the
// grouping by kind. An unknown key makes all contents equal.
int CZPFolder::CompareContents(IZPContentBase* a, IZPContentBase* b, int32_t key, IShellFolder* shell)
{
    auto shellOrder = [&]() {
        if (!shell || !a->GetPidl() || !b->GetPidl())
            return lstrcmpW(a->GetName(), b->GetName());
        // The desktop's own item list is empty, with cb 0, so its contents go on to CompareIDs
        // below.
        const bool onDisk = m_absolutePidl && m_absolutePidl->mkid.cb != 0;
        if (onDisk && a->GetKind() == b->GetKind() && IsOneItem(a->GetPidl()) && IsOneItem(b->GetPidl()))
            return FileNameOrder(a->GetName(), b->GetName());
        // CompareIDs puts a signed order in the low 16 bits of its result. The cast to short
        // brings the sign back: 0xFFFF becomes -1, where a plain int would read 65535 and reverse
        // the order.
        return static_cast<int>(static_cast<short>(shell->CompareIDs(0, a->GetPidl(), b->GetPidl()) & 0xFFFF));
    };
    switch (key) {
    case kSortByName: return shellOrder();
    case kSortByType: {
        const int order = lstrcmpW(a->GetFileTypeInfo()->GetTypeName(), b->GetFileTypeInfo()->GetTypeName());
        return order ? order : shellOrder();
    }
    case kSortBySize: return Order(a->GetFileSize(), b->GetFileSize());
    case kSortByModified: {
        const FILETIME ta = a->GetLastWriteTime(), tb = b->GetLastWriteTime();
        return CompareFileTime(&ta, &tb);
    }
    case kSortByCreated: {
        const FILETIME ta = a->GetCreationTime(), tb = b->GetCreationTime();
        return CompareFileTime(&ta, &tb);
    }
    case kSortByDimensions:
        // Both kinds are checked before the casts, which hold only for photos. Width decides
        // before height: for 4000 and 1920 wide, Order(1920, 4000) is -1, so the wider photo comes
        // first.
        if (a->GetKind() == kKindPhoto && b->GetKind() == kKindPhoto) {
            auto* pa = static_cast<CZPPhotoContent*>(a);
            auto* pb = static_cast<CZPPhotoContent*>(b);
            // Larger dimensions first when ascending.
            const int order = Order(pb->GetImageWidth(), pa->GetImageWidth());
            return order ? order : Order(pb->GetImageHeight(), pa->GetImageHeight());
        }
        return shellOrder();
    default: return 0;
    }
}

// Groups by kind first, then orders by key within a kind; descending reverses both. Sorting small
// entries instead of the contents keeps the repeated reads out of the comparisons. Contents that
// compare equal may change places, as std::sort is not stable. A key that IsSortKey rejects leaves
// the order alone but is still remembered.
void CZPFolder::Sort(int32_t key, int32_t ascending)
{
    CZPLock lock(&m_lock);
    if (IsSortKey(key)) {
        // Only the keys that fall back on the shell's name order need the folder.
        ComPtr<IShellFolder> shell;
        if ((key == kSortByName || key == kSortByType || key == kSortByDimensions) && m_absolutePidl)
            BindFolder(m_absolutePidl, shell.Put());
        std::vector<SortEntry> entries(m_contents.size());
        // Must outlive the sort, because the entries hold views into it.
        std::u16string folded;
        if (key == kSortByName)
            FoldNames(m_contents, shell && m_absolutePidl && m_absolutePidl->mkid.cb != 0, entries, folded);
        for (size_t i = 0; i < m_contents.size(); ++i) {
            IZPContentBase* content = m_contents[i].Get();
            SortEntry& entry = entries[i];
            entry.kind = content->GetKind();
            entry.position = static_cast<uint32_t>(i);
            if (key == kSortBySize)
                entry.value = static_cast<uint64_t>(content->GetFileSize());
            else if (key == kSortByModified)
                entry.value = FileTimeValue(content->GetLastWriteTime());
            else if (key == kSortByCreated)
                entry.value = FileTimeValue(content->GetCreationTime());
        }
        auto compare = [&](const SortEntry& a, const SortEntry& b) {
            switch (key) {
            // The cast back to signed undoes the one made when the entry was filled, so the values
            // compare as the signed sizes they were.
            case kSortBySize: return Order(static_cast<int64_t>(a.value), static_cast<int64_t>(b.value));
            case kSortByModified:
            case kSortByCreated: return Order(a.value, b.value);
            case kSortByName:
                if (a.byFileName && b.byFileName) {
                    const int order = win32::CompareLogicalFolded(a.folded, b.folded);
                    // Names that differ only in case tie when folded, so their original units
                    // decide: "A.txt" comes before "a.txt", as 65 is less than 97.
                    return order ? order : Order(a.name, b.name);
                }
                [[fallthrough]];
            default:
                // Looks contents up by their old position, so m_contents must not change until the
                // sort has finished.
                return CompareContents(m_contents[a.position].Get(), m_contents[b.position].Get(), key, shell.Get());
            }
        };
        std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
            const int kinds = Order(a.kind, b.kind);
            const int order = kinds ? kinds : compare(a, b);
            // Both directions use a strict comparison, because std::sort needs false for equal
            // entries. Negating the ascending test would give true for them.
            return ascending == 1 ? order < 0 : order > 0;
        });
        std::vector<Holder> sorted;
        sorted.reserve(m_contents.size());
        // Each old position occurs once, so each Holder is moved exactly once: positions 2, 0, 1
        // put the former third content first.
        for (const SortEntry& entry : entries)
            sorted.push_back(std::move(m_contents[entry.position]));
        m_contents.swap(sorted);
    }
    m_sortKey = key;
    m_sortAscending = ascending;
}

BOOL CZPFolder::GetDisplayName(LPWSTR buffer)
{
    return m_absolutePidl && PidlGetDisplayNameToBuffer(m_absolutePidl, SHGDN_NORMAL, buffer);
}

BOOL CZPFolder::RenameContent(int32_t id, LPCWSTR newName, int32_t& useOperator)
{
    CZPLock lock(&m_lock);
    Holder content = FindById(id);
    if (!content)
        return FALSE;
    // Copied before the rename, since the event needs the old text once the content has its new
    // name. At most MAX_PATH units are kept. The content keeps its place in the list; no sort
    // follows.
    const std::u16string oldName = std::u16string(content->GetName()).substr(0, MAX_PATH);
    if (content->Rename(newName, useOperator) != TRUE)
        return FALSE;
    CZPContentObserver::Instance().RaiseContentRenamed(this, content.Get(), oldName.c_str());
    return TRUE;
}

bool CZPFolder::ContainsPidl(LPCITEMIDLIST item)
{
    CZPLock lock(&m_lock);
    for (const Holder& content : m_contents) {
        if (content->GetPidl() && item && ILIsEqual(content->GetPidl(), item))
            return true;
    }
    return false;
}

bool CZPFolder::HasName()
{
    // Compares with what JoinPath makes of the parent path and an empty name: parent "C:\a"
    // without a name gives "C:\a\", so the result is false.
    return m_fullPath != m_parentPath + u"\\";
}

// Points the folder at another shell item. The new list is split into parent and last item, and
// the parent's folders are enumerated until one matches; the enumerated item is what gets stored.
// Nothing is changed before a match, so a FALSE return leaves the folder as it was. After a match
// the path and name are read anew and the contents reloaded.
BOOL CZPFolder::ChangePidl(LPCITEMIDLIST absolute)
{
    if (!absolute || (m_absolutePidl && PidlCompare(absolute, m_absolutePidl)))
        return FALSE;
    ItemIdListPtr parentList(PidlClone(absolute));
    ItemIdListPtr last(PidlClone(PidlFindLast(absolute)));
    PidlRemoveLast(parentList.Get());
    ComPtr<IShellFolder> parent;
    if (!BindFolder(parentList.Get(), parent.Put()))
        return FALSE;
    ComPtr<IEnumIDList> items;
    bool found = false;
    if (parent->EnumObjects(nullptr, SHCONTF_FOLDERS, items.Put()) == S_OK) {
        ItemIdListPtr item;
        while (!found && items->Next(1, item.Put(), nullptr) == S_OK) {
            // Tests the whole result, not just its low 16 bits, so a failure code does not pass
            // for a match.
            if (parent->CompareIDs(0, item.Get(), last.Get()) == 0) {
                SetPidl(item.Get());
                PidlFree(m_absolutePidl);
                m_absolutePidl = ILCombine(parentList.Get(), item.Get());
                found = true;
            }
        }
    }
    if (!found)
        return FALSE;
    WCHAR text[MAX_PATH];
    if (PidlGetDisplayNameToBuffer(m_absolutePidl, SHGDN_FORPARSING, text))
        m_fullPath = text;
    if (PidlGetDisplayNameToBuffer(m_absolutePidl, SHGDN_INFOLDER, text))
        m_name = text;
    ReleaseAll();
    int32_t hidden = 0;
    Load(hidden);
    // Load leaves the contents in the loader's order, so the remembered key is applied again.
    Sort(m_sortKey, m_sortAscending);
    return TRUE;
}

} // namespace content
