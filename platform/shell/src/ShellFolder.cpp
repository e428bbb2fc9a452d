// The desktop folder and the file-system folders below it.

#include "ShellPlaces.h"
#include "UnknownImpl.h"
#include "fileapi.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "winstring.h"
#include "winutf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Presents the file system as a shell namespace in which a path is a chain of length-prefixed
// items ended by a zero length. Parsing turns text into such a chain; the folder object turns a
// chain back into a path and asks the disk about it, so the items carry names and nothing else. A
// folder object with an empty path is the desktop, and binding to an item yields another object
// with a real path. Comparisons share a short-lived process-wide cache, and a folder object keeps
// one lazily opened descriptor. Lists and strings handed out come from CoTaskMemAlloc and belong
// to the caller.
LPITEMIDLIST ListFromNames(const std::vector<std::u16string>& names)
{
    // Starts with room for the closing zero length, so an empty vector still gives a valid list of
    // two bytes.
    size_t size = sizeof(USHORT);
    std::vector<std::vector<BYTE>> items;
    for (const auto& name : names) {
        items.push_back(shell::MakeItemId(name));
        // One name that cannot be encoded fails the whole list; leaving it out would make the list
        // name a different path.
        if (items.back().empty())
            return nullptr;
        size += items.back().size();
    }
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(size));
    if (!bytes)
        return nullptr;
    BYTE* at = bytes;
    for (const auto& item : items) {
        std::memcpy(at, item.data(), item.size());
        at += item.size();
    }
    std::memset(at, 0, sizeof(USHORT));
    return reinterpret_cast<LPITEMIDLIST>(bytes);
}

// The list of one item: what ListFromNames makes of one name, without the copies, since a
// listing makes one per entry.
LPITEMIDLIST ListFromName(std::u16string_view name)
{
    // The length prefix counts itself: for "ab" it is 2 + 4 = 6, and 8 bytes are allocated so that
    // the terminator fits. The prefix has 16 bits, so a name of more than 32766 UTF-16 units is
    // refused rather than stored with a wrapped length.
    const size_t bytes = sizeof(USHORT) + name.size() * sizeof(char16_t);
    if (bytes > 0xFFFF)
        return nullptr;
    auto* list = static_cast<BYTE*>(CoTaskMemAlloc(bytes + sizeof(USHORT)));
    if (!list)
        return nullptr;
    const auto cb = static_cast<USHORT>(bytes);
    std::memcpy(list, &cb, sizeof cb);
    std::memcpy(list + sizeof cb, name.data(), name.size() * sizeof(char16_t));
    std::memset(list + bytes, 0, sizeof(USHORT));
    return reinterpret_cast<LPITEMIDLIST>(list);
}

// Gives the names in order from the outermost item inwards; a null list and an empty list both
// give no names.
std::vector<std::u16string> NamesOf(LPCITEMIDLIST list)
{
    std::vector<std::u16string> names;
    if (!list)
        return names;
    // An item's length covers its own prefix, so adding it to the item's address lands on the next
    // one: a length of 6 steps 6 bytes on. The walk relies on the closing zero length to stop.
    for (auto* item = &list->mkid; item->cb;
         item = reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(item) + item->cb))
        names.push_back(shell::ItemIdName(reinterpret_cast<LPCITEMIDLIST>(item)));
    return names;
}

