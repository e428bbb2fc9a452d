/*
 * Serves images, texts, strings and resources from one open package and caches what it has
 * unpacked. Getters take the lock, look in their cache and, on a miss, read the entry through the
 * shared reader. Opening another package moves the cached objects to retired lists instead of
 * freeing them, so pointers already handed out last until the instance is released. Closes are
 * announced to listeners after the manager's locks have been let go.
 */
#include "xamlui/ZipManager.h"

#include "xamlui/CZPUnzipFile.h"
#include "xamlui/XmlDocument.h"

#include "atlimage.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "handleapi.h"
#include "libloaderapi.h"
#include "stringapiset.h"

#include <map>

namespace XamlUi {

namespace {

constexpr UINT kEntryNameCodePage = 949;
// Requests of at most 16 MiB keep the length within the DWORD that ReadFile takes.
constexpr DWORD kReadChunk = 1u << 24;

// Guards only the instance pointer; package and caches have their own m_lock.
std::mutex g_instanceLock;
ZipManager* g_zipManager = nullptr;

// Listeners of package closes; never destroyed, so a listener may leave at any time of exit.
struct ClosedListeners {
    std::mutex lock;
    // The counter only moves forward, so removing a listener does not free its id for another.
    int next { 1 };
    std::map<int, std::function<void()>> listeners;
};
ClosedListeners& Listeners()
{
    static auto* listeners = new ClosedListeners;
    return *listeners;
}

// Tells the listeners when it goes out of scope, after the locks taken after it are let go.
struct ClosedNotice {
    bool armed { false };
    ~ClosedNotice()
    {
        if (!armed)
            return;
        // The calls are made on copies, outside the lock, so a listener may add or remove
        // listeners without deadlock. One removed after the copy was taken can still be called
        // this once.
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard guard(Listeners().lock);
            for (const auto& [id, listener] : Listeners().listeners)
                calls.push_back(listener);
        }
        for (const auto& call : calls)
            call();
    }
};

std::u16string CacheKey(std::u16string path)
{
    // Leading slashes are dropped so that "/img/a.png" and "img/a.png" share one cache slot. A
    // path of slashes only becomes empty, which ReadEntry refuses.
    size_t first = path.find_first_not_of(u'/');
    path.erase(0, first == std::u16string::npos ? path.size() : first);
    return path;
}

std::string EntryName(const std::u16string& key)
{
    if (key.empty())
        return {};
    int length = WideCharToMultiByte(
        kEntryNameCodePage, 0, key.c_str(), static_cast<int>(key.size()), nullptr, 0, nullptr, nullptr);
    // A failed conversion gives an empty name, which ReadEntry treats as an entry that cannot be
    // found.
    if (length <= 0)
        return {};
    std::string name(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(
        kEntryNameCodePage, 0, key.c_str(), static_cast<int>(key.size()), name.data(), length, nullptr, nullptr);
    return name;
}

// The whole file, or false when it cannot be opened, is too large or is read short.
bool ReadPackageFile(const std::u16string& path, std::vector<uint8_t>& out)
{
    HANDLE file = CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size {};
    // The size is checked before memory is reserved for it.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0
        && static_cast<uint64_t>(size.QuadPart) <= ZipManager::kMaxPackageSize;
    if (ok) {
        out.assign(static_cast<size_t>(size.QuadPart), 0);
        size_t done = 0;
        while (ok && done < out.size()) {
            DWORD want = static_cast<DWORD>(std::min<size_t>(kReadChunk, out.size() - done));
            DWORD read = 0;
            // Reading zero bytes before the expected end is a failure; without that test, a file
            // that became shorter would keep the loop running forever.
            ok = ReadFile(file, out.data() + done, want, &read, nullptr) && read > 0;
            done += read;
        }
    }
    CloseHandle(file);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

ZipManager* ZipManager::GetInstance()
{
    std::lock_guard guard(g_instanceLock);
    if (!g_zipManager)
        g_zipManager = new ZipManager();
    return g_zipManager;
}

void ZipManager::ReleaseInstance()
{
    ClosedNotice notice;
    std::lock_guard guard(g_instanceLock);
    // The resource source captured the instance, so it is removed before the delete.
    if (g_zipManager)
        win32::SetResourceSource({});
    // Listeners are told only if there was an instance. The notice was declared before the guard
    // and therefore fires after it is released, so a listener can call GetInstance.
    notice.armed = g_zipManager != nullptr;
    delete g_zipManager;
    g_zipManager = nullptr;
}

int ZipManager::AddPackageClosedListener(std::function<void()> listener)
{
    std::lock_guard guard(Listeners().lock);
    const int id = Listeners().next++;
    Listeners().listeners[id] = std::move(listener);
    return id;
}

void ZipManager::RemovePackageClosedListener(int id)
{
    std::lock_guard guard(Listeners().lock);
    Listeners().listeners.erase(id);
}

ZipManager::ZipManager()
    : m_reader(std::make_unique<CZPUnzipFile>())
{
    // The module argument is ignored: a lookup is answered from the package by type and name
    // alone. The captured pointer obliges ReleaseInstance to take this source away again.
    win32::SetResourceSource(
        [this](HMODULE, const std::u16string& type, const std::u16string& name) { return GetResource(type, name); });
}

ZipManager::~ZipManager() = default;

void ZipManager::RetireCachesLocked()
{
    // Expects m_lock to be held. Moving a unique_ptr leaves the object at its address, so pointers
    // given to callers stay good.
    for (auto& [key, image] : m_images)
        m_retiredImages.push_back(std::move(image));
    for (auto& [key, bitmap] : m_bitmaps)
        m_retiredBitmaps.push_back(std::move(bitmap));
    for (auto& [key, text] : m_texts)
        m_retiredTexts.push_back(std::move(text));
    for (auto& [key, resource] : m_resources)
        m_retiredTexts.push_back(std::move(resource));
    m_resources.clear();
    m_images.clear();
    m_bitmaps.clear();
    m_texts.clear();
    m_strings.clear();
    // Makes the next GetString load the table of the new package.
    m_languageLoaded = false;
}

BOOL ZipManager::OpenPackage(const std::u16string& path)
{
    ClosedNotice notice;
    std::lock_guard guard(m_lock);
    // Asking for the current path again returns the earlier outcome, a failure included, without
    // touching the file or the caches.
    if (!m_packagePath.empty() && path == m_packagePath)
        return m_opened ? TRUE : FALSE;
    RetireCachesLocked();
    // Armed before the open is tried, since the previous content is gone even if the new package
    // fails.
    notice.armed = true;
    m_packagePath = path;
    m_opened = false;
    m_reader->Close();
    std::vector<uint8_t> bytes;
    if (!ReadPackageFile(path, bytes))
        return FALSE;
    m_opened = m_reader->Open(std::make_unique<CZPMemoryData>(std::move(bytes)), true);
    return m_opened ? TRUE : FALSE;
}

BOOL ZipManager::OpenPackageFromMemory(const void* data, int size)
{
    ClosedNotice notice;
    std::lock_guard guard(m_lock);
    RetireCachesLocked();
    notice.armed = true;
    // With no path stored, a later OpenPackage cannot mistake this memory package for its file.
    m_packagePath.clear();
    m_opened = false;
    m_reader->Close();
    if (!data || size <= 0)
        return FALSE;
    m_opened = m_reader->Open(std::make_unique<CZPMemoryData>(data, static_cast<size_t>(size)), false);
    return m_opened ? TRUE : FALSE;
}

bool ZipManager::IsOpen() const
{
    std::lock_guard guard(m_lock);
    return m_opened;
}

std::u16string ZipManager::GetPackagePath() const
{
    std::lock_guard guard(m_lock);
    return m_packagePath;
}

bool ZipManager::ReadEntry(const std::u16string& key, Bytes& out)
{
    std::string name = EntryName(key);
    // The reader has one current entry, so callers hold m_lock from the lookup to the close.
    if (!m_opened || name.empty() || m_reader->LocateFile(name.c_str(), 0) != CZPUnzipFile::kOk)
        return false;
    ZipEntryInfo info {};
    // An entry above the size limit is refused before its buffer is allocated.
    if (m_reader->GetCurrentFileInfo(&info) != CZPUnzipFile::kOk || info.uncompressedSize > CZPUnzipFile::kMaxEntrySize)
        return false;
    if (m_reader->OpenCurrentFile() != CZPUnzipFile::kOk)
        return false;
    out.assign(info.uncompressedSize, 0);
    size_t done = 0;
    // A single call may deliver only part of the data. After a false result the buffer can hold a
    // partial entry, so callers discard it.
    while (done < out.size()) {
        int read = m_reader->ReadCurrentFile(out.data() + done, static_cast<unsigned>(out.size() - done));
        if (read <= 0)
            break;
        done += static_cast<size_t>(read);
    }
    // The CRC is known only once every byte has come out.
    bool whole = done == out.size();
    bool crcOk = m_reader->CloseCurrentFile() == CZPUnzipFile::kOk;
    return whole && crcOk;
}

const ZipManager::Bytes* ZipManager::EntryBytesLocked(const std::u16string& key)
{
    if (auto it = m_texts.find(key); it != m_texts.end())
        return it->second.get();
    auto bytes = std::make_unique<Bytes>();
    if (!ReadEntry(key, *bytes))
        return nullptr;
    // Two zeros let the bytes be read as terminated 8-bit or UTF-16 text. They count in size(): a
    // 10-byte entry is cached as 12. A failed read is not cached and is tried again next time.
    bytes->push_back(0);
    bytes->push_back(0);
    return m_texts.emplace(key, std::move(bytes)).first->second.get();
}

const ZipManager::Bytes* ZipManager::GetResource(const std::u16string& type, const std::u16string& name)
{
    if (type.empty() || name.empty())
        return nullptr;
    const std::u16string folder = type == u"#2" ? u"Bitmap" : type == u"#10" ? u"RCData" : type;
    // Type #2 with name #101 gives Resources/Bitmap/101, and type #10 goes to RCData. Other types
    // serve as the folder name unchanged.
    const std::u16string key = u"Resources/" + folder + u"/" + (name[0] == u'#' ? name.substr(1) : name);
    std::lock_guard guard(m_lock);
    if (auto it = m_resources.find(key); it != m_resources.end())
        return it->second.get();
    std::vector<std::u16string> tried { key };
    // Bitmaps may also be stored with an extension, tried after the bare name. The result is
    // cached under the bare key whichever entry matched.
    if (type == u"#2")
        tried.insert(tried.end(), { key + u".png", key + u".bmp" });
    for (const std::u16string& entry : tried) {
        auto bytes = std::make_unique<Bytes>();
        if (ReadEntry(entry, *bytes))
            return m_resources.emplace(key, std::move(bytes)).first->second.get();
    }
    return nullptr;
}

Gdiplus::Image* ZipManager::GetImage(std::u16string path)
{
    std::u16string key = CacheKey(std::move(path));
    std::lock_guard guard(m_lock);
    if (auto it = m_images.find(key); it != m_images.end())
        return it->second.get();
    Bytes bytes;
    if (!ReadEntry(key, bytes))
        return nullptr;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromMemory(bytes.data(), bytes.size()));
    // Data that does not decode is not cached, so the next call reads the entry again.
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)
        return nullptr;
    return m_images.emplace(key, std::move(image)).first->second.get();
}

ATL::CImage* ZipManager::GetCImage(std::u16string path)
{
    std::u16string key = CacheKey(std::move(path));
    std::lock_guard guard(m_lock);
    // This cache is separate from m_images, so a path requested both ways is unpacked and kept
    // twice.
    if (auto it = m_bitmaps.find(key); it != m_bitmaps.end())
        return it->second.get();
    Bytes bytes;
    if (!ReadEntry(key, bytes))
        return nullptr;
    auto bitmap = std::make_unique<ATL::CImage>();
    if (bitmap->LoadFromMemory(bytes.data(), bytes.size()) != S_OK || bitmap->IsNull())
        return nullptr;
    return m_bitmaps.emplace(key, std::move(bitmap)).first->second.get();
}

const BYTE* ZipManager::GetEntryText(std::u16string path)
{
    const Bytes* bytes = GetEntryBytes(std::move(path));
    // The length is lost here, and callers rely on the zero bytes added at the end.
    return bytes ? bytes->data() : nullptr;
}

const std::vector<uint8_t>* ZipManager::GetEntryBytes(std::u16string path)
{
    std::u16string key = CacheKey(std::move(path));
    std::lock_guard guard(m_lock);
    return EntryBytesLocked(key);
}

void ZipManager::LoadLanguageLocked()
{
    // GetString already holds m_lock, hence the Locked variant and not the public getter.
    const Bytes* bytes = EntryBytesLocked(kLanguageEntry);
    if (!bytes)
        return; // tried again on the next call
    auto document = std::make_unique<XmlDocument>();
    if (document->LoadBuffer(bytes->data(), bytes->size())) {
        XmlNodePtr root = document->GetDocumentNode()->first_node("root");
        // A document without a root element gives an empty table.
        for (XmlNodePtr item = root ? root->first_node() : nullptr; item; item = item->next_sibling()) {
            if (item->type() != rapidxml::node_element)
                continue;
            // When an id occurs twice, the later value replaces the earlier one.
            m_strings[GetNodeText(item, u"id", u"")] = GetNodeText(item, u"value", u"");
        }
    }
    // Set even when parsing failed, so a damaged table is not parsed again on each lookup.
    m_languageLoaded = true;
}

std::u16string ZipManager::GetString(const std::u16string& id)
{
    std::lock_guard guard(m_lock);
    if (!m_languageLoaded)
        LoadLanguageLocked();
    auto it = m_strings.find(id);
    // An unknown id gives an empty string. The result is a copy, so it outlives a change of
    // package.
    return it == m_strings.end() ? std::u16string() : it->second;
}

} // namespace XamlUi