// Uses stat, so a link to a folder counts as a folder, while a missing path or a failed lookup
// counts as not one.
bool IsDirectory(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether a listed entry is a folder: the listing's own type when it tells, else a lookup in
// the open folder (links are followed, as stat does). A folder of many files costs no lookup
// per file: the caller that needs times and sizes asks once itself.
bool IsDirectoryEntry(DIR* dir, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return false;
    // Flags of 0 make fstatat follow links, and the name is resolved against the open listing, so
    // no full path has to be built. A dangling link fails here and is treated as a file.
    struct stat st { };
    return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Uses lstat, so a link whose target is gone still exists and can be named, which IsDirectory
// would not tell.
bool Exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // An empty folder adds no slash, and a folder that already ends in one gets no second: "/" and
    // "usr" give "/usr".
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Empty parts and "." are dropped, so "/usr//lib/./" gives "usr" and "lib". A ".." is kept, and
// callers that must not climb have to refuse it themselves, as ParseDisplayName does.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The string is allocated for the receiver, who must free it; StrRetToBufW does so when it
// converts the result.
HRESULT ReturnName(const std::u16string& text, STRRET* name)
{
    if (!name)
        return E_INVALIDARG;
    name->uType = STRRET_WSTR;
    name->pOleStr = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
    if (!name->pOleStr)
        return E_OUTOFMEMORY;
    std::memcpy(name->pOleStr, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return S_OK;
}

// Sorting a folder compares every item many times over; whether an entry is a folder is
// looked up once and trusted for a short while instead of being asked of the disk each time.
bool IsDirectoryForSort(const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    // For up to two seconds a path that changes between file and folder still sorts by its earlier
    // type.
    constexpr auto kFresh = std::chrono::seconds(2);
    constexpr size_t kMaxEntries = 1 << 16;
    struct Entry {
        bool directory;
        Clock::time_point seen;
    };
    // Both objects are allocated once and never destroyed, so a comparison that runs while the
    // process is shutting down still finds them usable.
    static auto* lock = new std::mutex;
    static auto* entries = new std::unordered_map<std::string, Entry>;
    const auto now = Clock::now();
    {
        std::lock_guard g(*lock);
        auto it = entries->find(path);
        if (it != entries->end() && now - it->second.seen < kFresh)
            return it->second.directory;
    }
    // The disk is asked with the lock released, so a slow file system does not hold up other
    // threads. Two threads may look up the same path at once; the later one simply overwrites the
    // entry.
    const bool directory = IsDirectory(path);
    std::lock_guard g(*lock);
    // A full cache first loses its stale entries. If all 65536 are still fresh it is emptied
    // altogether, which keeps its size bounded and costs only repeated lookups.
    if (entries->size() >= kMaxEntries)
        std::erase_if(*entries, [&](const auto& e) { return now - e.second.seen >= kFresh; });
    if (entries->size() >= kMaxEntries)
        entries->clear();
    (*entries)[path] = Entry { directory, now };
    return directory;
}

// Shell order of two names in one folder: folders first, then the file manager's name order
// (without case, digit runs as numbers).
int CompareNames(const std::string& folder, const std::u16string& a, const std::u16string& b)
{
    // Equal names are settled before any disk lookup.
    if (a == b)
        return 0;
    const bool aDir = IsDirectoryForSort(Join(folder, win32::NativePath(a)));
    const bool bDir = IsDirectoryForSort(Join(folder, win32::NativePath(b)));
    if (aDir != bDir)
        return aDir ? -1 : 1;
    return StrCmpLogicalW(a.c_str(), b.c_str());
}

// Packs the order into the low 16 bits, where callers read it back as a signed short: -1 becomes
// 0xFFFF, that is 65535, which is still a success code. Returning -1 directly would look like a
// failure.
HRESULT CompareResult(int order)
{
    return static_cast<HRESULT>(static_cast<USHORT>(static_cast<short>(order)));
}

// Walks a snapshot of names taken when the enumeration was created, so later changes in the folder
// do not show. Item lists are built only as they are asked for.
class IdListEnum final : public shell::detail::UnknownImpl<IEnumIDList, IID_IEnumIDList> {
public:
    explicit IdListEnum(std::vector<std::u16string> names)
        : UnknownImpl(1)
        , m_names(std::move(names))
    {
    }
    HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) override
    {
        // Without a place for the count, a caller asking for several items could not tell how many
        // slots were filled.
        if (!items || (count > 1 && !fetched))
            return E_INVALIDARG;
        ULONG done = 0;
        while (done < count && m_next < m_names.size()) {
            LPITEMIDLIST item = ListFromName(m_names[m_next++]);
            // A name that cannot be made into a list is passed over without using up a slot, so
            // one bad entry does not end the listing.
            if (!item)
                continue;
            items[done++] = item;
        }
        if (fetched)
            *fetched = done;
        // S_FALSE means fewer items than requested, yet those counted in fetched are valid and the
        // caller must free them.
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_next = std::min(m_names.size(), m_next + count);
        return m_next < m_names.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumIDList** copy) override
    {
        if (!copy)
            return E_POINTER;
        // The copy has its own names and starts at the current position; from then on the two
        // advance independently.
        auto* other = new IdListEnum(m_names);
        other->m_next = m_next;
        *copy = other;
        return S_OK;
    }

private:
    std::vector<std::u16string> m_names;
    size_t m_next { 0 };
};

// One folder of the namespace. The desktop has no path; its items' first names are paths.
class ShellFolder final : public shell::detail::UnknownImpl<IShellFolder, IID_IShellFolder> {
public:
    explicit ShellFolder(std::string path)
        : UnknownImpl(1)
        , m_path(std::move(path))
    {
    }

    // The negative states of m_fd, not yet opened and failed to open, are not descriptors and must
    // not be closed.
    ~ShellFolder() override
    {
        const int fd = m_fd.load();
        if (fd >= 0)
            ::close(fd);
    }

    // The find data of one item: a child by its name in the open folder, a deeper item or an
    // item of the desktop by its path.
    HRESULT FindData(LPCITEMIDLIST item, WIN32_FIND_DATAW& out)
    {
        // PathOf also serves as the check on the names: once it succeeds in a folder other than
        // the desktop, a single name is one plain component and may be looked up relative to the
        // descriptor.
        const std::string path = PathOf(item);
        if (path.empty())
            return E_INVALIDARG;
        WIN32_FILE_ATTRIBUTE_DATA data {};
        const auto names = NamesOf(item);
        // Listing a large folder asks for each child in turn, and the descriptor spares resolving
        // the folder's path every time. If it could not be opened, the full path is used instead.
        const int fd = names.size() == 1 && !IsDesktop() ? FolderFd() : -1;
        const std::string leaf = fd >= 0 ? win32::NativePath(names.front()) : path;
        if (!win32::GetFileAttributesAt(fd >= 0 ? fd : AT_FDCWD, leaf.c_str(), &data))
            return HRESULT_FROM_WIN32(GetLastError());
        out = {};
        out.dwFileAttributes = data.dwFileAttributes;
        out.ftCreationTime = data.ftCreationTime;
        out.ftLastAccessTime = data.ftLastAccessTime;
        out.ftLastWriteTime = data.ftLastWriteTime;
        out.nFileSizeHigh = data.nFileSizeHigh;
        out.nFileSizeLow = data.nFileSizeLow;
        const std::u16string name = names.empty() ? std::u16string() : names.back();
        // The name is cut to 259 units when MAX_PATH is 260; the structure was zeroed above, so
        // the unit after it ends the string.
        const size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
        std::copy_n(name.begin(), n, out.cFileName);
        return S_OK;
    }

    // The result is relative to this object: the desktop turns "/usr/lib" into the items "/",
    // "usr" and "lib", while a folder at "/usr" turns "lib" into one item. The attributes argument
    // is a mask on entry and holds the answer on return.
    HRESULT ParseDisplayName(HWND, void*, LPWSTR name, ULONG* eaten, LPITEMIDLIST* item, ULONG* attributes) override
    {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        if (!name)
            return E_INVALIDARG;
        const std::string text = win32::NativePath(name);
        std::vector<std::u16string> names;
        if (IsDesktop()) {
            if (text.empty() || text.front() != '/')
                return E_INVALIDARG;
            names.push_back(u"/");
        }
        // Paths below the desktop start at the root.
        std::string full = IsDesktop() ? std::string(1, '/') : m_path;
        for (const auto& part : Components(text)) {
            // Climbing is refused, as PathOf would reject a list holding such an item later on.
            if (part == "..")
                return E_INVALIDARG;
            names.push_back(win32::WidePath(part));
            full = Join(full, part);
        }
        // Text without a usable part, such as "." in an ordinary folder, names no item. On the
        // desktop "/" passes, because the root item is already in place.
        if (names.empty() || !Exists(full))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        *item = ListFromNames(names);
        if (!*item)
            return E_OUTOFMEMORY;
        if (eaten)
            *eaten = static_cast<ULONG>(win32::WideLength(name));
        if (attributes) {
            LPCITEMIDLIST items[] = { *item };
            GetAttributesOf(1, items, attributes);
        }
        return S_OK;
    }

    // Reads the whole folder at once and hands the names to an IdListEnum. Desktop places count as
    // folders, so they appear only when folders are wanted, in the order DesktopPlaces gives.
    HRESULT EnumObjects(HWND, SHCONTF flags, IEnumIDList** items) override
    {
        if (!items)
            return E_INVALIDARG;
        *items = nullptr;
        std::vector<std::u16string> names;
        if (IsDesktop()) {
            if (flags & SHCONTF_FOLDERS) {
                for (const auto& place : shell::DesktopPlaces())
                    names.push_back(win32::WidePath(place.path));
            }
        } else {
            DIR* dir = ::opendir(m_path.c_str());
            if (!dir)
                return HRESULT_FROM_WIN32(win32::ErrorFromErrno(errno));
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                if (name.front() == '.' && !(flags & SHCONTF_INCLUDEHIDDEN))
                    continue;
                const bool folder = IsDirectoryEntry(dir, *entry);
                if ((folder && !(flags & SHCONTF_FOLDERS)) || (!folder && !(flags & SHCONTF_NONFOLDERS)))
                    continue;
                names.push_back(win32::WidePath(name));
            }
            ::closedir(dir);
            // readdir promises no order, so sorting makes listings repeatable. This is plain code
            // unit order; the order shown to users comes from CompareIDs.
            std::sort(names.begin(), names.end());
        }
        *items = new IdListEnum(std::move(names));
        return S_OK;
    }

    // The new object keeps only the path, and an item that is a link to a folder can be opened as
    // well, since IsDirectory follows links.
    HRESULT BindToObject(LPCITEMIDLIST item, void*, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!(iid == IID_IShellFolder) && !(iid == IID_IUnknown))
            return E_NOINTERFACE;
        const std::string path = PathOf(item);
        if (path.empty() || !IsDirectory(path))
            return E_INVALIDARG;
        *object = static_cast<IShellFolder*>(new ShellFolder(path));
        return S_OK;
    }

    // Compares the paths the lists resolve to, so two lists built from different items are equal
    // when they name the same path.
    HRESULT CompareIDs(LPARAM, LPCITEMIDLIST first, LPCITEMIDLIST second) override
    {
        if (!first || !second)
            return E_INVALIDARG;
        const std::string a = PathOf(first);
        const std::string b = PathOf(second);
        if (a.empty() || b.empty()) {
            // The desktop itself, or lists that name nothing: by their bytes.
            const UINT sa = ILGetSize(first);
            const UINT sb = ILGetSize(second);
            // The shorter list comes first, and memcmp runs only on equal sizes, so it never reads
            // past the end of either list.
            const int order = sa == sb ? std::memcmp(first, second, sa) : (sa < sb ? -1 : 1);
            // Reduced to -1, 0 or 1 because memcmp may return any int, and CompareResult keeps
            // only 16 bits: 65536 would turn into 0.
            return CompareResult(order < 0 ? -1 : (order > 0 ? 1 : 0));
        }
        if (a == b)
            return CompareResult(0);
        const auto pa = Components(a);
        const auto pb = Components(b);
        std::string folder = "/";
        for (size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
            // The first differing component decides, judged inside the folder both paths share:
            // "/a/b/x" against "/a/c" compares "b" with "c" in "/a".
            if (pa[i] != pb[i])
                return CompareResult(CompareNames(folder, win32::WidePath(pa[i]), win32::WidePath(pb[i])));
            folder = Join(folder, pa[i]);
        }
        // With no difference in the shared part, a parent sorts before what lies below it: "/usr"
        // comes before "/usr/lib".
        return CompareResult(pa.size() < pb.size() ? -1 : 1);
    }

    // On entry inOut says which attributes matter, and on return it keeps those that every item
    // has. If any item is missing the call fails and leaves the mask as it was.
    HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* inOut) override
    {
        if (!inOut || (count && !items))
            return E_INVALIDARG;
        // Starts with all bits set so that each item can only remove some: a folder and a file
        // together lose SFGAO_FOLDER. With a count of zero the caller's mask comes back unchanged.
        SFGAOF common = ~SFGAOF { 0 };
        const auto places = IsDesktop() ? shell::DesktopPlaces() : std::vector<shell::Place> {};
        for (UINT i = 0; i < count; ++i) {
            const std::string path = PathOf(items[i]);
            if (path.empty() || !Exists(path))
                return E_INVALIDARG;
            SFGAOF attributes = SFGAO_FILESYSTEM | SFGAO_CANRENAME | SFGAO_CANDELETE;
            if (IsDirectory(path)) {
                attributes |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
                if (::access(path.c_str(), W_OK) == 0)
                    attributes |= SFGAO_DROPTARGET;
                // Looking for a subfolder means reading the folder, so it is done only on request.
                if ((*inOut & SFGAO_HASSUBFOLDER) && HasSubFolder(path))
                    attributes |= SFGAO_HASSUBFOLDER;
            }
            if (::access(path.c_str(), W_OK) != 0)
                attributes |= SFGAO_READONLY;
            // The root gives an empty base, which is why the test for a leading dot checks for
            // that first.
            const std::string base = path.substr(path.find_last_of('/') + 1);
            if (!base.empty() && base.front() == '.')
                attributes |= SFGAO_HIDDEN;
            for (const auto& place : places) {
                if (place.path == path && place.removable)
                    attributes |= SFGAO_REMOVABLE;
            }
            common &= attributes;
        }
        *inOut &= common;
        return S_OK;
    }

    // Chooses between the full path, a place's label and the last path component, depending on the
    // flags and on whether the item is a direct child of the desktop.
    HRESULT GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET* name) override
    {
        if (!item || !name)
            return E_INVALIDARG;
        // An empty list on the desktop is the desktop itself, which has no path; it is answered
        // here before the empty path below would count as an error.
        if (item->mkid.cb == 0 && IsDesktop())
            return ReturnName(u"", name);
        const std::string path = PathOf(item);
        if (path.empty())
            return E_INVALIDARG;
        if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER))
            return ReturnName(win32::WidePath(path), name);
        // The item after the first must be the terminator, so only single-item lists can take a
        // label; deeper ones fall through to their last component.
        if (IsDesktop() && item->mkid.cb
            && reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(item) + item->mkid.cb)->cb == 0) {
            // A desktop child shows its label; parsing in the desktop needs its path.
            if (flags & SHGDN_FORPARSING)
                return ReturnName(win32::WidePath(path), name);
            for (const auto& place : shell::DesktopPlaces()) {
                if (place.path == path)
                    return ReturnName(win32::FromUtf8(place.label), name);
            }
        }
        const size_t slash = path.find_last_of('/');
        // The root needs its own case, since nothing follows its slash and the name would be
        // empty.
        const std::string base = path == "/" ? "/" : path.substr(slash + 1);
        return ReturnName(win32::WidePath(base), name);
    }

private:
    bool IsDesktop() const { return m_path.empty(); }

    // The path of a list relative to this folder; empty when it names nothing.
    std::string PathOf(LPCITEMIDLIST item) const
    {
        if (!item)
            return {};
        if (IsDesktop())
            return shell::PathOfIdList(item);
        // An empty list gives the folder's own path.
        std::string path = m_path;
        for (const auto& name : NamesOf(item)) {
            const std::string part = win32::NativePath(name);
            // Each name must be exactly one component. A slash or ".." could lead out of this
            // folder, so one such name voids the whole list.
            if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
                return {};
            path = Join(path, part);
        }
        return path;
    }

    // Hidden folders count too, and the search stops at the first folder found.
    static bool HasSubFolder(const std::string& path)
    {
        DIR* dir = ::opendir(path.c_str());
        if (!dir)
            return false;
        bool found = false;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && IsDirectoryEntry(dir, *entry)) {
                found = true;
                break;
            }
        }
        ::closedir(dir);
        return found;
    }

    // The folder, opened on the first item looked up in it; -1 when it cannot be opened.
    int FolderFd()
    {
        int fd = m_fd.load();
        if (fd != kNotOpened)
            return fd;
        // O_PATH gives a descriptor that only marks the location, which is enough for lookups
        // relative to it and needs no read permission on the folder itself.
        int opened = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (opened < 0)
            opened = -1;
        // Several threads may open the folder at once, but only the first result is kept. A loser
        // closes its own descriptor and returns the stored one, which the failed exchange has put
        // into fd.
        if (!m_fd.compare_exchange_strong(fd, opened)) {
            if (opened >= 0)
                ::close(opened);
            return fd;
        }
        return opened;
    }

    static constexpr int kNotOpened = -2;
    std::string m_path;
    // Set once and then left alone: kNotOpened before the first try, -1 after a failed one,
    // otherwise the descriptor. A failure is remembered and not tried again.
    std::atomic<int> m_fd { kNotOpened };
};

} // namespace

HRESULT SHGetDesktopFolder(IShellFolder** folder)
{
    if (!folder)
        return E_INVALIDARG;
    *folder = new ShellFolder(std::string());
    return S_OK;
}

HRESULT SHGetDataFromIDListW(IShellFolder* folder, LPCITEMIDLIST item, int format, void* data, int size)
{
    if (!folder || !item || !data || format != SHGDFIL_FINDDATA || size < static_cast<int>(sizeof(WIN32_FIND_DATAW)))
        return E_INVALIDARG;
    // FindData is not part of IShellFolder, so only folder objects of this class can answer.
    auto* ours = dynamic_cast<ShellFolder*>(folder);
    if (!ours)
        return E_NOTIMPL;
    return ours->FindData(item, *static_cast<WIN32_FIND_DATAW*>(data));
}

HRESULT SHParseDisplayName(LPCWSTR name, void*, LPITEMIDLIST* list, SFGAOF query, SFGAOF* attributes)
{
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    if (!name)
        return E_INVALIDARG;
    IShellFolder* desktop = nullptr;
    SHGetDesktopFolder(&desktop);
    // ParseDisplayName takes a writable string, hence the copy of the constant input.
    std::u16string text(name);
    SFGAOF wanted = query;
    const HRESULT hr
        = desktop->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, list, attributes ? &wanted : nullptr);
    desktop->Release();
    // The caller's attributes are always written, with 0 on failure, so no old value is taken for
    // an answer.
    if (attributes)
        *attributes = SUCCEEDED(hr) ? wanted : 0;
    return hr;
}

// Gives null for any failure, including a null path; otherwise the caller owns the list.
LPITEMIDLIST ILCreateFromPathW(LPCWSTR path)
{
    LPITEMIDLIST list = nullptr;
    return SUCCEEDED(SHParseDisplayName(path, nullptr, &list, 0, nullptr)) ? list : nullptr;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path)
{
    if (!path)
        return FALSE;
    // The buffer must hold MAX_PATH units. It is emptied first, so a failed call leaves an empty
    // string.
    path[0] = 0;
    const std::string native = shell::PathOfIdList(list);
    const std::u16string wide = win32::WidePath(native);
    // The length leaves out the terminator, so a path of exactly MAX_PATH units is already too
    // long. It is refused rather than cut, since a cut path would name something else.
    if (native.empty() || wide.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return TRUE;
}

// Converting a STRRET_WSTR uses it up: its string is freed and the pointer cleared, so a second
// call gives an empty string instead of freeing twice.
HRESULT StrRetToBufW(STRRET* name, LPCITEMIDLIST item, LPWSTR buffer, UINT capacity)
{
    if (!name || !buffer || capacity == 0)
        return E_INVALIDARG;
    std::u16string text;
    switch (name->uType) {
    case STRRET_WSTR:
        text = name->pOleStr ? name->pOleStr : u"";
        CoTaskMemFree(name->pOleStr);
        name->pOleStr = nullptr;
        break;
    // The length is bounded by the array, so text that fills it without a terminator is still read
    // correctly.
    case STRRET_CSTR: text = win32::FromUtf8(std::string(name->cStr, strnlen(name->cStr, sizeof name->cStr))); break;
    case STRRET_OFFSET:
        if (!item)
            return E_INVALIDARG;
        // The text lies inside the item list itself, at a byte offset from its start, and must end
        // in a zero byte.
        text = win32::FromUtf8(reinterpret_cast<const char*>(item) + name->uOffset);
        break;
    default: return E_INVALIDARG;
    }
    // Longer text is cut to fit with its terminator: a capacity of 4 turns "folder" into "fol".
    // The check for zero at the top keeps the subtraction from wrapping.
    const size_t length = std::min<size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length * sizeof(char16_t));
    buffer[length] = 0;
    return S_OK;
}
